// Faces with holes and concave quads through the software rasteriser: a face covers the pixels its outline
// covers less those its holes cover, a quad those of the two triangles it is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "raster/t3d_3d.h"
#include "z_feed.h"

namespace {

using t3dtest::pixel_set;
using t3dtest::screen_vertex;
using Ring = std::vector<screen_vertex>;

class T3dHolesTest : public t3dtest::T3d3dTest {
 protected:
  void SetUp() override {
    T3d3dTest::SetUp();
    Open_3d(32, 64, 48);
  }

  // Draws the outline with the holes on a black window and returns the pixels drawn.
  static pixel_set Fill(const Ring& outline, const std::vector<Ring>& holes) {
    Clear_black();
    t3dtest::Pend_polygon(outline);
    for (const Ring& hole : holes) {
      Begin_z_hole();
      t3dtest::Add_vertices(hole, {});
    }
    backend.Draw_3d_polygon();
    return Drawn(Value(0, 0, 0));
  }

  // The pixels to judge: those a pixel away from every edge (the filler may add a pixel at a triangle's tip).
  // Inside the face are those all of whose neighbours are covered and none cut out.
  static void Judged(const pixel_set& covered, const pixel_set& cut_out, pixel_set* must, pixel_set* must_not) {
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        bool all_covered = true, any_covered = false, all_cut = true, any_cut = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            bool in_covered = covered.count({x + dx, y + dy}) > 0, in_cut = cut_out.count({x + dx, y + dy}) > 0;
            all_covered &= in_covered, any_covered |= in_covered, all_cut &= in_cut, any_cut |= in_cut;
          }
        if (all_covered && !any_cut) must->insert({x, y});
        if (all_cut || !any_covered) must_not->insert({x, y});
      }
  }

  // "" when drawn has every pixel of must and none of must_not.
  static std::string Mismatch(const pixel_set& drawn, const pixel_set& must, const pixel_set& must_not) {
    std::vector<std::pair<int, int>> missing, extra;
    std::set_difference(must.begin(), must.end(), drawn.begin(), drawn.end(), std::back_inserter(missing));
    std::set_intersection(drawn.begin(), drawn.end(), must_not.begin(), must_not.end(), std::back_inserter(extra));
    if (missing.empty() && extra.empty()) return "";
    return std::to_string(missing.size()) + " pixels missing, " + std::to_string(extra.size()) +
           " pixels in a hole or outside";
  }
};

// Each ring from every start vertex; the face against its outline and its holes drawn alone.
TEST_F(T3dHolesTest, AFaceCoversItsOutlineLessItsHoles) {
  auto square = [](float x0, float y0, float x1, float y1) {
    return Ring{{x0 + 0.25f, y0 + 0.25f, 2}, {x1 + 0.25f, y0 + 0.25f, 2}, {x1 + 0.25f, y1 + 0.25f, 2},
                {x0 + 0.25f, y1 + 0.25f, 2}};
  };
  const struct {
    const char* name;
    Ring outline;
    std::vector<Ring> holes;
  } faces[] = {
      {"square with two windows", square(2, 2, 42, 42), {square(8, 8, 18, 18), square(26, 8, 36, 18)}},
      {"ring", square(2, 2, 42, 42), {square(6, 6, 38, 38)}},
      {"square with four windows",
       square(2, 2, 42, 42),
       {square(6, 6, 18, 18), square(26, 6, 38, 18), square(26, 26, 38, 38), square(6, 26, 18, 38)}},
      {"letter with two holes",
       {{2.25f, 2.25f, 2}, {40.25f, 2.25f, 2}, {40.25f, 20.25f, 2}, {36.25f, 22.25f, 2}, {40.25f, 24.25f, 2},
        {40.25f, 44.25f, 2}, {2.25f, 44.25f, 2}},
       {square(8, 6, 32, 18), square(8, 28, 32, 40)}},
  };
  for (const auto& face : faces) {
    pixel_set outline_pixels = Fill(face.outline, {}), hole_pixels;
    for (const Ring& hole : face.holes) hole_pixels.merge(Fill(hole, {}));
    pixel_set must, must_not;
    Judged(outline_pixels, hole_pixels, &must, &must_not);
    ASSERT_GT(must.size(), 200u) << face.name;
    for (size_t start = 0; start < face.outline.size(); ++start)
      for (size_t hole_start = 0; hole_start < 4; ++hole_start) {
        Ring outline = face.outline;
        std::rotate(outline.begin(), outline.begin() + long(start), outline.end());
        std::vector<Ring> holes = face.holes;
        for (Ring& hole : holes) std::rotate(hole.begin(), hole.begin() + long(hole_start % hole.size()), hole.end());
        EXPECT_EQ(Mismatch(Fill(outline, holes), must, must_not), "")
            << face.name << ", outline from " << start << ", holes from " << hole_start;
      }
  }
}

// A chevron and a dart from every start vertex in both windings, against the two triangles that make each up
// drawn alone.
TEST_F(T3dHolesTest, AConcaveQuadCoversItsTwoTriangles) {
  const Ring quads[] = {
      {{4.25f, 4.25f, 2}, {60.25f, 24.25f, 2}, {4.25f, 44.25f, 2}, {20.25f, 24.25f, 2}},
      {{30.25f, 46.25f, 2}, {2.25f, 10.25f, 2}, {62.25f, 4.25f, 2}, {38.25f, 14.25f, 2}},
  };
  for (const Ring& quad : quads) {
    // The reflex corner is the last: the quad is the triangles on either side of the diagonal from it.
    pixel_set covered = Fill({quad[3], quad[0], quad[1]}, {});
    covered.merge(Fill({quad[1], quad[2], quad[3]}, {}));
    pixel_set must, must_not;
    Judged(covered, {}, &must, &must_not);
    ASSERT_GT(must.size(), 200u);
    for (bool reversed : {false, true})
      for (long start = 0; start < 4; ++start) {
        Ring ring = quad;
        if (reversed) std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), ring.begin() + start, ring.end());
        EXPECT_EQ(Mismatch(Fill(ring, {}), must, must_not), "") << "reversed " << reversed << ", from " << start;
      }
  }
}

}  // namespace
