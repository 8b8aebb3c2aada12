// Screen boxes and 2-D clipping.
#include "render/display_boxes.h"

#include <algorithm>

#include "foundation/console.h"

namespace {

// Keeps inclusive pixel boxes and clips lines and blocks against them. A box starts from the reset
// value, whose minima exceed its maxima, and grows pixel by pixel or by merging another box. Lines
// are sorted by outcodes first: both ends inside, or both beyond one border, is settled at once,
// and the rest have each end moved along the slope and tested again. Blocks are simply clamped
// corner by corner.
bool Box_has_area(const screen_box_type& box) { return box.h_min < box.h_max && box.v_min < box.v_max; }

// Outcode of a pixel against the box: 1 left, 2 right, 4 above v min, 8 below v max.
int Outcode(pixel_type p, const screen_box_type& box) {
  // The bits combine at corners: against a box of 0..9 on both axes, pixel (12, -1) gives 2 | 4 =
  // 6.
  return (p.h < box.h_min ? 1 : 0) | (p.h > box.h_max ? 2 : 0) | (p.v < box.v_min ? 4 : 0) |
         (p.v > box.v_max ? 8 : 0);
}

// Moves a coordinate outside min..max onto the nearer border, moving the other coordinate along the line
// (d_along, d_across). Division truncates toward zero.
void Clip_axis(int32_t* along, int32_t* across, int64_t d_along, int64_t d_across, int32_t min, int32_t max) {
  // A line with no extent on this axis cannot be slid onto the border, and the divisions below
  // would divide by zero. The end stays outside, and the caller's last outcode test rejects it.
  if (d_along == 0) return;
  if (*along < min) {
    *across = int32_t(*across - (int64_t(*along) - min) * d_across / d_along);
    *along = min;
  } else if (*along > max) {
    *across = int32_t(*across + (int64_t(max) - *along) * d_across / d_along);
    *along = max;
  }
}

// Moves one end onto the box along the line of slope dv / dh, first across h, then across v.
void Clip_end(pixel_type* p, int64_t dh, int64_t dv, const screen_box_type& box) {
  // For the line (-10, 0) to (10, 10) and h_min 0, the first end gets v = 0 + 10 * 10 / 20 = 5 and
  // h = 0. The second pass starts from that point and can push h out again when the line misses
  // the box near a corner.
  Clip_axis(&p->h, &p->v, dh, dv, box.h_min, box.h_max);
  Clip_axis(&p->v, &p->h, dv, dh, box.v_min, box.v_max);
}

pixel_type Clamp_to_box(pixel_type p, const screen_box_type& box) {
  return {std::clamp(p.h, box.h_min, box.h_max), std::clamp(p.v, box.v_min, box.v_max)};
}

}  // namespace

screen_box_type To_screen_box(pixel_type min, pixel_type max) { return {min.h, min.v, max.h, max.v}; }

void Init_screen_box(screen_box_type* box, pixel_type max) { *box = {0, 0, max.h, max.v}; }

void Clip_screen_box(screen_box_type* box, pixel_type max) {
  // A box wholly outside the limits comes out with a minimum above its maximum, which the area
  // test treats as empty.
  box->h_min = std::max(box->h_min, 0);
  box->v_min = std::max(box->v_min, 0);
  box->h_max = std::min(box->h_max, max.h);
  box->v_max = std::min(box->v_max, max.v);
}

void Reset_screen_box(screen_box_type* box) { *box = kEmptyScreenBox; }

void Update_screen_box(screen_box_type* box, pixel_type pixel) {
  // On a reset box the first pixel sets both borders: (5, 7) turns it into 5..5 by 7..7, because
  // the minima start at 0x7fff and the maxima at -1.
  box->h_min = std::min(box->h_min, pixel.h);
  box->v_min = std::min(box->v_min, pixel.v);
  box->h_max = std::max(box->h_max, pixel.h);
  box->v_max = std::max(box->v_max, pixel.v);
}

void Extend_screen_box(screen_box_type* box, const screen_box_type& other) {
  // A box one pixel wide or high has no area by this test, so it is replaced and not grown.
  if (!Box_has_area(*box)) {
    *box = other;
    return;
  }
  if (!Box_has_area(other)) return;
  Update_screen_box(box, {other.h_min, other.v_min});
  Update_screen_box(box, {other.h_max, other.v_max});
}

bool Pixel_in_screen_box(pixel_type pixel, const screen_box_type& box) {
  return pixel.h >= box.h_min && pixel.h <= box.h_max && pixel.v >= box.v_min && pixel.v <= box.v_max;
}

screen_box_type Sector_screen_box(const screen_box_type& box) {
  // With borders 0..639 the sectors are 0..79. Division truncates toward zero, so a border of -3
  // also lands in sector 0.
  return {box.h_min / 8, box.v_min / 8, box.h_max / 8, box.v_max / 8};
}

void Write_screen_box(const screen_box_type& box) {
  OVPrintf("screen box:\n");
  OVPrintf("h min = %12d\n", box.h_min);
  OVPrintf("h max = %12d\n", box.h_max);
  OVPrintf("v min = %12d\n", box.v_min);
  OVPrintf("v max = %12d\n", box.v_max);
}

void Clip_block_to_screen_box(pixel_type* a, pixel_type* b, bool* visible, screen_box_type box) {
  *a = Clamp_to_box(*a, box);
  *b = Clamp_to_box(*b, box);
  // A block wholly to one side collapses onto that border: with a box of 0..9, h from -8 to -3
  // clamps to 0 at both ends.
  bool on_h_border = a->h == b->h && (a->h == box.h_min || a->h == box.h_max);
  bool on_v_border = a->h != b->h && a->v == b->v && (a->v == box.v_min || a->v == box.v_max);
  *visible = !on_h_border && !on_v_border;
}

void Clip_line_to_screen_box(pixel_type* a, pixel_type* b, bool* visible, screen_box_type box) {
  // The box was passed by value, so lowering its maxima does not reach the caller.
  box.h_max -= 1;
  box.v_max -= 1;
  int code_a = Outcode(*a, box);
  int code_b = Outcode(*b, box);
  if ((code_a | code_b) == 0) {
    *visible = true;
    return;
  }
  // A shared bit puts both ends beyond the same border, so the line cannot cross the box. Codes 1
  // and 5 share the left bit.
  if ((code_a & code_b) != 0) {
    *visible = false;
    return;
  }
  // The slope is taken before either end moves, so clipping b still follows the original line
  // after a has changed. The 64-bit subtraction cannot overflow for any two ends.
  int64_t dh = int64_t(b->h) - a->h;
  int64_t dv = int64_t(b->v) - a->v;
  Clip_end(a, dh, dv, box);
  Clip_end(b, dh, dv, box);
  *visible = Outcode(*a, box) == 0 && Outcode(*b, box) == 0;
}
