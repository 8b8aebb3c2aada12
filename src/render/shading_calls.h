// The calls the shading of a sample makes into the ray tracer: the colour models, the lights relevant at a
// point, and the tangent axes and texture coordinates of the ray object under the sample. The ray tracer
// installs them when its shading starts (Init_shading); until then the table holds missing_shading_calls.
// Engine thread only.
#pragma once

#include "foundation/vector.h"

struct object_attributes_type;
struct hierarchical_object_type;
struct ray_object_inst_type;

// The colour of one shaded sample: world location, normal and view direction, the object's attributes and
// its path.
using pipeline_color_function = color_type (*)(const vector_type* location, const vector_type* normal,
                                               const vector_type* direction,
                                               const object_attributes_type* attributes,
                                               const hierarchical_object_type* path);

struct shading_calls_type {
  // The shader, else the material, else the Lambertian model.
  pipeline_color_function surface_color;
  // Each model traced (shadows, secondary rays, fog) or fast (no rays, no fog).
  pipeline_color_function shader_color;
  pipeline_color_function material_color;
  pipeline_color_function fast_material_color;
  pipeline_color_function lambertian_color;
  pipeline_color_function fast_lambertian_color;
  // Makes the relevant lights those that can reach the world point.
  void (*set_lighting_point)(const vector_type* point);
  // Two tangent directions at p, given the normal n there, and the texture coordinate at p.
  void (*find_surface_vectors)(const ray_object_inst_type* object, vector_type p, vector_type n,
                               vector_type* u_axis, vector_type* v_axis);
  vector_type (*find_uv_mapping)(const ray_object_inst_type* object, vector_type p);
};

// The table before the ray tracer is installed: every call ends the run with a start-up error.
extern const shading_calls_type missing_shading_calls;

extern shading_calls_type shading_calls;
