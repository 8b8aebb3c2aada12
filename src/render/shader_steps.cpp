// Shared preparation and feeding of the z-buffer shaders and hiders.
#include "render/shader_steps.h"

#include "render/current_window.h"
#include "foundation/coord_axes.h"
#include "foundation/errors.h"
#include "foundation/transform_stack.h"
#include "modeller/clipping.h"
#include "modeller/geometry.h"
#include "modeller/mesh_normals.h"
#include "render/camera.h"
#include "render/graphics_pipeline.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "render/surface_shaders.h"
#include "render/z_buffers.h"
#include "render/z_lines.h"
#include "render/z_phong.h"
#include "render/z_scan.h"

namespace {

// Prepares a surface for the z-buffer and feeds its faces, lines and points to it. The Prepare
// functions bind the geometry, reset the point, vertex, edge and face data, settle facing and
// silhouettes, and move everything out of object space: Prepare_gouraud stops in world space,
// Prepare_phong goes on to eye space. The feeding functions then read that shared data by id, so
// preparation must come first. For each vertex they set colour, normal or texture before adding
// its position.
void Init_all_data(surface_type* surface) {
  Init_point_data(surface);
  Init_vertex_data(surface);
  Init_edge_data(surface);
  Init_face_data(surface);
}

void Find_silhouette_again(surface_type* surface) {
  // Resets the edge data so that the search does not build on marks from an earlier one.
  Init_edge_data(surface);
  Find_silhouette(surface);
}

void To_world(trans_stack_type* stack) {
  // One transformation serves points, faces and vertices, so positions and normals stay in the
  // same space.
  trans_type T = Object_to_world(stack);
  Transform_point_geometry(&T);
  Transform_face_geometry(&T);
  Transform_vertex_geometry(&T);
}

// The texture axes in shader coordinates: out of each frame above the shader's level, into the shader's axes.
void Axes_to_shader() {
  trans_type U = unit_trans;
  // With a stack height of 5 and a shader level of 3, this leaves the frames of levels 5 and 4 in
  // that order. At equal heights the loop does nothing and only the step into the shader's axes
  // remains.
  for (int32_t level = Coord_stack_height(coord_stack_ptr); level > shader_stack_height; --level)
    Transform_trans_from_axes(&U, &coord_stack_ptr->levels[level]);
  Transform_trans_to_axes(&U, &shader_axes);
  Transform_uv_axis_geometry(&U);
}

void Phong_normals(surface_type* surface) {
  switch (surface->shading) {
    case smooth_shading:
      for (vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next) {
        vertex_data_type* data = Vertex_data_of(vertex);
        // Both directions are stored because the side that is seen can differ between the faces
        // sharing a vertex; Phong_feed picks one for each face.
        data->candidates[0] = data->normal;
        data->candidates[1] = -data->normal;
      }
      return;
    case flat_shading:
      for (face_type* face = surface->topology->first_face; face; face = face->next) {
        if (!Front_facing(face)) continue;  // a face without edges; every other face is front-facing here
        face_data_type* data = Get_face_data(face->id);
        // A point of the face's first edge stands for the whole face, since only the side of the
        // plane on which the eye lies matters.
        vector_type p = Get_point_data(face->first_cycle->first_directed_edge->edge->first_point->id)->position;
        // Turns the normal against the line of sight, towards the eye. Both p and eye_point must
        // be in world space, so this runs after To_world and before Move_to_eye.
        data->normal = Vector_away(data->normal, p - eye_point);
      }
      return;
  }
  OVError(kErrBadCase, surface->shading, __FILE__, __LINE__, nullptr);
}

}  // namespace

void Bind_surface(surface_type* surface, bool with_normals) {
  geometry_type* geometry = surface->geometry;
  Set_geometry(geometry);
  Bind_point_geometry(surface, geometry);
  Bind_vertex_geometry(surface, geometry);
  Bind_face_geometry(surface, geometry);
  // Normals and tangents are computed only where the geometry's flags say they are not valid.
  // Vertex normals are also skipped when the caller does not need them.
  if (!geometry->face_normals_valid) Find_mesh_face_normals(surface);
  if (with_normals && !geometry->vertex_normals_valid) Find_mesh_vertex_normals(surface);
  if (!geometry->tangents_valid) Find_mesh_uv_vectors(surface);
}

void Start_shading(surface_type* surface, outline_kind_type outline, bool flat) {
  Set_video_dither(true);
  Set_lighting_mode(flat ? oriented_lighting : unoriented_lighting);
  Set_z_mode(flat ? flat_z_mode : gouraud_z_mode);
  Set_edge_colors(outline);
  // Flat shading can do without vertex normals. The other path is bound in Prepare_gouraud, which
  // asks for them.
  if (flat) Bind_surface(surface, false);
}

bool Seen_from_both_sides(const surface_type* surface) {
  // A clipping plane can cut a closed surface open and show its inside, so closure alone does not
  // decide this.
  return surface->closure == open_surface || clipping_planes_ptr != nullptr;
}

void Prepare_gouraud(surface_type* surface, trans_stack_type* stack, bool always_test) {
  Bind_surface(surface, true);
  Init_all_data(surface);
  // Unless the caller insists, only a closed surface is tested, because its faces turned away are
  // hidden by the rest of it.
  if (always_test || surface->closure == closed_surface) Find_face_visibility(surface, &Stack_top(stack));
  Find_silhouette_again(surface);
  if (Seen_from_both_sides(surface)) Set_front_facing_flags(surface);
  To_world(stack);
}

void Shade_gouraud(surface_type* surface) {
  // Sets the z mode from the surface's own shading, replacing the one Start_shading chose.
  switch (surface->shading) {
    case flat_shading:
      Shade_b_rep_faces(surface);
      Set_z_mode(flat_z_mode);
      return;
    case smooth_shading:
      Shade_b_rep_vertices(surface);
      Set_z_mode(gouraud_z_mode);
      return;
  }
  OVError(kErrBadCase, surface->shading, __FILE__, __LINE__, nullptr);
}

// The left-handed eye mirrors world x. Its normal transformation mirrors the normals and turns them to the other
// side of their surfaces too; they are turned back, so that a normal faces the eye in eye space exactly when it
// does in the world, where the Phong normals and the two-sided colours were chosen.
void Move_to_eye(surface_type*) {
  Transform_point_geometry(&world_to_eye);
  Transform_vertex_geometry(&world_to_eye);
  Transform_face_geometry(&world_to_eye);
  // A negative determinant means the axes mirror: with x reversed, (-1,0,0), (0,1,0), (0,0,1) give
  // -1. An eye transformation that does not mirror leaves the normals alone.
  if (Determinant(world_to_eye.x_axis, world_to_eye.y_axis, world_to_eye.z_axis) < 0) Reverse_normal_geometry();
}

void Prepare_phong(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool silhouettes) {
  Set_video_dither(attributes.render_mode != hidden_line);
  Set_lighting_mode(unoriented_lighting);
  Set_edge_colors(outline);
  Bind_surface(surface, true);
  Init_all_data(surface);
  To_world(stack);
  // Keeps the world positions, which Phong_feed passes on with each vertex, before Move_to_eye
  // overwrites them.
  for (int32_t i = 0; i < Point_data_count(); ++i) Get_point_data(i)->world_position = Get_point_data(i)->position;
  Axes_to_shader();
  // Must run before Find_face_visibility, because it counts on faces that have edges still being
  // marked front-facing.
  Phong_normals(surface);
  // An open surface's silhouette needs its faces' facing too.
  if (silhouettes || surface->closure == closed_surface) Find_face_visibility(surface, &Stack_top(stack));
  if (silhouettes) Find_silhouette_again(surface);
  if (Seen_from_both_sides(surface)) Set_front_facing_flags(surface);
  // Comes last, since the normals above are chosen against eye_point in world space.
  Move_to_eye(surface);
}

vector_type Away_normal(const face_type* face) {
  vector_type p = Get_point_data(face->first_cycle->first_directed_edge->edge->first_point->id)->position;
  // In eye space the eye is the origin, so p is also the direction from the eye to the face, and
  // the normal is turned to point along it, away from the eye.
  return Vector_towards(Get_face_data(face->id)->normal, p);
}

const color_type* Gouraud_color(const vertex_type* vertex, vector_type d) {
  const vertex_data_type* data = Vertex_data_of(vertex);
  // The back colour needs all three conditions: agreeing normals, a point on the silhouette, and a
  // vertex normal on the same side as d, away from the eye. A dot product of exactly zero keeps
  // the front colour.
  bool second = vertex->vertex_geometry->normal_agreement == 1 &&
                Point_data_of(vertex)->silhouette == on_silhouette && Dot_product(d, data->normal) > 0.0f;
  return second ? &data->back_color : &data->color;
}

void Phong_feed(vertex_type* vertex, surface_shading_type shading, vector_type facing, bool clip) {
  Set_z_phong_list();
  vertex_data_type* data = Vertex_data_of(vertex);
  if (shading == smooth_shading) {
    // The side is tested with the eye-space normal, but the normal passed on is a candidate saved
    // in world space. If the normal points along facing, away from the eye, the reversed candidate
    // is taken.
    const vector_type& normal = Dot_product(facing, data->normal) > 0.0f ? data->candidates[1] : data->candidates[0];
    Set_z_normal(&normal);
  }
  Set_z_texture(&vertex->vertex_geometry->texture);
  Set_z_vectors(&data->u_axis, &data->v_axis);
  Set_z_vertex(&Point_data_of(vertex)->world_position);
  // Added last, so that the normal, texture, axes and world position set above belong to this
  // vertex.
  Add_z_vertex(Fed_position(vertex, clip));
}

void Plain_face(face_type* face, bool clip) {
  // Sets no colour or texture, so whatever was set before the call stays in force.
  Feed_face(face, [clip](vertex_type* v) { Add_z_vertex(Fed_position(v, clip)); });
  Draw_z_polygon();
}

bool Front_facing(const face_type* face) { return Get_face_data(face->id)->front_facing != 0; }

void Feed_flat_vertex(vertex_type* vertex, bool clip, bool textured) {
  if (textured) Set_z_texture(&vertex->vertex_geometry->texture);
  Add_z_vertex(Fed_position(vertex, clip));
}

void Feed_first_color_vertex(vertex_type* vertex, bool clip, bool textured) {
  // Takes the front colour whichever way the face is turned, unlike Gouraud_color.
  Set_z_color(&Vertex_data_of(vertex)->color);
  Feed_flat_vertex(vertex, clip, textured);
}

void Flat_face(face_type* face, const color_type* color, bool clip, bool textured) {
  // Set once ahead of the vertices, so the whole face has one colour.
  Set_z_color(color);
  Feed_face(face, [clip, textured](vertex_type* v) { Feed_flat_vertex(v, clip, textured); });
  Draw_z_polygon();
}

void Gouraud_face(surface_type* surface, face_type* face, bool clip, bool textured) {
  if (surface->shading != smooth_shading) return Flat_face(face, &Get_face_data(face->id)->color, clip, textured);
  // Computed once per face, so a silhouette vertex shared by two faces can show its front colour
  // on one and its back colour on the other.
  vector_type d = Away_normal(face);
  Feed_face(face, [clip, textured, d](vertex_type* v) {
    Set_z_color(Gouraud_color(v, d));
    Feed_flat_vertex(v, clip, textured);
  });
  Draw_z_polygon();
}

void Phong_face(surface_type* surface, face_type* face, bool clip) {
  vector_type d = Away_normal(face);
  hierarchical_obj.face = face;
  hierarchical_obj.point = nullptr;
  Begin_z_polygon();
  // Flat shading keeps this normal for the whole polygon; with smooth shading Phong_feed replaces
  // it at each vertex.
  Set_z_normal(&Get_face_data(face->id)->normal);
  Feed_face_vertices(face, [surface, clip, d](vertex_type* v) { Phong_feed(v, surface->shading, d, clip); });
  End_z_polygon();
  Phong_z_polygon();
}

void Phong_lines_or_points(surface_type* surface, bool clip) {
  topology_type* topology = surface->topology;
  // Vertices are drawn as points only when the topology has no edges at all.
  if (topology->first_edge) {
    for (edge_type* edge = topology->first_edge; edge; edge = edge->next) {
      Begin_z_line();
      // A line has no face to supply a normal, so smooth shading is forced and the z axis stands
      // in for the facing direction: a normal with positive eye-space z gets its reversed
      // candidate.
      Phong_feed(edge->first_vertex, smooth_shading, z_vector, clip);
      Phong_feed(edge->second_vertex, smooth_shading, z_vector, clip);
      Phong_z_line();
    }
    return;
  }
  Begin_z_points();
  for (vertex_type* vertex = topology->first_vertex; vertex; vertex = vertex->next)
    Phong_feed(vertex, smooth_shading, z_vector, clip);
  if (clip)
    Phong_z_points();
  else
    Draw_z_points();
}
