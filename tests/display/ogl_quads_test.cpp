// Concave quads through the OpenGL backend: a quad covers the pixels of the two triangles it is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ogl_fixture.h"

namespace {

using ogltest::OglTest;

// A chevron and a dart five ahead in eye space (x across, z up), from every start vertex in both windings,
// against the two triangles on either side of the diagonal from the reflex corner (the last) drawn alone.
TEST_F(OglTest, AConcaveQuadCoversItsTwoTriangles) {
  const std::vector<vector_type> quads[] = {
      {{-1.5f, 5, -1.2f}, {1.5f, 5, 0}, {-1.5f, 5, 1.2f}, {-0.5f, 5, 0}},
      {{0.2f, 5, 1.3f}, {-1.7f, 5, -0.8f}, {1.8f, 5, -1.2f}, {0.5f, 5, -0.6f}},
  };
  auto picture = [this](const std::vector<std::vector<vector_type>>& polygons) {
    Open_cleared("", 120, 100);
    Load_perspective(60);
    for (const std::vector<vector_type>& polygon : polygons) Draw_polygon(polygon, {1, 1, 1});
    std::vector<bool> mask = ogltest::Mask(Shown());
    Restart();
    return mask;
  };
  for (const std::vector<vector_type>& quad : quads) {
    std::vector<bool> expected = picture({{quad[3], quad[0], quad[1]}, {quad[1], quad[2], quad[3]}});
    ASSERT_GT(std::count(expected.begin(), expected.end(), true), 500);
    for (bool reversed : {false, true})
      for (long start = 0; start < 4; ++start) {
        std::vector<vector_type> ring = quad;
        if (reversed) std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), ring.begin() + start, ring.end());
        std::vector<bool> drawn = picture({ring});
        long differ = 0;
        for (size_t k = 0; k < drawn.size(); ++k) differ += drawn[k] != expected[k];
        EXPECT_EQ(differ, 0) << "reversed " << reversed << ", from " << start;
      }
  }
}

}  // namespace
