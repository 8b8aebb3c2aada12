// The flat, Gouraud and Phong hidden-line hiders and the edge lines of their faces.
#include "render/hidden_line_hiders.h"

#include "foundation/errors.h"
#include "render/display_windows.h"
#include "render/graphics_pipeline.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shader_steps.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "render/surface_shaders.h"
#include "render/z_buffers.h"
#include "render/z_surface_lines.h"

namespace {

// Width of the hiders' silhouette lines.
constexpr float kSilhouetteWidth = 1.0f;

using line_function = void (*)(vertex_type*, vertex_type*);
using thick_line_function = void (*)(vertex_type*, vertex_type*, float);

edge_type* Twin_of(edge_type* edge) { return edge->kind == duplicate_edge ? edge->twin : edge; }

bool Silhouette(const edge_type* edge) { return Get_edge_data(edge->id)->silhouette == on_silhouette; }

// Each edge of each cycle of the face (its twin for a duplicate when replaced) that passes the test.
template <class Draw, class Test>
void Each_face_edge(face_type* face, bool replaced, Test test, Draw draw) {
  for (cycle_type* cycle = face->first_cycle; cycle; cycle = cycle->next)
    for (directed_edge_type* directed = cycle->first_directed_edge; directed; directed = directed->next) {
      edge_type* edge = replaced ? Twin_of(directed->edge) : directed->edge;
      if (test(edge)) draw(edge);
    }
}

bool Known_edge_mode(edge_mode_type mode) {
  if (mode == silhouette_edges || mode == outline_edges || mode == all_edges) return true;
  OVError(kErrBadCase, mode, __FILE__, __LINE__, nullptr);
  return false;
}

void Face_mask(face_type* face, line_function line) {
  edge_mode_type mode = attributes.edge_mode;
  if (!Known_edge_mode(mode)) return;
  Set_z_color(&edge_color);
  auto draw = [line](edge_type* e) { line(e->first_vertex, e->second_vertex); };
  if (mode == all_edges) return Each_face_edge(face, false, [](const edge_type*) { return true; }, draw);
  // A face masks the hard edges it holds as repeats too, or its polygon may cover the line of their owner.
  Each_face_edge(face, true, [](const edge_type* e) { return e->kind == hard_edge && !Silhouette(e); }, draw);
}

void Face_silhouette(face_type* face, thick_line_function line) {
  if (attributes.edge_mode == all_edges) return;
  Set_z_color(&edge_color);
  Each_face_edge(face, true, Silhouette, [line](edge_type* e) { line(e->first_vertex, e->second_vertex, kSilhouetteWidth); });
}

bool Textured() { return attributes.material && attributes.material->texture; }

// Each front face: its mask edges (with clip and whole_edges, all its edges) under set_parity, its polygon
// under not_parity and pushed behind the lines on it (its own and its neighbours'), its silhouette edges. The
// parity buffer is left cleared so that what is drawn next in the picture is not masked.
template <class Polygon>
void Face_sequence(surface_type* surface, bool clip, Polygon polygon, bool whole_edges = false) {
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    if (!Front_facing(face)) continue;
    Clear_parity_buffer();
    Set_parity_mode(set_parity);
    if (clip && whole_edges)
      Draw_face_edges(face);
    else if (clip)
      Draw_face_mask(face);
    else
      Draw_visible_face_mask(face);
    Set_parity_mode(not_parity);
    z_polygon_offset = true;
    polygon(face);
    z_polygon_offset = false;
    if (clip)
      Draw_face_silhouette(face);
    else
      Draw_visible_face_silhouette(face);
  }
  Clear_parity_buffer();
}

// The flat hider's drawing: faces by the face sequence, else lines or points in the edge colour. Faces hide in
// the background colour in a hidden-line picture, and for an object of its own in hidden-line mode, whose faces
// were not shaded.
void Draw_flat_hidden(surface_type* surface, bool clip) {
  bool hidden = render_mode == hidden_line || attributes.render_mode == hidden_line;
  bool textured = Textured() && !hidden;  // a hidden-line fill shows the background only
  if (surface->topology->first_face)
    return Face_sequence(surface, clip, [clip, textured, hidden](face_type* f) {
      Flat_face(f, hidden ? &background_color : &Get_face_data(f->id)->color, clip, textured);
    });
  Draw_parts(surface, [](face_type*) {}, [clip, textured](vertex_type* v) { Feed_flat_vertex(v, clip, textured); },
             &edge_color);
}

void Draw_gouraud_hidden(surface_type* surface, bool clip, bool textured) {
  if (surface->topology->first_face)
    return Face_sequence(surface, clip,
                         [surface, clip, textured](face_type* f) { Gouraud_face(surface, f, clip, textured); });
  Draw_parts(surface, [](face_type*) {},
             [clip, textured](vertex_type* v) { Feed_first_color_vertex(v, clip, textured); }, nullptr);
}

// The Phong hider's depth pass: each front face's edges and plain polygon in the background colour.
void Phong_depth_pass(surface_type* surface, bool clip) {
  Set_video_dither(false);
  Face_sequence(
      surface, clip,
      [clip](face_type* f) {
        Set_z_color(&background_color);
        Plain_face(f, clip);
      },
      true);
  Set_video_dither(true);
}

}  // namespace

void Flat_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip) {
  Start_shading(surface, outline, true);
  Init_point_data(surface);
  Init_vertex_data(surface);
  Init_edge_data(surface);
  Init_face_data(surface);
  Find_face_visibility(surface, &Stack_top(stack));
  Find_silhouette(surface);
  if (Seen_from_both_sides(surface)) Set_front_facing_flags(surface);
  trans_type T = Object_to_world(stack);
  Transform_point_geometry(&T);
  Transform_face_geometry(&T);
  if (attributes.render_mode != hidden_line) {
    Shade_b_rep_faces(surface);
    Shade_b_rep_edges(surface);
  }
  Transform_point_geometry(&world_to_eye);
  Set_z_clipping(clip, Project_points_to_points);
  // No vertex colours or per-pixel inputs exist here: the lines draw as face shading.
  shading_type saved = attributes.shading;
  attributes.shading = face_shading;
  Draw_flat_hidden(surface, clip);
  attributes.shading = saved;
  Update_window();
}

void Gouraud_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip) {
  Start_shading(surface, outline, false);
  Prepare_gouraud(surface, stack, true);  // the silhouette of an open surface too
  if (attributes.render_mode != hidden_line) {
    Shade_gouraud(surface);
    Shade_b_rep_edges(surface);
  }
  Move_to_eye(surface);
  if (Textured() && !clip) {
    Gouraud_hide_visible_textured_b_rep(surface);
  } else {
    Set_z_clipping(clip, Project_points_to_points);
    Draw_gouraud_hidden(surface, clip, Textured());
  }
  Update_window();
}

void Gouraud_hide_visible_textured_b_rep(surface_type* surface) {
  Project_points_to_points();
  Disable_z_clipping();
  Draw_gouraud_hidden(surface, false, true);
  Update_window();
}

void Phong_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip) {
  Prepare_phong(surface, outline, stack, true);
  Set_z_clipping(clip, Project_points_to_points);
  if (surface->topology->first_face) {
    Phong_depth_pass(surface, clip);
    Face_sequence(surface, clip, [surface, clip](face_type* f) { Phong_face(surface, f, clip); });
  } else {
    Phong_lines_or_points(surface, clip);
  }
  if (!clip) Update_window();
}

void Draw_face_edges(face_type* face) {
  edge_mode_type mode = attributes.edge_mode;
  if (!Known_edge_mode(mode)) return;
  Set_z_color(&edge_color);
  auto draw = [](edge_type* e) { Render_line(e->first_vertex, e->second_vertex); };
  if (mode == all_edges) return Each_face_edge(face, false, [](const edge_type*) { return true; }, draw);
  Each_face_edge(face, true, [](const edge_type* e) { return e->kind == hard_edge || Silhouette(e); }, draw);
}

void Draw_face_mask(face_type* face) { Face_mask(face, Render_line); }

void Draw_visible_face_mask(face_type* face) { Face_mask(face, Render_visible_line); }

void Draw_face_silhouette(face_type* face) { Face_silhouette(face, Render_thick_line); }

void Draw_visible_face_silhouette(face_type* face) { Face_silhouette(face, Render_visible_thick_line); }
