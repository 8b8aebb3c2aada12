// The working records of the surface being drawn: one per point, vertex, edge and face of its topology,
// with their transformed positions and normals, projections, facing and silhouette states and colours.
//
// The four arrays are shared by every surface and hold the surface prepared last; an element's index is its
// position in its topology list. They grow to the largest surface seen and never shrink, so drawing
// allocates nothing once that surface has been prepared. A caller fills them (Init_*_data), decides
// visibility and silhouettes, transforms, projects, shades and draws, in that order.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "foundation/vector.h"

struct surface_type;

// Silhouette states of points and edges.
enum silhouette_state_type : int32_t {
  hidden_silhouette = 0,     // only on hidden edges
  on_silhouette = 1,         // on a silhouette edge
  undecided_silhouette = 2,  // not decided yet
};

// The working record of a point.
struct point_data_type {
  vector_type position;        // world, then eye coordinates, as the caller transforms them
  vector_type world_position;  // saved world position, kept by the shaders
  int32_t silhouette;          // a silhouette_state_type
  uint8_t flag;                // a mark of the drawing code, cleared when filled
  pixel_type pixel;            // projected pixel
  vector_type projected;       // projected h, v and depth
  color_type color;            // the edge colour
};

// The working record of a vertex.
struct vertex_data_type {
  vector_type normal;       // transformed vertex normal
  vector_type candidates[2];  // candidate normals of per-pixel shading
  vector_type u_axis;       // texture axes
  vector_type v_axis;
  color_type color;         // the vertex shade
  color_type back_color;    // the shade of its back side
};

// The working record of an edge.
struct edge_data_type {
  int32_t silhouette;  // a silhouette_state_type
};

// The working record of a face.
struct face_data_type {
  vector_type normal;    // transformed face normal
  color_type color;      // the face shade
  uint8_t front_facing;  // the face looks towards the eye
};

// Empties the four arrays (no storage).
void Init_xform_b_rep();

// Size the array to the topology's count and fill it from the surface's geometry, in list order: point
// positions (silhouette undecided, flag clear); vertex normals and texture axes; undecided edges; face
// normals, front-facing when they have a directed edge. The geometry must be bound to the surface's topology.
void Init_point_data(surface_type* surface);
void Init_vertex_data(surface_type* surface);
void Init_edge_data(surface_type* surface);
void Init_face_data(surface_type* surface);

// The record with that index; no bounds check.
point_data_type* Get_point_data(int index);
vertex_data_type* Get_vertex_data(int index);
edge_data_type* Get_edge_data(int index);
face_data_type* Get_face_data(int index);

// The number of records filled by the last Init_*_data.
int Point_data_count();
int Vertex_data_count();
int Face_data_count();

// Map every point position by t; every vertex or face normal by the normal transformation of t, made unit
// length; every vertex's texture axes by the normal transformation of t, not made unit length.
void Transform_point_geometry(const trans_type* t);
void Transform_vertex_geometry(const trans_type* t);
void Transform_face_geometry(const trans_type* t);
void Transform_uv_axis_geometry(const trans_type* t);

// Turns every vertex and face normal to the other side of its surface.
void Reverse_normal_geometry();

// Every point's pixel, or its projected point, through the current projection; or its position unchanged.
void Project_points_to_pixels();
void Project_points_to_points();
void Null_project_points_to_points();
// Whether the last of the two passes above projected the points (true before any pass): tells a backend
// that projects by itself whether the projected positions are pixels and depths or eye-space points.
bool Points_projected();

// Marks every face front-facing, but for faces without a directed edge, which never are.
void Set_front_facing_flags(surface_type* surface);

// Decides which faces look towards the eye; t maps the surface into eye space. With the eye inside the
// surface's unit box the faces keep their flags.
void Find_face_visibility(surface_type* surface, const trans_type* t);

// Marks the silhouette edges (one face, or faces of different facing) and hidden ones (both faces back),
// and their end points.
void Find_silhouette(surface_type* surface);
