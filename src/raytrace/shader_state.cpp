// A least shader state: the ray globals, their stack, and ray colours that trace nothing.
#include "raytrace/shader_state.h"

#include <cmath>

#include "foundation/errors.h"
#include "render/kind_colors.h"
#include "render/render_state.h"

color_type current_ray_weight = white_color;
int32_t reflection_level = 0;
int32_t refraction_level = 0;
hierarchical_object_type current_source_obj{};
bool ray_inside = false;
float shader_t = 0.0f;
float shader_tmax = 1e38f;

namespace {

// One saved state.
struct shader_state_type {
  vector_type location, normal, direction;  // world values of the sample
  float distance;                           // its distance
  hierarchical_object_type source;          // current_source_obj
  color_type weight;                        // current_ray_weight
  ray_kind_type kind;                       // ray_kind
  bool inside;                              // ray_inside
  float t, tmax;                            // shader_t, shader_tmax
};

shader_state_type s_Stack[kMaxShaderStates];  // the saved states, oldest first
int32_t s_Saved = 0;                          // states saved

color_type Times(color_type a, color_type b) { return {a.red * b.red, a.green * b.green, a.blue * b.blue}; }

// The least ray colour of a factor: nothing is traced, the background shows through.
color_type Untraced_color(color_type factor) {
  if (!rendering) return black_color;
  return Times(background_color, factor);
}

}  // namespace

void Init_shading() {
  ray_kind = shader_ray;
  current_ray_weight = white_color;
  reflection_level = refraction_level = 0;
  Init_hierarchical_obj(&current_source_obj);
  ray_inside = false;
  shader_t = 0.0f;
  shader_tmax = 1e38f;
  s_Saved = 0;
}

void Save_shader_state() {
  if (s_Saved >= kMaxShaderStates) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "shader stack overflow");
    return;
  }
  s_Stack[s_Saved++] = {Get_location(world_coords), Get_normal(world_coords), Get_direction(world_coords),
                        Get_distance(), current_source_obj, current_ray_weight, ray_kind, ray_inside,
                        shader_t, shader_tmax};
}

void Restore_shader_state() {
  if (s_Saved <= 0) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "shader stack underflow");
    return;
  }
  const shader_state_type& s = s_Stack[--s_Saved];
  Inval_coords();
  Set_location(&s.location, world_coords);
  Set_normal(&s.normal, world_coords);
  Set_direction(&s.direction, world_coords);
  Set_distance(s.distance);
  current_source_obj = s.source;
  current_ray_weight = s.weight;
  ray_kind = s.kind;
  ray_inside = s.inside;
  shader_t = s.t;
  shader_tmax = s.tmax;
}

int32_t Shader_states_saved() { return s_Saved; }

color_type Reflected_ray_color(color_type reflectivity) {
  if (rendering && ray_kind == shadow_ray) return black_color;
  return Untraced_color(reflectivity);
}

color_type Refracted_ray_color(float, color_type transmission) { return Untraced_color(transmission); }

color_type Fog(color_type color, color_type fog_color, float distance, float fog_factor) {
  if (fog_factor == 0.0f) return color;
  float f = 1.0f / std::exp(distance / fog_factor);
  return {color.red * f + fog_color.red * (1.0f - f), color.green * f + fog_color.green * (1.0f - f),
          color.blue * f + fog_color.blue * (1.0f - f)};
}
