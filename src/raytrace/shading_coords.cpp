// A least shading sample: the values and frames the renderers describe, stored by kind.
#include "raytrace/shading_coords.h"

#include "foundation/errors.h"

// Holds a single global shading sample that setters fill and getters read back. Values sit in
// arrays indexed by coordinate kind, and nothing is converted between kinds, so a reader gets a
// value only in a kind that was set. The frames describing the sample are stored beside the values
// and outlive Inval_coords, which clears the values alone. The ray kind lives outside the sample,
// so neither Init_coords nor Inval_coords changes it.
ray_kind_type ray_kind = shader_ray;

namespace {

// The one current sample.
struct shading_sample_type {
  vector_type location[kCoordKinds];
  vector_type normal[kCoordKinds];
  vector_type direction[kCoordKinds];
  float distance;
  lighting_mode_type lighting_mode;
  coord_stack_type* coord_stack;
  coord_stack_type* normal_stack;
  int object_height;
  coord_axes_type shader_axes;
  coord_axes_type shader_normal_axes;
  coord_axes_type camera_axes;
  vector_type surface_u, surface_v;
  ray_object_inst_type* primitive;
};

shading_sample_type s_Sample{};

int Checked_kind(coord_kind_type kind) {
  if (kind < 0 || kind >= kCoordKinds) OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
  return kind;
}

}  // namespace

// Clears the frames, pointers and lighting mode too, leaving unoriented_lighting, whose value is
// 0.
void Init_coords() { s_Sample = shading_sample_type{}; }

void Set_lighting_mode(lighting_mode_type mode) { s_Sample.lighting_mode = mode; }
lighting_mode_type Get_lighting_mode() { return s_Sample.lighting_mode; }

// Call it before storing a new sample's values, not after, since it zeroes every kind as well as
// the distance.
void Inval_coords() {
  for (int kind = 0; kind < kCoordKinds; kind++)
    s_Sample.location[kind] = s_Sample.normal[kind] = s_Sample.direction[kind] = zero_vector;
  s_Sample.distance = 0.0f;
}

// Keeps the pointers and not the stacks, so both stacks must outlive their use through the sample.
void Set_coord_stack_data(coord_stack_type* coord_stack, coord_stack_type* normal_stack, int object_height) {
  s_Sample.coord_stack = coord_stack;
  s_Sample.normal_stack = normal_stack;
  s_Sample.object_height = object_height;
}

// Copies both frames, so the caller's own may change or go away afterwards.
void Set_shader_to_object(const coord_axes_type* shader_axes, const coord_axes_type* shader_normal_axes) {
  s_Sample.shader_axes = *shader_axes;
  s_Sample.shader_normal_axes = *shader_normal_axes;
}

void Set_surface_to_prim(const vector_type* u, const vector_type* v) {
  s_Sample.surface_u = *u;
  s_Sample.surface_v = *v;
}

// Shares its storage with Set_surface_to_prim, so the later of the two calls wins.
void Set_surface_to_shader(const vector_type* u, const vector_type* v) { Set_surface_to_prim(u, v); }
void Set_camera_to_world(const coord_axes_type* axes) { s_Sample.camera_axes = *axes; }
void Set_ray_object(ray_object_inst_type* object) { s_Sample.primitive = object; }

void Set_location(const vector_type* location, coord_kind_type kind) {
  s_Sample.location[Checked_kind(kind)] = *location;
}
void Set_direction(const vector_type* direction, coord_kind_type kind) {
  s_Sample.direction[Checked_kind(kind)] = *direction;
}
void Set_normal(const vector_type* normal, coord_kind_type kind) { s_Sample.normal[Checked_kind(kind)] = *normal; }
void Set_distance(float distance) { s_Sample.distance = distance; }

vector_type Get_location(coord_kind_type kind) { return s_Sample.location[Checked_kind(kind)]; }
vector_type Get_direction(coord_kind_type kind) { return s_Sample.direction[Checked_kind(kind)]; }
vector_type Get_normal(coord_kind_type kind) { return s_Sample.normal[Checked_kind(kind)]; }
float Get_distance() { return s_Sample.distance; }
int Get_object_height() { return s_Sample.object_height; }
ray_object_inst_type* Get_ray_object() { return s_Sample.primitive; }
