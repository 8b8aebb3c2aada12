// Starting the Bresenham walk of the z line drawers.
#include "render/z_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/z_buffers.h"

namespace {

// Narrows [t0, t1] to where p + t d lies within low..high on one axis; false when nothing is left.
bool Cut_axis(double p, double d, double low, double high, double* t0, double* t1) {
  if (d == 0.0) return low <= p && p <= high;
  double ta = (low - p) / d, tb = (high - p) / d;
  if (ta > tb) std::swap(ta, tb);
  *t0 = std::max(*t0, ta);
  *t1 = std::min(*t1, tb);
  return *t0 <= *t1;
}

}  // namespace

void Update_z_walk_boxes(vector_type p) {
  Update_z_screen_boxes(p);
  Update_z_screen_boxes({p.x - 1.0f, p.y - 1.0f, p.z});
}

bool Z_pixel_in_buffers(int32_t h, int32_t v) {
  if (!z_buffer_ptr) return false;
  pixel_type limit = Z_buffers_limit();
  return 0 <= h && h <= limit.h && 0 <= v && v <= limit.v;
}

z_walk_depths_type Walk_depths(const z_walk_type& walk, float za, float zb) {
  bool linear = !(za > 0.0f && zb > 0.0f);
  float a = linear ? za : 1.0f / za, b = linear ? zb : 1.0f / zb;
  float start = a + (b - a) * walk.t_start, end = a + (b - a) * walk.t_end;
  return {linear, a + (b - a) * walk.t_first, (b - a) * walk.t_step, std::min(start, end), std::max(start, end)};
}

bool Start_z_walk(vector_type a, vector_type b, z_walk_type* walk) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
  pixel_type limit = Z_buffers_limit();
  double t0 = 0.0, t1 = 1.0;
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  if (!Cut_axis(a.x, dx, -1.0, limit.h + 1.0, &t0, &t1) || !Cut_axis(a.y, dy, -1.0, limit.v + 1.0, &t0, &t1))
    return false;
  // The pixel whose sample lies nearest; with an end far away the cut positions lose their precision, so the
  // pixels are held to the widened rectangle.
  auto h_at = [&](double x) { return std::clamp(std::floor(x - 0.5), -1.0, limit.h + 1.0); };
  auto v_at = [&](double y) { return std::clamp(std::floor(y - 0.5), -1.0, limit.v + 1.0); };
  double ha = h_at(a.x + t0 * dx), va = v_at(a.y + t0 * dy);
  double hb = h_at(t1 == 1.0 ? b.x : a.x + t1 * dx), vb = v_at(t1 == 1.0 ? b.y : a.y + t1 * dy);
  walk->h = static_cast<int32_t>(ha);
  walk->v = static_cast<int32_t>(va);
  int32_t dh = std::abs(static_cast<int32_t>(hb) - walk->h), dv = std::abs(static_cast<int32_t>(vb) - walk->v);
  walk->sh = hb < ha ? -1 : 1;
  walk->sv = vb < va ? -1 : 1;
  walk->v_major = dh < dv;
  walk->major = std::max(dh, dv);
  walk->minor = std::min(dh, dv);
  walk->t_start = static_cast<float>(t0);
  walk->t_end = static_cast<float>(t1);
  // The segment's extent along the major axis, and how far the first pixel's sample lies along it from the start.
  double extent = walk->v_major ? dy : dx;
  double lead = walk->v_major ? va + 1.0 - (a.y + t0 * dy) : ha + 1.0 - (a.x + t0 * dx);
  walk->t_step = extent == 0.0 ? 0.0f : static_cast<float>(std::fabs(1.0 / extent));
  walk->t_first = extent == 0.0 ? walk->t_start : static_cast<float>(t0 + lead / extent);
  return true;
}
