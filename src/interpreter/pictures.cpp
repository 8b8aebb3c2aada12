// Pictures and anims: the window, scene and frame of a picture call, the frame counter of anims, and the
// rules that applet shaders run only while a frame is drawn and that no picture is drawn meanwhile.
//
// The frame is drawn under the engine lock g_Lock, which the host thread takes before it changes the window
// or the shared queues; the lock is not recursive, so nothing called while drawing may take it again.
#include <string>

#include "foundation/errors.h"
#include "foundation/engine_lock.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/native_names.h"
#include "interpreter/runtime_error.h"
#include "interpreter/shape_cache.h"
#include "interpreter/typed_access.h"
#include "interpreter/native_binding.h"
#include "interpreter/native_params.h"
#include "interpreter/native_services.h"
#include "foundation/stack_mutex.h"
#include "program/codes.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/object_identity.h"
#include "render/scene_objects.h"

namespace {

// A picture's code data; a picture without one (a native picture) cannot be drawn.
code_data_type* Picture_data(code_data_type* data) {
  if (!data) OVError(kErrInternal, 0, __FILE__, __LINE__, "A picture has no code data.");
  return data;
}

// A picture called while a frame is drawn (from a shader) would take g_Lock again on this thread.
void Refuse_nested_picture() {
  if (g_Lock.HeldByCaller()) Runtime_error("Cannot draw a picture while a picture is being drawn.");
}

// Writes the frame number into the applet's "frame_number" when the applet binds it.
void Put_frame_number() {
  if (int32_t s = native_render_data_indices[frame_number_data]) Set_global_integer(s, frame_number);
}

// The frame after a frame: applet integers wrap at 32 bits, so the largest number is followed by the smallest.
int32_t Next_frame_number(int32_t frame) { return static_cast<int32_t>(static_cast<uint32_t>(frame) + 1u); }

}  // namespace

void Open_picture_window(code_data_type* data) {
  Refuse_nested_picture();
  code_data_type* picture_data = Picture_data(data);
  OVStackMutex lock(g_Lock, true);  // the host thread resizes the current window under it
  native_services.get_picture();
  Set_window_viewing();
  Init_window(window_name.c_str(), &picture_data->window_id);
}

void Interpret_picture(stmt_type* stmt, code_type* code) {
  code_data_type* data = Picture_data(code->code_data);
  data->draw_count++;
  Begin_object_group(data->picture_number);
  std::string name;
  if (Found_code_debug_name(code, &name)) Name_object_group(name.c_str());
  Interpret_object(stmt, code);
  End_object_group();
  Update_params();
}

void Render_picture_window(code_data_type* data) {
  Refuse_nested_picture();
  code_data_type* picture_data = Picture_data(data);
  OVStackMutex lock(g_Lock, true);
  native_services.get_picture();
  Set_window_viewing();
  Draw_picture(&picture_data->z_buffer, &picture_data->spare, &picture_data->scan_buffer);
  if (animating) {
    frame_number = Next_frame_number(frame_number);
    Put_frame_number();
  }
  Next_object_group();
}

void Update_params() {
  Goto_first_terminated_object();
  while (object_decl_type* object = Next_terminated_object()) Free_method_inst_data(object, object->method_id);
}

void Begin_anim_context() {
  animating = true;
  frame_number = starting_frame_number;
  Put_frame_number();
}

void End_anim_context() { animating = false; }

bool Shaders_ok() { return rendering; }

vector_type Get_current_color() {
  long index = native_render_data_indices[color_data];
  if (index == 0 || !Found_color(index)) return vector_type{0.0f, 0.0f, 0.0f};
  return Get_global_vector(index);
}
