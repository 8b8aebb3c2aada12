// The eye ray of "project" in the views pictures are drawn in: a left-handed world mirrors eye-space x, so a
// point right of the window's centre looks towards world -x.
#include <gtest/gtest.h>

#include "native_shape_support.h"
#include "natives/exec_native_collision.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"

namespace {

constexpr int32_t kProject = 102;

class ProjectViews : public nativetest::NativeTest {
 protected:
  void TearDown() override {
    Init_project();
    eye_trans = unit_trans;
    NativeTest::TearDown();
  }
  static vector_type Project(vector_type point, int32_t kind) {
    nativetest::Call_params().V(point).I(kind).Call(kProject);
    return Pop_vector_operand();
  }
};

TEST_F(ProjectViews, ALeftHandedWorldMirrorsTheRayAsThePictureIs) {
  window_size = {200, 100};
  window_center = {100, 50};
  Init_project();
  current_projection_ptr = New_projection(perspective, 60, {0, 0, 200, 100}, 1);
  struct {
    trans_type eye;
    float right_x;  // the sign of world x for a point right of the centre
  } cases[] = {
      {unit_trans, 1},
      {{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, -1},  // eye-space x negated
  };
  for (const auto& c : cases) {
    eye_trans = c.eye;
    for (vector_type point : {vector_type{170, 20, 0}, vector_type{0.6f, 0.6f, 0}}) {
      int32_t kind = point.x > 1 ? 1 : 2;
      vector_type d = Project(point, kind);
      EXPECT_GT(d.x * c.right_x, 0.0f) << kind;
      EXPECT_GT(d.y, 0.0f) << kind;
      EXPECT_GT(d.z, 0.0f) << kind << ": above the centre looks up";
    }
  }
}

}  // namespace
