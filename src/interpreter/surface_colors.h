// The colour functions that the renderers call for a shaded sample: least versions that answer the
// attributes' colour (white without attributes), until the shader evaluation is built.
#pragma once

#include "foundation/vector.h"

struct object_attributes_type;
struct hierarchical_object_type;

// Each takes the sample's world location, normal and view direction, the object's attributes and its path.
color_type Eval_surface_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                              const object_attributes_type* attributes, const hierarchical_object_type* path);
color_type Eval_shader_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                             const object_attributes_type* attributes, const hierarchical_object_type* path);
color_type Eval_material_color(const vector_type* location, const vector_type* normal,
                               const vector_type* direction, const object_attributes_type* attributes,
                               const hierarchical_object_type* path);
color_type Fast_eval_material_color(const vector_type* location, const vector_type* normal,
                                    const vector_type* direction, const object_attributes_type* attributes,
                                    const hierarchical_object_type* path);
color_type Eval_lambertian_color(const vector_type* location, const vector_type* normal,
                                 const vector_type* direction, const object_attributes_type* attributes,
                                 const hierarchical_object_type* path);
color_type Fast_eval_lambertian_color(const vector_type* location, const vector_type* normal,
                                      const vector_type* direction, const object_attributes_type* attributes,
                                      const hierarchical_object_type* path);
