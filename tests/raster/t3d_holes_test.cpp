// Faces with holes through the software rasteriser: the face covers the pixels its outline covers less those
// its holes cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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
    // The filler may add a pixel at a triangle's tip, so only pixels a pixel away from every edge are judged.
    pixel_set must, must_not;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        bool all_outline = true, any_outline = false, all_hole = true, any_hole = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            bool in_outline = outline_pixels.count({x + dx, y + dy}) > 0, in_hole = hole_pixels.count({x + dx, y + dy}) > 0;
            all_outline &= in_outline, any_outline |= in_outline, all_hole &= in_hole, any_hole |= in_hole;
          }
        if (all_outline && !any_hole) must.insert({x, y});
        if (all_hole || !any_outline) must_not.insert({x, y});
      }
    ASSERT_GT(must.size(), 200u) << face.name;
    for (size_t start = 0; start < face.outline.size(); ++start)
      for (size_t hole_start = 0; hole_start < 4; ++hole_start) {
        Ring outline = face.outline;
        std::rotate(outline.begin(), outline.begin() + long(start), outline.end());
        std::vector<Ring> holes = face.holes;
        for (Ring& hole : holes) std::rotate(hole.begin(), hole.begin() + long(hole_start % hole.size()), hole.end());
        pixel_set drawn = Fill(outline, holes);
        std::vector<std::pair<int, int>> missing, extra;
        std::set_difference(must.begin(), must.end(), drawn.begin(), drawn.end(), std::back_inserter(missing));
        std::set_intersection(drawn.begin(), drawn.end(), must_not.begin(), must_not.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty() && extra.empty())
            << face.name << ", outline from " << start << ", holes from " << hole_start << ": " << missing.size()
            << " pixels missing, " << extra.size() << " pixels in a hole or outside";
      }
  }
}

}  // namespace
