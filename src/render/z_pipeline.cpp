// The z pipeline's front door: pending primitives and the current vertex values.
#include "render/z_pipeline.h"

#include <cassert>

#include "render/display_colors.h"

// Gathers one primitive at a time from calls that each change a little shared state. A Begin call
// opens a list and makes it current, the Set calls change the running vertex values and may change
// the current list's form, and Add_z_vertex stamps those values onto each new vertex. A value must
// therefore be set before the vertices it applies to.
z_vertex_list_type* z_polygon_list = nullptr;
z_vertex_list_type* z_hole_list = nullptr;
z_vertex_list_type* z_line_list = nullptr;
z_vertex_list_type* z_point_list = nullptr;
z_vertex_list_type* z_pipeline_ptr = nullptr;
color_type vertex_color;
vector_type vertex_normal;
vector_type vertex_point;
vector_type vertex_texture;
vector_type vertex_u_axis;
vector_type vertex_v_axis;
bool z_clipping_enabled = false;

namespace {

// A new list of the front door's form, made current.
z_vertex_list_type* Begin_list() {
  // The list takes vertex_color as it is now, so a flat list's colour has to be set before its
  // Begin call.
  z_pipeline_ptr = New_z_vertex_list(flat_z_list, vertex_color, false);
  return z_pipeline_ptr;
}

}  // namespace

void Init_z_pipeline() {
  z_polygon_list = z_hole_list = z_line_list = z_point_list = z_pipeline_ptr = nullptr;
  vertex_point = vertex_normal = vertex_texture = zero_vector;
  vertex_u_axis = x_vector;
  vertex_v_axis = y_vector;
  vertex_color = {0.0f, 0.0f, 0.0f};
  z_clipping_enabled = false;
}

void Begin_z_polygon() { z_polygon_list = Begin_list(); }

void Begin_z_hole() {
  z_vertex_list_type* hole = Begin_list();
  hole->next = z_hole_list;
  z_hole_list = hole;
}

void Begin_z_line() { z_line_list = Begin_list(); }
void Begin_z_points() { z_point_list = Begin_list(); }

void Set_z_color(const color_type* c) {
  // Only a flat list is promoted, so a Phong list stays Phong whether its colours come before or
  // after Set_z_phong_list.
  if (z_pipeline_ptr && z_pipeline_ptr->kind == flat_z_list) z_pipeline_ptr->kind = gouraud_z_list;
  vertex_color = *c;
  ClipColorInPlace(&vertex_color);
}

void Set_z_texture(const vector_type* t) {
  if (z_pipeline_ptr) z_pipeline_ptr->textured = true;
  vertex_texture = *t;
}

void Set_z_phong_list() {
  if (z_pipeline_ptr) z_pipeline_ptr->kind = phong_z_list;
}

void Set_z_normal(const vector_type* n) { vertex_normal = *n; }
void Set_z_vertex(const vector_type* p) { vertex_point = *p; }

void Set_z_vectors(const vector_type* u, const vector_type* v) {
  vertex_u_axis = *u;
  vertex_v_axis = *v;
}

void Add_z_vertex(const vector_type* position) {
  assert(z_pipeline_ptr);
  // Zeroed first, so cut starts clear and thick lines cap this end unless clipping marks it.
  z_vertex_type v{};
  v.position = *position;
  v.normal = vertex_normal;
  v.point = vertex_point;
  v.texture = vertex_texture;
  v.u_axis = vertex_u_axis;
  v.v_axis = vertex_v_axis;
  v.color = vertex_color;
  Add_new_z_vertex(z_pipeline_ptr, &v);
}

// Draw_z_thick_line clears this flag around its own polygons, whose corners are already screen
// positions, then restores it.
void Enable_z_clipping() { z_clipping_enabled = true; }
void Disable_z_clipping() { z_clipping_enabled = false; }
