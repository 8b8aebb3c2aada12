// Traced pictures of every width and height remainder of the 8-pixel screen cells against the software
// renderer's pictures of the same scenes: a wall filling the window, and small spheres in its last columns and
// rows. Each covers the pixels the other covers, to within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ray_picture.h"
#include "render/primitives.h"
#include "render/projections.h"

namespace {

class TracedWindowSizes : public RayPicture, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  TracedWindowSizes() { picture_size_ = {48 + GetParam().first, 40 + GetParam().second}; }

  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
  }

  // The world point 10 units in front of the eye seen through a point of the window, and the size there of a
  // pixel.
  static vector_type World_point(float h, float v, float* pixel_size) {
    const ray_type ray = Project_window_point_to_ray({h, v});
    vector_type p = ray.direction * (10 / ray.direction.y);
    *pixel_size = 10 / current_projection_ptr->eye_distance[0];
    coord_axes_type eye;
    Trans_to_axes(&eye, &eye_trans);
    Transform_point_to_axes(&p, &eye);
    return p;
  }
};

TEST_P(TracedWindowSizes, AWallFillingTheWindowCoversEveryPixel) {
  const auto [traced, drawn] = Expect_traced_as_drawn(
      [] { Frame_of({Init_parallelogram({-20, 0, -20}, {40, 0, 0}, {0, 0, 40})}); }, 32, 1, &kWallBackground);
  EXPECT_EQ(traced, picture_size_.h * picture_size_.v);
  EXPECT_EQ(drawn, traced);
}

TEST_P(TracedWindowSizes, SmallSpheresInTheLastColumnsAndRowsShowWhole) {
  const float w = float(picture_size_.h), h = float(picture_size_.v);
  const auto [traced, drawn] = Expect_traced_as_drawn([&] {
    std::vector<object_inst_type*> spheres;
    for (vector2_type at : {vector2_type{w - 1, h / 2}, {w / 2, h - 1}, {w - 1, h - 1}, {w - 2.5f, h / 3}}) {
      float pixel;
      const vector_type centre = World_point(at.x, at.y, &pixel);
      spheres.push_back(Init_sphere(centre, 1.6f * pixel, 0, 360, -90, 90));
    }
    Frame_of(spheres);
  }, 32, 1, &kWallBackground);
  EXPECT_GT(drawn, 30);
  EXPECT_GE(traced, drawn - 4) << "a pixel of outline a sphere at most";
}

std::vector<std::pair<int, int>> Remainders() {
  std::vector<std::pair<int, int>> cases;
  for (int r = 0; r < 8; r++)
    for (std::pair<int, int> c : {std::pair{r, 0}, {0, r}, {r, 7 - r}})
      if (std::find(cases.begin(), cases.end(), c) == cases.end()) cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRemainder, TracedWindowSizes, testing::ValuesIn(Remainders()),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           return "w" + std::to_string(info.param.first) + "_h" + std::to_string(info.param.second);
                         });

}  // namespace
