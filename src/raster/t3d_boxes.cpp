// The software rasteriser's dirty boxes.
#include "raster/t3d_boxes.h"

#include "render/backend_window.h"
#include "display/screen_boxes.h"
#include "render/video_settings.h"

// Tracks the part of the window that drawing has touched and works out from it what a clear must
// erase. Drawing grows the current box point by point; a clear folds that box into the shown one
// and then empties it.
void Update_t3d_screen_box(int32_t x, int32_t y) {
  DIB_Manager* record = current_window_ptr->dib_current;
  record->changed = true;
  Grow_ov_screen_box(&record->current, x, y);
}

void Clear_t3d_window_screen_box(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  backend_window* window = current_window_ptr;
  DIB_Manager* record = window->dib_current;
  OV_screen_box_type area = record->current;
  if (record->clear_color == window->packed_color) {
    Union_ov_screen_boxes(&area, record->previous);
  } else {
    Union_ov_screen_boxes(&record->current, {0, 0, window->width - 1, window->height - 1});
    record->clear_color = window->packed_color;
    area = record->current;
  }
  if (record->shown_valid) {
    Union_ov_screen_boxes(&record->shown, area);
  } else {
    record->shown = area;
  }
  record->shown_valid = true;
  Init_ov_screen_box(&record->current);
  Init_ov_screen_box(&record->previous);
  record->changed = true;
  // Clamping affects the returned corners alone, since the shown box has already taken the
  // unclamped area.
  Check_ov_screen_box(&area);
  x0 = area.min_x;
  y0 = area.min_y;
  x1 = area.max_x;
  y1 = area.max_y;
}
