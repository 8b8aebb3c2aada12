// Pictures in windows with an odd number of rows, drawn by OpenGL: a wall facing the eye covers the pixels whose
// centres lie inside the outline the engine's projection gives it, so that its edges lie where the software
// renderer and the ray tracer draw them.
#include <array>

#include "../render/line_picture_fixture.h"
#include "render/projections.h"

namespace {

// The first and last columns, then rows, holding pixels other than the background, the top left one's colour
// (-1 when none).
std::array<int, 4> Covered_extent(const std::vector<uint32_t>& frame, int width) {
  std::array<int, 4> e = {-1, -1, -1, -1};
  for (size_t i = 0; i < frame.size(); i++) {
    if (frame[i] == frame[0]) continue;
    int h = int(i % size_t(width)), v = int(i / size_t(width));
    if (e[0] < 0 || h < e[0]) e[0] = h;
    e[1] = std::max(e[1], h);
    if (e[2] < 0) e[2] = v;
    e[3] = v;
  }
  return e;
}

class OddSizePictures : public linepictures::LinePictures {};

// At 64 x 15 the picture's centre lies on a row's middle (7.5). The wall's edges project a quarter pixel from pixel
// centres: to columns 11.75 and 52.25 and rows 1.75 and 13.25, so it covers columns 12 to 51 and rows 2 to 12;
// at 64 x 16 rows 2 to 13.
TEST_F(OddSizePictures, OpenGLDrawsAWallWithinItsProjectedOutline) {
  for (int height : {15, 16}) {
    SCOPED_TRACE(testing::Message() << "64 x " << height);
    Open("ogl", {64, height});
    float depth = 5, scale = depth / current_projection_ptr->eye_distance[0];
    float half_width = 20.25f * scale, half_height = (height / 2.0f - 1.75f) * scale;
    render_mode = shaded;
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, shaded);
    Set_color_attributes(top, linepictures::kYellow);
    Frame_of({Init_parallelogram({-half_width, depth, -half_height}, {2 * half_width, 0, 0}, {0, 0, 2 * half_height}),
              Init_point_light(1, false)});
    EXPECT_EQ(Covered_extent(Draw(16), 64), (std::array<int, 4>{12, 51, 2, height - 3}));
  }
}

}  // namespace
