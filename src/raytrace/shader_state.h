// The state of the sample being shaded and its stack across nested rays, the colours along reflected and
// refracted rays, the optics of both, and fog. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "raytrace/ray_objects.h"
#include "render/attributes.h"
#include "render/shading_coords.h"

// The current sample's ray; its kind is the sample's ray_kind.
extern color_type current_ray_weight;                // product of the colour factors; a shadow ray's light
extern int32_t reflection_level, refraction_level;   // open reflected and refracted rays on the path
extern hierarchical_object_type current_source_obj;  // the surface being shaded, skipped by its secondary rays
extern bool ray_inside;                              // the ray travels inside a refracting object
extern float shader_t;                               // distance to the current hit along its ray
extern float shader_tmax;                            // the far limit handed to secondary rays
// The attributes the shading natives consult: none set, so each switch falls back to the picture's.
extern const object_attributes_type current_attributes;

// The states the stack holds at once.
constexpr int32_t kMaxShaderStates = 255;

// Installs the ray tracer's shading calls; shader rays, no levels, no source, white weight, an empty stack.
void Init_shading();

// Pushes the sample's world location, normal, direction and distance (derived and oriented as queried) and
// the ray globals; beyond kMaxShaderStates error type 10 "shader stack overflow" and nothing is saved.
void Save_shader_state();
// Pops them: the four world values into a fresh sample, the globals back; with nothing saved error type 10
// "shader stack underflow" and nothing changes.
void Restore_shader_state();
// States saved now.
int32_t Shader_states_saved();

// Whether the current sample was reached by a shadow ray; a kind other than the two is error type 17.
bool Is_shadow_ray();

// Prints "shader_ray" or "shadow_ray".
void Write_ray_kind(ray_kind_type kind);

// The colour along the reflected ray times reflectivity: black outside a frame and for a shadow ray; the
// background times it where the depth, the ray weight or the stack (all but one state in use) stops the ray.
color_type Reflected_ray_color(color_type reflectivity);
// The colour along the refracted ray times transmission (black outside a frame); a shadow ray, and any ray
// of index 1, passes straight through. Stopped as a reflected ray is, it is the background times transmission.
color_type Refracted_ray_color(float index, color_type transmission);
// The background times reflectivity; traces nothing.
color_type Fast_reflected_ray_color(color_type reflectivity);

// direction mirrored at the plane of normal.
vector_type Reflect(const vector_type* direction, const vector_type* normal);
// direction bent through a surface of relative index into or out of the object (by ray_inside, which it
// toggles when the ray crosses); total internal reflection mirrors it instead. Not normalised.
vector_type Refract(vector_type direction, vector_type normal, float index);
// The unpolarised reflectance at angle (radians) of a surface whose normal reflectance is reflectance.
float Fresnel_reflectance(float reflectance, float angle);
// color blended toward fog_color by exp(-distance / fog_factor); unchanged for a fog factor of 0.
color_type Fog(color_type color, color_type fog_color, float distance, float fog_factor);
