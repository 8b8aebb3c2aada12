// The hidden-line hiders: a surface's faces drawn with their edge lines on top, hidden lines removed by the
// z-buffer. Each face's edges are drawn first, then its polygon under the parity buffer so that it does not
// cover them, then its silhouette edges. A parity buffer must be selected.
#pragma once

#include "render/render_modes.h"

struct surface_type;
struct trans_stack_type;
struct face_type;

void Flat_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Gouraud_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);
void Phong_hide_surface(surface_type* surface, outline_kind_type outline, trans_stack_type* stack, bool clip);

// The unclipped textured drawing of the Gouraud hider.
void Gouraud_hide_visible_textured_b_rep(surface_type* surface);

// A face's edge lines chosen by the object's edge mode: its edges, its mask edges and its silhouette edges,
// at eye-space positions or (Draw_visible_*) projected ones.
void Draw_face_edges(face_type* face);
void Draw_face_mask(face_type* face);
void Draw_visible_face_mask(face_type* face);
void Draw_face_silhouette(face_type* face);
void Draw_visible_face_silhouette(face_type* face);
