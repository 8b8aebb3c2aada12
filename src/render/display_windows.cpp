// The display windows: the window table, the modes, the drawing calls and the saved rasters.
#include "render/display_windows.h"

#include <algorithm>
#include <cstdlib>

#include "render/backend.h"
#include "render/current_window.h"
#include "render/display_calls.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/memory.h"
#include "host/host_window.h"
#include "foundation/engine_lock.h"
#include "foundation/stack_mutex.h"

// Manages the display windows by id and sends drawing to the video backend, to a saved raster in
// memory, or to both. A drawing call takes g_Lock, marks the current window changed, passes the
// shape to the backend if the window is shown, and stores it in the raster if the window saves
// one. Rasters are cleared by flagging pixels sector by sector, and Pixel_color reads them back.
// The size and mode variables mirror the window last selected, so Set_window has to follow a
// change to a window's own fields.
pixel_type window_size;
pixel_type window_center;
pixel_type window_min;
pixel_type window_max;

namespace {

// Entry 0 stays unused, so an id indexes the table directly and 0 can mean no window.
display_window_type* s_window_ptr_array[kMaxDisplayWindows + 1];  // entries 1..64
// Closing a window does not lower this count, so ids are not reused and closed windows still use
// up the table until Init_display.
int32_t s_window_number = 0;                                      // ids handed out since Init_display
display_window_type* s_current_window_ptr = nullptr;
// These three modes are the defaults for the next Open_window, and selecting a window overwrites
// them with that window's own.
buffer_mode_type buffer_mode = single_buffered;
show_mode_type show_mode = show_in_video_window;
save_mode_type raster_save_mode = no_raster_save;

[[noreturn]] void Fail(ErrType type, const char* message) {
  // The message goes through "%s", so a percent sign in it is printed and not taken as a format.
  OVError(type, 0, __FILE__, __LINE__, "%s", message);
  OVExit(-1);
}

// An id that was never handed out ends the run, but a closed window's id returns null, which the
// callers must test.
display_window_type* Checked_window(int32_t id) {
  if (id < 1 || id > s_window_number) Fail(kErrInternal, "invalid window id");
  return s_window_ptr_array[id];
}

// --- rasters ---

size_t Raster_values(const display_window_type& w) { return size_t(w.size.h + 1) * size_t(w.size.v + 1); }
// The spare column and row are needed because h = size.h is itself a valid pixel. At width 640
// there are 80 columns, yet pixel 640 falls in sector 640 / 8 = 80, the 81st.
size_t Sector_bytes(const display_window_type& w) {
  return size_t(w.sector_columns + 1) * size_t(w.sector_rows + 1);
}

void Set_sector_counts(display_window_type* w) {
  // Rounds up, so a width of 100 gives 13 columns, the last one partly filled.
  w->sector_columns = (w->size.h + 7) / 8;
  w->sector_rows = (w->size.v + 7) / 8;
}

void Free_color_buffer(color_buffer_type* raster) {
  OVFree(raster->pixels);
  OVFree(raster->sectors);
  // Null pixels are the mark for a window without a raster, which Saves, Set_window and the clear
  // rely on.
  raster->pixels = nullptr;
  raster->sectors = nullptr;
}

// Allocates the raster's buffers: every value 0 and every sector drawn, so that the first clear covers all.
void New_color_buffer(display_window_type* w) {
  w->raster.pixels = static_cast<uint32_t*>(OVCalloc(Raster_values(*w), sizeof(uint32_t)));
  Check_allocation(w->raster.pixels, __FILE__, __LINE__);
  w->raster.sectors = static_cast<uint8_t*>(OVCalloc(Sector_bytes(*w), 1));
  Check_allocation(w->raster.sectors, __FILE__, __LINE__);
  w->raster.box = kEmptyScreenBox;
}

uint32_t Raster_value(const color_type& color) {
  // The conversion truncates: 0.5 * 255 becomes 127, so the colour (1, 0.5, 0) is stored as
  // 0xff7f00 plus the flag.
  auto byte = [](float c) { return uint32_t(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
  return kBackgroundPixelFlag | byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

// Reallocates the raster at the window's size, every pixel showing the clear colour.
void Renew_color_buffer(display_window_type* w) {
  Free_color_buffer(&w->raster);
  New_color_buffer(w);
  // The clear pixel survives the free above, which touches the two buffers only.
  std::fill_n(w->raster.pixels, Raster_values(*w), w->raster.clear_pixel | kBackgroundPixelFlag);
  // A 1 marks a sector as holding background only, so the next clear can skip it until something
  // is drawn there.
  std::fill_n(w->raster.sectors, Sector_bytes(*w), uint8_t(1));
}

bool In_raster(const display_window_type& w, int32_t h, int32_t v) {
  // The size itself is inside, matching the buffer's size + 1 values per row.
  return h >= 0 && v >= 0 && h <= w.size.h && v <= w.size.v;
}

uint8_t& Sector(display_window_type* w, int32_t h, int32_t v) {
  // At width 100 a row has 13 + 1 = 14 entries, so pixel (17, 9) belongs to entry 2 + 1 * 14 = 16.
  return w->raster.sectors[h / 8 + size_t(v / 8) * size_t(w->sector_columns + 1)];
}

void Store_pixel(display_window_type* w, int32_t h, int32_t v) {
  if (!In_raster(*w, h, v)) return;
  w->raster.pixels[h + size_t(v) * size_t(w->size.h + 1)] = w->pixel_value;
  // Without this mark the next clear would skip the sector and leave the pixel standing.
  Sector(w, h, v) = 0;
}

void Store_h_line(display_window_type* w, int32_t from_h, int32_t to_h, int32_t v) {
  // The box takes the ends as given, before clamping, so it can reach past the raster.
  Update_screen_box(&w->raster.box, {from_h, v});
  Update_screen_box(&w->raster.box, {to_h, v});
  // Clamping h bounds the loop by the window's width. A row outside the raster is turned away by
  // Store_pixel.
  int32_t first = std::max(std::min(from_h, to_h), 0);
  int32_t last = std::min(std::max(from_h, to_h), w->size.h);
  for (int32_t h = first; h <= last; h++) Store_pixel(w, h, v);
}

// The integer Bresenham walk from a to b (error 2 minor - major, minor steps while it is positive), taken
// only over the steps whose major coordinate lies in the raster: the minor offset of step i is computed
// directly, so ends far outside cost nothing.
void Store_line(display_window_type* w, pixel_type a, pixel_type b) {
  Update_screen_box(&w->raster.box, a);
  Update_screen_box(&w->raster.box, b);
  // The ends are widened before subtracting, so a line between far apart points does not overflow.
  int64_t dh = std::abs(int64_t(b.h) - a.h), dv = std::abs(int64_t(b.v) - a.v);
  int64_t step_h = b.h > a.h ? 1 : (b.h < a.h ? -1 : 0);
  int64_t step_v = b.v > a.v ? 1 : (b.v < a.v ? -1 : 0);
  // On a tie h is the major axis, so a 45-degree line steps along h.
  bool h_major = dh >= dv;
  int64_t major = h_major ? dh : dv, minor = h_major ? dv : dh;
  int64_t major_start = h_major ? a.h : a.v, minor_start = h_major ? a.v : a.h;
  int64_t major_step = h_major ? step_h : step_v, minor_step = h_major ? step_v : step_h;
  int64_t major_limit = h_major ? w->size.h : w->size.v;
  // Steps i in 0..major with major_start + i * major_step in 0..major_limit.
  int64_t first = 0, last = major;
  if (major_step > 0) {
    // Going up from -100 to 1000 with a limit of 640, the walk keeps steps 100 to 740, which are
    // coordinates 0 to 640.
    first = std::max(first, -major_start);
    last = std::min(last, major_limit - major_start);
  } else if (major_step < 0) {
    // Going down from 700 with the same limit, it starts at step 60, where the coordinate is 640.
    first = std::max(first, major_start - major_limit);
    last = std::min(last, major_start);
  }
  for (int64_t i = first; i <= last; i++) {
    // This is the error the step-by-step walk would have before step i if no minor step had been
    // taken yet.
    int64_t error = 2 * minor - major + 2 * minor * (i - 1);
    // Each minor step lowers the error by 2 * major, so the offset is the error over that, rounded
    // up. From (0, 0) to (5, 2) the offsets for steps 0 to 5 are 0, 0, 1, 1, 2, 2. A single point
    // has an error of 0 and so never reaches the division.
    int64_t offset = i == 0 || error <= 0 ? 0 : (error + 2 * major - 1) / (2 * major);
    int64_t major_at = major_start + i * major_step, minor_at = minor_start + offset * minor_step;
    // Skips the step but does not stop, since a slanted line can enter the raster further along.
    if (minor_at < 0 || minor_at > (h_major ? w->size.v : w->size.h)) continue;
    Store_pixel(w, int32_t(h_major ? major_at : minor_at), int32_t(h_major ? minor_at : major_at));
  }
}

void Store_rect(display_window_type* w, pixel_type a, pixel_type b) {
  Update_screen_box(&w->raster.box, a);
  Update_screen_box(&w->raster.box, b);
  // Rows are clamped here and columns in Store_h_line, and both border rows are filled whichever
  // corner comes first.
  int32_t v_first = std::max(std::min(a.v, b.v), 0);
  int32_t v_last = std::min(std::max(a.v, b.v), w->size.v);
  for (int32_t v = v_first; v <= v_last; v++) Store_h_line(w, a.h, b.h, v);
}

// Sets the background flag of every pixel of the sectors drawn since the last clear.
void Clear_color_buffer(display_window_type* w) {
  // The clear takes the current drawing colour, so a later colour change does not alter the
  // background read back.
  w->background_color = w->color;
  w->raster.clear_color = w->color;
  w->raster.clear_pixel = Raster_value(w->color);
  // New buffers have their sectors marked as drawn, so the loop below flags every pixel of them.
  if (w->raster.pixels == nullptr) New_color_buffer(w);
  screen_box_type box{0, 0, w->size.h, w->size.v};
  screen_box_type sectors = Sector_screen_box(box);
  for (int32_t sv = sectors.v_min; sv <= sectors.v_max; sv++) {
    for (int32_t sh = sectors.h_min; sh <= sectors.h_max; sh++) {
      uint8_t& sector = Sector(w, sh * 8, sv * 8);
      // Nothing was drawn here since the last clear, so its pixels still carry the flag.
      if (sector != 0) continue;
      for (int32_t v = sv * 8; v <= std::min(sv * 8 + 7, box.v_max); v++) {
        uint32_t* row = w->raster.pixels + size_t(v) * size_t(w->size.h + 1);
        // Only the flag is set and the old colour bits stay. Pixel_color tests the flag first and
        // answers with clear_color, so a new clear colour applies to untouched sectors without
        // rewriting them.
        for (int32_t h = sh * 8; h <= std::min(sh * 8 + 7, box.h_max); h++) row[h] |= kBackgroundPixelFlag;
      }
      sector = 1;
    }
  }
  Reset_screen_box(&w->raster.box);
}

// --- drawing ---

// The current window, marked changed; null when none.
display_window_type* Changed_window() {
  display_window_type* w = s_current_window_ptr;
  // Set before the show and save modes are looked at, so a window that does neither is marked too.
  if (w != nullptr) w->changed = true;
  return w;
}

bool Shown(const display_window_type& w) { return w.show_mode == show_in_video_window; }
// Both tests are needed, because a window can be in save mode before it has buffers.
bool Saves(const display_window_type& w) { return w.raster_save_mode == save_raster && w.raster.pixels != nullptr; }

// Window centres are held where the window's edges stay far inside the integer range.
constexpr int32_t kMaxWindowCentre = 1 << 30;

pixel_type Centre_in_range(pixel_type position) {
  return {std::clamp(position.h, -kMaxWindowCentre, kMaxWindowCentre),
          std::clamp(position.v, -kMaxWindowCentre, kMaxWindowCentre)};
}

void Check_size(pixel_type size) {
  if (!Picture_size_in_range(size.h, size.v)) Fail(kErrApplication, "window size out of range.");
}

void Copy_current_fields(const display_window_type& w) {
  buffer_mode = w.buffer_mode;
  show_mode = w.show_mode;
  raster_save_mode = w.raster_save_mode;
  window_size = w.size;
  window_center = w.center;
  window_min = w.min;
  window_max = w.max;
}

}  // namespace

void Init_display() {
  display_calls.init_video();
  window_size = window_center = window_min = window_max = {0, 0};
  s_window_number = 0;
  // The pointer is dropped before the windows are freed below, so it is not left pointing at freed
  // memory.
  s_current_window_ptr = nullptr;
  buffer_mode = single_buffered;
  show_mode = show_in_video_window;
  raster_save_mode = no_raster_save;
  Free_display_windows();  // the previous run's
}

void Free_display_windows() {
  // Iterating by reference lets the loop null the table entries themselves. The video windows
  // behind them are not closed here.
  for (display_window_type*& w : s_window_ptr_array) {
    if (w) Free_color_buffer(&w->raster);
    OVFree(w);
    w = nullptr;
  }
}

int32_t Open_window(const char* name, pixel_type size, pixel_type position) {
  // Size and count are checked before anything is allocated, and an extreme position is pulled
  // into range.
  Check_size(size);
  position = Centre_in_range(position);
  if (s_window_number >= kMaxDisplayWindows) Fail(kErrApplication, "Opened too many windows.");
  // The second argument keeps a thread that already holds g_Lock from taking it again, as happens
  // when this function calls Set_window.
  OVStackMutex opening(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  // The zeroed memory is the start state that later code relies on: no raster, video id 0 and the
  // pen at (0, 0).
  auto* w = static_cast<display_window_type*>(OVCalloc(1, sizeof(display_window_type)));
  Check_allocation(w, __FILE__, __LINE__);
  w->id = ++s_window_number;
  s_window_ptr_array[w->id] = w;
  w->size = size;
  // The centre is relative to the window, but min and max lie around the position: width 640 at
  // position 400 gives centre 319 and 80..720.
  w->center = {(size.h - 1) / 2, (size.v - 1) / 2};
  w->max = {position.h + size.h / 2, position.v + size.v / 2};
  w->min = {position.h - size.h / 2, position.v - size.v / 2};
  // The modes come from the module's variables, so a new window inherits those of the selected one
  // unless a setter ran in between.
  w->buffer_mode = buffer_mode;
  w->show_mode = show_mode;
  w->raster_save_mode = raster_save_mode;
  w->color = white_color;
  w->raster.box = kEmptyScreenBox;
  // Must come before Set_window, which may allocate the raster from these counts.
  Set_sector_counts(w);
  // A window that is not shown keeps video id 0, by which Close_window knows there is nothing to
  // close.
  if (w->show_mode == show_in_video_window)
    w->video_id = display_calls.open_video_window(name, size.h, size.v, position.h, position.v);
  Set_window(w->id);
  return w->id;
}

void Close_window(int32_t id) {
  display_window_type* w = Checked_window(id);
  // Closing a window a second time does nothing.
  if (w == nullptr) return;
  OVStackMutex closing(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  Free_color_buffer(&w->raster);
  if (w->video_id != 0) display_calls.close_video_window(w->video_id);
  // No other window is selected in its place, and window_size and its companions keep the closed
  // window's values.
  if (s_current_window_ptr == w) s_current_window_ptr = nullptr;
  OVFree(w);
  s_window_ptr_array[id] = nullptr;
}

void Set_window(int32_t id) {
  display_window_type* w = Checked_window(id);
  if (w == nullptr) Fail(kErrInternal, "invalid window id");
  // The host thread resizes the current window, its raster and its backend buffers under g_Lock: selecting,
  // drawing and reading back take it too, once per call.
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  s_current_window_ptr = w;
  // Save mode switched on after a window was opened reaches it here. Switching it off does not,
  // because the window's own mode is copied back below.
  if (raster_save_mode == save_raster) {
    w->raster_save_mode = save_raster;
    if (w->raster.pixels == nullptr) New_color_buffer(w);
  }
  // Has to follow the save-mode step, or the window's old mode would overwrite the one just
  // requested.
  Copy_current_fields(*w);
  if (w->show_mode == show_in_video_window) display_calls.set_video_window(w->video_id);
}

int32_t Get_window() {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  return s_current_window_ptr == nullptr ? 0 : s_current_window_ptr->id;
}

// The pointer is good only until that window is closed or the windows are freed.
display_window_type* Current_display_window() { return s_current_window_ptr; }

pixel_type Current_window_size() {
  // The lock keeps a resize from changing the size between the reading of h and v.
  OVStackMutex reading(g_Lock, !g_Lock.HeldByCaller());
  return window_size;
}

pixel_type Current_window_center() {
  OVStackMutex reading(g_Lock, !g_Lock.HeldByCaller());
  return window_center;
}

void Set_buffer_mode(buffer_mode_type mode) {
  if (mode != single_buffered && mode != double_buffered) Fail(kErrBadCase, "buffer mode");
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  buffer_mode = mode;
  // Passes the mode to the current video window as well, while the display window's own
  // buffer_mode stays as it was opened.
  Set_double_buffer(mode == double_buffered);
}

// Takes effect on windows opened afterwards, and the next Set_window replaces it with the selected
// window's mode.
void Set_show_mode(show_mode_type mode) { show_mode = mode; }
void Set_raster_save_mode(save_mode_type mode) { raster_save_mode = mode; }
buffer_mode_type Get_buffer_mode() { return buffer_mode; }
show_mode_type Get_show_mode() { return show_mode; }
save_mode_type Get_raster_save_mode() { return raster_save_mode; }

void Set_window_resize(pixel_type size) {
  // The fields below change before Set_window takes the lock, so a caller on another thread must
  // already hold g_Lock.
  display_window_type* w = s_current_window_ptr;
  if (w == nullptr || size.h == 0) return;
  Check_size(size);
  w->size = size;
  w->center = {(size.h - 1) / 2, (size.v - 1) / 2};
  w->min = {w->center.h - size.h / 2, w->center.v - size.v / 2};
  w->max = {w->center.h + size.h / 2, w->center.v + size.v / 2};
  // The new counts come first because the renewed sector buffer is sized from them.
  Set_sector_counts(w);
  // The saved picture is not carried over: the new raster shows the clear colour throughout.
  if (w->raster.pixels != nullptr) Renew_color_buffer(w);
  if (w->show_mode == show_in_video_window) display_calls.resize_video_window(size.h, size.v, w->center.h, w->center.v);
  // Selecting the window again refreshes the module's size variables from the fields just changed.
  Set_window(w->id);
}

void Show_window() {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  Show_video_window();
}

void Update_window() {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  if (show_mode == show_in_video_window) Update_video_window();
}

void Move_to(pixel_type pixel) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Move_to(pixel.h, pixel.v);
  // The pen is kept even for a hidden window, because the raster line in Draw_to starts from it.
  w->pen = pixel;
}

void Draw_to(pixel_type pixel) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Draw_to(pixel.h, pixel.v);
  // Reads the old pen as the line's start, so it has to run before the pen moves.
  if (Saves(*w)) Store_line(w, w->pen, pixel);
  w->pen = pixel;
}

void Draw_line(pixel_type from, pixel_type to) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Draw_line(from.h, from.v, to.h, to.v);
  if (Saves(*w)) Store_line(w, from, to);
}

void Draw_pixel(pixel_type pixel) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Draw_pixel(pixel.h, pixel.v);
  if (!Saves(*w)) return;
  // Here too the box grows for a pixel outside the raster, which Store_pixel then ignores.
  Update_screen_box(&w->raster.box, pixel);
  Store_pixel(w, pixel.h, pixel.v);
}

void Draw_h_line(int32_t from_h, int32_t to_h, int32_t v) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Draw_h_line(from_h, to_h, v);
  if (Saves(*w)) Store_h_line(w, from_h, to_h, v);
}

// The raster stores the window's pixel value along the span; the backend keeps the span's own colour.
void Draw_span(int32_t from_h, int32_t to_h, int32_t v, color_type end_color) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  ClipColorInPlace(&end_color);
  if (Shown(*w)) backend.Draw_span(from_h, to_h, v, end_color.red, end_color.green, end_color.blue);
  if (Saves(*w)) Store_h_line(w, from_h, to_h, v);
}

void Draw_rect(pixel_type corner, pixel_type other_corner) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Draw_rect(corner.h, corner.v, other_corner.h, other_corner.v);
  if (Saves(*w)) Store_rect(w, corner, other_corner);
}

// A saving window without buffers gets them here.
void Clear_window() {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  display_window_type* w = Changed_window();
  if (w == nullptr) return;
  if (Shown(*w)) backend.Clear_window();
  // Tests the mode alone and not Saves, which would be false for a window still without buffers.
  if (w->raster_save_mode == save_raster) Clear_color_buffer(w);
}

color_type Get_color() {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  return s_current_window_ptr == nullptr ? white_color : s_current_window_ptr->color;
}

color_type Pixel_color(pixel_type pixel) {
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());
  const display_window_type* w = s_current_window_ptr;
  // The module's save mode decides here, so after switching it off the answer is black even while
  // the window keeps its raster.
  if (raster_save_mode != save_raster || w == nullptr || w->raster.pixels == nullptr) return black_color;
  if (!In_raster(*w, pixel.h, pixel.v)) return black_color;
  uint32_t value = w->raster.pixels[pixel.h + size_t(pixel.v) * size_t(w->size.h + 1)];
  // The comparison works because the flag lies above the colour bits, whatever old colour remains
  // beneath it.
  if (value >= kBackgroundPixelFlag) return w->raster.clear_color;
  // A stored 0xff7f00 is split into 255, 127 and 0, each looked up as a float channel.
  return {pixel_color_to_color_array[value >> 16 & 0xff], pixel_color_to_color_array[value >> 8 & 0xff],
          pixel_color_to_color_array[value & 0xff]};
}

// Maps -1..1 to 0..size and flips y, so that y = 1 is the top row 0. At 640 x 480, (0, 0) becomes
// (320, 240).
void ScreenToRaster(float* x, float* y, pixel_type size) {
  *x = (*x + 1) * 0.5f * float(size.h);
  *y = ((*y + 1) * -0.5f + 1) * float(size.v);
}

// The inverse mapping: at 640 x 480, (320, 120) becomes (0, 0.5). Both size components are
// divisors and must not be 0.
void RasterToScreen(float* x, float* y, pixel_type size) {
  *x = *x / float(size.h) * 2 - 1;
  *y = (float(size.v) - *y) / float(size.v) * 2 - 1;
}
