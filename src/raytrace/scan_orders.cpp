// The scan orders of a traced picture.
#include "raytrace/scan_orders.h"

#include <algorithm>
#include <cmath>

#include "render/backend.h"
#include "raytrace/scan_buffers.h"
#include "raytrace/scan_rays.h"
#include "raytrace/supersampling.h"
#include "raytrace/traverse.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/shading_coords.h"
#include "render/stereo.h"

int32_t min_pixel_size = 1;

namespace {

// The window rectangle of the scan and its centre.
struct scan_window_type {
  int32_t w, h;    // W and H
  int32_t cx, cy;  // W div 2 and H div 2
};

scan_window_type Scan_window() { return {window_size.h, window_size.v, window_size.h / 2, window_size.v / 2}; }

// The first block border at or before 0 of a grid of step b through c.
int32_t Grid_start(int32_t c, int32_t b) { return c - b * ((c + b - 1) / b); }

int32_t Floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The smallest power of two not below the larger side (1 for a side of 1 or less).
int32_t Scan_square(const scan_window_type& sw) {
  int32_t n = 1;
  while (n < std::max(sw.w, sw.h)) n *= 2;
  return n;
}

void Clamp_to_window(pixel_type* corner, pixel_type* far, const scan_window_type& sw) {
  pixel_type low{0, 0}, high{sw.w - 1, sw.h - 1};
  Clip_block(corner, far, &low, &high);
}

void Paint_block(color_type color, pixel_type corner, pixel_type far) {
  backend.Set_color(color.red, color.green, color.blue);
  Draw_rect(corner, far);
}

// Traces the block's clamped corner; paints the clamped block when its colour differs from the one stored at
// compare_at (or always); stores the traced colour at the corner.
void Trace_block(pixel_type corner, pixel_type far, pixel_type compare_at, bool always,
                 const scan_window_type& sw) {
  Clamp_to_window(&corner, &far, sw);
  Clamp_to_window(&compare_at, &compare_at, sw);
  color_type color = Trace_pixel(corner);
  stored_color_type stored = Stored_color(color);
  if (always || !(stored == Read_scan_color(compare_at))) Paint_block(color, corner, far);
  Write_scan_color(corner, stored);
}

void Linear_pixels(const scan_window_type& sw) {
  for (int32_t y = 0; y <= sw.h; y++) {
    for (int32_t x = 0; x <= sw.w; x++) {
      color_type color = Trace_pixel({x, y});
      backend.Set_color(color.red, color.green, color.blue);
      Draw_pixel({x, y});
      Update_window();
    }
  }
}

void Linear_blocks(const scan_window_type& sw, int32_t s) {
  for (int32_t y = Grid_start(sw.cy, s); y <= sw.h - 1; y += s) {
    for (int32_t x = Grid_start(sw.cx, s); x <= sw.w - 1; x += s)
      Trace_block({x, y}, {x + s - 1, y + s - 1}, {x, y}, false, sw);
    Update_window();
  }
}

// The first sample of an ordered scan: the whole window in pixel (0, 0)'s colour, or, incremental, its
// s × s cell where the colour changed.
void Ordered_first_sample(const scan_window_type& sw, bool incremental, int32_t s) {
  color_type color = Trace_pixel({0, 0});
  stored_color_type stored = Stored_color(color);
  if (!incremental) {
    Paint_block(color, {0, 0}, {sw.w - 1, sw.h - 1});
  } else if (!(stored == Read_scan_color({0, 0}))) {
    pixel_type corner{0, 0}, far{s - 1, s - 1};
    Clamp_to_window(&corner, &far, sw);
    Paint_block(color, corner, far);
  }
  Write_scan_color({0, 0}, stored);
}

void Ordered_pass(const scan_window_type& sw, int32_t b, pixel_type origin, bool incremental, int32_t s) {
  int32_t parent = 2 * b;
  int32_t reach = incremental ? s : b;
  for (int32_t y = Grid_start(sw.cy, b); y <= sw.h - 1; y += b) {
    for (int32_t x = Grid_start(sw.cx, b); x <= sw.w - 1; x += b) {
      int32_t px = Floor_div(x - origin.h, parent), py = Floor_div(y - origin.v, parent);
      if (px * parent == x - origin.h && py * parent == y - origin.v) continue;
      pixel_type compare_at = incremental ? pixel_type{x, y}
                                          : pixel_type{origin.h + parent * px, origin.v + parent * py};
      Trace_block({x, y}, {x + reach - 1, y + reach - 1}, compare_at, false, sw);
    }
    Update_window();
  }
  backend.Restore_window();
}

// The base-4 odometer of the random scan: digit i (1 to L) places a sample at one corner of a Zi square.
struct odometer_type {
  int32_t digits[32];
  int32_t passes;  // L
};

pixel_type Digit_offset(int32_t digit, int32_t z) {
  static constexpr pixel_type kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return {kCorners[digit].h * z, kCorners[digit].v * z};
}

// The sample position with digit skip (0 for none) taken as 0.
pixel_type Odometer_position(const odometer_type& o, pixel_type base, int32_t n, int32_t skip) {
  pixel_type p = base;
  for (int32_t i = 1; i <= o.passes; i++) {
    if (i == skip) continue;
    pixel_type d = Digit_offset(o.digits[i], n >> i);
    p.h += d.h;
    p.v += d.v;
  }
  return p;
}

// The pass of the current sample: its highest non-zero digit, 1 when all are zero.
int32_t Odometer_pass(const odometer_type& o) {
  for (int32_t i = o.passes; i >= 1; i--)
    if (o.digits[i] != 0) return i;
  return 1;
}

// Counts up; false when the carry runs past the last digit.
bool Advance(odometer_type* o) {
  for (int32_t i = 1; i <= o->passes; i++) {
    if (++o->digits[i] < 4) return true;
    o->digits[i] = 0;
  }
  return false;
}

bool First_sample(const odometer_type& o) {
  return std::all_of(o.digits + 1, o.digits + o.passes + 1, [](int32_t d) { return d == 0; });
}

void Random_sample(const odometer_type& o, const scan_window_type& sw, int32_t n, bool incremental, int32_t s) {
  pixel_type base{sw.cx - n / 2, sw.cy - n / 2};
  int32_t pass = Odometer_pass(o);
  int32_t size = incremental ? s : First_sample(o) ? n : n >> pass;
  pixel_type corner = Odometer_position(o, base, n, 0);
  pixel_type far{corner.h + size - 1, corner.v + size - 1};
  if (corner.h > sw.w - 1 || corner.v > sw.h - 1 || far.h < 0 || far.v < 0) return;
  pixel_type compare_at = incremental ? corner : Odometer_position(o, base, n, pass);
  Trace_block(corner, far, compare_at, pass == 1, sw);
  Update_window();
}

}  // namespace

void Set_scanning(ray_object_inst_type*) {
  if (g_bUseStereo) {
    Trans_to_axes(&left_eye_coords, &left_eye_trans);
    Trans_to_axes(&right_eye_coords, &right_eye_trans);
  } else {
    Trans_to_axes(&eye_coords, &eye_trans);
  }
  Set_lighting_mode(oriented_lighting);
  Set_camera_to_world(&eye_coords);
  Set_ss_mode(ss_off);
  float aspect = current_projection_ptr ? current_projection_ptr->aspect_ratio : 1.0f;
  double w = double(window_size.h) / aspect, h = window_size.v;
  // In double: a feature size far beyond the window (or not a number) converts safely, and the block stops
  // at the largest power of two of its type.
  const double n = std::floor(std::sqrt(w * w + h * h) * min_feature_size) + 1;
  min_pixel_size = 1;
  while (min_pixel_size < (int32_t(1) << 30) && min_pixel_size * 2.0 < n) min_pixel_size *= 2;
}

void Linear_raytrace(ray_object_inst_type* scene) {
  const Scan_path_keeping keeping;
  Set_scanning(scene);
  scan_window_type sw = Scan_window();
  if (min_pixel_size == 1)
    Linear_pixels(sw);
  else
    Linear_blocks(sw, min_pixel_size);
}

void Ordered_raytrace(ray_object_inst_type* scene, bool incremental) {
  const Scan_path_keeping keeping;
  Set_scanning(scene);
  scan_window_type sw = Scan_window();
  int32_t n = Scan_square(sw), s = min_pixel_size;
  pixel_type origin{sw.cx - n / 2, sw.cy - n / 2};
  Ordered_first_sample(sw, incremental, s);
  for (int32_t b = n / 2; b >= s && b >= 1; b /= 2) Ordered_pass(sw, b, origin, incremental, s);
}

void Random_raytrace(ray_object_inst_type* scene, bool incremental) {
  const Scan_path_keeping keeping;
  Set_scanning(scene);
  scan_window_type sw = Scan_window();
  int32_t n = Scan_square(sw), s = min_pixel_size;
  odometer_type o{};
  while ((1 << o.passes) < n) o.passes++;
  if (o.passes == 0) return;
  for (;;) {
    bool last = (n >> Odometer_pass(o)) < s;
    Random_sample(o, sw, n, incremental, s);
    if (last || !Advance(&o)) return;
  }
}

void Clip_block(pixel_type* min, pixel_type* max, pixel_type* low, pixel_type* high) {
  for (pixel_type* p : {min, max}) {
    p->h = std::clamp(p->h, low->h, high->h);
    p->v = std::clamp(p->v, low->v, high->v);
  }
}

void Supersample() {
  const Scan_path_keeping keeping;
  Set_ss_mode(ss_marking);
  Find_ss_pixels();
  int32_t samples = std::clamp(supersampling, 1, 16);
  for (int32_t y = 0; y <= window_size.v; y++) {
    for (int32_t x = 0; x <= window_size.h; x++) {
      if (!Supersampling_required({x, y})) continue;
      color_type sum = Pixel_color({x, y});
      for (int32_t k = 2; k <= samples; k++) {
        color_type c = Trace_subpixel(Subpixel_placement({x, y}, k));
        sum = {sum.red + c.red, sum.green + c.green, sum.blue + c.blue};
      }
      float share = 1.0f / float(samples);
      backend.Set_color(sum.red * share, sum.green * share, sum.blue * share);
      Draw_pixel({x, y});
      Update_window();
    }
  }
  backend.Restore_window();
}
