// Z clipping and projection: planes, the view pyramid, the screen box, and seeded properties.
#include "render/z_clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <random>
#include <vector>

#include "render/z_pipeline.h"
#include "render/z_screen_clip.h"
#include "z_fixture.h"

namespace {

using ztest::Make_list;
using ztest::Positions;
using ztest::Near;

// One test points the global plane list at a local variable, so it is reset here before the base
// class tears down.
class ZClipTest : public ztest::ZTest {
 protected:
  void TearDown() override {
    clipping_planes_ptr = nullptr;
    ZTest::TearDown();
  }
};

// A list of the kind holding the positions.
// |sum of cross products| / 2: the area of a planar polygon.
float Area(const std::vector<vector_type>& p) {
  // The sum does not depend on where the origin lies, and its length does not depend on the
  // winding. Lists of fewer than three points give 0, so a polygon that is clipped away adds no
  // area.
  vector_type sum = zero_vector;
  for (size_t i = 0; i < p.size(); i++) sum += Cross_product(p[i], p[(i + 1) % p.size()]);
  return 0.5f * Vector_length(sum);
}

// Compares position by position, so the same polygon started at another vertex counts as
// different. This pins the order in which clipping leaves the vertices.
bool Same(const std::vector<vector_type>& a, const std::vector<vector_type>& b, float tolerance = 1e-4f) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (!Near(a[i], b[i], tolerance)) return false;
  return true;
}

// Nothing is cut here, so the list must equal the triangle projected point by point.
TEST_F(ZClipTest, ATriangleInsideComesBackTheSameAndProjected) {
  Open(100, 80);
  Set_viewing(60);
  std::vector<vector_type> triangle{{0, 5, 0}, {0.5f, 5, 0.2f}, {-0.3f, 6, -0.4f}};
  z_vertex_list_type* list = Make_list(triangle);
  Clip_and_project_z_polygon(list, current_viewport_ptr, current_projection_ptr);
  std::vector<vector_type> projected;
  for (const vector_type& p : triangle) projected.push_back(Perspective_point_to_point(&p));
  EXPECT_TRUE(Same(Positions(list), projected));
  Free_z_vertex_list(&list);
  // With the null projection the same call leaves clipped points in eye space, which shows
  // clipping apart from projecting.
  g_pipeline.project_point = Null_project_point_to_point;
  list = Make_list(triangle);
  Clip_and_project_z_polygon(list, current_viewport_ptr, current_projection_ptr);
  EXPECT_TRUE(Same(Positions(list), triangle));
  Free_z_vertex_list(&list);
}

TEST_F(ZClipTest, AVertexBeyondOnePyramidSideBecomesTwoCutPoints) {
  pyramid_type pyramid = To_view_pyramid(1, 1);
  z_vertex_list_type* list = Make_list({{0, 2, 0}, {4, 2, 0}, {0, 3, 0.5f}});
  Clip_z_polygon_to_pyramid(list, &pyramid);
  EXPECT_TRUE(Same(Positions(list), {{0, 2, 0}, {2, 2, 0}, {2.4f, 2.4f, 0.2f}, {0, 3, 0.5f}}));
  EXPECT_EQ(list->vertex_number, 4);
  Free_z_vertex_list(&list);
}

// A vertex 0.5e-6 inside the plane is close enough to count as outside for polygons and lines. The
// polygon loses one vertex and gains two, making 4, and the line loses both. Points are compared
// without this margin, so the one barely inside stays.
TEST_F(ZClipTest, TheEdgeEpsilonAppliesToPolygonsAndLinesButNotPoints) {
  plane_type plane{{0, 0, 0}, {1, 0, 0}};
  z_vertex_list_type* polygon = Make_list({{0.5e-6f, 1, 0}, {1, 1, 0}, {1, 2, 0}});
  Clip_z_polygon_to_plane(polygon, plane);
  EXPECT_EQ(polygon->vertex_number, 4);  // the vertex is cut off: two cut points at x = 0 take its place
  z_vertex_list_type* line = Make_list({{0.5e-6f, 1, 0}, {0.5e-6f, 2, 0}});
  Clip_z_line_to_plane(line, plane);
  EXPECT_EQ(line->vertex_number, 0);
  z_vertex_list_type* points = Make_list({{0.5e-6f, 1, 0}, {-0.5e-6f, 1, 0}});
  Clip_z_point_to_plane(points, plane);
  EXPECT_EQ(Positions(points), (std::vector<vector_type>{{0.5e-6f, 1, 0}}));
  for (z_vertex_list_type* l : {polygon, line, points}) Free_z_vertex_list(&l);
}

// The plane keeps z above 0, and the line dips below it in the middle, with cuts at x = 0.5 and
// 1.5. The second piece becomes a new list linked between the first and the one that followed.
TEST_F(ZClipTest, APolylineThatLeavesAndReentersBecomesTwoLists) {
  plane_type plane{{0, 0, 0}, {0, 0, 1}};
  z_vertex_list_type* line = Make_list({{0, 5, 1}, {1, 5, -1}, {2, 5, 1}});
  z_vertex_list_type* after = Make_list({{0, 0, -1}, {1, 0, -1}});
  line->next = after;
  Clip_z_line_to_plane(line, plane);
  EXPECT_TRUE(Same(Positions(line), {{0, 5, 1}, {0.5f, 5, 0}}));
  ASSERT_NE(line->next, after);
  EXPECT_TRUE(Same(Positions(line->next), {{1.5f, 5, 0}, {2, 5, 1}}));
  EXPECT_EQ(line->next->next, after);
  // The call goes on through the linked lists. One that is cut away wholly stays in the chain with
  // no vertices.
  EXPECT_EQ(after->vertex_number, 0);
  // A line list of a single vertex has no segment to cut, so it is left as it is, even beyond the
  // plane.
  z_vertex_list_type* single = Make_list({{0, 0, -1}});
  Clip_z_line_to_plane(single, plane);
  EXPECT_EQ(single->vertex_number, 1);
  // Frees the whole chain, including the inserted piece and the list linked in by the test, so
  // those must not be freed again.
  Free_z_vertex_lists(&line);
  Free_z_vertex_lists(&single);
}

TEST_F(ZClipTest, ScreenBoxClips) {
  // The limits differ by kind. Points must lie strictly between 0 and one less than the maxima, so
  // 98.5 stays and 99 goes. Lines are cut at that same lesser limit, 79 here. Polygons reach the
  // full maximum of 100.
  screen_box_type box{0, 0, 100, 80};
  z_vertex_list_type* points = Make_list({{1, 1, 0}, {98.5f, 78.9f, 0}, {0, 5, 0}, {99, 5, 0}, {5, 79, 0}});
  Clip_z_point_to_screen_box(points, box);
  EXPECT_EQ(Positions(points), (std::vector<vector_type>{{1, 1, 0}, {98.5f, 78.9f, 0}}));
  z_vertex_list_type* polygon = Make_list({{100, 10, 0}, {90, 20, 0}, {110, 30, 0}});
  Clip_z_polygon_to_screen_box(polygon, box);
  // The edge from (90, 20) to (110, 30) is cut at (100, 25). The closing edge is cut exactly at
  // the first vertex, so (100, 10) appears twice and callers must cope with repeated points.
  EXPECT_TRUE(Same(Positions(polygon), {{100, 10, 0}, {90, 20, 0}, {100, 25, 0}, {100, 10, 0}}));
  z_vertex_list_type* line = Make_list({{50, 79.5f, 0}, {50, 70, 0}});
  Clip_z_line_to_screen_box(line, box);
  EXPECT_TRUE(Same(Positions(line), {{50, 79, 0}, {50, 70, 0}}));
  for (z_vertex_list_type* l : {points, polygon, line}) Free_z_vertex_list(&l);
}

TEST_F(ZClipTest, ClipAndProjectUsesTheUserPlanesFirst) {
  Open(100, 80);
  Set_viewing(60);
  // Keeps the results in eye space so that they can be compared with the input directly.
  g_pipeline.project_point = Null_project_point_to_point;
  clipping_plane_type plane{{{0, 0, 0}, {-1, 0, 0}}, nullptr};  // keeps x < 0
  clipping_planes_ptr = &plane;
  z_vertex_list_type* line = Make_list({{-1, 5, 0}, {1, 5, 0}});
  Clip_and_project_z_line(line, current_viewport_ptr, current_projection_ptr);
  EXPECT_TRUE(Same(Positions(line), {{-1, 5, 0}, {0, 5, 0}}));
  // Each dropped point fails a different test: the second is beyond the user plane, the third
  // satisfies it but lies behind the eye.
  z_vertex_list_type* points = Make_list({{-1, 5, 0}, {1, 5, 0}, {-1, -5, 0}});
  Clip_and_project_z_point(points, current_viewport_ptr, current_projection_ptr);
  EXPECT_EQ(Positions(points), (std::vector<vector_type>{{-1, 5, 0}}));
  // Only the viewport's kind changes, and the call must then end the run instead of clipping
  // against a pyramid.
  current_viewport_ptr->kind = orthographic;
  EXPECT_NE(ovtest::Exit_status([&] { Clip_and_project_z_polygon(line, current_viewport_ptr, current_projection_ptr); }),
            0);
  Free_z_vertex_lists(&line);
  Free_z_vertex_lists(&points);
}

// Seeded random convex polygons on the plane y = 1 and random planes through the unit cube.
class ZClipProperties : public ZClipTest {
 protected:
  // Makes 3 to 8 vertices. Sorted angles on one circle always give a convex polygon, while a
  // radius per vertex could dent it. Half of the polygons are reversed so that both windings are
  // tried.
  std::vector<vector_type> Random_polygon() {
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), radius(0.2f, 1.0f);
    std::vector<float> angles(3 + rng_() % 6);
    for (float& a : angles) a = angle(rng_);
    std::sort(angles.begin(), angles.end());
    float r = radius(rng_);
    std::vector<vector_type> points;
    for (float a : angles) points.push_back({r * std::cos(a), 1.0f, r * std::sin(a)});
    if (rng_() % 2) std::reverse(points.begin(), points.end());
    return points;
  }
  // The plane's point lies in the polygon's own plane, within 0.5 of the centre on each axis, so
  // many cuts go through the polygon. The unit normal makes the products in the tests true
  // distances.
  plane_type Random_plane() {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    vector_type n{u(rng_), u(rng_), u(rng_)};
    NormalizeInPlace(&n);
    return {{u(rng_) * 0.5f, 1.0f, u(rng_) * 0.5f}, n};
  }
  // A fixed seed, and a new fixture for each test, so every run repeats the same trials and a
  // failure can be reproduced.
  std::mt19937 rng_{12345};
};

TEST_F(ZClipProperties, ClippedVerticesAreInsideEveryPlane) {
  for (int trial = 0; trial < 300; trial++) {
    z_vertex_list_type* list = Make_list(Random_polygon());
    std::vector<plane_type> planes{Random_plane(), Random_plane(), Random_plane()};
    for (const plane_type& plane : planes) Clip_z_polygon_to_plane(list, plane);
    // Checked after all three clips and not after each, so a later cut that put a vertex outside
    // an earlier plane would show. A polygon that is clipped away passes with nothing to check.
    for (const plane_type& plane : planes)
      for (const vector_type& p : Positions(list)) EXPECT_GE(Dot_product(p - plane.point, plane.normal), -1e-6f);
    Free_z_vertex_list(&list);
  }
}

// The two clips keep opposite sides of the same plane, so their areas must add up to the whole. A
// lost corner, a doubled region or a wrong cut point changes the sum. If the plane misses the
// polygon, one side is empty and adds 0.
TEST_F(ZClipProperties, APlaneAndItsOppositeSplitTheArea) {
  for (int trial = 0; trial < 300; trial++) {
    std::vector<vector_type> polygon = Random_polygon();
    plane_type plane = Random_plane();
    z_vertex_list_type* front = Make_list(polygon);
    z_vertex_list_type* back = Make_list(polygon);
    Clip_z_polygon_to_plane(front, plane);
    Clip_z_polygon_to_plane(back, Reverse_plane(plane));
    EXPECT_NEAR(Area(Positions(front)) + Area(Positions(back)), Area(polygon), 1e-4f);
    Free_z_vertex_list(&front);
    Free_z_vertex_list(&back);
  }
}

// Clipping to the pyramid in one call must give exactly the floats that four single clips give.
// That depends on taking the planes in the same order, first to fourth, since another order rounds
// differently or starts at another vertex.
TEST_F(ZClipProperties, ThePyramidClipInPlaceEqualsTheCopyingClip) {
  std::uniform_real_distribution<float> half(0.3f, 0.9f);
  for (int trial = 0; trial < 300; trial++) {
    pyramid_type pyramid = To_view_pyramid(half(rng_), half(rng_));
    std::vector<vector_type> polygon = Random_polygon();
    z_vertex_list_type* in_place = Make_list(polygon, phong_z_list);
    z_vertex_list_type* copied = Make_list(polygon, phong_z_list);
    Clip_z_polygon_to_pyramid(in_place, &pyramid);
    const frustum_type& f = pyramid.frustum;
    // All four side planes pass through the eye, so the origin serves as the point of each.
    for (vector_type n : {f.first, f.second, f.third, f.fourth}) Clip_z_polygon_to_plane(copied, {zero_vector, n});
    EXPECT_EQ(Positions(in_place), Positions(copied));
    for (const z_vertex_type* v = in_place->first; v; v = v->next) {
      // Cut vertices must carry the point and normal along with the position. The expected normal
      // is a linear function of the position, so it matches at a cut only if both were
      // interpolated with the same fraction.
      EXPECT_TRUE(Near(v->point, v->position));
      EXPECT_TRUE(Near(v->normal, {v->position.x + v->position.z, 1.0f, 2.0f * v->position.y}));
    }
    // If the original first vertex was cut off, the new head must not keep a link back to it.
    EXPECT_TRUE(in_place->vertex_number == 0 || in_place->first->prev == nullptr);
    Free_z_vertex_list(&in_place);
    Free_z_vertex_list(&copied);
  }
}

}  // namespace
