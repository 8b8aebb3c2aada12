// The light that reaches a shaded point: the diffuse and specular sums over the relevant lights, with
// shadows traced as secondary rays, and the colour seen along a secondary ray.
#pragma once

#include "foundation/vector.h"

struct hierarchical_object_type;
struct light_type;
struct object_attributes_type;

// Installs the frames of the hit's path in the shading sample and the hit primitive as its ray object.
void Install_hit_frames(const hierarchical_object_type& hit);

// The colour along a secondary ray between tmin and tmax, skipping source's surface: the hit's surface
// colour, else the background for a shader ray and the ray weight for a shadow ray.
color_type Trace_secondary_ray(ray_type* ray, float tmin, float tmax, const hierarchical_object_type* source);

// Light sums at the shading sample's world point, with shadows where the attributes and the picture ask.
color_type Diffuse_illumination(const object_attributes_type* attributes);
color_type Specular_illumination(const object_attributes_type* attributes, float power);

// One light's intensity at location, shadowed where the light casts shadows and the attributes and the
// picture ask (black for null).
color_type Attributed_light_intensity(light_type* light, const vector_type* location,
                                      const object_attributes_type* attributes);

// The same sums at a given point, without shadows.
color_type Fast_diffuse_illumination(const vector_type* location, const vector_type* normal);
color_type Fast_specular_illumination(const vector_type* location, const vector_type* normal,
                                      const vector_type* direction, float power);

// The light's intensity at location after shadowing (black for null); traced once per point and cached in
// the light until the lighting point moves.
color_type Get_shadow_light_intensity(light_type* light, vector_type location);
