// Surface arrays and their triangulation: the caches of face, lines and empty surfaces, filling once,
// releases, the small vector, and the triangles of simple faces and faces with a hole.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "modeller/array_triangulation.h"
#include "modeller/vertex_arrays.h"
#include "modeller/b_rep_prims.h"
#include "modeller/geometry.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/topology.h"
#include "raytrace/unit_lists.h"
#include "render/render_state.h"

namespace {

using contour = std::vector<vector2_type>;

// An open polygon surface in the xy plane: the outline and maybe one hole.
surface_type* Face_surface(const contour& outer, const contour* hole = nullptr) {
  // The outline and the hole each become a polygon of their own, joined through next; every vertex
  // lies at z = 0 with the normal +z.
  polygon_type* chain = New_polygon();
  for (vector2_type p : outer) Add_polygon_vertex(chain, {p.x, p.y, 0}, {0, 0, 1});
  if (hole) {
    chain->next = New_polygon();
    for (vector2_type p : *hole) Add_polygon_vertex(chain->next, {p.x, p.y, 0}, {0, 0, 1});
  }
  surface_type* surface = Polygon_b_rep(chain);
  // The hole is reached through the outline's next field, so it has to be freed before the outline
  // that holds that field.
  if (chain->next) Free_polygon(&chain->next);
  Free_polygon(&chain);
  return surface;
}

vector2_type Flat(const surface_type* s, uint32_t id) {
  // Vertices are packed three floats to an id, so id 2 starts at float 6. Dropping z loses
  // nothing, as the faces measured here lie in z = 0.
  const float* v = s->vertex_arrays.vertices + 3 * id;
  return {v[0], v[1]};
}

double Twice_area(vector2_type a, vector2_type b, vector2_type c) {
  // The cross product of ab and ac: positive when a, b, c turn counter-clockwise, so (0,0), (1,0),
  // (0,1) gives 1. The differences are taken in float, only the products in double.
  return double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
}

// The signed area of a cycle of the face, from its vertices.
double Cycle_area(const cycle_type* cycle) {
  std::vector<vector2_type> ring;
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
    // The orientation tells which end of the shared edge this cycle leaves from; taking only that
    // end enters each corner once.
    const vertex_type* v = d->orientation ? d->edge->first_vertex : d->edge->second_vertex;
    vector_type p = v->point->point_geometry->position;
    ring.push_back({p.x, p.y});
  }
  double area = 0;
  for (size_t i = 0; i < ring.size(); i++) {
    // The modulo joins the last corner back to the first, closing the ring.
    vector2_type a = ring[i], b = ring[(i + 1) % ring.size()];
    // Shoelace terms: the unit square taken counter-clockwise sums to 2, which is halved to 1; the
    // other way round it gives -1.
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  return area / 2;
}

// Even-odd test: each side crossed by a ray from p towards +x flips the answer. The strict
// comparisons in y count a corner shared by two sides consistently and skip level sides, so the
// division never has a zero divisor.
bool Inside(const contour& ring, vector2_type p) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
        p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
      in = !in;
  return in;
}

bool In_triangle(vector2_type a, vector2_type b, vector2_type c, vector2_type p) {
  // Three signs that agree put p inside, whichever way the triangle is wound. Zero counts as
  // inside, so a point exactly on an edge shared by two triangles would be covered twice.
  double d1 = Twice_area(a, b, p), d2 = Twice_area(b, c, p), d3 = Twice_area(c, a, p);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

class SurfaceArrays : public ::testing::Test {
 protected:
  void SetUp() override { Init_object_units(); }
  void TearDown() override { Free_faceted_b_reps(); }
};

TEST_F(SurfaceArrays, FaceLinesAndEmptySurfacesFillTheirTables) {
  surface_type* block = Block_b_rep();
  FillSurfaceArrays(block, unit_trans);
  EXPECT_TRUE(block->vertex_arrays.filled && block->index_arrays.filled);
  EXPECT_EQ(block->vertex_arrays.count, block->geometry->vertex_count);
  // Six sides of two triangles each; being made of faces, the block gets no edge table.
  EXPECT_EQ(block->index_arrays.triangle_count, 12);
  EXPECT_EQ(block->index_arrays.quad_count, 0);
  EXPECT_EQ(block->index_arrays.edges, nullptr);
  EXPECT_EQ(block->index_arrays.edge_count, 0);

  points_type* two = New_points();
  lines_type* line = New_lines();
  for (float x : {0.0f, 1.0f, 2.0f}) Add_line_vertex(line, {x, 0, x * x});
  Add_point_vertex(two, {0, 0, 0});
  Add_point_vertex(two, {1, 1, 1});
  surface_type* lines = Line_b_rep(line);
  surface_type* points = Point_b_rep(two);
  FillSurfaceArrays(lines, unit_trans);
  const topologyArray& l = lines->index_arrays;
  // This must stop the test on failure, because the loop below reads as many edge pairs as the
  // topology has and would run past a shorter table.
  ASSERT_EQ(l.edge_count, lines->topology->edge_count);
  EXPECT_EQ(l.triangle_count, 0);
  int32_t i = 0;
  for (const edge_type* e = lines->topology->first_edge; e; e = e->next, i++) {
    EXPECT_EQ(l.edges[2 * i], uint32_t(e->first_vertex->id));
    EXPECT_EQ(l.edges[2 * i + 1], uint32_t(e->second_vertex->id));
  }
  FillSurfaceArrays(points, unit_trans);
  const topologyArray& p = points->index_arrays;
  // The filled flag, not a count, tells that the work is done: a surface of points has no
  // triangles, quads or edges to show for it.
  EXPECT_TRUE(p.filled);
  EXPECT_EQ(p.triangle_count + p.quad_count + p.edge_count, 0);
  EXPECT_EQ(points->vertex_arrays.count, 2);
  Free_surface(&lines);
  Free_surface(&points);
  Free_points(&two);
  Free_lines(&line);
}

TEST_F(SurfaceArrays, ASecondFillBuildsNothingAndAReleaseDropsOnlyTheIndexCache) {
  surface_type* face = Face_surface({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  FillSurfaceArrays(face, unit_trans);
  // The addresses are kept to tell a reused array from one built again with equal contents.
  float* vertices = face->vertex_arrays.vertices;
  uint32_t* triangles = face->index_arrays.triangles;
  face->geometry->first_vertex->normal = {9, 9, 9};  // a recomputation would overwrite it
  FillSurfaceArrays(face, unit_trans);
  EXPECT_EQ(face->vertex_arrays.vertices, vertices);
  EXPECT_EQ(face->index_arrays.triangles, triangles);
  EXPECT_EQ(face->geometry->first_vertex->normal.x, 9.0f) << "normals are computed once";

  // Copying the face and freeing the copy empties the index cache of the original, which is still
  // in use. The saved triangles pointer is stale from here on, so only the vertex address is
  // compared below.
  surface_type* copy = Copy_surface(face);
  Free_surface(&copy);
  EXPECT_FALSE(face->index_arrays.filled);
  EXPECT_EQ(face->index_arrays.triangles, nullptr);
  EXPECT_TRUE(face->vertex_arrays.filled);
  EXPECT_EQ(face->vertex_arrays.vertices, vertices);
  // One cache is filled and the other empty here, so the fill has to decide for each separately.
  FillSurfaceArrays(face, unit_trans);
  EXPECT_EQ(face->vertex_arrays.vertices, vertices) << "only the index cache is rebuilt";
  // The L has six corners, and a simple polygon of n corners splits into n - 2 triangles.
  EXPECT_EQ(face->index_arrays.triangle_count, 4);
  Free_surface(&face);
}

TEST(Vector4Test, OperationsUseXYZAndNewVectorsHaveWZero) {
  // A vector this short is left as it is instead of being scaled up to length 1.
  Vector4 tiny(0, 0, 1e-7f);
  tiny.normalize();
  EXPECT_EQ(tiny.z, 1e-7f);
  // The length is 5 from x, y and z alone, giving 0.6 and 0.8; were w counted, x would come out
  // near 0.42.
  Vector4 v(3, 0, 4);
  v.w = 5;
  v.normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  EXPECT_EQ(v.w, 5.0f) << "compound operations keep w";
  // v.w is 5 here, so the zero shows that a sum neither adds nor copies w.
  EXPECT_EQ((v + v).w, 0.0f);
  Vector4 c = cross(Vector4(1, 0, 0), Vector4(0, 1, 0));
  EXPECT_EQ(c.z, 1.0f);
  Vector4 out(0, 0, 0);
  out.w = 7;
  cross(out, Vector4(0, 1, 0), Vector4(0, 0, 1));
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.w, 7.0f);
  // The dot product 2 over the squared length 4 scales (2, 0, 0) by one half, giving x = 1.
  EXPECT_FLOAT_EQ(Proj(Vector4(1, 1, 0), Vector4(2, 0, 0)).x, 1.0f);
  geometryArray g(1);
  // Only two texture coordinates are stored: the 9 is dropped and z reads back as 0.
  g.SetTexture(0, Vector4(0.25f, 0.5f, 9));
  Vector4 t = g.GetTexture(0);
  EXPECT_EQ(t.x, 0.25f);
  EXPECT_EQ(t.z, 0.0f);
  EXPECT_EQ(t.w, 0.0f);
  g.FreeGeometryArray();
  EXPECT_EQ(g.count, -1);
}

// The triangles of one face surface, as vertex ids.
std::vector<std::array<uint32_t, 3>> Triangles(surface_type* s, trans_type t = unit_trans) {
  FillSurfaceArrays(s, t);
  std::vector<std::array<uint32_t, 3>> result;
  for (int32_t i = 0; i < s->index_arrays.triangle_count; i++)
    result.push_back({s->index_arrays.triangles[3 * i], s->index_arrays.triangles[3 * i + 1],
                      s->index_arrays.triangles[3 * i + 2]});
  return result;
}

// The ids of the face's outer cycle, in cycle order.
std::vector<uint32_t> Cycle_ids(const surface_type* s) {
  std::vector<uint32_t> ids;
  for (const directed_edge_type* d = s->topology->first_face->first_cycle->first_directed_edge; d; d = d->next)
    ids.push_back(uint32_t((d->orientation ? d->edge->first_vertex : d->edge->second_vertex)->id));
  return ids;
}

// Checks the triangles of a face surface: each turns the outer cycle's way, their areas add up to the face
// less its hole, and sample points are covered once inside the face and never outside it or in the hole.
void Expect_exact_cover(surface_type* s, const contour& outer, const contour* hole, std::mt19937& random,
                        trans_type t = unit_trans) {
  std::vector<std::array<uint32_t, 3>> triangles = Triangles(s, t);
  const face_type* face = s->topology->first_face;
  // The sign of this area gives the outline's winding, which the triangles are held to below. The
  // hole may run either way, so only its size is used.
  double outer_area = Cycle_area(face->first_cycle);
  double hole_area = face->first_cycle->next ? std::fabs(Cycle_area(face->first_cycle->next)) : 0;
  double sum = 0;
  for (const auto& tri : triangles) {
    double twice = Twice_area(Flat(s, tri[0]), Flat(s, tri[1]), Flat(s, tri[2]));
    EXPECT_GE(twice * (outer_area > 0 ? 1 : -1), -1e-6) << "winding kept";
    // Absolute areas are added so that a flipped or overlapping triangle raises the sum instead of
    // cancelling another.
    sum += std::fabs(twice) / 2;
  }
  EXPECT_NEAR(sum, std::fabs(outer_area) - hole_area, 1e-3 * std::fabs(outer_area));
  // An overlap as large as a gap would pass the area check, hence the samples. The range reaches
  // beyond the outlines, whose coordinates stay within 1, so points outside are tried too.
  std::uniform_real_distribution<float> coordinate(-1.2f, 1.2f);
  for (int n = 0; n < 400; n++) {
    vector2_type p{coordinate(random), coordinate(random)};
    int covering = 0;
    for (const auto& tri : triangles) covering += In_triangle(Flat(s, tri[0]), Flat(s, tri[1]), Flat(s, tri[2]), p);
    bool in_face = Inside(outer, p) && !(hole && Inside(*hole, p));
    EXPECT_EQ(covering, in_face ? 1 : 0) << p.x << ", " << p.y;
  }
}

contour Star(std::mt19937& random, int corners) {
  std::uniform_real_distribution<float> radius(0.3f, 1.0f);
  contour ring;
  for (int i = 0; i < corners; i++) {
    // The angles only grow, by less than half a turn a step, so the ring runs counter-clockwise
    // and cannot cross itself whatever the radii.
    float a = float(2 * M_PI * i / corners);
    float r = radius(random);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// A band winding one and a half turns around the origin.
contour Spiral(std::mt19937& random, int steps) {
  std::uniform_real_distribution<float> wobble(-0.01f, 0.01f);
  contour out, back;
  for (int i = 0; i <= steps; i++) {
    float a = float(3 * M_PI * i / steps);
    // The radius grows from 0.3 to 0.9, which is 0.4 a full turn; the band is only 0.08 wide, so
    // neighbouring turns stay apart.
    float r = 0.3f + 0.2f * a / float(M_PI);
    out.push_back({(r + 0.08f) * std::cos(a) + wobble(random), (r + 0.08f) * std::sin(a)});
    back.push_back({r * std::cos(a), r * std::sin(a) + wobble(random)});
  }
  // The inner side is appended backwards, so the outline goes out along one side and returns along
  // the other as a single ring of 2 * (steps + 1) corners.
  out.insert(out.end(), back.rbegin(), back.rend());
  return out;
}

contour Square_hole(vector2_type centre, float half) {
  return {{centre.x - half, centre.y - half}, {centre.x + half, centre.y - half},
          {centre.x + half, centre.y + half}, {centre.x - half, centre.y + half}};
}

TEST_F(SurfaceArrays, RandomSimpleFacesAreCoveredExactlyWithAndWithoutAHole) {
  // Shapes and sample points draw on this one generator, so changing the number of samples changes
  // every later shape.
  std::mt19937 random(32);
  for (int round = 0; round < 12; round++) {
    SCOPED_TRACE(round);
    contour star = Star(random, 5 + round * 3);
    contour spiral = Spiral(random, 8 + round * 2);
    // The hole's farthest corner, (0.12, -0.13), is about 0.18 from the origin. Even a
    // five-cornered star with neighbouring radii of 0.3 keeps its side 0.3 * cos 36° = 0.24 away,
    // so the hole fits inside every star.
    contour star_hole = Square_hole({0.02f, -0.03f}, 0.1f);
    // Half way along the spiral, where the even step count puts a pair of corners. The inner
    // radius there is 0.6, so 0.64 is the middle of the band and leaves the hole room on both
    // sides.
    float a = float(1.5 * M_PI);
    float r = 0.3f + 0.2f * a / float(M_PI) + 0.04f;
    contour spiral_hole = Square_hole({r * std::cos(a), r * std::sin(a)}, 0.015f);
    for (auto [outer, hole] : {std::pair{&star, (contour*)nullptr}, std::pair{&star, &star_hole},
                               std::pair{&spiral, (contour*)nullptr}, std::pair{&spiral, &spiral_hole}}) {
      surface_type* s = Face_surface(*outer, hole);
      Expect_exact_cover(s, *outer, hole, random);
      Free_surface(&s);
    }
  }
}

TEST_F(SurfaceArrays, DegenerateInstanceTransformsStillTriangulate) {
  std::mt19937 random(7);
  contour spiral = Spiral(random, 12);
  // The origin comes first, then the images of the three axes. With y sent to zero the whole face
  // collapses onto a line.
  trans_type flat = {zero_vector, x_vector, zero_vector, zero_vector};
  // Comparisons with NaN are false, so the triangulation must not depend on one coming true in
  // order to finish.
  trans_type nan = {zero_vector, {NAN, 0, 0}, y_vector, z_vector};
  trans_type tilted = {zero_vector, x_vector, z_vector, y_vector};  // the face seen edge-on
  for (trans_type t : {flat, nan, tilted}) {
    surface_type* s = Face_surface(spiral);
    FillSurfaceArrays(s, t);
    EXPECT_TRUE(s->index_arrays.filled);
    EXPECT_GT(s->index_arrays.triangle_count, 0);
    Free_surface(&s);
  }
}

TEST(ArrayTriangulation, The513thNodeStartsASecondBlock) {
  std::vector<triangle*> taken;
  // Nodes reused from the free list do not raise this count. The first loop therefore empties that
  // list until a node comes from a block, and the second takes what is left of the block.
  int32_t start = Triangles_taken();
  while (Triangles_taken() == start) taken.push_back(NewTriangle(nullptr, nullptr, nullptr, nullptr));
  while (Triangles_taken() % kTriangleBlockSize != 0) taken.push_back(NewTriangle(nullptr, nullptr, nullptr, nullptr));
  triangle* last_of_block = taken.back();
  triangle* next = NewTriangle(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Triangles_taken() % kTriangleBlockSize, 1);
  EXPECT_NE(next, last_of_block + 1) << "a new block";
  taken.push_back(next);
  // The nodes are linked by hand because counting and freeing both start from the front node; the
  // null at the end stops the walk.
  for (size_t i = 0; i + 1 < taken.size(); i++) taken[i]->next = taken[i + 1];
  taken.back()->next = nullptr;
  EXPECT_EQ(GetNumTriangles(taken.front()), int32_t(taken.size()));
  FreeAllTriangles(taken.front());
  EXPECT_EQ(NewTriangle(nullptr, nullptr, nullptr, nullptr), taken.back()) << "from the free list";
}

TEST_F(SurfaceArrays, SmallFacesGiveTheirTrianglesInCycleOrder) {
  surface_type* triangle = Triangle_b_rep();
  std::vector<uint32_t> ids = Cycle_ids(triangle);
  EXPECT_EQ(Triangles(triangle), (std::vector<std::array<uint32_t, 3>>{{ids[0], ids[1], ids[2]}}));

  surface_type* square = Parallelogram_b_rep();
  ids = Cycle_ids(square);
  std::vector<std::array<uint32_t, 3>> fan = Triangles(square);
  // Sorting removes the order of the triangles but not the order of corners within each, so both
  // must start at the head corner. The expected list also relies on ids[1] being less than ids[2].
  std::sort(fan.begin(), fan.end());
  EXPECT_EQ(fan, (std::vector<std::array<uint32_t, 3>>{{ids[0], ids[1], ids[2]}, {ids[0], ids[2], ids[3]}}))
      << "a convex quad is a fan around its head corner";

  std::mt19937 random(1);
  contour l_shape{{0, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 1}};
  surface_type* l = Face_surface(l_shape);
  EXPECT_EQ(Triangles(l).size(), 4u);
  Expect_exact_cover(l, l_shape, nullptr, random);
  Free_surface(&l);

  // With fewer than three corners there is nothing to triangulate, and the fill must still return,
  // with a count of zero.
  for (const contour& few : {contour{{0, 0}}, contour{{0, 0}, {1, 0}}}) {
    surface_type* s = Face_surface(few);
    EXPECT_EQ(Triangles(s).size(), 0u) << few.size() << " corners";
    Free_surface(&s);
  }
}

}  // namespace
