// The copies between the applet's engine-bound globals and the engine's model and picture state: the order
// of the transformation's numbers on each side, the stack arrays, unset and unbound globals.
#include <cstdint>
#include <string>

#include "../interpreter/runtime_test_support.h"
#include "interpreter/arrays.h"
#include "interpreter/console.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/typed_access.h"
#include "modeller/mesh_settings.h"
#include "interpreter/native_binding.h"
#include "natives/native_copies.h"
#include "natives/native_exec.h"
#include "raytrace/unit_lists.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

// Where the tests keep their globals: two transformation records, a colour, a boolean and a few more.
constexpr long kTrans = 1;             // 13 entries: 1 .. 13
// A transformation record takes 13 entries, a header and twelve numbers, so this one starts at 1 +
// 13 = 14 and the colour at 14 + 13 = 27. Moving one constant means moving those after it.
constexpr long kShaderTrans = 14;      // 14 .. 26
constexpr long kColor = 27;            // 27 .. 29
constexpr long kShadows = 30;
constexpr long kFrame = 31;
constexpr long kWindowName = 32;
constexpr long kTolerance = 33;
constexpr long kAngle = 34;
constexpr long kTransStack = 35;
// This must stay the index of the last global: SetUp pushes this many entries, and the test of
// unbound globals walks from 1 up to it.
constexpr long kGlobals = 35;

class NativeCopies : public runtimetest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The tests count on fresh bindings and engine state: some expect that nothing is bound,
    // others a unit transformation on top or the default picture settings.
    Init_exec_native();
    Init_object_units();
    Init_picture_units();
    // The pushed entries hold no value yet and read as error_kind, which is how the tests
    // recognise a global that was never written.
    Push_stack(kGlobals);
  }

  static void Bind_model(int32_t kind, long s) { Set_native_data_index(kind, s); }
  static void Bind_render(int32_t kind, long s) { Set_native_data_index(kNativeModelKinds + kind, s); }

  // The height is read anew at each call, so after a push this refers to the new level and not the
  // old one.
  static trans_type& Model_top() { return model_trans_stack_ptr->levels[model_trans_stack_ptr->height]; }
  static trans_type& Shader_top() { return shader_trans_stack_ptr->levels[shader_trans_stack_ptr->height]; }
  static object_attributes_type& Attributes() { return *Top_attributes(model_attr_stack_ptr); }

  // A transformation whose twelve numbers are all different: origin (1, 2, 3), x (4, 5, 6) ...
  static trans_type Sample() { return trans_type{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}; }
};

// The applet keeps x, y, z and then the origin after a header; the engine keeps the origin first.
TEST_F(NativeCopies, TransformationsKeepTheirAxesAndOriginAcrossTheReorder) {
  Bind_model(trans_data, kTrans);
  // The offsets skip the header: x is at 1, y at 4, z at 7 and the origin at 10 from the start of
  // the record.
  Set_global_vector(kTrans + 1, {4, 5, 6});
  Set_global_vector(kTrans + 4, {7, 8, 9});
  Set_global_vector(kTrans + 7, {10, 11, 12});
  Set_global_vector(kTrans + 10, {1, 2, 3});
  Get_trans_data();
  trans_type expected = Sample();
  EXPECT_TRUE(Equal_trans(&Model_top(), &expected));
  // The values differ from those already in the globals, so the checks below cannot pass on what
  // was left there.
  Model_top() = trans_type{{-1, -2, -3}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  Put_trans_data();
  EXPECT_EQ(Get_global_vector(kTrans + 10), (vector_type{-1, -2, -3}));
  EXPECT_EQ(Get_global_vector(kTrans + 4), (vector_type{0, 2, 0}));
  data_type header;
  Get_global_stack(&header, kTrans);
  EXPECT_EQ(header.kind, error_kind) << "the header is not written";
}

TEST_F(NativeCopies, TheShaderTransformationHasItsOwnGlobalAndStack) {
  Bind_model(shader_trans_data, kShaderTrans);
  Shader_top() = Sample();
  Put_shader_trans_data();
  EXPECT_EQ(Get_global_vector(kShaderTrans + 1), (vector_type{4, 5, 6}));
  EXPECT_EQ(Get_global_vector(kShaderTrans + 10), (vector_type{1, 2, 3}));
  // The unit transformation replaces the sample, so the comparison shows that the get really reads
  // the globals.
  Shader_top() = unit_trans;
  Get_shader_trans_data();
  trans_type expected = Sample();
  EXPECT_TRUE(Equal_trans(&Shader_top(), &expected));
  // The model stack's top has been the unit transformation since SetUp; a copy that went to the
  // wrong stack would change it.
  EXPECT_TRUE(Equal_trans(&Model_top(), &unit_trans)) << "the model stack is untouched";
}

TEST_F(NativeCopies, UnboundGlobalsLeaveBothSidesAlone) {
  Model_top() = Sample();
  // With nothing bound each of these calls is a no-op, in both directions, and not an error.
  Get_trans_data();
  Put_trans_data();
  Get_attributes_data();
  Put_attributes_data();
  Put_trans_stack_data();
  trans_type expected = Sample();
  EXPECT_TRUE(Equal_trans(&Model_top(), &expected));
  EXPECT_FALSE(Attributes().is_set[color_attribute]);
  data_type entry;
  // Any stray write would give its entry a kind, so every global is looked at and not just those
  // of one setting.
  for (long s = 1; s <= kGlobals; s++) {
    Get_global_stack(&entry, s);
    EXPECT_EQ(entry.kind, error_kind) << s;
  }
}

TEST_F(NativeCopies, TheStackArrayTakesTheTopAtTheCurrentHeight) {
  Bind_model(trans_stack_data, kTransStack);
  // The rows run from 0 to 64, each a whole transformation record, and the row number is the stack
  // height itself.
  int32_t levels = New_row_array(0, 64, kTransRecordEntries);
  Set_global_handle(kTransStack, levels);
  // The push raises the height from 1 to 2, so the sample must go to row 2 and not to the first
  // level.
  Push_trans_stack(model_trans_stack_ptr);
  Model_top() = Sample();
  Put_trans_stack_data();
  int32_t element = Deref_row_array(levels, model_trans_stack_ptr->height, kTransRecordEntries);
  // The first row starts at element 4 and each row takes 13, so row 2 starts at 4 + 26 = 30 and
  // its origin is at 40.
  EXPECT_EQ(element, 4 + 13 * 2) << "level 2";
  EXPECT_EQ(Get_handle_vector(levels, element + 1), (vector_type{4, 5, 6}));
  EXPECT_EQ(Get_handle_vector(levels, element + 7), (vector_type{10, 11, 12}));
  EXPECT_EQ(Get_handle_vector(levels, element + 10), (vector_type{1, 2, 3}));
  // The global is set to nil before the array is freed, so it does not keep a handle to freed
  // storage.
  Set_global_handle(kTransStack, 0);
  Put_trans_stack_data();  // a nil array takes nothing
  Free_handle(&levels);
}

TEST_F(NativeCopies, AStackArrayTooShortForTheHeightStopsTheRun) {
  Bind_model(trans_stack_data, kTransStack);
  // Only row 0 exists, while the stack starts at height 1, so the put stops with an index error
  // instead of writing past the array.
  int32_t levels = New_row_array(0, 0, kTransRecordEntries);
  Set_global_handle(kTransStack, levels);
  runtimetest::Expect_applet_error([] { Put_trans_stack_data(); }, "Array index out of range.");
}

TEST_F(NativeCopies, AnUnsetColourLeavesTheInheritedOneAndIsWrittenBackUnset) {
  Bind_render(color_data, kColor);
  Set_color_attributes(&Attributes(), {0.5f, 0.5f, 0.5f});
  // The colour global is bound but has no value yet. The get takes this as "not set" and keeps the
  // colour already there.
  Get_attributes_data();
  EXPECT_EQ(Attributes().color, (color_type{0.5f, 0.5f, 0.5f})) << "inherited";
  Set_global_color(kColor, {1, 0, 0});
  Get_attributes_data();
  EXPECT_TRUE(Attributes().is_set[color_attribute]);
  EXPECT_EQ(Attributes().color, (color_type{1, 0, 0}));
  // Fresh attributes have no set marks, so the put has to take the red away from the globals
  // again.
  Attributes() = object_attributes_type{};
  Put_attributes_data();
  data_type entry;
  for (long s = kColor; s < kColor + 3; s++) {
    Get_global_stack(&entry, s);
    EXPECT_EQ(entry.kind, error_kind) << "unset after a put of no colour";
  }
  // Found_color tells the two cases apart: three entries without a value count as no colour.
  EXPECT_FALSE(Found_color(kColor));
  Set_color_attributes(&Attributes(), {0, 1, 0});
  Put_attributes_data();
  EXPECT_EQ(Get_global_color(kColor), (color_type{0, 1, 0}));
}

TEST_F(NativeCopies, TheShadowsSwitchIsCopiedBothWays) {
  Bind_render(shadows_data, kShadows);
  Set_global_boolean(kShadows, true);
  Get_attributes_data();
  EXPECT_TRUE(Attributes().is_set[shadows_attribute]);
  EXPECT_TRUE(Attributes().shadows);
  // False is a value here and not the lack of one: the attribute stays set, and the put writes a
  // boolean false instead of an unset entry.
  Set_shadow_attributes(&Attributes(), false);
  Put_attributes_data();
  EXPECT_FALSE(Get_global_boolean(kShadows));
}

TEST_F(NativeCopies, PictureSettingsReachTheEngine) {
  Bind_render(frame_number_data, kFrame);
  Bind_render(window_name_data, kWindowName);
  Bind_render(mesh_mending_tolerance_data, kTolerance);
  Bind_render(mesh_smoothing_angle_data, kAngle);
  // The frame number is a plain count and arrives as it is, without the one that is taken off
  // enumerations.
  Set_global_integer(kFrame, 42);
  Set_global_handle(kWindowName, New_string("view"));
  Set_global_scalar(kTolerance, 0.25f);
  Set_global_scalar(kAngle, 30.0f);
  Get_picture_data();
  EXPECT_EQ(frame_number, 42);
  EXPECT_EQ(window_name, "view");
  EXPECT_EQ(mendingTolerance, 0.25f);
  EXPECT_EQ(meshCreaseAngle, 30.0f);
}

// The saved format is the applet value less one with no lower limit: the most negative value wraps.
TEST_F(NativeCopies, TheSavedImageFormatIsTheValueLessOneEvenAtTheIntegerLimit) {
  Bind_render(saved_image_format_data, kFrame);
  // The last pair needs arithmetic that wraps: INT32_MIN less one is INT32_MAX here, whereas a
  // plain signed subtraction that overflows is undefined in C++.
  const int32_t cases[][2] = {{1, 0}, {0, -1}, {INT32_MAX, INT32_MAX - 1}, {INT32_MIN, INT32_MAX}};
  for (const auto& c : cases) {
    Set_global_integer(kFrame, c[0]);
    Get_display_data();
    EXPECT_EQ(saved_image_format, c[1]) << c[0];
  }
}

TEST_F(NativeCopies, UnboundPictureSettingsKeepTheEnginesValues) {
  Get_picture_data();
  // These are the defaults set up before any binding; a change to one of them has to be made here
  // as well.
  EXPECT_EQ(frame_number, 1);
  EXPECT_EQ(window_name, "");
  EXPECT_EQ(mendingTolerance, 1e-5f);
  EXPECT_EQ(meshCreaseAngle, 89.0f);
}

TEST_F(NativeCopies, ABoundPictureSettingWithoutAValueStopsTheRun) {
  Bind_render(frame_number_data, kFrame);
  // A bound integer must hold a value. An unset colour is passed over, but an unset frame number
  // ends the run with an error.
  runtimetest::Expect_applet_error([] { Get_picture_data(); }, "Cannot access uninitialized stack integer.");
}

}  // namespace
