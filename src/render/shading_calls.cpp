// The calls into the ray tracer's shading.
#include "render/shading_calls.h"

#include "foundation/errors.h"
#include "render/kind_colors.h"

namespace {

void Report_missing_shading() {
  OVError(kErrStartup, 0, __FILE__, __LINE__, "The ray tracer's shading is not installed.");
}

color_type Missing_color(const vector_type*, const vector_type*, const vector_type*, const object_attributes_type*,
                         const hierarchical_object_type*) {
  Report_missing_shading();
  return black_color;
}

void Missing_lighting_point(const vector_type*) { Report_missing_shading(); }

}  // namespace

constexpr shading_calls_type missing_shading_calls = {.surface_color = Missing_color,
                                                       .shader_color = Missing_color,
                                                       .material_color = Missing_color,
                                                       .fast_material_color = Missing_color,
                                                       .lambertian_color = Missing_color,
                                                       .fast_lambertian_color = Missing_color,
                                                       .set_lighting_point = Missing_lighting_point};

shading_calls_type shading_calls = missing_shading_calls;
