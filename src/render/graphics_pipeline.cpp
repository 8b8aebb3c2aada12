// The graphics pipeline's choices and its sample shading.
#include "render/graphics_pipeline.h"

#include "render/projections.h"

GraphicsPipeline g_pipeline = {Normal_color, Perspective_point_to_point};

void Init_graphics_pipeline() { g_pipeline = {Normal_color, Perspective_point_to_point}; }

color_type Normal_color(const vector_type*, const vector_type* normal, const vector_type*,
                        const object_attributes_type*, const hierarchical_object_type*) {
  float length = Vector_length(*normal);
  vector_type n = length > 0.0f ? *normal * (1.0f / length) : zero_vector;
  return {0.5f + 0.5f * n.x, 0.5f + 0.5f * n.y, 0.5f + 0.5f * n.z};
}

color_type Shade_point(vector_type location, vector_type normal, vector_type direction, vector_type,
                       vector_type, vector_type, float) {
  return g_pipeline.color(&location, &normal, &direction, nullptr, nullptr);
}

color_type Shade_edge_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                            vector_type u_axis, vector_type v_axis, float distance) {
  return Shade_point(location, normal, direction, uv, u_axis, v_axis, distance);
}
