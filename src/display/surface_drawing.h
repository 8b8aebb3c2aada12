// Surface drawing of the vertex-array renderer: one surface from its cached arrays through OpenGL, with
// its render mode, winding, culling, two-sided lighting, clipping planes and material; translucent
// surfaces queued and drawn after the opaque ones, farthest first, blended and without depth writes; edge
// and silhouette lines; and the selection-pass form. Engine thread only; a GL context must be current.
//
// Solid clipping counts its parity in stencil bit 2 only, so the overlay mask of the frame (bit 1, tested
// while the scene is drawn) stays as it was.
#pragma once

#include <cstdint>

#include "render/attributes.h"
#include "render/queued_surfaces.h"

struct surface_type;
struct trans_stack_type;

// The translucent queue: its count and whether the next addition starts a new list (heads: firstSurface
// and currentSurface of the render traversal).
extern int32_t numAlphaSurfaces;
extern bool first;

// Draws the surface (its arrays filled) under the top of stack; queues it when its material's texture is
// translucent; in the selection pass draws it for picking. back: back texture coordinates and material.
void DrawSurface(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
                 bool back);
void DrawSurface_picking(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);

// Gives the array slots the arrays the surface's faces are drawn from under the attributes: one entry per
// triangle corner with its face's normal when the faces are lit flat (face and pixel shading, or a flat
// surface), else the per-vertex arrays. Draw_surface_faces then draws the faces from them, unclipped.
void Set_face_arrays(surface_type* surface, const object_attributes_type& attributes);
void Draw_surface_faces(surface_type* surface, const object_attributes_type& attributes);

// Collects the surface's edge and silhouette segments and draws the ones asked for as lines.
void DrawSilhouette(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
                    bool drawEdges, bool drawSilhouettes, bool useAttributeColour);

// Draws the surface's edges of the orientation (not its duplicates, nor the inner edges of its faces'
// triangles) as lines in the attributes' colour, unlit, under the top of stack; nothing in the selection pass.
void DrawEdges(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
               edge_orientation_type orientation);

// Draws the surface's outline in the attributes' colour, and the hard edges the outline kind shows weak in
// the colour halfway to the background, unlit, under the top of stack; nothing in the selection pass.
void DrawOutline(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);

// Draws the points of the surface's vertices as points of size 1 in the attributes' colour, unlit, under the
// top of stack; nothing in the selection pass.
void DrawPoints(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes);

// Polygon mode, point size and shade model of the attributes' render mode.
void SetRenderMode(const object_attributes_type& attributes);

// Appends a surface to the translucent queue (nothing in the selection pass).
void AddTransparentSurface(surface_type* surface, trans_type trans, const object_attributes_type& attributes);

// Draws the translucent queue farthest first and empties it.
void DrawSurfaceTranparent();

// Ends the frame's blended passes: blending and normal rescaling off, depth writes on.
void DrawToolbar();

// The queue's order: -1 when a's origin is deeper (eye y) than b's, 0 when equal, +1 otherwise or for
// non-numbers.
int compare(const void* a, const void* b);

// Polygon offset (factor 1, units 1) for filled polygons.
void EnablePolygonOffset();
void DisablePolygonOffset();

// Culls the back faces of a closed surface placed by t, as an opaque one is culled (not around the eye);
// culling off for any other surface.
void Cull_as_opaque(const surface_type* surface, const trans_type& t);

// Multiplies the current OpenGL matrix by t (axes and origin as columns).
void Mult_trans_matrix(const trans_type& t);
