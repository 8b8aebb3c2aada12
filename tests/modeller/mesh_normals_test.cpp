// Face normals, vertex normals, texture tangents, hard edges by crease angle and the unit-cube fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_settings.h"
#include "b_rep_census.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::ModellerTest;
using modeller_test::Polygon_mesh;

using MeshNormals = ModellerTest;

// A surface of a mesh that owns the mesh too.
class MeshSurface {
 public:
  // Mesh_b_rep reads the mesh here, so any change to the mesh's vertices has to be made before the
  // wrapper is constructed. The fixed false is its fourth argument, and check is on unless a test
  // turns it off.
  MeshSurface(mesh_type* mesh, bool smooth, bool weld, bool check = true)
      : mesh_(mesh), surface_(Mesh_b_rep(mesh, smooth, weld, false, check)) {
    Bind_all(surface_);
  }
  // The surface goes before the mesh it was built from. Both calls take the address of the member,
  // so the wrapper must hold the last use of each pointer.
  ~MeshSurface() {
    Free_surface(&surface_);
    Free_mesh(&mesh_);
  }
  // The destructor frees both pointers, so a copied wrapper would free the same mesh and surface a
  // second time.
  MeshSurface(const MeshSurface&) = delete;
  MeshSurface& operator=(const MeshSurface&) = delete;
  surface_type* operator->() const { return surface_; }
  surface_type* get() const { return surface_; }

 private:
  mesh_type* mesh_;
  surface_type* surface_;
};

// Compares component by component to within 1e-6, for normals that went through a division or a
// square root. Results that must be exact are compared with EXPECT_EQ instead.
void Expect_near(vector_type actual, vector_type expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

TEST_F(MeshNormals, FaceNormalsFollowTheOuterCycle) {
  const vector_type a{0, 0, 0}, b{2, 0, 0}, c{0, 3, 1};
  // With b - a = (2, 0, 0) and c - a = (0, 3, 1) the product is (0, -2, 6). Divided by its length,
  // the square root of 40, it is about (0, -0.316, 0.949).
  vector_type expected = Cross_product(b - a, c - a);
  expected = expected * (1.0f / Vector_length(expected));
  // The two squares have the same corners in opposite order, so the sign of the normal must come
  // from the order of the cycle. Two directed edges enclose no area, and there the expected normal
  // is the fallback z_vector.
  struct normal_case {
    const char* name;
    std::vector<vector_type> corners;
    vector_type normal;
  } cases[] = {
      {"square counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, z_vector},
      {"square clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, neg_z_vector},
      {"tilted triangle", {a, b, c}, expected},
      {"two directed edges", {{0, 0, 0}, {1, 0, 0}}, z_vector},
  };
  for (const normal_case& c : cases) {
    MeshSurface surface(Polygon_mesh(c.corners), false, false);
    Find_mesh_face_normals(surface.get());
    Expect_near(surface->geometry->first_face->normal, c.normal, c.name);
    EXPECT_TRUE(surface->geometry->face_normals_valid);
  }
  // A face with a single directed edge cannot come from Polygon_mesh, which closes its ring, so
  // this mesh is put together by hand. Vertex and edge numbers start at 1.
  mesh_type* one_edge = New_mesh();
  Add_mesh_vertex(one_edge, zero_vector, zero_vector, zero_vector, zero_vector);
  Add_mesh_vertex(one_edge, x_vector, zero_vector, zero_vector, zero_vector);
  Add_mesh_edge(one_edge, 1, 2);
  Add_mesh_face(one_edge, true);
  Add_mesh_edge_index(one_edge, 1);
  MeshSurface surface(one_edge, false, false);
  // The normal is set to something other than the expected fallback first, so the check below
  // passes only if the call really writes z_vector.
  surface->geometry->first_face->normal = x_vector;
  Find_mesh_face_normals(surface.get());
  EXPECT_EQ(surface->geometry->first_face->normal, z_vector);
}

TEST_F(MeshNormals, VertexNormalsAreGivenOrAveraged) {
  MeshSurface cube(Cube_mesh(), true, true);
  Find_mesh_face_normals(cube.get());
  // A normal that is not zero counts as given: it is scaled to unit length, (0, 0, 2) becoming (0,
  // 0, 1), and is not replaced by the mean of the faces.
  cube->geometry->first_vertex->normal = {0, 0, 2};
  Find_mesh_vertex_normals(cube.get());
  EXPECT_EQ(cube->geometry->first_vertex->normal, z_vector) << "a given normal is normalised";
  EXPECT_EQ(cube->geometry->first_vertex->normal_agreement, 1);
  // Every other vertex sits on a corner of three faces, each reached through two edges: the mean of the three
  // outward normals, not normalised.
  for (const vertex_type* vertex = cube->topology->first_vertex->next; vertex; vertex = vertex->next) {
    vector_type p = vertex->point->point_geometry->position;
    // At the corner (1, 1, -1) the face normals are (1, 0, 0), (0, 1, 0) and (0, 0, -1). Their
    // mean is (1/3, 1/3, -1/3), which is the position divided by three.
    Expect_near(vertex->vertex_geometry->normal, p * (1.0f / 3.0f), "corner mean");
    EXPECT_EQ(vertex->vertex_geometry->normal_agreement, 1);
  }
  EXPECT_TRUE(cube->geometry->vertex_normals_valid);
  // The visited marks on the face references must be clear again afterwards, since a mark left set
  // could make a later walk pass over a face.
  for (const edge_type* edge = cube->topology->first_edge; edge; edge = edge->next)
    for (const face_ref_type* ref = edge->first_face_ref; ref; ref = ref->next) EXPECT_FALSE(ref->visited);
}

// A fan of n triangles round a raised centre, each with its own three vertices, welded: n vertices share the
// centre point, which has 2n edge references. Each of them takes the mean of the n face normals, found without
// going through the point's faces again for every vertex (20000 triangles took minutes).
TEST_F(MeshNormals, VerticesOfAManyFacedPointShareOneAverage) {
  constexpr int n = 20000;
  mesh_type* mesh = New_mesh();
  for (int k = 0; k < n; ++k) {
    auto rim = [](int i) {
      // Taking i modulo n makes rim(n) the same floats as rim(0), so the last triangle closes the
      // fan exactly. Neighbouring rim points are about 0.000314 apart.
      double angle = 2 * M_PI * (i % n) / n;
      return vector_type{float(std::cos(angle)), float(std::sin(angle)), 0};
    };
    for (vector_type p : {vector_type{0, 0, 0.1f}, rim(k), rim(k + 1)})
      Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
    Add_mesh_face(mesh, true);
    for (int e = 0; e < 3; ++e) {
      // Triangle k owns vertices and edges 3k + 1 to 3k + 3. For k = 1 the edges are 4-5, 5-6 and
      // 6-4, and the centre is the first vertex of each triple.
      Add_mesh_edge(mesh, 3 * k + e + 1, 3 * k + (e + 1) % 3 + 1);
      Add_mesh_edge_index(mesh, 3 * k + e + 1);
    }
  }
  MeshSurface fan(mesh, true, true);
  Find_mesh_face_normals(fan.get());
  vector_type sum = zero_vector;
  for (const face_geometry_type* face = fan->geometry->first_face; face; face = face->next) sum += face->normal;
  const vector_type mean = sum * float(1.0 / n);
  Find_mesh_vertex_normals(fan.get());
  // The centre is added first in each triangle, so the topology's first vertex lies on the shared
  // centre point and can serve as the reference for the others.
  const point_type* centre = fan->topology->first_vertex->point;
  const vector_type first = fan->topology->first_vertex->vertex_geometry->normal;
  EXPECT_NEAR(Vector_length(first - mean), 0.0f, 1e-3f) << "the mean, summed in another order";
  int centre_vertices = 0;
  for (const vertex_type* vertex = fan->topology->first_vertex; vertex; vertex = vertex->next) {
    if (vertex->point != centre) continue;
    ++centre_vertices;
    // Equality is exact here, although the comparison with the mean above allows 1e-3: sums made
    // separately in different orders could differ in their last bits, while one shared result
    // cannot.
    EXPECT_EQ(vertex->vertex_geometry->normal, first);
    EXPECT_EQ(vertex->vertex_geometry->normal_agreement, 1);
  }
  EXPECT_EQ(centre_vertices, n);
  // The centre is raised by 0.1 over a radius of 1, so each face normal has a z of about 0.995,
  // and the sideways parts cancel round the fan.
  EXPECT_GT(mean.z, 0.9f);
  // The tangents too sum over the point's edges, the same for every vertex of the centre.
  Find_mesh_uv_vectors(fan.get());
  const vertex_geometry_type* data = fan->topology->first_vertex->vertex_geometry;
  for (const vertex_type* vertex = fan->topology->first_vertex; vertex; vertex = vertex->next) {
    if (vertex->point != centre) continue;
    EXPECT_EQ(vertex->vertex_geometry->u_tangent, data->u_tangent);
    EXPECT_EQ(vertex->vertex_geometry->v_tangent, data->v_tangent);
  }
}

TEST_F(MeshNormals, OppositeFacesDisagreeAndALoneVertexPointsUp) {
  // One triangle given twice, once each way round: its normals cancel.
  mesh_type* mesh = New_mesh();
  for (vector_type p : {vector_type{0, 0, 0}, vector_type{1, 0, 0}, vector_type{0, 1, 0}, vector_type{5, 5, 5}})
    Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 1}}) Add_mesh_edge(mesh, a, b);
  Add_mesh_face(mesh, true);
  for (int k : {1, 2, 3}) Add_mesh_edge_index(mesh, k);
  Add_mesh_face(mesh, true);
  // Negative numbers run an edge backwards. Edges 3, 2 and 1 reversed give the vertex cycle 1, 3,
  // 2, so this face's normal is the opposite of the first one's.
  for (int k : {-3, -2, -1}) Add_mesh_edge_index(mesh, k);
  MeshSurface surface(mesh, false, false);
  Find_mesh_face_normals(surface.get());
  Find_mesh_vertex_normals(surface.get());
  const vertex_geometry_type* first = surface->geometry->first_vertex;
  Expect_near(first->normal, zero_vector, "cancelled mean");
  // An agreement of 0 marks normals that cancel. The vertex at (5, 5, 5) lies on no edge and has
  // nothing to average, so it gets z_vector with an agreement of 1.
  EXPECT_EQ(first->normal_agreement, 0);
  const vertex_geometry_type* lone = surface->geometry->last_vertex;
  EXPECT_EQ(lone->normal, z_vector);
  EXPECT_EQ(lone->normal_agreement, 1);
}

TEST_F(MeshNormals, TangentsSumTheTextureChangeAlongEachEdge) {
  mesh_type* mesh = Polygon_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // The corner (1, 1, 0) gets the texture (2, 3, 1). The third component is the same everywhere
  // and so adds no change along an edge.
  for (mesh_vertex_type* v = mesh->vertices; v; v = v->next) v->texture = {2 * v->position.x, 3 * v->position.y, 1};
  MeshSurface square(mesh, false, false);
  Find_mesh_uv_vectors(square.get());
  // At every corner one edge changes u by ±2 along ±x and one changes v by ±3 along ±y: the products point
  // along +x and +y.
  for (const vertex_geometry_type* v = square->geometry->first_vertex; v; v = v->next) {
    EXPECT_EQ(v->u_tangent, (vector_type{2, 0, 0}));
    EXPECT_EQ(v->v_tangent, (vector_type{0, 3, 0}));
  }
  EXPECT_TRUE(square->geometry->tangents_valid);
  // Whatever the tangent calculation does with edge_data, each edge must have a null pointer there
  // once it returns.
  for (const edge_type* edge = square->topology->first_edge; edge; edge = edge->next)
    EXPECT_EQ(edge->edge_data, nullptr);
}

int Edges_of_kind(const topology_type* topology, edge_kind_type kind) {
  int count = 0;
  for (const edge_type* edge = topology->first_edge; edge; edge = edge->next) count += edge->kind == kind;
  return count;
}

TEST_F(MeshNormals, CreaseAnglesMakeTheCubesEdgesHard) {
  // The cube's faces meet at 90 degrees, so limits of 89 and 45 make the edges hard and 95 makes
  // them soft. An angle of 0 also gives soft edges, so it does not act as the strictest limit.
  struct crease_case {
    float angle;
    int hard;
    int soft;
  } cases[] = {{89.0f, 12, 0}, {0.0f, 0, 12}, {95.0f, 0, 12}, {45.0f, 12, 0}};
  for (const crease_case& c : cases) {
    // The crease angle is a global read while the surface is built, so it has to be set before the
    // cube is constructed.
    meshCreaseAngle = c.angle;
    MeshSurface cube(Cube_mesh(), true, true);
    EXPECT_EQ(cube->topology->point_count, 8);
    EXPECT_EQ(Edges_of_kind(cube->topology, hard_edge), c.hard) << c.angle;
    EXPECT_EQ(Edges_of_kind(cube->topology, soft_edge), c.soft) << c.angle;
    // Six faces with four edges each give 24 edges. Welding pairs them, so 12 keep a hard or soft
    // kind and the other 12 are duplicates.
    EXPECT_EQ(Edges_of_kind(cube->topology, duplicate_edge), 12) << c.angle;
    EXPECT_FALSE(cube->geometry->face_normals_valid) << "the normals are left to the renderer";
  }
  // The last case left the angle at 45, so it is put back to 89 before the remaining surfaces are
  // built.
  meshCreaseAngle = 89.0f;
  MeshSurface flat(Cube_mesh(), false, true);
  EXPECT_EQ(Edges_of_kind(flat->topology, hard_edge), 12);
  MeshSurface unwelded(Cube_mesh(), true, false);
  EXPECT_EQ(Edges_of_kind(unwelded->topology, hard_edge), 24) << "without welding every edge is a boundary";
}

TEST_F(MeshNormals, UnitizeFitsTheSurfacesIntoTheCube) {
  MeshSurface first(Polygon_mesh({{2, 0, 1}, {4, 0, 1}, {4, 0, 2}}), false, false);
  MeshSurface second(Polygon_mesh({{3, 0, 3}, {2, 0, 2}, {3, 0, 2}}), false, false);
  // Linking the surfaces makes one call fit both. Together they span x from 2 to 4 and z from 1 to
  // 3, so the centre is (3, 0, 2) and the half sizes are 1.
  first->next = second.get();
  for (vertex_geometry_type* v = first->geometry->first_vertex; v; v = v->next) v->normal = {1, 1, 1};
  trans_type trans;
  Unitize_mesh(first.get(), &trans);
  // The link is undone before the wrappers are destroyed, since each of them frees its own
  // surface.
  first->next = nullptr;
  EXPECT_EQ(trans.origin, (vector_type{3, 0, 2}));
  EXPECT_EQ(trans.x_axis, x_vector);
  // All points have y = 0, and an axis of length zero could not be divided by, so 1e-6 takes its
  // place.
  EXPECT_EQ(trans.y_axis, (vector_type{0, 1e-6f, 0}));
  EXPECT_EQ(trans.z_axis, z_vector);
  EXPECT_EQ(first->geometry->first_point->position, (vector_type{-1, 0, -1}));
  EXPECT_EQ(second->geometry->first_point->position, (vector_type{0, 0, 1}));
  // Normals are divided by the same axis lengths as positions, so y grows from 1 to 1e6. The
  // result is not brought back to unit length.
  EXPECT_EQ(first->geometry->first_vertex->normal, (vector_type{1, 1e6f, 1}));
}

}  // namespace
