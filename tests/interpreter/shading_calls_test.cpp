// The interpreter's answers to the renderers' applet calls: the bound ambient colour swapped out and back,
// and the window size written to the bound globals only.
#include "interpreter/shading_calls.h"

#include "interpreter/native_binding.h"
#include "interpreter/native_names.h"
#include "interpreter/typed_access.h"
#include "render/applet_calls.h"
#include "runtime_test_support.h"

namespace {

// Every component is exact in binary, so the tests can compare colours with plain equality.
constexpr color_type kBlack{0.0f, 0.0f, 0.0f};
constexpr color_type kAmbient{0.25f, 0.5f, 0.75f};

class ShadingCalls : public runtimetest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The base set-up must come first, since it makes the stack that these four entries go on.
    Push_stack(4);  // globals 1 to 4
    Init_assign_native_render();
    Install_applet_calls();
  }
  void TearDown() override {
    // Clears the bindings a test made, so that none outlasts the globals it names.
    Init_assign_native_render();
    RuntimeTest::TearDown();
  }
};

TEST_F(ShadingCalls, TheAmbientColourIsSwappedOnlyWhenBound) {
  color_type color = kBlack;
  EXPECT_FALSE(applet_calls.exchange_ambient(&color));
  EXPECT_EQ(color, kBlack) << "unbound: left alone";
  Set_native_render_data_index(ambient_data, 2);
  Set_global_color(2, kAmbient);
  EXPECT_TRUE(applet_calls.exchange_ambient(&color));
  EXPECT_EQ(color, kAmbient);
  EXPECT_EQ(Get_global_color(2), kBlack);
  // At this point color holds the ambient colour and global 2 holds black, so the same call puts
  // both back.
  EXPECT_TRUE(applet_calls.exchange_ambient(&color));
  EXPECT_EQ(Get_global_color(2), kAmbient) << "the second swap restores it";
}

TEST_F(ShadingCalls, TheWindowSizeReachesTheBoundGlobalsOnly) {
  Set_native_render_data_index(width_data, 1);
  Set_native_render_data_index(v_center_data, 3);
  // -1 is none of the four values passed below, so a global that still holds it was not written.
  for (long s = 1; s <= 4; s++) Set_global_integer(s, -1);
  // Only the first and fourth values have a bound global; 200 and 160 must land nowhere.
  applet_calls.store_window_size(320, 200, 160, 100);
  EXPECT_EQ(Get_global_integer(1), 320);
  EXPECT_EQ(Get_global_integer(2), -1) << "nothing bound here";
  EXPECT_EQ(Get_global_integer(3), 100);
  EXPECT_EQ(Get_global_integer(4), -1);
}

}  // namespace
