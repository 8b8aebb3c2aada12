// The copies between the applet's engine-bound globals and the engine's model and picture state.
#include "natives/native_copies.h"

#include <string>

#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/native_names.h"
#include "interpreter/typed_access.h"
#include "modeller/mesh_settings.h"
#include "natives/native_binding.h"
#include "render/attributes.h"
#include "render/picture_driver.h"
#include "render/scene_objects.h"

namespace {

int32_t Model_index(int32_t kind) { return native_model_data_indices[kind]; }
int32_t Render_index(int32_t kind) { return native_render_data_indices[kind]; }

trans_type& Top(trans_stack_type* stack) { return stack->levels[stack->height]; }

// Reads a transformation record whose header is at stack index s.
void Get_trans_record(trans_type* t, long s) {
  t->x_axis = Get_global_vector(s + kTransXAxisEntry);
  t->y_axis = Get_global_vector(s + kTransYAxisEntry);
  t->z_axis = Get_global_vector(s + kTransZAxisEntry);
  t->origin = Get_global_vector(s + kTransOriginEntry);
}

void Put_trans_record(const trans_type& t, long s) {
  Set_global_vector(s + kTransXAxisEntry, t.x_axis);
  Set_global_vector(s + kTransYAxisEntry, t.y_axis);
  Set_global_vector(s + kTransZAxisEntry, t.z_axis);
  Set_global_vector(s + kTransOriginEntry, t.origin);
}

void Get_trans_global(int32_t kind, trans_stack_type* stack) {
  if (int32_t s = Model_index(kind)) Get_trans_record(&Top(stack), s);
}

void Put_trans_global(int32_t kind, trans_stack_type* stack) {
  if (int32_t s = Model_index(kind)) Put_trans_record(Top(stack), s);
}

// Writes the top of a stack into element [height] of the array that a stack global holds.
void Put_trans_stack_global(int32_t kind, trans_stack_type* stack) {
  int32_t s = Model_index(kind);
  if (s == 0) return;
  int32_t array = Get_global_handle(s);
  if (array == 0) return;
  int32_t element = Deref_row_array(array, stack->height, kTransRecordEntries);
  const trans_type& t = Top(stack);
  Set_handle_vector(array, element + kTransXAxisEntry, t.x_axis);
  Set_handle_vector(array, element + kTransYAxisEntry, t.y_axis);
  Set_handle_vector(array, element + kTransZAxisEntry, t.z_axis);
  Set_handle_vector(array, element + kTransOriginEntry, t.origin);
}

// Whether the n entries from stack index s all hold values of a kind.
bool Holds(long s, int n, data_kind_type kind) {
  for (int i = 0; i < n; i++) {
    data_type entry;
    Get_global_stack(&entry, s + i);
    if (entry.kind != kind) return false;
  }
  return true;
}

void Mark_unset(long s, int n) {
  for (int i = 0; i < n; i++) Set_global_error(s + i);
}

}  // namespace

void Get_trans_data() { Get_trans_global(trans_data, model_trans_stack_ptr); }
void Put_trans_data() { Put_trans_global(trans_data, model_trans_stack_ptr); }
void Get_shader_trans_data() { Get_trans_global(shader_trans_data, shader_trans_stack_ptr); }
void Put_shader_trans_data() { Put_trans_global(shader_trans_data, shader_trans_stack_ptr); }
void Put_trans_stack_data() { Put_trans_stack_global(trans_stack_data, model_trans_stack_ptr); }
void Put_shader_trans_stack_data() { Put_trans_stack_global(shader_trans_stack_data, shader_trans_stack_ptr); }

bool Found_color(long s) { return Holds(s, 3, scalar_kind); }

void Get_attributes_data() {
  object_attributes_type* attributes = Top_attributes(model_attr_stack_ptr);
  int32_t color = Render_index(color_data);
  if (color != 0 && Found_color(color)) Set_color_attributes(attributes, Get_global_color(color));
  int32_t shadows = Render_index(shadows_data);
  if (shadows != 0 && Holds(shadows, 1, boolean_kind)) Set_shadow_attributes(attributes, Get_global_boolean(shadows));
}

void Put_attributes_data() {
  const object_attributes_type& attributes = *Top_attributes(model_attr_stack_ptr);
  if (int32_t color = Render_index(color_data)) {
    if (attributes.is_set[color_attribute]) {
      Set_global_color(color, attributes.color);
    } else {
      Mark_unset(color, 3);
    }
  }
  if (int32_t shadows = Render_index(shadows_data)) {
    if (attributes.is_set[shadows_attribute]) {
      Set_global_boolean(shadows, attributes.shadows);
    } else {
      Mark_unset(shadows, 1);
    }
  }
}

void Get_picture_data() {
  if (int32_t name = Render_index(window_name_data)) Get_global_string(&window_name, name);
  if (int32_t frame = Render_index(frame_number_data)) frame_number = Get_global_integer(frame);
  Get_rendering_data();
}

void Get_rendering_data() {
  if (int32_t tolerance = Render_index(mesh_mending_tolerance_data)) mendingTolerance = Get_global_scalar(tolerance);
  if (int32_t angle = Render_index(mesh_smoothing_angle_data)) meshCreaseAngle = Get_global_scalar(angle);
}
