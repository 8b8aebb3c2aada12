// Steps shared by the z-buffer shaders and the hidden-line hiders: binding and preparing a surface, its
// shading in world coordinates, and feeding its faces, lines and points to the z pipeline.
#pragma once

#include "foundation/vector.h"
#include "modeller/b_rep.h"
#include "modeller/topology.h"
#include "render/render_modes.h"
#include "render/current_window.h"
#include "render/render_state.h"
#include "render/surface_steps.h"
#include "render/z_lines.h"

struct trans_stack_type;

// Sets and binds the surface's geometry, finding missing face normals, vertex normals (when with_normals)
// and texture axes.
void Bind_surface(surface_type* surface, bool with_normals);

// The start of the flat and Gouraud renderers: dithering on, the lighting and z modes, the edge colours, and
// for the flat ones the surface bound without vertex normals.
void Start_shading(surface_type* surface, outline_kind_type outline, bool flat);

// An open surface, or any surface while a user clipping plane is in force.
bool Seen_from_both_sides(const surface_type* surface);

// The Gouraud and Phong preparation up to world coordinates: geometry, the four working arrays, face
// visibility (closed surfaces only unless always_test), silhouette, both-sided faces; then point, face and
// vertex geometry through object_to_world. The Phong preparation tests visibility after its world steps.
void Prepare_gouraud(surface_type* surface, trans_stack_type* stack, bool always_test);

// Face or vertex shading by the surface's shading, with the matching z mode.
void Shade_gouraud(surface_type* surface);

// Point, vertex and face geometry from world into eye coordinates.
void Move_to_eye(surface_type* surface);

// The whole Phong preparation: dithering (off for hidden-line objects), lighting, edge colours, geometry,
// world positions saved, texture axes in shader coordinates, candidate or eye-facing normals, visibility
// (with the silhouette when silhouettes) and eye coordinates.
void Prepare_phong(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool silhouettes);

// The face normal in eye space turned away from the eye.
vector_type Away_normal(const face_type* face);

// A vertex's colour in a face whose away normal is d: its second colour when it is two-sided on the
// silhouette and its normal turns away, else its first.
const color_type* Gouraud_color(const vertex_type* vertex, vector_type d);

// One vertex with its per-pixel inputs, at its eye-space or projected position.
void Phong_feed(vertex_type* vertex, surface_shading_type shading, vector_type facing, bool clip);

// Feeds the face's outer cycle and then each hole (Begin_z_hole first), one feed per starting vertex.
template <class Feed>
void Feed_face_vertices(face_type* face, Feed feed) {
  for (cycle_type* cycle = face->first_cycle; cycle; cycle = cycle->next) {
    if (cycle != face->first_cycle) Begin_z_hole();
    for (directed_edge_type* directed = cycle->first_directed_edge; directed; directed = directed->next)
      feed(Start_vertex(directed));
  }
}

// Begin_z_polygon, then the face's vertices.
template <class Feed>
void Feed_face(face_type* face, Feed feed) {
  Begin_z_polygon();
  Feed_face_vertices(face, feed);
}

// The face's polygon of plain positions, drawn.
void Plain_face(face_type* face, bool clip);

// One vertex at its position, with its texture coordinates when textured.
void Feed_flat_vertex(vertex_type* vertex, bool clip, bool textured);

// The same after Set_z_color with its first colour.
void Feed_first_color_vertex(vertex_type* vertex, bool clip, bool textured);

// The face's polygon in one colour, set before the polygon begins.
void Flat_face(face_type* face, const color_type* color, bool clip, bool textured);

// The face's polygon in its vertices' colours (Gouraud_color); for a flat surface in the face's colour.
void Gouraud_face(surface_type* surface, face_type* face, bool clip, bool textured);

// The face's per-pixel polygon.
void Phong_face(surface_type* surface, face_type* face, bool clip);

// A surface without faces: its edges as per-pixel lines, else its vertices as points.
void Phong_lines_or_points(surface_type* surface, bool clip);

// Whether the face is drawn.
bool Front_facing(const face_type* face);

// The faces (front-facing ones) through draw_face; else each edge as a line; else the vertices as points;
// lines and points take color first when it is given, and each vertex goes through feed.
template <class Face, class Feed>
void Draw_parts(surface_type* surface, Face draw_face, Feed feed, const color_type* color) {
  topology_type* topology = surface->topology;
  if (topology->first_face) {
    for (face_type* face = topology->first_face; face; face = face->next)
      if (Front_facing(face)) draw_face(face);
    return;
  }
  if (color) Set_z_color(color);
  if (topology->first_edge) {
    for (edge_type* edge = topology->first_edge; edge; edge = edge->next) {
      Begin_z_line();
      feed(edge->first_vertex);
      feed(edge->second_vertex);
      Draw_z_line();
    }
    return;
  }
  Begin_z_points();
  for (vertex_type* vertex = topology->first_vertex; vertex; vertex = vertex->next) feed(vertex);
  Draw_z_points();
}

// The depth of every front face laid down in the background colour with dithering off, then dithering on.
template <class Face>
void Lay_down_depth(surface_type* surface, Face draw_face) {
  Set_video_dither(false);
  Set_z_color(&background_color);
  for (face_type* face = surface->topology->first_face; face; face = face->next)
    if (Front_facing(face)) draw_face(face);
  Set_video_dither(true);
}
