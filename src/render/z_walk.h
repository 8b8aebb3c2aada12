// The Bresenham walk of the z line drawers: pixels from one screen position to another, with the parameter
// range of the segment that the walk covers.
//
// A pixel is sampled where the polygon scan samples it, at (h + 1, v + 1): the walk takes the pixels whose
// samples lie nearest the segment, and each pixel's depth is the segment's at its sample's major coordinate,
// so that a line lies on the faces it bounds.
//
// A segment reaching far beyond the buffers is first cut to the buffers' rectangle widened by one pixel, so a
// walk never takes more steps than the buffer is wide; pixels outside the buffers are stepped over.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/vector.h"

// One walk.
struct z_walk_type {
  int32_t h, v;      // the current pixel
  int32_t sh, sv;    // the signs of the steps
  int32_t major;     // pixels along the major axis minus one
  int32_t minor;     // steps along the minor axis
  bool v_major;      // the walk steps in v every pixel
  float t_start;     // where on the segment the walk starts (0 unless cut)
  float t_end;       // where it ends (1 unless cut)
  float t_first;     // where the first pixel's sample lies on the segment, along the major axis
  float t_step;      // the change of that place per pixel
};

// Starts the walk from a to b (x and y); false when an end is not finite or the segment misses the buffers.
bool Start_z_walk(vector_type a, vector_type b, z_walk_type* walk);

// Grows the touched boxes by a line vertex at p: by its pixel and by the one before it, where a walk's pixel lies
// when its sample (h + 1, v + 1) is the nearest.
void Update_z_walk_boxes(vector_type p);

// Whether the pixel lies in every selected buffer.
bool Z_pixel_in_buffers(int32_t h, int32_t v);

// The depth at each pixel of a walk: 1 / depth runs linearly along the screen segment, so the depth is exact
// when both ends lie in front of the eye; with an end at or behind the eye plane the depth itself is stepped.
struct z_walk_depths_type {
  bool linear;       // the depth itself is stepped
  float first;       // the stepped value at the walk's first pixel
  float step;        // its change per pixel
  float low, high;   // the values at the ends of the walk's range, which the pixels beyond an end keep

  // The depth at the walk's pixel i.
  float At(int32_t i) const {
    float value = std::clamp(first + step * static_cast<float>(i), low, high);
    return linear ? value : 1.0f / value;
  }
};

// The depths of the walk from a segment whose ends have depths za and zb.
z_walk_depths_type Walk_depths(const z_walk_type& walk, float za, float zb);

// Calls pixel(h, v) for the major + 1 pixels in order (also for those outside the buffers: callers test).
template <typename Pixel>
void Walk_z_segment(z_walk_type walk, Pixel pixel) {
  int32_t err = 2 * walk.minor - walk.major;
  int32_t& major_coordinate = walk.v_major ? walk.v : walk.h;
  int32_t& minor_coordinate = walk.v_major ? walk.h : walk.v;
  int32_t major_sign = walk.v_major ? walk.sv : walk.sh;
  int32_t minor_sign = walk.v_major ? walk.sh : walk.sv;
  for (int32_t i = 0; i <= walk.major; i++) {
    pixel(walk.h, walk.v);
    while (err > 0) {
      minor_coordinate += minor_sign;
      err -= 2 * walk.major;
    }
    major_coordinate += major_sign;
    err += 2 * walk.minor;
  }
}
