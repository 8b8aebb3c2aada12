// The picture driver and the render state around a picture (the renderer's stand-in).
#include "render/picture_driver.h"

#include "render/render_calls.h"
#include "render/render_state.h"

namespace {

// The windows and z-buffers opened in this run.
struct picture_units_type {
  int32_t windows_opened;    // the last window id issued
  int32_t z_buffers_opened;  // the last z-buffer id issued
};

picture_units_type s_PictureUnits;

}  // namespace

void Init_picture_driver() {
  s_PictureUnits = picture_units_type{};
  Init_render_calls();
}

void Set_window_viewing() { Record_render_call(set_window_viewing_call, 0); }

void Init_window(const char*, int32_t* window_id) {
  if (*window_id == 0) *window_id = ++s_PictureUnits.windows_opened;
  Record_render_call(init_window_call, *window_id);
}

void Draw_picture(int32_t* z_buffer, int32_t*, int32_t*) {
  if (*z_buffer == 0) *z_buffer = ++s_PictureUnits.z_buffers_opened;
  bool was_rendering = rendering;
  rendering = true;
  Record_render_call(draw_picture_call, frame_number);
  rendering = was_rendering;
}
