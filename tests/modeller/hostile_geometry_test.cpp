// Geometry that an applet may hand over with valid types but unusable values: the builders must end, stay
// inside their arrays and refuse or drop what they cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "modeller/contour_triangulation.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/triangulate.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Free_polygon_chain;
using modeller_test::ModellerTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Ring = std::vector<vector2_type>;

// The number of triangles of a flat polygon of rings in the plane z = 0.
int Triangle_count(const std::vector<Ring>& rings) {
  polygon_type* first = nullptr;
  polygon_type** link = &first;
  for (const Ring& ring : rings) {
    *link = New_polygon();
    for (vector2_type p : ring) Add_polygon_vertex(*link, {p.x, p.y, 0}, zero_vector);
    link = &(*link)->next;
  }
  surface_type* surface = Polygon_b_rep(first);
  triangle_type* triangles = Triangulate_mesh(surface);
  int count = 0;
  for (const triangle_type* t = triangles; t; t = t->next) ++count;
  Free_triangles(&triangles);
  Free_surface(&surface);
  Free_polygon_chain(first);
  return count;
}

class HostileGeometry : public ModellerTest {};

TEST_F(HostileGeometry, FacesWithUnusableCornersStillEnd) {
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring hole{{2, 2}, {5, 2}, {5, 5}, {2, 5}};
  struct Case {
    const char* name;
    std::vector<Ring> rings;
  } cases[] = {
      {"NaN corner of the outline, with a hole", {{{0, 0}, {kNaN, 0}, {10, 10}, {0, 10}}, hole}},
      {"NaN corner of a hole", {square, {{2, 2}, {kNaN, kNaN}, {5, 5}, {2, 5}}}},
      {"every corner NaN, with a hole", {{{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}}, hole}},
      {"infinite corner, with a hole", {{{0, 0}, {kInf, 0}, {10, 10}, {-kInf, 10}}, hole}},
      {"NaN corners of a hexagon", {{{0, 0}, {kNaN, 0}, {10, 5}, {kNaN, kNaN}, {0, 10}, {-5, 5}}}},
      {"collinear hexagon", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}},
      {"repeated corners", {{{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}}}},
      {"collinear outline with a collinear hole", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}}}},
      {"self-crossing outline with a hole", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {-5, 5}}, hole}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // n corners round h holes never need more than n + 2h - 2 triangles.
    size_t corners = 0;
    for (const Ring& ring : c.rings) corners += ring.size();
    const int most = int(corners + 2 * (c.rings.size() - 1)) - 2;
    const int count = Triangle_count(c.rings);
    EXPECT_LE(count, most);
  }
  // Corners far out but finite are cut as usual.
  EXPECT_EQ(Triangle_count({{{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}}, hole}), 8);
}

TEST_F(HostileGeometry, ContoursWithUnusablePointsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // An outer square and a square hole; one coordinate is replaced in each case.
  const std::vector<double> base{0, 0, 10, 0, 10, 10, 0, 10, 2, 2, 2, 5, 5, 5, 5, 2};
  const int32_t ends[2] = {4, 8};
  for (double bad : {nan, inf, -inf}) {
    for (size_t k = 0; k < base.size(); ++k) {
      std::vector<double> xy = base;
      xy[k] = bad;
      std::vector<int32_t> triangles;
      EXPECT_FALSE(Triangulate_contours(xy.data(), ends, 2, &triangles)) << "coordinate " << k << " = " << bad;
      EXPECT_TRUE(triangles.empty());
    }
  }
  std::vector<int32_t> triangles;
  EXPECT_TRUE(Triangulate_contours(base.data(), ends, 2, &triangles));
  EXPECT_EQ(triangles.size(), 8u * 3u);
}

}  // namespace
