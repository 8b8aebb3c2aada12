// The calls into the ray tracer's shading.
#include "render/shading_calls.h"

#include "foundation/errors.h"
#include "render/kind_colors.h"

namespace {

// Fills the table of shading calls with functions that report a start-up error, so a shading
// request made before the ray tracer installs its own calls is reported instead of going through a
// null pointer. Each function goes through this one report and, where its type asks for a result,
// then returns black or the zero vector. Code elsewhere calls through shading_calls, which starts
// out as a copy of the constant table.
void Report_missing_shading() {
  OVError(kErrStartup, 0, __FILE__, __LINE__, "The ray tracer's shading is not installed.");
}

color_type Missing_color(const vector_type*, const vector_type*, const vector_type*, const object_attributes_type*,
                         const hierarchical_object_type*) {
  Report_missing_shading();
  return black_color;
}

void Missing_lighting_point(const vector_type*) { Report_missing_shading(); }

void Missing_surface_vectors(const ray_object_inst_type*, vector_type, vector_type, vector_type*, vector_type*) {
  Report_missing_shading();
}

vector_type Missing_uv_mapping(const ray_object_inst_type*, vector_type) {
  Report_missing_shading();
  return zero_vector;
}

}  // namespace

// The extern declaration in the header gives this constexpr table external linkage. One function
// serves the six colour entries because they share a signature.
constexpr shading_calls_type missing_shading_calls = {.surface_color = Missing_color,
                                                       .shader_color = Missing_color,
                                                       .material_color = Missing_color,
                                                       .fast_material_color = Missing_color,
                                                       .lambertian_color = Missing_color,
                                                       .fast_lambertian_color = Missing_color,
                                                       .set_lighting_point = Missing_lighting_point,
                                                       .find_surface_vectors = Missing_surface_vectors,
                                                       .find_uv_mapping = Missing_uv_mapping};

shading_calls_type shading_calls = missing_shading_calls;
