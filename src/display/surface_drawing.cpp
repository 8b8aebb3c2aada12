// Surface drawing of the vertex-array renderer.
#include "display/surface_drawing.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "display/array_lights.h"
#include "render/backend.h"
#include "render/backend_window.h"
#include "display/clip_arrays.h"
#include "display/clip_planes.h"
#include "display/ogl_state.h"
#include "display/segment_chains.h"
#include "render/video_settings.h"
#include "render/z_texture.h"
#include "foundation/coord_axes.h"
#include "foundation/transform_stack.h"
#include "modeller/b_rep.h"
#include "modeller/extents.h"
#include "render/edge_selection.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/z_surface_lines.h"

int32_t numAlphaSurfaces = 0;
bool first = true;

namespace {

// The solid-clipping parity bit; bit 1 is the frame's overlay mask.
constexpr GLuint kCapBit = 2;
constexpr GLuint kOverlayBit = 1;

const trans_type& Top(const trans_stack_type* stack) { return stack->levels[stack->height]; }

float Handedness(const trans_type& t) { return Dot_product(Cross_product(t.x_axis, t.y_axis), t.z_axis); }

bool Translucent(const object_attributes_type& a) {
  return a.material && a.material->texture && a.material->texture->transparent;
}

bool Closed(const surface_type* surface) { return surface->closure == closed_surface; }

// Whether a cut closed surface gets a cap. Line pictures have none, as the software path draws them: the cut
// shows the inside with the lines behind it.
bool Capped(const surface_type* surface, const clipping_plane_type* planes, const object_attributes_type& a) {
  bool line_picture = a.render_mode == hidden_line || a.render_mode == shaded_line;
  return Closed(surface) && planes && doSolidClipping && !line_picture;
}

// Triangles lit by their face normals: face and pixel shading (both draw flat here), and every shading of
// a surface made flat.
bool Face_shaded(const surface_type* surface, const object_attributes_type& a) {
  bool filled = a.render_mode == shaded || a.render_mode == shaded_line;
  bool flat = a.shading != vertex_shading || surface->shading == flat_shading;
  return filled && flat && surface->index_arrays.triangle_count > 0;
}

void Set_arrays(float* vertices, float* normals, float* textures) {
  backend.SetVertexArray(vertices);
  backend.SetNormalArray(normals);
  backend.SetTextureArray(textures);
}

void Set_arrays(const geometryArray& g, bool back) {
  Set_arrays(g.GetAllVertices(), g.GetAllNormals(), back ? g.GetAllBackTextures() : g.GetAllTextures());
}

// The arrays the faces are drawn from: per corner of each triangle when face shaded.
const geometryArray& Face_arrays(surface_type* surface, bool face_shaded) {
  topologyArray& t = surface->index_arrays;
  if (!face_shaded) return surface->vertex_arrays;
  if (!t.flat.filled) {
    t.flat = FlatGeometryArray(surface->vertex_arrays, t);
    t.flat_triangles = new uint32_t[size_t(t.flat.count)];
    std::iota(t.flat_triangles, t.flat_triangles + t.flat.count, 0u);
  }
  return t.flat;
}

// Front faces are the sides the face normals point to: clockwise under a mirroring transformation, and
// again the other way round for a surface wound against its normals.
bool Clockwise_front(const surface_type* surface, const trans_type& t) {
  return (Handedness(t) < 0) != surface->index_arrays.reversed;
}

void Set_front_face(bool clockwise) { glFrontFace(clockwise ? GL_CW : GL_CCW); }

void Two_sided(bool on) { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE); }

// The stencil state that solid clipping changes, to be put back after the cap.
struct stencil_state {
  GLboolean enabled;
  GLint func, ref, mask;
};

stencil_state Saved_stencil() {
  stencil_state s{};
  s.enabled = glIsEnabled(GL_STENCIL_TEST);
  glGetIntegerv(GL_STENCIL_FUNC, &s.func);
  glGetIntegerv(GL_STENCIL_REF, &s.ref);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.mask);
  return s;
}

// Clears the parity bit and inverts it wherever the surface is drawn; an active overlay mask keeps
// testing bit 1.
void Begin_cap_parity(const stencil_state& s) {
  glStencilMask(kCapBit);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  if (s.enabled)
    glStencilFunc(GL_EQUAL, 0, kOverlayBit);
  else
    glStencilFunc(GL_ALWAYS, 0, 0);
  glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
}

// Draws the cap where the parity is odd (and no overlay is), then puts the stencil state back.
void End_cap_parity(const stencil_state& s, const clipping_plane_type* planes) {
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFunc(GL_EQUAL, GLint(kCapBit), kCapBit | (s.enabled ? kOverlayBit : 0));
  if (!processPicking) DrawClipPlane(planes);
  glClear(GL_STENCIL_BUFFER_BIT);  // the parity bit only: the write mask is still kCapBit
  glStencilMask(~0u);
  glStencilFunc(GLenum(s.func), s.ref, GLuint(s.mask));
  if (!s.enabled) glDisable(GL_STENCIL_TEST);
}

// Whether the eye (the origin of eye space) lies in the unit box of a surface placed by T: the software
// pipeline then keeps every face, so that a closed surface around the eye shows its inside.
bool Eye_inside(const trans_type& T) {
  coord_axes_type axes;
  Trans_to_axes(&axes, &T);
  vector_type eye = zero_vector;
  Transform_point_to_axes(&eye, &axes);
  return Point_in_extent_box(eye, unit_extent_box);
}

// Culling and two-sided lighting of a closed or open surface; clipped closed surfaces are not culled, and a
// closed surface around the eye is drawn as an open one.
void Set_sides(const surface_type* surface, bool clipped, bool around_eye = false) {
  bool closed = Closed(surface) && !around_eye;
  Two_sided(!closed);
  if (closed && !clipped) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
}

const color_type& Line_colour(const object_attributes_type& a) { return a.material ? a.material->diffuse : a.color; }

// The planes of a draw that OpenGL has no room for, and the map of the drawn points into eye space.
struct array_cut {
  const clipping_plane_type* planes;  // null when OpenGL clips by all of them
  trans_type to_eye;
};

array_source Source(const geometryArray& g, bool back, const trans_type& to_eye) {
  return {g.GetAllVertices(), g.GetAllNormals(), back ? g.GetAllBackTextures() : g.GetAllTextures(), to_eye};
}

// Draws what the planes left of a draw through draw (an indexed-draw slot), then gives the slots back the
// arrays the draw was cut from.
void Draw_pieces(clipped_arrays& pieces, void (*draw)(int, const unsigned*), const geometryArray& g, bool back) {
  Set_arrays(pieces.vertices.data(), pieces.normals.data(), pieces.textures.data());
  draw(int(pieces.ids.size()), pieces.ids.data());
  Set_arrays(g, back);
}

// Segments (two ids each into the arrays set from g), cut by the planes OpenGL has no room for.
void Draw_segments(const geometryArray& g, const uint32_t* ids, int32_t count, const array_cut& cut) {
  if (!cut.planes) return backend.DrawLineArray(count, ids);
  clipped_arrays pieces;
  Clip_segment_arrays(Source(g, false, cut.to_eye), ids, count, cut.planes, &pieces);
  Draw_pieces(pieces, backend.DrawLineArray, g, false);
}

// A lines surface as lines in its colour; a points surface as points (all of them).
void Draw_lines_or_points(surface_type* surface, const object_attributes_type& a, bool toggle_lighting,
                          const array_cut& cut) {
  const topologyArray& t = surface->index_arrays;
  if (t.triangle_count != 0 || t.quad_count != 0) return;
  if (toggle_lighting) Set_gl_lighting(false);
  const color_type& c = Line_colour(a);
  glColor3f(c.red, c.green, c.blue);
  Draw_segments(surface->vertex_arrays, t.edges, 2 * t.edge_count, cut);
  if (toggle_lighting) Set_gl_lighting(true);
  if (t.edge_count != 0) return;
  const geometryArray& g = surface->vertex_arrays;
  std::vector<uint32_t> kept;
  if (cut.planes) kept = Kept_points(Source(g, false, cut.to_eye), nullptr, g.count, cut.planes);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
  if (cut.planes && !kept.empty())
    glDrawElements(GL_POINTS, GLsizei(kept.size()), GL_UNSIGNED_INT, kept.data());
  else if (!cut.planes && g.count > 0)
    glDrawArrays(GL_POINTS, 0, g.count);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
}

// The faces from the arrays set from g (back: its back texture coordinates), cut by the planes OpenGL has no
// room for.
void Draw_faces(const surface_type* surface, bool face_shaded, const geometryArray& g, bool back,
                const array_cut& cut) {
  const topologyArray& t = surface->index_arrays;
  const uint32_t* ids = face_shaded ? t.flat_triangles : t.triangles;
  int32_t count = face_shaded ? t.flat.count : 3 * t.triangle_count;
  if (!cut.planes) {
    backend.DrawQuadArray(4 * t.quad_count, t.quads);
    backend.DrawTriangleArray(count, ids);
    return;
  }
  clipped_arrays pieces;  // the surface holds no quads: its faces became triangles
  Clip_triangle_arrays(Source(g, back, cut.to_eye), ids, count, cut.planes, &pieces);
  Draw_pieces(pieces, backend.DrawTriangleArray, g, back);
}

// The list linked through a node's copies.
clipping_plane_type* Linked(std::vector<clipping_plane_type>& planes) {
  for (size_t i = 0; i < planes.size(); i++) planes[i].next = i + 1 < planes.size() ? &planes[i + 1] : nullptr;
  return planes.empty() ? nullptr : planes.data();
}

void Draw_translucent(alphaSurfaces* node) {
  surface_type* surface = node->surface;
  SetRenderMode(node->attributes);
  Set_front_face(Clockwise_front(surface, node->transformation));
  clipping_plane_type* planes = Linked(node->planes);
  bool solid = Capped(surface, planes, node->attributes);
  // Sides as for an opaque surface: a closed one shows no inside through its translucent texels.
  Set_sides(surface, planes != nullptr, Closed(surface) && Eye_inside(node->transformation));
  stencil_state stencil{};
  if (solid) {
    stencil = Saved_stencil();
    Begin_cap_parity(stencil);
  }
  array_cut cut{addClipPlane(planes), node->transformation};
  bool face_shaded = Face_shaded(surface, node->attributes);
  const geometryArray& g = Face_arrays(surface, face_shaded);
  Set_arrays(g, false);
  applyMaterial_Toolbar(&node->attributes);
  glPushMatrix();
  Mult_trans_matrix(node->transformation);
  Draw_faces(surface, face_shaded, g, false, cut);
  glPopMatrix();
  if (planes) disableClipPlanes();
  if (solid) End_cap_parity(stencil, planes);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Free_queue() {
  for (alphaSurfaces* node = first ? nullptr : firstSurface; node;) {
    alphaSurfaces* next = node->next;
    delete node;
    node = next;
  }
  Reset_alpha_surfaces();
  first = true;
}

}  // namespace

void Mult_trans_matrix(const trans_type& t) {
  const GLfloat m[16] = {t.x_axis.x, t.x_axis.y, t.x_axis.z, 0, t.y_axis.x, t.y_axis.y, t.y_axis.z, 0,
                         t.z_axis.x, t.z_axis.y, t.z_axis.z, 0, t.origin.x, t.origin.y, t.origin.z, 1};
  glMultMatrixf(m);
}

void Cull_as_opaque(const surface_type* surface, const trans_type& t) {
  if (!Closed(surface) || Eye_inside(t)) {
    glDisable(GL_CULL_FACE);
    return;
  }
  Set_front_face(Clockwise_front(surface, t));
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

void SetRenderMode(const object_attributes_type& a) {
  switch (a.render_mode) {
    case pointplot:
      glDisable(GL_FRAGMENT_PROGRAM_ARB);
      glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      glPointSize(1.0f);
      return;
    case wireframe:
      glDisable(GL_FRAGMENT_PROGRAM_ARB);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      return;
    case shaded:
    case shaded_line:  // as shaded, rather than keep the last surface's model
      glShadeModel(a.shading == vertex_shading ? GL_SMOOTH : GL_FLAT);
      return;
    case hidden_line:
      return;
  }
}

void DrawSurface(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
                 bool back) {
  const trans_type& T = Top(stack);
  if (processPicking) {
    DrawSurface_picking(surface, stack, attributes);
    return;
  }
  // Only filled faces are translucent: a hidden-line fill writes its depth and shows no colour, and points
  // and lines show whatever their texture's alpha.
  bool filled = attributes.render_mode == shaded || attributes.render_mode == shaded_line;
  if (filled && Translucent(attributes)) {
    AddTransparentSurface(surface, T, attributes);
    return;
  }
  SetRenderMode(attributes);
  Set_gl_blending(false);
  glEnable(GL_NORMALIZE);
  bool face_shaded = Face_shaded(surface, attributes);
  const geometryArray& g = Face_arrays(surface, face_shaded);
  Set_arrays(g, back);
  bool clockwise = Clockwise_front(surface, T);
  Set_front_face(clockwise);
  const clipping_plane_type* planes = clipping_planes_ptr;
  // A hidden-line picture's fill only hides the lines behind it.
  bool depth_only = attributes.render_mode == hidden_line;
  bool solid = Capped(surface, planes, attributes);
  Set_sides(surface, planes != nullptr, Closed(surface) && Eye_inside(T));
  stencil_state stencil{};
  if (solid) {
    stencil = Saved_stencil();
    Begin_cap_parity(stencil);
  }
  array_cut cut{addClipPlane(planes), T};
  applyMaterial(&attributes, back);
  if (back) Set_front_face(clockwise);  // the back material's pass sets counter-clockwise
  if (depth_only) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  Mult_trans_matrix(T);
  Draw_lines_or_points(surface, attributes, true, cut);
  Draw_faces(surface, face_shaded, g, back, cut);
  glPopMatrix();
  if (depth_only) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (planes) disableClipPlanes();
  if (solid) End_cap_parity(stencil, planes);
  glDisable(GL_NORMALIZE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Set_face_arrays(surface_type* surface, const object_attributes_type& attributes) {
  Set_arrays(Face_arrays(surface, Face_shaded(surface, attributes)), false);
}

void Draw_surface_faces(surface_type* surface, const object_attributes_type& attributes) {
  bool face_shaded = Face_shaded(surface, attributes);
  Draw_faces(surface, face_shaded, Face_arrays(surface, face_shaded), false, {nullptr, unit_trans});
}

void DrawSurface_picking(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes) {
  if (attributes.selection == 0) return;
  const trans_type& T = Top(stack);
  Set_arrays(surface->vertex_arrays, false);
  Set_front_face(Clockwise_front(surface, T));
  const clipping_plane_type* planes = clipping_planes_ptr;
  Set_sides(surface, planes != nullptr, Closed(surface) && Eye_inside(T));  // the sides the frame draws
  array_cut cut{addClipPlane(planes), T};
  Set_gl_lighting(false);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  Mult_trans_matrix(T);
  Draw_lines_or_points(surface, attributes, false, cut);
  Draw_faces(surface, false, surface->vertex_arrays, false, cut);
  glPopMatrix();
  Set_gl_lighting(true);
  if (planes) disableClipPlanes();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void DrawSilhouette(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
                    bool drawEdges, bool drawSilhouettes, bool useAttributeColour) {
  if (processPicking) return;
  const clipping_plane_type* planes = clipping_planes_ptr;
  const clipping_plane_type* rest = addClipPlane(planes);
  Set_gl_depth_test(true);
  EdgeArray& e = surface->edge_arrays;
  e.SetDrawEdges(drawEdges);
  e.SetDrawSils(drawSilhouettes);
  if (useAttributeColour || attributes.material) {
    color_type c = useAttributeColour ? attributes.color : attributes.material->diffuse;
    e.SetEdgeColor(&c);
    e.SetSilColor(&c);
  }
  // Collected in eye space (as with clipping), where OpenGL's model-view draws them: the projected positions
  // are pixels when the engine projects.
  Silhouette_z_surface(surface, attributes.edge_orientation, stack, true);
  Set_gl_lighting(false);
  Set_gl_texturing(false);
  // Each turned to start where the one before it in its chain ends, as in a strip: OpenGL leaves out the pixel a
  // line ends in, and an outline of segments shorter than a pixel broke where two of them ended together.
  auto lines = [rest](float* segments, int32_t floats, float width, const color_type* colour) {
    int32_t points = floats / 3;
    Orient_segment_chains(segments, points);
    const float* drawn = segments;
    clipped_arrays pieces;
    if (rest) {
      Clip_segment_arrays({segments, nullptr, nullptr, unit_trans}, nullptr, points, rest, &pieces);
      drawn = pieces.vertices.data();
      points = int32_t(pieces.ids.size());
    }
    glLineWidth(width);
    glColor3f(colour->red, colour->green, colour->blue);
    glNormalPointer(GL_FLOAT, 0, drawn);
    glTexCoordPointer(3, GL_FLOAT, 0, drawn);
    glVertexPointer(3, GL_FLOAT, 0, drawn);
    glDrawArrays(GL_LINES, 0, points);
  };
  if (drawEdges) lines(e.edges, e.edge_count, edgeWidth, e.edge_color);
  if (drawSilhouettes) lines(e.sils, e.sil_count, silWidth, e.sil_color);
  Set_gl_lighting(true);
  Set_gl_texturing(true);
  glLineWidth(1.0f);
  e.Reset();
  if (planes) disableClipPlanes();
}

namespace {

// Lines of one colour: pairs of ids into a surface's vertex arrays.
struct line_run {
  color_type color;
  std::vector<uint32_t> ids;
};

// Draws the runs in order over the surface's vertex arrays under the top of stack: unlit, untextured, opaque,
// depth-tested, at the edge width and clipped by the current planes.
void Draw_flat_lines(surface_type* surface, trans_stack_type* stack, const std::vector<line_run>& runs) {
  const clipping_plane_type* planes = clipping_planes_ptr;
  array_cut cut{addClipPlane(planes), Top(stack)};
  Set_gl_depth_test(true);
  Set_gl_blending(false);
  Set_gl_lighting(false);
  Set_gl_texturing(false);
  Set_arrays(surface->vertex_arrays, false);
  glLineWidth(edgeWidth);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  Mult_trans_matrix(Top(stack));
  for (const line_run& r : runs) {
    glColor3f(r.color.red, r.color.green, r.color.blue);
    Draw_segments(surface->vertex_arrays, r.ids.data(), int32_t(r.ids.size()), cut);
  }
  glPopMatrix();
  Set_gl_lighting(true);
  Set_gl_texturing(true);
  glLineWidth(1.0f);
  if (planes) disableClipPlanes();
}

}  // namespace

void DrawEdges(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes,
               edge_orientation_type orientation) {
  if (processPicking || !Known_orientation(orientation)) return;
  // The front edges are those of a face towards the eye; with all, the fills hide those behind them.
  if (orientation == front_edges) Prepare_silhouette_data(surface, &Top(stack), false);
  const geometryArray& g = surface->vertex_arrays;
  std::vector<line_run> runs{{attributes.color, {}}};
  for (const edge_type* edge = surface->topology->first_edge; edge; edge = edge->next) {
    if (!Wireframe_edge(edge, orientation)) continue;
    int32_t a = edge->first_vertex->id, b = edge->second_vertex->id;
    if (a < 0 || b < 0 || a >= g.count || b >= g.count) continue;
    runs[0].ids.push_back(uint32_t(a));
    runs[0].ids.push_back(uint32_t(b));
  }
  Draw_flat_lines(surface, stack, runs);
}

void DrawOutline(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes) {
  if (processPicking) return;
  Prepare_silhouette_data(surface, &Top(stack), false);
  const geometryArray& g = surface->vertex_arrays;
  // The passes' edges by colour, in the order drawn: a later pass draws over an earlier one.
  std::vector<line_run> runs;
  color_type bold = attributes.color;
  Outline_passes(
      surface, attributes.edge_orientation, attributes.outline_kind, Weak_edge_color(bold), bold,
      [&runs](color_type c) { runs.push_back({c, {}}); },
      [&runs, &g](edge_type* edge) {
        int32_t a = edge->first_vertex->id, b = edge->second_vertex->id;
        if (runs.empty() || a < 0 || b < 0 || a >= g.count || b >= g.count) return;
        runs.back().ids.push_back(uint32_t(a));
        runs.back().ids.push_back(uint32_t(b));
      });
  Draw_flat_lines(surface, stack, runs);
}

void DrawPoints(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes) {
  if (processPicking) return;
  const geometryArray& g = surface->vertex_arrays;
  static std::vector<uint32_t> ids;  // kept from surface to surface
  ids.clear();
  for (const vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next)
    if (vertex->id >= 0 && vertex->id < g.count) ids.push_back(uint32_t(vertex->id));
  if (ids.empty()) return;
  const clipping_plane_type* planes = clipping_planes_ptr;
  if (const clipping_plane_type* rest = addClipPlane(planes))
    ids = Kept_points(Source(g, false, Top(stack)), ids.data(), int32_t(ids.size()), rest);
  OGL3D(false);
  Set_gl_blending(false);
  Set_gl_lighting(false);
  Set_gl_texturing(false);
  Set_arrays(g, false);
  glPointSize(1.0f);
  glColor3f(attributes.color.red, attributes.color.green, attributes.color.blue);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  Mult_trans_matrix(Top(stack));
  glDrawElements(GL_POINTS, GLsizei(ids.size()), GL_UNSIGNED_INT, ids.data());
  glPopMatrix();
  Set_gl_lighting(true);
  Set_gl_texturing(true);
  if (planes) disableClipPlanes();
  if (current_window_ptr) current_window_ptr->changed = true;
}

void AddTransparentSurface(surface_type* surface, trans_type trans, const object_attributes_type& attributes) {
  if (processPicking) return;
  auto* node = new alphaSurfaces;
  node->surface = surface;
  node->transformation = trans;
  node->attributes = attributes;
  for (const clipping_plane_type* p = clipping_planes_ptr; p; p = p->next) node->planes.push_back(*p);
  if (first) {
    firstSurface = currentSurface = node;
    first = false;
  } else {
    currentSurface->next = node;
    currentSurface = node;
  }
  numAlphaSurfaces++;
}

int compare(const void* a, const void* b) {
  float ya = static_cast<const alphaSurfaces*>(a)->transformation.origin.y;
  float yb = static_cast<const alphaSurfaces*>(b)->transformation.origin.y;
  if (ya > yb) return -1;
  return ya == yb ? 0 : 1;
}

void DrawSurfaceTranparent() {
  if (first) {
    numAlphaSurfaces = 0;
    return;
  }
  std::vector<alphaSurfaces*> sorted;
  for (alphaSurfaces* node = firstSurface; node; node = node->next) sorted.push_back(node);
  // Farthest first; depths that are not numbers go last (a strict weak order, unlike compare's).
  std::stable_sort(sorted.begin(), sorted.end(), [](const alphaSurfaces* a, const alphaSurfaces* b) {
    float ya = a->transformation.origin.y, yb = b->transformation.origin.y;
    if (std::isnan(ya) || std::isnan(yb)) return !std::isnan(ya) && std::isnan(yb);
    return ya > yb;
  });
  glEnable(GL_NORMALIZE);
  Set_gl_blending(true);
  Set_gl_depth_write(false);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_MODELVIEW);
  for (alphaSurfaces* node : sorted) Draw_translucent(node);
  glDisable(GL_CULL_FACE);
  Free_queue();
  glDisable(GL_NORMALIZE);
  Set_gl_depth_write(true);
  Set_gl_blending(false);
  numAlphaSurfaces = 0;
}

void DrawToolbar() {
  Set_gl_blending(false);
  glDisable(GL_NORMALIZE);
  Set_gl_depth_write(true);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
}

void EnablePolygonOffset() {
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
}

void DisablePolygonOffset() { glDisable(GL_POLYGON_OFFSET_FILL); }
