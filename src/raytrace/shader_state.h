// The shader state of the sample being shaded and its stack across nested rays, the reflected and refracted
// colours and fog: a least version whose ray colours trace nothing (the background times the factor).
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "raytrace/ray_objects.h"
#include "raytrace/shading_coords.h"

// The current sample's ray.
extern color_type current_ray_weight;                // product of the colour factors; a shadow ray's light
extern int32_t reflection_level, refraction_level;   // open reflected and refracted rays on the path
extern hierarchical_object_type current_source_obj;  // the surface being shaded, skipped by its secondary rays
extern bool ray_inside;                              // the ray travels inside a refracting object
extern float shader_t;                               // distance to the current hit along its ray
extern float shader_tmax;                            // the far limit handed to secondary rays

// The saved states the stack holds at most.
constexpr int32_t kMaxShaderStates = 255;

// Pushes the sample's world values and the ray globals; beyond kMaxShaderStates error type 10
// "shader stack overflow".
void Save_shader_state();
// Pops them back (the world values into a fresh sample); with nothing saved error type 10
// "shader stack underflow".
void Restore_shader_state();
// States saved now.
int32_t Shader_states_saved();

// Colours along the reflected and refracted rays: black outside a frame or for a reflected shadow ray,
// else the background times the factor.
color_type Reflected_ray_color(color_type reflectivity);
color_type Refracted_ray_color(float index, color_type transmission);

// color blended toward fog_color by exp(-distance / fog_factor); unchanged for a fog factor of 0.
color_type Fog(color_type color, color_type fog_color, float distance, float fog_factor);
