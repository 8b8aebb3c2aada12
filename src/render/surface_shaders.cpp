// The flat, Gouraud and Phong z-buffer shaders.
#include "render/surface_shaders.h"

#include "foundation/errors.h"
#include "render/display_windows.h"
#include "render/graphics_pipeline.h"
#include "render/render_traversal.h"
#include "render/shader_steps.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "render/z_buffers.h"

// Copied from attributes.color by Set_edge_colors, so a later change of the attributes does not
// reach it until the next call.
color_type edge_color{};
color_type pseudo_edge_color{};

// Subtle halves each channel, so {1, 0.5, 0} becomes {0.5, 0.25, 0}; bold uses the full colour.
void Set_edge_colors(outline_kind_type outline) {
  edge_color = attributes.color;
  switch (outline) {
    case subtle_outline:
      pseudo_edge_color = {edge_color.red / 2, edge_color.green / 2, edge_color.blue / 2};
      return;
    case bold_outline:
      pseudo_edge_color = edge_color;
      return;
  }
  OVError(kErrBadCase, outline, __FILE__, __LINE__, nullptr);
}

// Points and normals are taken to world space for shading, and only then do the points go on to
// eye space for drawing. Moving the world_to_eye step before Shade_b_rep_faces would shade from
// eye-space positions with world-space normals.
void Flat_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip) {
  Start_shading(surface, outline, true);
  Init_point_data(surface);
  Init_face_data(surface);
  if (Seen_from_both_sides(surface))
    Set_front_facing_flags(surface);
  else
    Find_face_visibility(surface, &Stack_top(stack));
  trans_type T = Object_to_world(stack);
  Transform_point_geometry(&T);
  Transform_face_geometry(&T);
  Shade_b_rep_faces(surface);
  Transform_point_geometry(&world_to_eye);
  Set_z_clipping(clip, g_pipeline.project_points);
  // The callback passes a pointer to the colour inside the face's record, so the face array must
  // not be resized while the parts are drawn.
  Draw_parts(
      surface, [clip](face_type* f) { Flat_face(f, &Get_face_data(f->id)->color, clip, true); },
      [clip](vertex_type* v) { Feed_flat_vertex(v, clip, true); }, &edge_color);
  Update_window();
}

// Prepares, shades at the vertices, then moves to eye space before any face is fed. Unlike the
// flat shader it hands Draw_parts no edge colour.
void Gouraud_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip) {
  Start_shading(surface, outline, false);
  Prepare_gouraud(surface, stack, true);
  Shade_gouraud(surface);
  Move_to_eye(surface);
  Set_z_clipping(clip, g_pipeline.project_points);
  Draw_parts(
      surface, [surface, clip](face_type* f) { Gouraud_face(surface, f, clip, true); },
      [clip](vertex_type* v) { Feed_first_color_vertex(v, clip, true); }, nullptr);
  Update_window();
}

// Faces are drawn in two passes: the first lays down the depth of the surface, the second shades
// each front-facing face against it. A surface without faces is drawn as lines or points instead.
void Phong_shade_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip) {
  Prepare_phong(surface, outline, stack, false);
  Set_z_clipping(clip, g_pipeline.project_points);
  if (surface->topology->first_face) {
    Lay_down_depth(surface, [clip](face_type* f) { Plain_face(f, clip); });
    for (face_type* face = surface->topology->first_face; face; face = face->next)
      if (Front_facing(face)) Phong_face(surface, face, clip);
  } else {
    Phong_lines_or_points(surface, clip);
  }
  if (!clip) Update_window();
}

// Differs from Phong_z_visible_vertex only in the last argument to Phong_feed, so the two share
// all other behaviour.
void Phong_z_vertex(vertex_type* vertex, surface_shading_type shading, vector_type facing) {
  Phong_feed(vertex, shading, facing, true);
}

void Phong_z_visible_vertex(vertex_type* vertex, surface_shading_type shading, vector_type facing) {
  Phong_feed(vertex, shading, facing, false);
}
