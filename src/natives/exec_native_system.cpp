// The system natives: thin calls of the display windows, the event queues and the frame services.
#include "natives/exec_native_system.h"

#include <ctime>
#include <string>

#include "render/backend.h"
#include "render/video_settings.h"
#include "display/video_windows.h"
#include "foundation/errors.h"
#include "host/check_events.h"
#include "host/device_layer.h"
#include "host/event_queues.h"
#include "host/frame_tracking.h"
#include "host/script_messages.h"
#include "interpreter/arrays.h"
#include "foundation/engine_lock.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/exec_native_math.h"
#include "natives/native_exec.h"
#include "foundation/stack_mutex.h"
#include "render/display_windows.h"

namespace {

// The mapped coordinate kinds of the mouse natives.
constexpr int32_t kRasterCoords = 0;
constexpr int32_t kScreenCoords = 1;
// An applet kind outside the mapping table: neither raster nor screen.
constexpr int32_t kUnknownCoords = -1;

// The shape that "set_cursor" takes for 0: hidden.
constexpr int32_t kHiddenCursor = 8;

// The version of the applet library from which the frame natives exist.
constexpr unsigned kFrameEventsVersion = 1;
// Frame durations need version 3, later than the version 1 that the seconds, reset and
// end-of-frame natives ask for.
constexpr unsigned kFrameDurationVersion = 3;

// Looks up the applet's coordinate kind, accepted from 0 to 3. A number outside that range becomes
// kUnknownCoords instead of an array index, and rejecting it is left to Convert_point.
int32_t Map_coord_kind(int32_t kind) {
  if (kind < 0 || kind > 3) return kUnknownCoords;
  return mouse_coord_kind_index_array[kind];
}

// Converts a point to the mapped kind in place: raster leaves it, screen converts it, others are impossible.
void Convert_point(int32_t mapped_kind, float* x, float* y) {
  if (mapped_kind == kRasterCoords) return;
  if (mapped_kind == kScreenCoords) {
    Raster_to_screen_point(x, y);
    return;
  }
  // Reached for kUnknownCoords and for a table entry that is neither raster nor screen. The error
  // is raised here and not at the mapping, so a native that skips the conversion raises none.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

// The window object that is the first parameter, made current through its display window id.
int32_t Current_window_object(long* counter) {
  // This read moves the counter on, so a caller with more parameters must go on with the same
  // counter. A closed window has id 0, and that 0 is what Set_window then gets.
  int32_t window = Get_memref_param(counter);
  Set_window(Get_memref_integer(window, kWindowIdField));
  return window;
}

// Takes two integer parameters, h before v. Each read advances the shared counter, so swapping the
// two reads would exchange the axes.
pixel_type Pixel_param(long* counter) {
  int32_t h = Get_integer_param(counter);
  int32_t v = Get_integer_param(counter);
  return {h, v};
}

// Two points in window pixels as a drawing native reads them after its window object.
void Two_pixel_params(pixel_type* from, pixel_type* to) {
  // Parameter 1 is the window object and the next four integers are the two points, so the window
  // has to be read first.
  long counter = 1;
  Current_window_object(&counter);
  *from = Pixel_param(&counter);
  *to = Pixel_param(&counter);
}

// The three modifier out-parameters of "get_key" and "get_mouse_wheel", locals 1 to 3.
void Set_modifier_locals(bool shift, bool option, bool control) {
  Set_local_boolean(1, shift);
  Set_local_boolean(2, option);
  Set_local_boolean(3, control);
}

// Drops the window object's reference to its name, when it holds one (a closed window's name is nil).
void Release_window_name(int32_t window) {
  data_type field = Get_memref_data(window, kWindowNameField);
  // The raw record lets the kind be tested before the word is taken as a handle; a field holding
  // something else, or nil, has no reference to drop.
  if (field.kind != handle_kind || field.value.word == 0) return;
  // The handle is freed through a local copy, so the field still holds the old word afterwards.
  // Both callers overwrite it right after this call.
  int32_t name = field.value.word;
  Free_handle(&name);
}

// A wheel delta truncated toward zero; a turn past the largest integer answers it.
int32_t Wheel_turn(float delta) {
  // This is 2 to the power 31, exact as a float, while INT32_MAX is not and would round up to it.
  // The largest float below it is 2147483520, which fits an int32_t, so the test has to be "at or
  // above".
  constexpr float kIntegerLimit = 2147483648.0f;
  return delta >= kIntegerLimit ? INT32_MAX : Trunc_to_integer(delta);
}

// Natives with two strings call this in separate statements: each read moves the counter, and C++
// does not fix the order in which function arguments are evaluated.
std::string String_param(long* counter) {
  std::string text;
  Get_string_param(&text, counter);
  return text;
}

}  // namespace

// In a 200 by 100 window the point (50, 25) becomes x = 50 / 200 * 2 - 1 = -0.5 and y = 1 - 25 /
// 100 * 2 = 0.5.
void Raster_to_screen_point(float* x, float* y) {
  pixel_type size = Current_window_size();
  // One zero side is enough to discard a size, because both sides are divisors below.
  if (size.h == 0 || size.v == 0) size = {h_screen_size, v_screen_size};
  if (size.h == 0 || size.v == 0) return;
  *x = *x / static_cast<float>(size.h) * 2.0f - 1.0f;
  *y = 1.0f - *y / static_cast<float>(size.v) * 2.0f;
}

void Native_screen_width() { Push_integer_operand(h_screen_size); }
void Native_screen_height() { Push_integer_operand(v_screen_size); }

// Opens the display window first, then records it in the window object. The name arrives as a
// handle: its text goes to Open_window, and a clone goes into the object, which so holds a
// reference of its own. The id stored last is what the other window natives use to make this
// window current.
void Native_window_new() {
  long counter = 1;
  int32_t window = Get_memref_param(&counter);
  int32_t name = Get_handle_param(&counter);
  pixel_type size = Pixel_param(&counter);
  pixel_type center = Pixel_param(&counter);
  std::string text;
  Get_string(&text, name);
  int32_t id = Open_window(text.c_str(), size, center);
  // An object used for an earlier window may still hold that window's name, so the reference is
  // dropped before the field is overwritten.
  Release_window_name(window);
  Set_memref_handle(window, kWindowNameField, Clone_handle(name));
  Set_memref_integer(window, kWindowWidthField, size.h);
  Set_memref_integer(window, kWindowHeightField, size.v);
  Set_memref_integer(window, kWindowCenterHField, center.h);
  Set_memref_integer(window, kWindowCenterVField, center.v);
  Set_memref_integer(window, kWindowIdField, id);
}

void Native_window_close() {
  long counter = 1;
  int32_t window = Get_memref_param(&counter);
  // The id must be read here, before the loop below sets it to 0.
  Close_window(Get_memref_integer(window, kWindowIdField));
  Release_window_name(window);
  Set_memref_handle(window, kWindowNameField, 0);
  // Zeroes width through id, fields 3 to 7. This relies on the field numbers being consecutive
  // with the id last; a field added between them would be zeroed too.
  for (long field = kWindowWidthField; field <= kWindowIdField; field++) Set_memref_integer(window, field, 0);
}

void Native_window_clear() {
  long counter = 1;
  // Called for its effect of making the window current; the returned object is not needed.
  Current_window_object(&counter);
  Clear_window();
}

void Native_window_update() {
  long counter = 1;
  Current_window_object(&counter);
  Update_window();
}

void Native_window_set_color() {
  long counter = 1;
  Current_window_object(&counter);
  color_type color = Get_color_param(&counter);
  // The lock is requested just when this thread does not hold it yet. The colour parameter is read
  // beforehand, so the guard covers little more than the backend call.
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  backend.Set_color(color.red, color.green, color.blue);
}

void Native_window_line() {
  pixel_type from{}, to{};
  Two_pixel_params(&from, &to);
  Draw_line(from, to);
}

void Native_window_rect() {
  pixel_type corner{}, other{};
  Two_pixel_params(&corner, &other);
  Draw_rect(corner, other);
}

void Native_get_mouse() {
  long counter = 1;
  int32_t kind = Map_coord_kind(Get_integer_param(&counter));
  // Events are checked before the position is read, so that the answer can reflect what was still
  // waiting.
  CheckEvents();
  float x = 0, y = 0;
  Get_mouse(&x, &y);
  Convert_point(kind, &x, &y);
  Push_vector_operand({x, y, 0.0f});
}

void Native_mouse_down() {
  long counter = 1;
  int32_t button = Get_integer_param(&counter);
  CheckEvents();
  Push_boolean_operand(Mouse_down(button));
}

void Native_get_key() {
  bool shift = false, option = false, control = false;
  int32_t key = Get_key(&shift, &option, &control);
  Set_modifier_locals(shift, option, control);
  Push_integer_operand(key);
}

void Native_key_down() {
  long counter = 1;
  Push_boolean_operand(Key_down(Get_integer_param(&counter)));
}

void Native_beep() { Sound_beep(); }

void Native_get_time() {
  float hours = 0, minutes = 0, seconds = 0;
  Get_time(&hours, &minutes, &seconds);
  Push_vector_operand({hours, minutes, seconds});
}

void Native_set_url() {
  long counter = 1;
  std::string url = String_param(&counter);
  std::string target = String_param(&counter);
  // An empty target falls back to "_self", which in a web page means the frame the request comes
  // from.
  Set_url(url, target.empty() ? "_self" : target);
}

void Native_set_status() {
  long counter = 1;
  Set_status(String_param(&counter));
}

void Native_set_cursor() {
  long counter = 1;
  int32_t shape = Get_integer_param(&counter);
  Set_cursor(shape == 0 ? kHiddenCursor : shape);
}

void Native_next_event_kind() { Push_integer_operand(Get_next_event_kind()); }

// Parameters 1 and 2 are the coordinate kind and the event filter; the results go back through
// locals 3 to 10 and the action is the pushed answer. The point takes locals 4 to 6, which is why
// the modifiers start at 7.
void Native_get_click() {
  long counter = 1;
  int32_t kind = Map_coord_kind(Get_integer_param(&counter));
  int32_t filter = Get_integer_param(&counter);
  OVMouseAction action;
  int32_t button;
  float x, y;
  bool shift, option, control, caps_lock;
  Get_click(filter, &action, &button, &x, &y, &shift, &option, &control, &caps_lock);
  // With action 0 there is no point to convert, and a bad coordinate kind then raises no error.
  if (action != 0) Convert_point(kind, &x, &y);
  Set_local_integer(3, button);
  Set_local_vector(4, {x, y, 0.0f});
  Set_local_boolean(7, shift);
  Set_local_boolean(8, option);
  Set_local_boolean(9, control);
  Set_local_boolean(10, caps_lock);
  Push_integer_operand(action);
}

void Native_get_seconds() {
  Require_applet_version(kFrameEventsVersion);
  float seconds;
  Get_seconds(&seconds);
  Push_scalar_operand(seconds);
}

void Native_reset_frame_events() {
  Require_applet_version(kFrameEventsVersion);
  Reset_frame_events();
}

void Native_force_frame_end() {
  Require_applet_version(kFrameEventsVersion);
  End_frame();
}

void Native_get_frame_duration() {
  Require_applet_version(kFrameDurationVersion);
  float duration;
  Get_frame_duration(&duration);
  Push_scalar_operand(duration);
}

void Native_get_date() {
  time_t now = time(nullptr);
  tm local{};
  // localtime_r fills the caller's own record, where localtime would use a buffer shared by the
  // process.
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 are stored
  // as 2000 and 1. The day already starts at 1.
  Set_local_integer(1, local.tm_year + 1900);
  Set_local_integer(2, local.tm_mon + 1);
  Set_local_integer(3, local.tm_mday);
}

void Native_set_frame_url() {
  long counter = 1;
  // The applet passes the frame before the URL, the reverse of the order in which Set_frame_url
  // takes them.
  std::string frame = String_param(&counter);
  std::string url = String_param(&counter);
  Set_frame_url(url, frame);
}

void Native_exec_script() {
  long counter = 1;
  std::string code = String_param(&counter);
  std::string language = String_param(&counter);
  ExeScript(code, language);
}

void Native_get_mouse_wheel() {
  bool shift = false, option = false, control = false;
  float delta = Get_wheel(&shift, &option, &control);
  Set_modifier_locals(shift, option, control);
  Push_integer_operand(Wheel_turn(delta));
}

void Native_get_width() {
  OVStackMutex reading(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  // The width is read and pushed while the guard is still held.
  Push_integer_operand(get_current_window_width());
}

void Native_get_height() {
  // The lock is taken for the same reason as in Native_get_width, and again just when this thread
  // lacks it.
  OVStackMutex reading(g_Lock, !g_Lock.HeldByCaller());
  Push_integer_operand(get_current_window_height());
}
