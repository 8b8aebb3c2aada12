// The graphics pipeline: how shaded samples get their colour and how eye-space points are projected.
//
// This is the least pipeline the z pipeline needs: a colour function (by default a colour from the normal)
// and a point projector (by default the perspective mapping of the current projection).
#pragma once

#include "foundation/vector.h"

struct object_attributes_type;
struct hierarchical_object_type;

// The colour of one shaded sample: location, normal and view direction, the object's attributes and path.
using pipeline_color_function = color_type (*)(const vector_type* location, const vector_type* normal,
                                               const vector_type* direction,
                                               const object_attributes_type* attributes,
                                               const hierarchical_object_type* path);

// The pipeline's choices.
struct GraphicsPipeline {
  pipeline_color_function color;                   // colours a sample
  vector_type (*project_point)(const vector_type*);  // eye space to (h, v, depth)
};

// The one pipeline; starts with Normal_color and Perspective_point_to_point.
extern GraphicsPipeline g_pipeline;

// Puts the starting choices back.
void Init_graphics_pipeline();

// A colour from the normal: each component is 0.5 + 0.5 times the unit normal's (grey for a zero normal).
color_type Normal_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                        const object_attributes_type* attributes, const hierarchical_object_type* path);

// The colour of the sample at location with the normal, the unit view direction, texture coordinates uv,
// texture axes and eye distance.
color_type Shade_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                       vector_type u_axis, vector_type v_axis, float distance);

// The same for a point of an edge.
color_type Shade_edge_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                            vector_type u_axis, vector_type v_axis, float distance);
