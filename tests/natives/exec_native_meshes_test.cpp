// The mesh, polygon, blob, volume, point and line natives: the arrays they take, the faces and loops they
// find, the delta-coded triangle mesh's edges, and each message they stop the run with.
#include <string>
#include <vector>

#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"
#include "natives/exec_native_meshes.h"
#include "native_shape_support.h"

namespace {

using nativetest::Call_params;
using nativetest::Integer_array;
using nativetest::Scalar_array;
using nativetest::Vector_array;

// Calls the shape-making natives by row and inspects the geometry they build. Call_params collects
// the arguments in the order the native takes them, with 0 for a nil array; Made hands back the
// finished object, which the test frees, while Built tells whether there was one at all. Helpers
// copy the linked lists of faces, edges and loops into vectors, so that a whole result is compared
// at once, order included. Bad input is checked by the message that ends the run.
constexpr int32_t kPolygon = 57, kShadedPolygon = 61, kMesh = 62, kBlob = 63, kPoints = 64, kLine = 65;
constexpr int32_t kVolume = 66, kTriangleMesh = 194;

// The q triangle lies inside the p triangle, whose long side is x + y = 4 while q2 and q3 reach a
// sum of 3. That lets it serve as a hole.
constexpr vector_type p1{0, 0, 0}, p2{4, 0, 0}, p3{0, 4, 0}, q1{1, 1, 0}, q2{2, 1, 0}, q3{1, 2, 0};

// Vertices 1 to 4 are the corners of a unit square; 5 and 6 extend it by a second square up to x =
// 2.
std::vector<vector_type> Square() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}; }

// The signed edge numbers of every face, in order.
std::vector<std::vector<int32_t>> Faces(const mesh_type* mesh) {
  std::vector<std::vector<int32_t>> faces;
  for (const mesh_face_type* f = mesh->faces; f; f = f->next) {
    // The inner vector is added before the indices are walked, so a face without edges shows up as
    // an empty entry instead of vanishing.
    faces.emplace_back();
    for (const mesh_edge_index_type* i = f->first_index; i; i = i->next) faces.back().push_back(i->index);
  }
  return faces;
}

std::vector<std::pair<int32_t, int32_t>> Edges(const mesh_type* mesh) {
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (const mesh_edge_type* e = mesh->edges; e; e = e->next) edges.emplace_back(e->first, e->second);
  return edges;
}

// The texture points of a polygon's loops, each loop in list order.
std::vector<std::vector<vector_type>> Loops(const polygon_type* polygon) {
  // When no texture array is passed, the texture points equal the positions given, so the loops
  // can be compared directly with the input vertices.
  std::vector<std::vector<vector_type>> loops;
  for (; polygon; polygon = polygon->next) {
    loops.emplace_back();
    for (const flat_polygon_vertex_type* v = polygon->vertices; v; v = v->next) loops.back().push_back(v->texture);
  }
  return loops;
}

// Compares exactly, without a tolerance, which the small whole coordinates used here allow.
bool Same(vector_type a, vector_type b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class MeshNatives : public nativetest::ShapeTest {
 protected:
  // "mesh" of the square's six vertices, 7 edges and the faces given, without optional arrays.
  static Call_params Mesh(int32_t faces, int32_t normals = 0, int32_t textures = 0) {
    // Seven pairs of vertex numbers, counted from 1. Edges 1 to 4 go round the first square; edges
    // 5 to 7 run 2-5, 5-6 and 6-3 round the second, which shares edge 2.
    int32_t edges = Integer_array({1, 2, 2, 3, 3, 4, 4, 1, 2, 5, 5, 6, 6, 3}, {7, 2});
    return Call_params().H(Vector_array(Square())).H(edges).H(faces).H(normals).H(textures).B(false).B(false).B(false);
  }
  // "translated_triangle_mesh" of four delta-coded vertices and the triangles given.
  static Call_params Triangle_mesh(int32_t edge_count, std::vector<vector_type> triangles, bool orientation) {
    // The triangle count is taken from the list, so it matches the array; the edge count is the
    // caller's and may be wrong on purpose. Tests that need a wrong triangle count build their own
    // call.
    int32_t vertices = Vector_array({{0, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {1, 0, 1}});
    return Call_params()
        .I(4).I(edge_count).I(int32_t(triangles.size()))
        .H(vertices).H(Vector_array(triangles))
        .B(orientation).B(false).B(false).B(false)
        .H(0).H(0);
  }
  static std::vector<std::vector<vector_type>> Polygon_loops(std::vector<vector_type> vertices) {
    object_inst_type* inst = Made(Call_params().H(Vector_array(vertices)).H(0), kPolygon);
    // A gtest ASSERT cannot be used in a function that returns a value, so a missing object is
    // reported here and the null is then handled by hand.
    EXPECT_NE(inst, nullptr);
    if (!inst) return {};
    // The loops are copied out before the object is freed, so the result does not point into it.
    std::vector<std::vector<vector_type>> loops = Loops(inst->polygon);
    Free_geom_object_inst(&inst);
    return loops;
  }
};

// The parameters are held as a function, so a case's arrays are made when the case runs, not when
// the table is built.
struct failing_case_type {
  const char* message;
  std::function<Call_params()> params;
  int32_t row;
};

TEST_F(MeshNatives, EveryCheckStopsTheRunWithItsMessage) {
  auto v3 = [] { return Vector_array({p1, p2, p3}); };
  auto v2 = [] { return Vector_array({p1, p2}); };
  auto edges = [] { return Integer_array({1, 2}, {1, 2}); };
  // The face array is nil in these cases, so the checks on edges, normals and texture points are
  // reached without one.
  auto mesh = [&](int32_t e, int32_t n, int32_t t) {
    return Call_params().H(v3()).H(e).H(0).H(n).H(t).B(false).B(false).B(false);
  };
  // The dimensions are height 2, width 3 and length 4, which makes 24 values.
  auto densities = [] { return Scalar_array(std::vector<float>(24, 1.0f), {2, 3, 4}); };
  auto volume = [&](int32_t vertices) { return Call_params().H(densities()).H(vertices).S(0.5f).B(false).B(false); };
  // Each row breaks one rule and keeps the rest valid. The edge array is nil, then
  // one-dimensional, then three wide. The volume rows change one dimension of [2, 3, 4] at a time:
  // length 3 needs 18 vectors, width 2 needs 16 and height 1 needs 12.
  const failing_case_type cases[] = {
      {"Mesh edge array must be [.., 1..2].", [&] { return mesh(0, 0, 0); }, kMesh},
      {"Mesh edge array must be [.., 1..2].", [&] { return mesh(Integer_array({1, 2}), 0, 0); }, kMesh},
      {"Mesh edge array must be [.., 1..2].", [&] { return mesh(Integer_array({1, 2, 3}, {1, 3}), 0, 0); }, kMesh},
      {"Mesh texture points must equal number of vertices.", [&] { return mesh(edges(), 0, v2()); }, kMesh},
      {"Mesh normals must equal number of vertices.", [&] { return mesh(edges(), v2(), 0); }, kMesh},
      {"Mesh back texture points must equal number of vertices.",
       [&] { return Call_params().H(v3()).H(edges()).H(0).H(0).H(0).H(v2()).B(false).B(false).B(false); }, kMesh},
      {"numVertices must equal number of vertices",
       [&] { return Call_params().I(2).I(3).I(1).H(v3()).H(v3()).B(1).B(0).B(0).B(0).H(0).H(0); }, kTriangleMesh},
      {"Mesh texture points must equal number of vertices.",
       [&] { return Call_params().I(3).I(3).I(1).H(v3()).H(v3()).B(1).B(0).B(0).B(0).H(0).H(v2()); }, kTriangleMesh},
      {"Polygon texture points must equal number of vertices.", [&] { return Call_params().H(v3()).H(v2()); },
       kPolygon},
      {"Shaded polygon normals must equal number of vertices.",
       [&] { return Call_params().H(v3()).H(0).H(0); }, kShadedPolygon},
      {"Polygon texture points must equal number of vertices.",
       [&] { return Call_params().H(v3()).H(v3()).H(v2()); }, kShadedPolygon},
      {"Blob radii must equal number of centers.",
       [&] { return Call_params().H(v3()).H(Scalar_array({1, 2})).H(0).S(0.5f); }, kBlob},
      {"Blob strengths must equal number of centers.",
       [&] { return Call_params().H(v3()).H(0).H(Scalar_array({1})).S(0.5f); }, kBlob},
      {"Volume vertex array length does not match density array length.",
       [&] { return volume(Vector_array(std::vector<vector_type>(18), {2, 3, 3})); }, kVolume},
      {"Volume vertex array width does not match density array width.",
       [&] { return volume(Vector_array(std::vector<vector_type>(16), {2, 2, 4})); }, kVolume},
      {"Volume vertex array height does not match density array height.",
       [&] { return volume(Vector_array(std::vector<vector_type>(12), {1, 3, 4})); }, kVolume},
  };
  for (const failing_case_type& c : cases) {
    runtimetest::Expect_applet_error([&] { c.params().Call(c.row); }, c.message);
    // A failed call must leave no half-made shape behind for the next case to pick up.
    EXPECT_EQ(native_object_inst_ptr, nullptr) << c.message;
  }
}

TEST_F(MeshNatives, ZerosSeparateFacesAndATrailingZeroOpensNothing) {
  // The first zero ends face one. The last zero ends face two, and no third face follows because
  // no index comes after it.
  object_inst_type* inst = Made(Mesh(Integer_array({1, 2, 3, 0, 4, 5, 6, 0})), kMesh);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(Faces(inst->mesh), (std::vector<std::vector<int32_t>>{{1, 2, 3}, {4, 5, 6}}));
  Free_geom_object_inst(&inst);
  // The second of two neighbouring zeros closes a face that has no edges, and that empty face is
  // kept between the other two.
  inst = Made(Mesh(Integer_array({1, 2, 3, 0, 0, 4, 5, 6})), kMesh);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(Faces(inst->mesh), (std::vector<std::vector<int32_t>>{{1, 2, 3}, {}, {4, 5, 6}}));
  // Edge 7 appears in no face, but declared edges are kept whether or not a face uses them.
  EXPECT_EQ(Edges(inst->mesh).size(), 7u);
  Free_geom_object_inst(&inst);
}

TEST_F(MeshNatives, AMeshWithoutOptionalArraysUsesZeroNormalsAndItsPositions) {
  object_inst_type* inst = Made(Mesh(Integer_array({1, 2, 3, 4})), kMesh);
  ASSERT_NE(inst, nullptr);
  size_t i = 0;
  for (const mesh_vertex_type* v = inst->mesh->vertices; v; v = v->next, i++) {
    EXPECT_TRUE(Same(v->normal, {0, 0, 0}));
    EXPECT_TRUE(Same(v->texture, Square()[i])) << i;
    EXPECT_TRUE(Same(v->back_texture, Square()[i])) << i;
  }
  // The count shows that the loop really visited the six vertices; an empty list would pass the
  // checks inside it.
  EXPECT_EQ(i, 6u);
  Free_geom_object_inst(&inst);
}

TEST_F(MeshNatives, AnEmptyMeshMakesNoShape) {
  // The edge names vertices 1 and 2, which do not exist here, yet the outcome is no shape and not
  // an error.
  EXPECT_FALSE(Built(Call_params().H(0).H(Integer_array({1, 2}, {1, 2})).H(0).H(0).H(0).B(0).B(0).B(0), kMesh));
}

TEST_F(MeshNatives, DeltaCodedTrianglesShareTheirEdges) {
  // The triangles are delta-coded too: (1, 2, 3) + (0, 1, 1) = (1, 3, 4). The first brings three
  // edges and the second adds two, since it finds 3-1 already there; five is therefore the exact
  // count.
  object_inst_type* inst = Made(Triangle_mesh(5, {{1, 2, 3}, {0, 1, 1}}, true), kTriangleMesh);
  ASSERT_NE(inst, nullptr);
  // Edges are numbered from 1 in the order found, larger vertex first. Read a negative number as
  // the edge run backwards: -1 goes 1 to 2, -2 goes 2 to 3 and 3 goes 3 to 1, which closes the
  // triangle.
  EXPECT_EQ(Edges(inst->mesh), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 2}, {3, 1}, {4, 3}, {4, 1}}))
      << "the second triangle is (1, 3, 4)";
  EXPECT_EQ(Faces(inst->mesh), (std::vector<std::vector<int32_t>>{{-1, 3, -2}, {-3, 5, -4}}))
      << "the shared edge 3 with opposite signs";
  Free_geom_object_inst(&inst);
  inst = Made(Triangle_mesh(5, {{1, 2, 3}, {0, 1, 1}}, false), kTriangleMesh);
  ASSERT_NE(inst, nullptr);
  // For the first triangle, {-1, 3, -2} negated is {1, -3, 2}, and the swap makes it {1, 2, -3}:
  // the same edges walked the other way round.
  EXPECT_EQ(Faces(inst->mesh), (std::vector<std::vector<int32_t>>{{1, 2, -3}, {3, 4, -5}}))
      << "negated, second and third swapped";
  Free_geom_object_inst(&inst);
}

TEST_F(MeshNatives, DeltaCodedVerticesAreRunningSums) {
  object_inst_type* inst = Made(Triangle_mesh(3, {{1, 2, 3}}, true), kTriangleMesh);
  ASSERT_NE(inst, nullptr);
  // Each vertex adds its entry to the sum so far: (1, 0, 0) + (-1, 1, 0) = (0, 1, 0), and (1, 0,
  // 1) more gives (1, 1, 1).
  const vector_type sums[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  size_t i = 0;
  for (const mesh_vertex_type* v = inst->mesh->vertices; v; v = v->next, i++) {
    EXPECT_TRUE(Same(v->texture, sums[i])) << i;
  }
  Free_geom_object_inst(&inst);
}

TEST_F(MeshNatives, LyingOrHugeTriangleCountsStopTheRun) {
  // The two triangles need five edges, so a declared four runs out at the last one. A declared
  // zero fails at the first edge, while negative and huge counts have messages of their own.
  runtimetest::Expect_applet_error([] { Triangle_mesh(4, {{1, 2, 3}, {0, 1, 1}}, true).Call(kTriangleMesh); },
                                   "Triangle mesh has more edges than numEdges.");
  runtimetest::Expect_applet_error([] { Triangle_mesh(0, {{1, 2, 3}}, true).Call(kTriangleMesh); },
                                   "Triangle mesh has more edges than numEdges.");
  runtimetest::Expect_applet_error([] { Triangle_mesh(-1, {{1, 2, 3}}, true).Call(kTriangleMesh); },
                                   "Triangle mesh counts must not be negative.");
  runtimetest::Expect_applet_error([] { Triangle_mesh(2000000000, {{1, 2, 3}}, true).Call(kTriangleMesh); },
                                   "Triangle mesh counts are too large.");
  runtimetest::Expect_applet_error(
      [] {
        // Built by hand because the helper would pass the true triangle count. Four vertices match
        // the declared four, so the negative count is what stops the run.
        Call_params().I(4).I(3).I(-2).H(Vector_array({p1, p2, p3, q1})).H(Vector_array({{1, 2, 3}}))
            .B(1).B(0).B(0).B(0).H(0).H(0).Call(kTriangleMesh);
      },
      "Triangle mesh counts must not be negative.");
}

// Declared edges that no triangle has name nothing: a huge declared count adds no empty edges to the mesh.
TEST_F(MeshNatives, DeclaredEdgesBeyondThoseFoundAddNothing) {
  // The triangle needs three edges, so 3 is exact, 4 is one too many and kMaxTriangleMeshCount is
  // a huge count that is still accepted. The result must not differ between them.
  for (int32_t declared : {3, 4, int32_t(kMaxTriangleMeshCount)}) {
    object_inst_type* inst = Made(Triangle_mesh(declared, {{1, 2, 3}}, true), kTriangleMesh);
    ASSERT_NE(inst, nullptr) << declared;
    EXPECT_EQ(Edges(inst->mesh), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 2}, {3, 1}})) << declared;
    EXPECT_EQ(Faces(inst->mesh), (std::vector<std::vector<int32_t>>{{-1, 3, -2}})) << declared;
    Free_geom_object_inst(&inst);
  }
}

TEST_F(MeshNatives, ATriangleCountBeyondTheArrayStopsAtTheMissingElement) {
  runtimetest::Expect_applet_error(
      [] {
        // Five triangles are declared and one is given. Thirty edges are more than the fifteen
        // that five triangles could need, so the edge limit cannot stop the run before the missing
        // second triangle does.
        Call_params().I(4).I(30).I(5).H(Vector_array({p1, p2, p3, q1})).H(Vector_array({{1, 2, 3}}))
            .B(1).B(0).B(0).B(0).H(0).H(0).Call(kTriangleMesh);
      },
      "Tried to get data outside of a handle's valid range.");
}

TEST_F(MeshNatives, PolygonLoopsBecomeAnOutlineAndHoles) {
  using Loops_type = std::vector<std::vector<vector_type>>;
  // Order matters in this comparison, both of the loops and of the vertices in a loop, because the
  // list order is part of what is checked.
  auto same_loops = [](const Loops_type& a, const Loops_type& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
      if (a[i].size() != b[i].size()) return false;
      for (size_t j = 0; j < a[i].size(); j++) {
        if (!Same(a[i][j], b[i][j])) return false;
      }
    }
    return true;
  };
  // Newest first: each loop's first vertex, added when the loop closes, heads its list.
  EXPECT_TRUE(same_loops(Polygon_loops({p1, p2, p3, p1, q1, q2, q3, q1}), {{p1, p3, p2}, {q1, q3, q2}}));
  // The end of the array closes the loop, with the same result as repeating p1 at the end.
  EXPECT_TRUE(same_loops(Polygon_loops({p1, p2, p3}), {{p1, p3, p2}})) << "unclosed";
  EXPECT_TRUE(same_loops(Polygon_loops({p1, p2, p2, p3}), {{p1, p3, p2}})) << "a repeated vertex is dropped";
  EXPECT_FALSE(Built(Call_params().H(0).H(0), kPolygon)) << "no vertices";
  EXPECT_FALSE(Built(Call_params().H(0).H(0).H(0), kShadedPolygon)) << "no vertices and no normals";
}

TEST_F(MeshNatives, ShadedPolygonVerticesCarryTheirNormals) {
  object_inst_type* inst =
      Made(Call_params().H(Vector_array({p1, p2, p3})).H(Vector_array({{0, 0, 1}, {0, 0, 2}, {0, 0, 3}})).H(0),
           kShadedPolygon);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->shaded_polygon->vertex_count, 3);
  // As with the flat polygon, the first vertex given heads the list.
  EXPECT_TRUE(Same(inst->shaded_polygon->vertices->texture, p1));
  Free_geom_object_inst(&inst);
}

TEST_F(MeshNatives, BlobsDefaultTheirRadiiAndStrengthsAndListInReverse) {
  object_inst_type* inst = Made(Call_params().H(Vector_array({p1, p2, p3})).H(0).H(0).S(0.5f), kBlob);
  ASSERT_NE(inst, nullptr);
  std::vector<vector_type> centres;
  // The list runs from the last centre given to the first, so centres[0] comes from p3 and
  // centres[2] from p1.
  for (const metaball_type* m = inst->metaballs; m; m = m->next) {
    centres.push_back(m->centre);
    EXPECT_EQ(m->radius, 1.0f);
    EXPECT_EQ(m->strength, 1.0f);
  }
  // An ASSERT, because the comparisons below index the three centres.
  ASSERT_EQ(centres.size(), 3u);
  // The scene moves the centres by the box's centre; their order shows in their differences.
  EXPECT_TRUE(Same(centres[0] - centres[2], p3 - p1));
  EXPECT_TRUE(Same(centres[1] - centres[2], p2 - p1));
  Free_geom_object_inst(&inst);
  EXPECT_FALSE(Built(Call_params().H(0).H(0).H(0).S(0.5f), kBlob));
}

TEST_F(MeshNatives, AVolumeWithoutVerticesHasNoPointArray) {
  std::vector<float> densities(24);
  for (size_t i = 0; i < densities.size(); i++) densities[i] = float(i);
  object_inst_type* inst =
      Made(Call_params().H(Scalar_array(densities, {2, 3, 4})).H(0).S(0.5f).B(true).B(false), kVolume);
  ASSERT_NE(inst, nullptr);
  const density_array_type* d = inst->volume->densities;
  ASSERT_NE(d, nullptr);
  // The array's dimensions map in reverse: the last one, length, is x, and the first one, height,
  // is z.
  EXPECT_EQ(d->x_count, 4);
  EXPECT_EQ(d->y_count, 3);
  EXPECT_EQ(d->z_count, 2);
  // With x = 3, y = 2 and z = 1 the offset is 3 + 4 * (2 + 3 * 1) = 23, and the value there equals
  // its position because the densities were filled with 0 to 23.
  EXPECT_EQ(*Index_density_array(d, 3, 2, 1), 23.0f) << "storage order, length fastest";
  EXPECT_EQ(inst->volume->points, nullptr);
  EXPECT_TRUE(inst->volume->capping);
  Free_geom_object_inst(&inst);
}

TEST_F(MeshNatives, PointsAndLinesKeepEveryVector) {
  object_inst_type* inst = Made(Call_params().H(Vector_array({p1, p2, p3})), kPoints);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->points->point_count, 3);
  Free_geom_object_inst(&inst);
  inst = Made(Call_params().H(Vector_array({p1, p2})), kLine);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->lines->point_count, 2);
  Free_geom_object_inst(&inst);
  // A nil array is no error for these two rows either; it simply makes no shape.
  EXPECT_FALSE(Built(Call_params().H(0), kPoints));
  EXPECT_FALSE(Built(Call_params().H(0), kLine));
}

}  // namespace
