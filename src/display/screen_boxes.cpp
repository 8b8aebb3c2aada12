// Dirty rectangles.
#include "display/screen_boxes.h"

#include <algorithm>

#include "render/video_settings.h"

namespace {

// Tracks changed pixels as inclusive boxes whose empty state is inverted, so growing one takes
// only min and max, with no case for the first pixel.
constexpr int32_t kEmptyMin = 0x7fff;
constexpr int32_t kEmptyMax = -0x8000;

}  // namespace

void Init_ov_screen_box(OV_screen_box_type* box) { *box = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax}; }

bool Is_empty_ov_screen_box(const OV_screen_box_type& box) {
  return box.min_x > box.max_x || box.min_y > box.max_y;
}

// An empty box returns before current_window_ptr is read; for any other box that pointer must be
// set.
bool Check_ov_screen_box(OV_screen_box_type* box) {
  if (Is_empty_ov_screen_box(*box)) return false;
  box->min_x = std::max(box->min_x, 0);
  box->min_y = std::max(box->min_y, 0);
  box->max_x = std::min(box->max_x, current_window_ptr->width - 1);
  box->max_y = std::min(box->max_y, current_window_ptr->height - 1);
  return true;
}

// An empty b leaves a unchanged while a's coordinates stay within -0x8000..0x7fff. Growing an
// empty a by pixel (5, 9) gives 5..5 by 9..9.
void Union_ov_screen_boxes(OV_screen_box_type* a, const OV_screen_box_type& b) {
  a->min_x = std::min(a->min_x, b.min_x);
  a->min_y = std::min(a->min_y, b.min_y);
  a->max_x = std::max(a->max_x, b.max_x);
  a->max_y = std::max(a->max_y, b.max_y);
}

void Grow_ov_screen_box(OV_screen_box_type* box, int32_t x, int32_t y) {
  Union_ov_screen_boxes(box, {x, y, x, y});
}

// With own, the box grown belongs to the window but the changed flag is set on dib[0], whichever
// record is current.
void Update_ov_screen_box(int32_t x, int32_t y, bool own) {
  backend_window* window = current_window_ptr;
  DIB_Manager* record = own ? &window->dib[0] : window->dib_current;
  Grow_ov_screen_box(own ? &window->pending_box : &record->current, x, y);
  record->changed = true;
}
