// Primary rays and their shading.
#include "raytrace/scan_rays.h"

#include "raytrace/illumination.h"
#include "raytrace/surface_colors.h"
#include "raytrace/last_hit.h"
#include "raytrace/normals.h"
#include "raytrace/raytrace_units.h"
#include "render/camera.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/shading_coords.h"
#include "render/stereo.h"

// Turns a window position into a colour. While the screen cells are made, the cell trace supplies
// both the ray and its hit; otherwise the position becomes an eye-space ray, carried into the
// world once, or once per eye in stereo, and searched against the scene. Both ways end in
// Shade_primary_ray, which reads the global closest_local_ray, so a hit must be shaded before
// another ray is traced.
coord_axes_type eye_coords = unit_axes;
coord_axes_type left_eye_coords = unit_axes;
coord_axes_type right_eye_coords = unit_axes;

namespace {

constexpr float kNoHit = 1e38f;

ray_type Eye_ray_to_world(ray_type ray, const coord_axes_type& eye) {
  Transform_point_to_axes(&ray.origin, &eye);
  Transform_vector_to_axes(&ray.direction, &eye);
  return ray;
}

// An eye-space ray traced in the scene, stereo or not.
color_type Trace_eye_ray(ray_type ray) {
  if (g_bUseStereo) return Trace_stereo(ray);
  return Trace_primary_ray(Eye_ray_to_world(ray, eye_coords));
}

// A ray found through the screen cells (Trace_boxel_pixel or Trace_boxel_subpixel), shaded at its hit.
template <class Place, class Tracer>
color_type Trace_through_cells(Place place, Tracer trace) {
  ray_type ray;
  hierarchical_object_type hit;
  Init_hierarchical_obj(&hit);
  // The tracer may leave ray unwritten when nothing can be hit; it then returns 1e38, and shading
  // returns the background before reading ray.
  float t = trace(place, &ray, 1e-6f, kNoHit, &hit);
  return Shade_primary_ray(ray, t, hit);
}

}  // namespace

color_type Trace_pixel(pixel_type pixel) {
  if (boxels_made) return Trace_through_cells(pixel, Trace_boxel_pixel);
  // The half moves from the pixel's corner to its centre: pixel (3, 5) is seen through (3.5, 5.5).
  return Trace_eye_ray(Project_window_point_to_ray({float(pixel.h) + 0.5f, float(pixel.v) + 0.5f}));
}

color_type Trace_subpixel(vector2_type point) {
  if (boxels_made) return Trace_through_cells(point, Trace_boxel_subpixel);
  return Trace_eye_ray(Project_window_point_to_ray(point));
}

color_type Trace_primary_ray(ray_type ray) {
  NormalizeInPlace(&ray.direction);
  hierarchical_object_type hit;
  Init_hierarchical_obj(&hit);
  float t = Primary_ray_intersection(ray, 1e-6f, kNoHit, &hit);
  return Shade_primary_ray(ray, t, hit);
}

color_type Shade_primary_ray(ray_type ray, float t, const hierarchical_object_type& hit) {
  if (t == kNoHit) return background_color;
  vector_type p = ray.origin + ray.direction * t;
  // The same t fits both rays because the local direction keeps the scale of the object's frame:
  // in an object enlarged twice it has length 0.5, so t = 6 advances 3 local units.
  vector_type q = closest_local_ray.origin + closest_local_ray.direction * t;
  vector_type n = Find_surface_normal(hit.primitive, q);
  const object_attributes_type& attributes = Converted_attributes(hit);
  Install_hit_frames(hit);
  Set_lighting_mode(oriented_lighting);
  vector_type d = p - eye_point;
  NormalizeInPlace(&d);
  Inval_coords();
  Set_location(&p, world_coords);
  Set_location(&q, primitive_coords);
  Set_normal(&n, primitive_coords);
  Set_direction(&d, world_coords);
  Set_distance(t);
  Set_lighting_point(&p);
  return Eval_surface_color(nullptr, nullptr, nullptr, &attributes, &hit);
}

color_type Trace_stereo(ray_type ray) {
  ray_type left = Eye_ray_to_world(ray, left_eye_coords), right = Eye_ray_to_world(ray, right_eye_coords);
  // Shading runs inside Trace_primary_ray, so each eye's camera must be set before its ray is
  // traced.
  Set_camera_to_world(&left_eye_coords);
  color_type left_seen = Trace_primary_ray(left);
  Set_camera_to_world(&right_eye_coords);
  color_type right_seen = Trace_primary_ray(right);
  return Anaglyph_color(left_seen, right_seen);
}
