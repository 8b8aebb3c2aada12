// The binding of engine-bound globals and their copies: the numbers and kinds accepted and refused, the
// default window size from the first "width", enumerations, materials and the transformation's order.
#include <string>

#include "render/video_settings.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_names.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "interpreter/native_binding.h"
#include "natives/native_copies.h"
#include "raytrace/unit_lists.h"
#include "render/attributes.h"
#include "render/materials.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

using runtimetest::Ending;
using runtimetest::Outcome_of;

// A number or kind and how binding it ends.
struct binding_case_type {
  bool render;          // the kind is a render kind given to Set_native_render_data_index; else a number
  int32_t value;        // the number or kind
  Ending ending;        // returned when it binds
  const char* message;  // the internal error's text, or null
};

// Each row is a value at or just past the border of what binds: 82 is the highest number accepted
// here and 83 is refused, while render kinds 14 and 15 are each refused with a message of their
// own.
TEST(NativeBindingTable, NumbersAndKindsBindOrStopTheRun) {
  const binding_case_type cases[] = {
      {false, 24, Ending::returned, nullptr},    {false, 25, Ending::returned, nullptr},
      {false, 82, Ending::returned, nullptr},    {false, 83, Ending::other_error, nullptr},
      {false, -1, Ending::other_error, nullptr}, {true, 14, Ending::internal_error, "Ahhh!!!  Not the logo!"},
      {true, 15, Ending::internal_error, "Ahhh!!!  Not the frame!"},
      {true, 24, Ending::bad_case, nullptr},     {true, 58, Ending::bad_case, nullptr},
      {true, -1, Ending::bad_case, nullptr},
  };
  for (const binding_case_type& c : cases) {
    // The bindings are started afresh for each row, so that a row that binds cannot affect the
    // outcome of the next.
    Init_exec_native();
    // Outcome_of hands back the way the call ended as a value, so a refused binding does not end
    // the loop.
    runtimetest::Outcome outcome = Outcome_of([&c] {
      if (c.render) {
        Set_native_render_data_index(c.value, 7);
      } else {
        Set_native_data_index(c.value, 7);
      }
    });
    EXPECT_EQ(outcome.ending, c.ending) << c.render << " " << c.value;
    if (c.message) {
      EXPECT_EQ(outcome.message, c.message);
    }
  }
  Init_exec_native();
  Set_native_data_index(24, 7);
  Set_native_data_index(25, 8);
  // One run of numbers covers both tables. 24 still lands in the model table and 25 is already the
  // render table's eye_data, so a border moved by one would show here.
  EXPECT_EQ(native_model_data_indices[volume_color_data], 7);
  EXPECT_EQ(native_render_data_indices[eye_data], 8);
}

class NativeBinding : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_object_units();
    Init_picture_units();
    // Zero stands for a size not yet chosen: binding a width or height fills the size in only
    // then. A value left by an earlier test would keep the first width from being taken.
    g_h_size = 0;
    g_v_size = 0;
  }
  void TearDown() override {
    g_h_size = 0;
    g_v_size = 0;
    NativeTest::TearDown();
  }
  // Render kinds follow the model kinds in the common numbering, so the kind is shifted by
  // kNativeModelKinds before it is bound.
  static void Bind_render(int32_t kind, long s) { Set_native_data_index(kNativeModelKinds + kind, s); }
  static object_attributes_type& Attributes() { return *Top_attributes(model_attr_stack_ptr); }
};

TEST_F(NativeBinding, TheFirstWidthGivesTheDefaultSizeAndASecondOnlyRebinds) {
  // The globals need their values before the binding, because the default size is read while
  // binding; no Get call comes between Bind_render and the checks.
  Set_global_integer(1, 320);
  Set_global_integer(2, 500);
  Set_global_integer(3, 200);
  Bind_render(width_data, 1);
  Bind_render(height_data, 3);
  EXPECT_EQ(g_h_size, 320);
  EXPECT_EQ(g_v_size, 200);
  // The index moves on to global 2, but its 500 is not taken because g_h_size is already 320.
  Bind_render(width_data, 2);
  EXPECT_EQ(native_render_data_indices[width_data], 2);
  EXPECT_EQ(g_h_size, 320) << "the second binding leaves the default alone";
}

TEST_F(NativeBinding, AnOptionsSizeWinsOverTheGlobals) {
  // A size that is not zero before the first binding is kept, so 320 is never taken over.
  g_h_size = 640;
  Set_global_integer(1, 320);
  Bind_render(width_data, 1);
  EXPECT_EQ(g_h_size, 640);
}

TEST_F(NativeBinding, EnumerationsCountFromOneInTheAppletAndFromZeroInTheEngine) {
  Bind_render(render_mode_data, 1);
  // The applet's 1 is the engine's first mode. 0 and -5 would fall below it and are raised to it,
  // so all three give pointplot.
  const int32_t applet_values[] = {1, 0, -5};
  for (int32_t value : applet_values) {
    Set_global_integer(1, value);
    Get_attributes_data();
    EXPECT_EQ(Attributes().render_mode, pointplot) << value;
  }
  Set_global_integer(1, 4);
  Get_attributes_data();
  EXPECT_EQ(Attributes().render_mode, shaded);
  // On the way back one is added: pointplot, the engine's zero, is written as 1.
  Set_render_mode_attributes(&Attributes(), pointplot);
  Put_attributes_data();
  EXPECT_EQ(Get_global_integer(1), 1);
  // Resetting the attribute clears its set mark, and the put then writes an entry without a value
  // over the 1 written before.
  Reset_object_attributes(&Attributes(), render_mode_attribute);
  Put_attributes_data();
  data_type entry;
  Get_global_stack(&entry, 1);
  EXPECT_EQ(entry.kind, error_kind) << "unset when the attribute is not set";
}

TEST_F(NativeBinding, TheSavedImageFormatHasNoLowerLimit) {
  Bind_render(saved_image_format_data, 1);
  Set_global_integer(1, 1);
  Get_display_data();
  EXPECT_EQ(saved_image_format, 0);
  // Unlike the render mode above, 0 is not raised to the first value: 0 less one gives -1.
  Set_global_integer(1, 0);
  Get_display_data();
  EXPECT_EQ(saved_image_format, -1);
}

TEST_F(NativeBinding, PictureSettingsReachTheirEngineVariables) {
  Bind_render(projection_data, 1);
  Bind_render(facets_data, 2);
  // A colour takes three entries in a row, so the next free global is 6.
  Bind_render(background_data, 3);  // 3 .. 5
  Bind_render(scanning_data, 6);
  Bind_render(edge_width_data, 7);
  Set_global_integer(1, 1);
  Set_global_integer(2, 0);
  Set_global_color(3, {0.25f, 0.5f, 1.0f});
  // Scanning is counted from one in the applet as well, so 3 arrives as 2.
  Set_global_integer(6, 3);
  Set_global_scalar(7, 3.5f);
  Get_picture_data();
  EXPECT_EQ(projection_kind, orthographic);
  EXPECT_EQ(facets, 0);
  EXPECT_EQ(background_color, (color_type{0.25f, 0.5f, 1.0f}));
  EXPECT_EQ(scanning, 2);
  EXPECT_EQ(edgeWidth, 3.5f);
}

// A material object of n fields whose colour terms are all (0.5, 0.5, 0.5) and whose flag field, when it
// has one, is true.
int32_t New_material_object(long fields) {
  int32_t object = New_memref(fields);
  // Field 1 is left alone; the numbers fill fields 2 to 23, the texture is field 24 and the flag
  // field 25.
  for (long field = 2; field <= 23; field++) Set_memref_scalar(object, field, 0.5f);
  data_type nil_texture{};
  // The kind has to be set by hand, so that field 24 holds a memref that is nil and not an entry
  // of another kind.
  nil_texture.kind = memref_kind;
  Set_memref_data(object, 24, nil_texture);
  // A 24-field object ends before the flag, so writing field 25 there would fall outside it.
  if (fields >= 25) Set_memref_boolean(object, 25, true);
  return object;
}

TEST_F(NativeBinding, AMaterialOfTwentyFourFieldsHasNoFlag) {
  for (long fields : {24L, 25L}) {
    Set_global_memref(1, New_material_object(fields));
    material_type* material = nullptr;
    color_type color{};
    ASSERT_TRUE(Found_material(&material, &color, 1));
    // Without a field 25 the material counts as not overriding; with it, the true stored there is
    // read.
    EXPECT_EQ(material->overrides, fields == 25) << fields;
    EXPECT_EQ(color, (color_type{0.5f, 0.5f, 0.5f}));
    // Found_material hands the material to its caller, who has to free it, here once for each
    // field count.
    Free_material(material);
  }
  // A nil object is no error: the call returns false and leaves the material pointer null.
  Set_global_memref(1, 0);
  material_type* none = nullptr;
  color_type color{};
  EXPECT_FALSE(Found_material(&none, &color, 1));
  EXPECT_EQ(none, nullptr);
}

TEST_F(NativeBinding, AMaterialGlobalSetsTheMaterialAndColourAndIsClearedByPut) {
  Bind_render(material_data, 1);
  Set_global_memref(1, New_material_object(25));
  // One material global sets two attributes, since the colour found with the material goes into
  // the colour attribute.
  Get_attributes_data();
  EXPECT_TRUE(Attributes().is_set[material_attribute]);
  EXPECT_TRUE(Attributes().is_set[color_attribute]);
  ASSERT_NE(Attributes().material, nullptr);
  EXPECT_EQ(Attributes().material->references, 1) << "the attribute holds the only reference";
  // The put does not write the object back: the global becomes nil although the material attribute
  // was set.
  Put_attributes_data();
  EXPECT_EQ(Get_global_memref(1), 0);
}

TEST_F(NativeBinding, ATransformationRoundTripsThroughTheAppletsOrder) {
  Set_native_data_index(trans_data, 1);  // 1 .. 13
  trans_type& top = model_trans_stack_ptr->levels[model_trans_stack_ptr->height];
  // The braces give the origin first and then the axes x, y and z. The origin (10, 11, 12)
  // therefore ends up in the last three entries, 11 to 13, behind the axes at 2, 5 and 8.
  top = trans_type{{10, 11, 12}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Put_trans_data();
  EXPECT_EQ(Get_global_vector(2), (vector_type{1, 2, 3}));
  EXPECT_EQ(Get_global_vector(5), (vector_type{4, 5, 6}));
  EXPECT_EQ(Get_global_vector(8), (vector_type{7, 8, 9}));
  EXPECT_EQ(Get_global_vector(11), (vector_type{10, 11, 12}));
  trans_type written = top;
  // The engine's side is overwritten before reading back, so that equality can only come from the
  // globals.
  top = unit_trans;
  Get_trans_data();
  EXPECT_TRUE(Equal_trans(&top, &written));
}

}  // namespace
