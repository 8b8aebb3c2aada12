// Illumination at a shaded point and the colour along secondary rays.
//
// The relevant lights are those of the lighting point (Set_lighting_point); each light caches its direction,
// distance, intensity and shadowed intensity for that point, so a point is traced toward a light once.
#include "raytrace/illumination.h"

#include <cmath>

#include "foundation/errors.h"
#include "raytrace/last_hit.h"
#include "raytrace/normals.h"
#include "raytrace/ray_scene.h"
#include "raytrace/raytrace_units.h"
#include "raytrace/shader_state.h"
#include "raytrace/shadow_buffers.h"
#include "raytrace/surface_colors.h"
#include "raytrace/traverse.h"
#include "render/applet_calls.h"
#include "render/attributes.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/render_state.h"
#include "render/z_buffers.h"

namespace {

// Shadows are traced when the attributes say so, or, when they leave it unset, when the picture does.
bool Shadows_on(const object_attributes_type* attributes) {
  if (attributes && attributes->is_set[shadows_attribute]) return shadows && attributes->shadows;
  return shadows;
}

// The light's intensity at location, shadowed when asked and the light casts shadows.
color_type Light_intensity(light_type* light, const vector_type* location, bool shadowed) {
  if (shadowed && Get_light_shadows(light)) return Get_shadow_light_intensity(light, *location);
  return Get_light_intensity(light, location);
}

color_type Diffuse_sum(const vector_type* location, const vector_type* normal, bool shadowed) {
  color_type sum = black_color;
  for (int i = 1; i <= Get_light_number(); i++) {
    light_type* light = Index_light(i);
    float d = Dot_product(*normal, Get_light_direction(light, location));
    if (d > 0.0f) sum = sum + Light_intensity(light, location, shadowed) * d;
  }
  return sum;
}

// The view direction mirrored about the normal; -v for a degenerate normal.
vector_type Mirror(vector_type v, vector_type n) {
  float nn = Dot_product(n, n);
  if (nn > 1e-6f) return v - n * (2.0f * Dot_product(n, v) / nn);
  return -v;
}

color_type Specular_sum(const vector_type* location, const vector_type* normal, const vector_type* direction,
                        float power, bool shadowed) {
  color_type sum = black_color;
  vector_type r = Mirror(*direction, *normal);
  for (int i = 1; i <= Get_light_number(); i++) {
    light_type* light = Index_light(i);
    vector_type l = Get_light_direction(light, location);
    float d = Dot_product(*normal, l);
    if (d <= 0.0f) continue;
    float s = Dot_product(l, r);
    if (s > 0.0f) sum = sum + Light_intensity(light, location, shadowed) * (d * std::pow(s, power));
  }
  return sum;
}

// The applet's bound ambient colour, blackened while a shadow ray is traced; nothing when it is unbound.
class Blackened_ambient {
 public:
  Blackened_ambient() : bound_(applet_calls.exchange_ambient(&saved_)) {}
  ~Blackened_ambient() {
    if (bound_) applet_calls.exchange_ambient(&saved_);
  }
  Blackened_ambient(const Blackened_ambient&) = delete;
  Blackened_ambient& operator=(const Blackened_ambient&) = delete;

 private:
  color_type saved_ = black_color;  // black, then the global's value while it is blackened
  bool bound_;                      // the applet binds the global
};

color_type Missed_ray_color() {
  switch (ray_kind) {
    case shader_ray:
      return background_color;
    case shadow_ray:
      return current_ray_weight;
  }
  OVError(kErrBadCase, ray_kind, __FILE__, __LINE__, nullptr);
  return black_color;
}

// Describes the hit at t as the shading sample and colours it.
color_type Hit_color(const ray_type* ray, float t, const hierarchical_object_type& hit) {
  vector_type p = ray->origin + ray->direction * t;
  vector_type q = closest_local_ray.origin + closest_local_ray.direction * t;
  vector_type n = Find_surface_normal(hit.primitive, q);
  shader_t = t;
  Inval_coords();
  lighting_mode_type mode = Get_lighting_mode();
  const object_attributes_type& attributes = Converted_attributes(hit);
  Install_hit_frames(hit);
  Set_lighting_mode(oriented_lighting);
  Set_location(&p, world_coords);
  Set_location(&q, primitive_coords);
  Set_normal(&n, primitive_coords);
  Set_direction(&ray->direction, world_coords);
  Set_distance(t);
  if (ray_kind == shader_ray) Set_lighting_point(&p);
  color_type color = Eval_surface_color(&p, &n, &ray->direction, &attributes, &hit);
  Set_lighting_mode(mode);
  return color;
}

// The light through a shadow ray traced as a secondary ray: a shader it meets may let some through.
color_type Traced_shadow(ray_type ray, float t, color_type intensity) {
  Blackened_ambient ambient;
  Save_shader_state();
  ray_kind = shadow_ray;
  current_ray_weight = intensity;
  shader_tmax = t;  // what passes a transparent surface goes on no further than the light
  const color_type result = Trace_secondary_ray(&ray, 1e-6f, t, &current_source_obj);
  Restore_shader_state();
  return result;
}

// The light through a shadow ray in a scene without shaders, where any surface on the way stops it all; where
// the light's shadow buffer lists the only primitives the ray can meet, the planes are searched and those
// tested, and elsewhere the light's last blocker is tested first. The search leaves the sample as it was but
// for the faces a ray starts from, which are put back.
color_type Blocked_shadow(const light_type* light, ray_type ray, float t, color_type intensity) {
  face_type* const face = source_face_ptr;
  point_type* const point = source_point_ptr;
  const bool blocked =
      Shadow_ray_blocked(ray, 1e-6f, t, current_source_obj, Shadow_blockers(light, ray.origin), Last_blocker(light));
  source_face_ptr = face;
  source_point_ptr = point;
  return blocked ? black_color : intensity;
}

}  // namespace

void Install_hit_frames(const hierarchical_object_type& hit) {
  coord_stack_type* frames = nullptr;
  coord_stack_type* normals = nullptr;
  int depth = 0;
  const coord_axes_type *axes = nullptr, *normal_axes = nullptr;
  Create_coord_stack(hit, &frames, &normals, &depth, &axes, &normal_axes);
  Set_coord_stack_data(frames, normals, depth);
  Set_shader_to_object(axes, normal_axes);
  Set_ray_object(hit.primitive);
}

color_type Trace_secondary_ray(ray_type* ray, float tmin, float tmax, const hierarchical_object_type* source) {
  hierarchical_object_type hit;
  Init_hierarchical_obj(&hit);
  float t = Secondary_ray_intersection(*ray, tmin, tmax, &hit, source);
  if (t >= infinity) return Missed_ray_color();
  if (ray_kind == shadow_ray && !Converted_shader(hit)) {
    // Only a shader lets light through. Every trace is undone by Restore_shader_state, which drops the
    // sample, so the blocker's frames and ray object are all that its description leaves behind.
    Install_hit_frames(hit);
    return black_color;
  }
  return Hit_color(ray, t, hit);
}

color_type Attributed_light_intensity(light_type* light, const vector_type* location,
                                      const object_attributes_type* attributes) {
  return Light_intensity(light, location, Shadows_on(attributes));
}

color_type Diffuse_illumination(const object_attributes_type* attributes) {
  vector_type location = Get_location(world_coords);
  vector_type normal = Get_normal(world_coords);
  return Diffuse_sum(&location, &normal, Shadows_on(attributes));
}

color_type Specular_illumination(const object_attributes_type* attributes, float power) {
  vector_type location = Get_location(world_coords);
  vector_type normal = Get_normal(world_coords);
  vector_type direction = Get_direction(world_coords);
  return Specular_sum(&location, &normal, &direction, power, Shadows_on(attributes));
}

color_type Fast_diffuse_illumination(const vector_type* location, const vector_type* normal) {
  return Diffuse_sum(location, normal, false);
}

color_type Fast_specular_illumination(const vector_type* location, const vector_type* normal,
                                      const vector_type* direction, float power) {
  return Specular_sum(location, normal, direction, power, false);
}

color_type Get_shadow_light_intensity(light_type* light, vector_type location) {
  if (!light) return black_color;
  if (light->shadow_intensity_valid) return light->cached_shadow_intensity;
  color_type intensity = Get_light_intensity(light, &location);
  vector_type l = Get_light_direction(light, &location);
  float t = Get_light_distance(light, &location);
  ray_type ray = To_ray(&location, &l);
  const color_type result = ray_scene_shaded ? Traced_shadow(ray, t, intensity) : Blocked_shadow(light, ray, t, intensity);
  light->cached_shadow_intensity = result;
  light->shadow_intensity_valid = true;
  return result;
}
