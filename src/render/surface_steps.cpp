// Shared steps of the software surface renderers.
#include "render/surface_steps.h"

#include "foundation/transform_stack.h"
#include "modeller/topology.h"
#include "render/graphics_pipeline.h"
#include "render/render_traversal.h"
#include "render/surface_data.h"

// Gives the surface renderers small answers about where things lie: the object's transformation,
// the start of a directed edge, and the working records and stored position of a vertex.
const trans_type& Stack_top(const trans_stack_type* stack) { return stack->levels[stack->height]; }

// Composes on a copy, so the stack keeps its top.
trans_type Object_to_world(const trans_stack_type* stack) {
  trans_type t = Stack_top(stack);
  Transform_trans(&t, &eye_to_world);
  return t;
}

bool Has_edge_shader() { return attributes.is_set[edge_shader_attribute]; }

vertex_type* Start_vertex(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_vertex : directed->edge->second_vertex;
}

point_data_type* Point_data_of(const vertex_type* vertex) { return Get_point_data(vertex->point->id); }

vertex_data_type* Vertex_data_of(const vertex_type* vertex) { return Get_vertex_data(vertex->id); }

// Without clip the projected positions must already be up to date, which Set_z_clipping sees to by
// calling project first.
const vector_type* Fed_position(const vertex_type* vertex, bool clip) {
  point_data_type* point = Point_data_of(vertex);
  return clip ? &point->position : &point->projected;
}
