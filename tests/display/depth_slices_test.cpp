// Depth slices on the OpenGL backend: the bounds of each slice of a deep projection, from the farthest to the
// nearest, and the farthest bounds back after the last; shallow, orthographic and projected views in one piece.
#include "display/depth_slices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "display/ogl_drawing.h"
#include "ogl_fixture.h"
#include "render/render_state.h"

namespace {

using ogltest::OglTest;

class DepthSlices : public OglTest {
 protected:
  void SetUp() override {
    OglTest::SetUp();
    Open_cleared("ogl", 32, 32);
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    ASSERT_EQ(bits, 24) << "the slices below are those of a 24-bit depth buffer";
  }

  // The bounds of every slice of a frame projected from near to far, as loaded in turn.
  static std::vector<std::pair<float, float>> Slices(float near, float far, int orthographic = 0, int projected = 0) {
    backend_projection p{};
    p.h_max = p.v_max = 32;
    p.field_of_view = 1;
    p.aspect_ratio = 1;
    p.orthographic = orthographic;
    p.projected = projected;
    p.near = near;
    p.far = far;
    backend.Set_3d_projection(p);
    std::vector<std::pair<float, float>> slices;
    do slices.emplace_back(current_window_ptr->projection.near, current_window_ptr->projection.far);
    while (Next_depth_slice());
    return slices;
  }
};

TEST_F(DepthSlices, ADeepViewIsDrawnFarToNearInSlicesOfTheDepthBuffersRange) {
  using slices_type = std::vector<std::pair<float, float>>;
  const float k = 65536;
  EXPECT_EQ(Slices(1.0f / 32, 16384), (slices_type{{0.25f, 16384}, {1.0f / 32, 0.25f}}));
  EXPECT_EQ(glNear, 1.0f / 32) << "picks are taken over the whole range";
  EXPECT_EQ(glFar, 16384);
  // A surface through the eye: four slices reach far / 2^64, no nearer.
  EXPECT_EQ(Slices(std::numeric_limits<float>::min(), 16),
            (slices_type{{16 / k, 16}, {16 / k / k, 16 / k}, {16 / k / k / k, 16 / k / k},
                         {16 / k / k / k / k, 16 / k / k / k}}));
  EXPECT_EQ(current_window_ptr->projection.near, 16 / k) << "the farthest bounds are back after the last slice";
}

TEST_F(DepthSlices, ShallowOrthographicAndProjectedViewsAreOnePiece) {
  using slices_type = std::vector<std::pair<float, float>>;
  EXPECT_EQ(Slices(1.0f / 4096, 16), (slices_type{{1.0f / 4096, 16}}));
  EXPECT_EQ(Slices(1e-6f, 16384, 1), (slices_type{{1e-6f, 16384}})) << "orthographic";
  EXPECT_EQ(Slices(1e-6f, 16384, 0, 1), (slices_type{{1e-6f, 16384}})) << "projected";
}

}  // namespace
