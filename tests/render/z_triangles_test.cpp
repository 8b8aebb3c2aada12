// Hole removal, orientation, segment crossing, triangulation and convex pieces of z polygons.
#include "render/z_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/z_holes.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "z_fixture.h"

namespace {

using ztest::Make_list;
using ztest::Positions;
class ZTriangleTest : public ztest::ZTest {
 protected:
  void TearDown() override {
    // The head is a member of the fixture and not an allocation, so only the elements chained
    // behind it are handed over to be freed.
    Free_z_triangles(head_.next);
    ZTest::TearDown();
  }
  z_triangle_type head_{};  // the caller's chain head
};

// The triangles in use, as position triples.
std::vector<std::vector<vector_type>> Triangles(const z_triangle_type* t) {
  std::vector<std::vector<vector_type>> out;
  // The walk stops at the first element that is not in use, so recycled elements still chained
  // behind the filled ones do not appear in the result.
  for (; t && t->in_use; t = t->next) out.push_back({t->a->position, t->b->position, t->c->position});
  return out;
}

// The shoelace sum over the edges, with the modulo closing the last point to the first; z is
// ignored. The sign gives the winding: A, B, C below yields 0.5 * (0 + 4 + 0) = 2, and the reverse
// order yields -2.
float Signed_area(const std::vector<vector_type>& p) {
  float sum = 0.0f;
  for (size_t i = 0; i < p.size(); i++) sum += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return 0.5f * sum;
}

// Every corner turns the same way, so any of these points taken in this order also form a convex
// polygon, which lets the tests below reuse them for smaller lists.
constexpr vector_type A{0, 0, 0}, B{2, 0, 0}, C{3, 2, 0}, D{1, 3, 0}, E{-1, 2, 0};

TEST_F(ZTriangleTest, AConvexPentagonIsAFan) {
  z_vertex_list_type* list = Make_list({A, B, C, D, E});
  Triangulate_z_polygons(list, &head_);
  using T = std::vector<vector_type>;
  EXPECT_EQ(Triangles(&head_), (std::vector<T>{{A, B, C}, {A, C, D}, {A, D, E}}));
  EXPECT_EQ(head_.kind, flat_z_list);
  // The triangle points at the list's own colour instead of holding a copy, so the list has to
  // outlive any reading of it and is freed only after the checks.
  EXPECT_EQ(head_.color, &list->color);
  Free_z_vertex_list(&list);
}

TEST_F(ZTriangleTest, SmallListsAndQuads) {
  using T = std::vector<vector_type>;
  // A triangle with two equal corners is left out. In A, B, A, D the cut a-c has no length, so
  // both halves collapse; in A, A, C, D only the first half does, and in A, B, C, C only the
  // second.
  struct Case {
    std::vector<vector_type> points;
    std::vector<T> expected;
  } cases[] = {
      {{A, B, C, D}, {{A, B, C}, {A, C, D}}},
      {{A, B, A, D}, {}},
      {{A, A, C, D}, {{A, C, D}}},
      {{A, B, C, C}, {{A, B, C}}},
      {{A, B, C}, {{A, B, C}}},
      {{A, B}, {}},
  };
  for (const Case& c : cases) {
    z_vertex_list_type* list = Make_list(c.points);
    // Without this, the cases that expect no triangles could still see those of the case before,
    // as the same chain serves them all.
    Recycle_z_triangles(&head_);
    Triangulate_z_polygons(list, &head_);
    EXPECT_EQ(Triangles(&head_), c.expected) << c.points.size();
    Free_z_vertex_list(&list);
  }
}

// A chevron from every start vertex in both windings: the cut runs along the diagonal inside, a-c unless the
// reflex corner is b or d, and keeps the winding. A crossed quad keeps the a-c cut.
TEST_F(ZTriangleTest, AConcaveQuadIsCutAlongTheDiagonalInside) {
  using T = std::vector<vector_type>;
  // Only the diagonal from (1, 2) to (4, 2) lies inside. The other one would give signed areas of
  // 8 and -2: they still add up to the polygon's 6, but one triangle is wound the wrong way.
  const std::vector<vector_type> chevron{{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}};  // reflex at (1, 2)
  for (bool reversed : {false, true})
    for (size_t start = 0; start < 4; ++start) {
      std::vector<vector_type> q = chevron;
      if (reversed) std::reverse(q.begin(), q.end());
      std::rotate(q.begin(), q.begin() + long(start), q.end());
      // The reflex corner's index after reversal and rotation decides the cut: at an odd index the
      // cut joins q[1] and q[3], at an even one q[0] and q[2]. Unreversed with start 0 it is 3, so
      // the b-d cut is expected.
      size_t reflex = size_t(std::find(q.begin(), q.end(), vector_type{1, 2, 0}) - q.begin());
      std::vector<T> expected = reflex % 2 ? std::vector<T>{{q[1], q[2], q[3]}, {q[3], q[0], q[1]}}
                                           : std::vector<T>{{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
      z_vertex_list_type* list = Make_list(q);
      Recycle_z_triangles(&head_);
      Triangulate_z_polygons(list, &head_);
      EXPECT_EQ(Triangles(&head_), expected) << "reversed " << reversed << ", reflex corner " << reflex;
      // A positive product means that both areas have the same sign, so one check serves both
      // windings.
      for (const T& t : Triangles(&head_)) EXPECT_GT(Signed_area(t) * Signed_area(q), 0.0f);
      Free_z_vertex_list(&list);
    }
  // The edges P-Q and R-S cross at (1, 1). The two triangles have signed areas -2 and 2, so the
  // winding check above cannot apply here and only the cut itself is compared.
  const vector_type P{0, 0, 0}, Q{2, 2, 0}, R{2, 0, 0}, S{0, 2, 0};
  z_vertex_list_type* crossed = Make_list({P, Q, R, S});
  Recycle_z_triangles(&head_);
  Triangulate_z_polygons(crossed, &head_);
  EXPECT_EQ(Triangles(&head_), (std::vector<T>{{P, Q, R}, {P, R, S}}));
  Free_z_vertex_list(&crossed);
}

TEST_F(ZTriangleTest, RecycledElementsAreRefilledFromTheHead) {
  z_vertex_list_type* list = Make_list({A, B, C, D, E});
  Triangulate_z_polygons(list, &head_);
  z_triangle_type* second = head_.next;
  z_triangle_type* third = second->next;
  Recycle_z_triangles(&head_);
  // Recycling only clears the marks: the elements remain allocated and chained, so the pointers
  // taken before it can still be read.
  EXPECT_FALSE(head_.in_use || second->in_use || third->in_use);
  z_vertex_list_type* quad = Make_list({A, B, C, D});
  Triangulate_z_polygons(quad, &head_);
  // A quad needs two triangles, so the head and the second element are filled again in place,
  // while the third stays chained but unused and nothing is appended after it.
  EXPECT_EQ(head_.next, second);
  EXPECT_TRUE(second->in_use);
  EXPECT_FALSE(third->in_use);
  EXPECT_EQ(third->next, nullptr);
  Free_z_vertex_list(&list);
  Free_z_vertex_list(&quad);
}

TEST_F(ZTriangleTest, SegmentCrossing) {
  float t, s;
  // The crossing is reported as a fraction along each segment: both meet at (1, 1), halfway along
  // the first and halfway along the second.
  EXPECT_TRUE(Line_intersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, &t, &s, false));
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(s, 0.5f);
  // These segments only touch, the end of the first being the start of the second. The last
  // argument decides whether such a shared end point counts as a crossing.
  EXPECT_TRUE(Line_intersection({0, 0}, {1, 1}, {1, 1}, {2, 0}, &t, &s, true));
  EXPECT_FALSE(Line_intersection({0, 0}, {1, 1}, {1, 1}, {2, 0}, &t, &s, false));
  // Parallel segments have no single crossing point, so the answer is false even when touching
  // counts, and t reads 0 afterwards.
  EXPECT_FALSE(Line_intersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, &t, &s, true));
  EXPECT_EQ(t, 0.0f);
}

TEST_F(ZTriangleTest, OrientationAndConvexFlagsFollowTheWinding) {
  for (bool reversed : {false, true}) {
    std::vector<vector_type> points{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}};  // reflex at (2, 1)
    if (reversed) std::reverse(points.begin(), points.end());
    z_vertex_list_type* list = Make_list(points);
    Orient_z_polygon(list);
    // The listed order has a positive signed area and gives true; reversing it gives false.
    // Convexity is judged relative to the winding, so the same corner is reflex both times.
    EXPECT_EQ(list->orientation, !reversed);
    for (z_vertex_type* v = list->first; v; v = v->next)
      EXPECT_EQ(v->convex, !(v->position == vector_type{2, 1, 0})) << reversed;
    // The list must be left open at its end, since walks such as the one above stop only at a null
    // next.
    EXPECT_EQ(list->last->next, nullptr);
    Free_z_vertex_list(&list);
  }
}

TEST_F(ZTriangleTest, ASquareHoleOfTheSameOrientationIsReversedAndBridged) {
  z_vertex_list_type* outline = Make_list({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  z_vertex_list_type* hole = Make_list({{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}});
  Remove_z_holes(outline, &hole);
  EXPECT_EQ(hole, nullptr);
  // The four outline and four hole vertices, plus one repeat of each end of the bridge between (0,
  // 0) and (4, 6), make ten. The hole's vertices now belong to the outline, so only the outline is
  // freed.
  EXPECT_EQ(outline->vertex_number, 10);
  EXPECT_EQ(outline->next, nullptr);
  std::vector<vector_type> expected{{0, 0, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}, {4, 4, 0},
                                    {4, 6, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  EXPECT_EQ(Positions(outline), expected);
  // The bridge is walked once each way and cancels out, and the reversed hole counts as -4. A hole
  // left in its first winding would give 104.
  EXPECT_NEAR(Signed_area(Positions(outline)), 100.0f - 4.0f, 1e-4f);
  const z_vertex_type* prev = nullptr;
  for (const z_vertex_type* v = outline->first; v; prev = v, v = v->next) EXPECT_EQ(v->prev, prev);
  Free_z_vertex_list(&outline);
}

TEST_F(ZTriangleTest, NoHolesLeavesThePolygonAlone) {
  z_vertex_list_type* outline = Make_list({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
  // These points wind the other way, so computing the orientation would give false. The true set
  // here survives only if the polygon is not oriented when there are no holes.
  outline->orientation = true;
  z_vertex_list_type* holes = nullptr;
  Remove_z_holes(outline, &holes);
  EXPECT_TRUE(outline->orientation);
  Free_z_vertex_list(&outline);
}

// A hole inside another hole can never be bridged, from any of its vertices: it is dropped after a whole
// round, and the outline is drawn with the other hole.
TEST_F(ZTriangleTest, AnUnbridgeableHoleFinishesAndTheOutlineIsDrawn) {
  Open(40, 40);
  ztest::Feed_polygon({{1, 1, 1}, {31, 1, 1}, {31, 31, 1}, {1, 31, 1}}, {1, 0, 0});
  // The holes span 11 to 21 and 6 to 26, so the first lies wholly inside the second, which is the
  // one that can be bridged to the outline.
  for (float inset : {10.0f, 5.0f}) {
    Begin_z_hole();
    for (vector_type p : std::vector<vector_type>{
             {1 + inset, 1 + inset, 1}, {31 - inset, 1 + inset, 1}, {31 - inset, 31 - inset, 1}, {1 + inset, 31 - inset, 1}})
      Add_z_vertex(&p);
  }
  // Read after the polygon is fed and before it is drawn, so the difference counts exactly the
  // outline and both holes, the dropped one included, going back to the pool.
  int lists = Pooled_z_vertex_lists();
  Draw_z_polygon();
  EXPECT_EQ(z_hole_list, nullptr);
  EXPECT_EQ(Pooled_z_vertex_lists(), lists + 3);
  EXPECT_EQ(ztest::Recorded().hits.size(), 30u * 30u - 20u * 20u);
}

TEST_F(ZTriangleTest, ConvexifyKeepsBothPolygonsAndTheirEars) {
  // The corners (4, 2) and (4, 4) are reflex, so each copy of this shape, of area 32, has to be
  // split.
  std::vector<vector_type> arrow{{0, 0, 0}, {4, 2, 0}, {8, 0, 0}, {8, 6, 0}, {4, 4, 0}, {0, 6, 0}};
  z_vertex_list_type* first = Make_list(arrow);
  z_vertex_list_type* second = Make_list(arrow);
  first->next = second;
  Convexify_z_polygons(first);
  int lists = 0;
  float area = 0.0f;
  bool found_second = false;
  // The pieces cut off are chained among the originals, so one walk from the first list must reach
  // them all, and the second list must not be lost when pieces are linked in ahead of it.
  for (z_vertex_list_type* l = first; l; l = l->next) {
    lists++;
    area += std::fabs(Signed_area(Positions(l)));
    found_second |= l == second;
  }
  EXPECT_TRUE(found_second);
  EXPECT_GT(lists, 2);
  EXPECT_NEAR(area, 2 * 32.0f, 1e-3f);
  Free_z_vertex_lists(&first);
}

// Seeded random convex polygons in both windings: the triangles' signed areas sum to the polygon's.
TEST_F(ZTriangleTest, TriangleAreasSumToThePolygonsWithItsOrientation) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  for (int trial = 0; trial < 200; trial++) {
    std::vector<float> angles(3 + rng() % 10);
    for (float& a : angles) a = angle(rng);
    // Points on a circle taken by rising angle form a convex polygon; unsorted, the outline would
    // cross itself. The fixed seed repeats the same 200 polygons, of 3 to 12 points, on every run.
    std::sort(angles.begin(), angles.end());
    std::vector<vector_type> points;
    for (float a : angles) points.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
    if (trial % 2) std::reverse(points.begin(), points.end());
    z_vertex_list_type* list = Make_list(points);
    Recycle_z_triangles(&head_);
    Triangulate_z_polygons(list, &head_);
    float sum = 0.0f;
    for (const auto& t : Triangles(&head_)) sum += Signed_area(t);
    EXPECT_NEAR(sum, Signed_area(points), 1e-3f) << trial;
    Free_z_vertex_list(&list);
  }
}

}  // namespace
