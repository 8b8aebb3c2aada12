// The shading sample: the location, normal, direction and distance of the point being coloured, kept in
// whichever coordinate kind a renderer or shader set them and derived on demand into every other kind through
// the sample's frames. A derived value is cached until the sample is invalidated.
//
// The kinds form a tree: display, screen, camera, world and object in a chain; from object one branch leads to
// shader and surface, the other to primitive and uv. Engine thread only; one current sample.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/transform_stack.h"
#include "foundation/vector.h"

struct ray_object_inst_type;

// The coordinate kinds of a sample.
enum coord_kind_type : int32_t {
  display_coords = 0,    // window pixels, y down; third component carried along
  screen_coords = 1,     // 0 to 1 across the window, y up; third component carried along
  camera_coords = 2,     // the eye's frame
  world_coords = 3,      // the scene's frame
  object_coords = 4,     // the frame of the object carrying the shader
  shader_coords = 5,     // the shader's frame in the object
  surface_coords = 6,    // the u and v tangent axes at the sample and their cross product
  primitive_coords = 7,  // the frame of the primitive
  uv_coords = 8,         // the primitive's texture parameters (location only)
};
constexpr int kCoordKinds = 9;

// The kind of ray that reached the current sample.
enum ray_kind_type : int32_t {
  shader_ray = 0,  // traced to find a colour
  shadow_ray = 1,  // traced towards a light
};

extern ray_kind_type ray_kind;

// Whether the world normal is turned towards the viewer when read (1) or not (0).
enum lighting_mode_type : int32_t { unoriented_lighting = 0, oriented_lighting = 1 };

// An empty sample with no frames: unit shader frame, unit surface transformations, no stacks.
void Init_coords();

void Set_lighting_mode(lighting_mode_type mode);
lighting_mode_type Get_lighting_mode();

// Forgets every value and derived frame of the sample; frames, stacks, ray object and lighting mode stay.
void Inval_coords();
// Forget one quantity in every kind.
void Inval_location();
void Inval_normal();
void Inval_up_vector();
void Inval_direction();
void Inval_distance();

// The frames of the sample. The stacks and the ray object stay the caller's and must outlive the sample.
// Levels 1 to object_height of the stacks lead from world into the shaded object, the levels above it
// on to the primitive.
void Set_coord_stack_data(coord_stack_type* coord_stack, coord_stack_type* normal_stack, int object_height);
void Set_shader_to_object(const coord_axes_type* shader_axes, const coord_axes_type* shader_normal_axes);
// The surface's tangent axes, in primitive or in shader coordinates.
void Set_surface_to_prim(const vector_type* u, const vector_type* v);
void Set_surface_to_shader(const vector_type* u, const vector_type* v);
// The frame whose local-to-outer mapping takes world coordinates into camera coordinates.
void Set_camera_to_world(const coord_axes_type* axes);
// The ray object under the sample; its tangent axes and texture coordinates come through the ray tracer's
// shading calls.
void Set_ray_object(ray_object_inst_type* object);

// The values of the sample, by kind. A normal is stored normalised; the first one set is also the sample's
// up vector (its geometric normal), a second one marks the normal changed.
void Set_location(const vector_type* location, coord_kind_type kind);
void Set_direction(const vector_type* direction, coord_kind_type kind);
void Set_normal(const vector_type* normal, coord_kind_type kind);
void Set_distance(float distance);

// The value in the kind, derived from the lower kinds, else from the higher ones; a value that cannot be
// derived leaves the slot's last content. In lighting mode 1, or once the normal changed, the world normal
// faces against the sample's direction.
vector_type Get_location(coord_kind_type kind);
vector_type Get_direction(coord_kind_type kind);
vector_type Get_normal(coord_kind_type kind);
// The distance, 0 when none is set.
float Get_distance();
