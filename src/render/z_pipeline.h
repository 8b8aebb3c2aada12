// The z pipeline's front door: a caller begins a polygon, hole, polyline or point set, gives per-vertex values
// and adds vertices, then calls one drawing operation that consumes the pending primitive.
//
// A Begin_* replaces its pending pointer without releasing what it held. The current vertex values persist
// between primitives until changed. Engine thread only.
#pragma once

#include "render/z_vertices.h"

// The pending primitives: the polygon, its holes (newest first), the polyline chain and the point set.
extern z_vertex_list_type* z_polygon_list;
extern z_vertex_list_type* z_hole_list;
extern z_vertex_list_type* z_line_list;
extern z_vertex_list_type* z_point_list;

// The list Add_z_vertex extends, or null.
extern z_vertex_list_type* z_pipeline_ptr;

// The current vertex values.
extern color_type vertex_color;
extern vector_type vertex_normal;
extern vector_type vertex_point;
extern vector_type vertex_texture;
extern vector_type vertex_u_axis;
extern vector_type vertex_v_axis;

// Whether the drawing operations clip and project the pending lists (else they hold screen positions).
extern bool z_clipping_enabled;

// No pending or current list; zero point, normal and texture, axes x and y, black, clipping off.
void Init_z_pipeline();

// Begin a primitive: a new flat_z_list in vertex_color, not textured, becomes pending and current.
void Begin_z_polygon();
void Begin_z_hole();
void Begin_z_line();
void Begin_z_points();

// Marks the current list gouraud_z_list; the colour is stored clamped to 0..1.
void Set_z_color(const color_type* c);

// Marks the current list textured and stores the texture coordinates.
void Set_z_texture(const vector_type* t);

// Marks the current list phong_z_list (its textured flag kept): clipping and the scan then carry the normal,
// point and axes.
void Set_z_phong_list();

// Store the normal, the shading point and the texture axes.
void Set_z_normal(const vector_type* n);
void Set_z_vertex(const vector_type* p);
void Set_z_vectors(const vector_type* u, const vector_type* v);

// Appends a vertex at position with the current values to the current list (one is required).
void Add_z_vertex(const vector_type* position);

// Turn clipping and projection of the pending lists on or off.
void Enable_z_clipping();
void Disable_z_clipping();
