// Steps shared by the software surface renderers (the depth-tested lines, the shaders and the hiders).
#pragma once

#include "foundation/transform.h"
#include "render/z_pipeline.h"

struct trans_stack_type;
struct vertex_type;
struct directed_edge_type;
struct point_data_type;
struct vertex_data_type;

// The stack's top: the object into eye space.
const trans_type& Stack_top(const trans_stack_type* stack);

// The object into world space: the stack's top followed by eye_to_world.
trans_type Object_to_world(const trans_stack_type* stack);

// Whether the current attributes carry an edge shader.
bool Has_edge_shader();

// The vertex at which a directed edge starts.
vertex_type* Start_vertex(const directed_edge_type* directed);

// The working records of a vertex and of its point.
point_data_type* Point_data_of(const vertex_type* vertex);
vertex_data_type* Vertex_data_of(const vertex_type* vertex);

// The position a vertex is fed at: its point's eye-space position with clipping, its projection without.
const vector_type* Fed_position(const vertex_type* vertex, bool clip);

// With clip turns z clipping on; without, projects the points with project and turns it off.
template <class Project>
void Set_z_clipping(bool clip, Project project) {
  if (clip) {
    Enable_z_clipping();
    return;
  }
  project();
  Disable_z_clipping();
}
