// The shading sample that shaders read, and the shader state's ray kind: a least version that stores what
// the renderers describe, kind by kind, without deriving one kind from another.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/transform_stack.h"
#include "foundation/vector.h"

struct ray_object_inst_type;

// The coordinate kinds of a sample.
enum coord_kind_type : int32_t {
  display_coords = 0,    // window pixels, y down
  screen_coords = 1,     // 0 to 1 across the window, y up
  camera_coords = 2,     // the eye's frame
  world_coords = 3,      // the scene's frame
  object_coords = 4,     // the frame of the object carrying the shader
  shader_coords = 5,     // the shader's frame in the object
  surface_coords = 6,    // the u and v tangent axes at the sample
  primitive_coords = 7,  // the frame of the primitive
  uv_coords = 8,         // the primitive's texture parameters (location only)
};
constexpr int kCoordKinds = 9;

// Whether world normals are turned towards the viewer when read (1) or not (0).
enum lighting_mode_type : int32_t { unoriented_lighting = 0, oriented_lighting = 1 };

// The kind of ray that reached the current sample.
enum ray_kind_type : int32_t {
  shader_ray = 0,  // traced to find a colour
  shadow_ray = 1,  // traced towards a light
};

extern ray_kind_type ray_kind;

// Start-ups: an empty sample; shader rays.
void Init_coords();
void Init_shading();

void Set_lighting_mode(lighting_mode_type mode);
lighting_mode_type Get_lighting_mode();

// Forgets the sample's values; frames, stacks, ray object and lighting mode stay.
void Inval_coords();

// The frames of the sample.
void Set_coord_stack_data(coord_stack_type* coord_stack, coord_stack_type* normal_stack, int object_height);
void Set_shader_to_object(const coord_axes_type* shader_axes, const coord_axes_type* shader_normal_axes);
void Set_surface_to_prim(const vector_type* u, const vector_type* v);
void Set_surface_to_shader(const vector_type* u, const vector_type* v);
void Set_camera_to_world(const coord_axes_type* axes);
void Set_ray_object(ray_object_inst_type* object);

// The values of the sample, by kind.
void Set_location(const vector_type* location, coord_kind_type kind);
void Set_direction(const vector_type* direction, coord_kind_type kind);
void Set_normal(const vector_type* normal, coord_kind_type kind);
void Set_distance(float distance);

// What was stored (zero when nothing was).
vector_type Get_location(coord_kind_type kind);
vector_type Get_direction(coord_kind_type kind);
vector_type Get_normal(coord_kind_type kind);
float Get_distance();
int Get_object_height();
ray_object_inst_type* Get_ray_object();
