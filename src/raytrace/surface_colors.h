// The colour functions that the renderers call for a shaded sample: the applet's shader, the material model
// and the Lambertian model, each traced (shadows, secondary rays and fog, reading the shading sample) and
// fast (the sample's vectors as given, no rays, no fog).
#pragma once

#include "foundation/vector.h"

struct object_attributes_type;
struct hierarchical_object_type;

// Each takes the sample's world location, normal and view direction, the object's attributes and its path.
// The traced ones read the location, normal and direction from the shading sample instead; the fast ones
// ignore the path.

// The ray tracer's colour of a surface point: the shader, else the material, else the Lambertian model.
color_type Eval_surface_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                              const object_attributes_type* attributes, const hierarchical_object_type* path);
// Runs the attributes' frozen shader call and takes its answer; fogged.
color_type Eval_shader_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                             const object_attributes_type* attributes, const hierarchical_object_type* path);
// Diffuse, specular, reflected, refracted, ambient and emissive terms; black for a shadow ray; fogged.
color_type Eval_material_color(const vector_type* location, const vector_type* normal,
                               const vector_type* direction, const object_attributes_type* attributes,
                               const hierarchical_object_type* path);
// Diffuse, specular, the background for the reflection, and ambient terms.
color_type Fast_eval_material_color(const vector_type* location, const vector_type* normal,
                                    const vector_type* direction, const object_attributes_type* attributes,
                                    const hierarchical_object_type* path);
// The colour times the diffuse and ambient light; black for a shadow ray; fogged.
color_type Eval_lambertian_color(const vector_type* location, const vector_type* normal,
                                 const vector_type* direction, const object_attributes_type* attributes,
                                 const hierarchical_object_type* path);
// The colour times the diffuse and ambient light.
color_type Fast_eval_lambertian_color(const vector_type* location, const vector_type* normal,
                                      const vector_type* direction, const object_attributes_type* attributes,
                                      const hierarchical_object_type* path);
