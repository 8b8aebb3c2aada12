// Layered objects of the vertex-array renderer.
#include "display/layered_object.h"

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "display/array_lights.h"
#include "render/backend.h"
#include "display/ogl_state.h"
#include "display/picking.h"
#include "display/surface_drawing.h"
#include "render/z_texture.h"
#include "foundation/transform_stack.h"
#include "modeller/b_rep.h"
#include "render/graphics_pipeline.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

int32_t numUnderlayObjects = 0, numOverlayObjects = 0;
bool isFirstUnderlayObject = true, isFirstOverlayObject = true;

namespace {

// One queue: its head and tail (the traversal's), count and empty flag.
struct queue_ref {
  LayeredObject*& first;
  LayeredObject*& current;
  int32_t& count;
  bool& empty;
  void (*reset_heads)();
};

queue_ref Underlay() {
  return {firstUnderlayObject, currentUnderlayObject, numUnderlayObjects, isFirstUnderlayObject,
          Reset_underlay_heads};
}
queue_ref Overlay() {
  return {firstOverlayObject, currentOverlayObject, numOverlayObjects, isFirstOverlayObject, Reset_overlay_heads};
}

void Append(queue_ref q, surface_type* surface, trans_stack_type* stack, const object_attributes_type& a) {
  auto* node = new LayeredObject;
  node->surface = surface;
  node->transformation = stack->levels[stack->height];
  node->attributes = a;
  if (q.empty) {
    q.first = q.current = node;
    q.empty = false;
  } else {
    q.current->next = node;
    q.current = node;
  }
  q.count++;
}

void Reset(queue_ref q) {
  if (q.empty) return;
  for (LayeredObject* node = q.first; node;) {
    LayeredObject* next = node->next;
    delete node;
    node = next;
  }
  q.reset_heads();
  q.count = 0;
  q.empty = true;
}

bool Is_empty(queue_ref q) { return q.empty || q.count == 0; }

// The queue's nodes sorted by layer, lowest first; empty for an empty queue.
std::vector<LayeredObject*> Sorted(queue_ref q) {
  std::vector<LayeredObject*> nodes;
  if (Is_empty(q)) return nodes;
  for (LayeredObject* node = q.first; node; node = node->next) nodes.push_back(node);
  std::qsort(nodes.data(), nodes.size(), sizeof(LayeredObject*), sortLayeredObjects);
  return nodes;
}

bool Translucent(const object_attributes_type& a) {
  return a.material && a.material->texture && a.material->texture->transparent;
}

void Clear_depth() {
  Set_gl_depth_write(true);
  glClear(GL_DEPTH_BUFFER_BIT);
}

// Blending over what is drawn, without depth writes, or back to opaque drawing.
void Set_translucent(bool on) {
  if (on) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Set_gl_blending(on);
  Set_gl_depth_write(!on);
}

float Handedness(const trans_type& t) { return Dot_product(Cross_product(t.x_axis, t.y_axis), t.z_axis); }

// The per-object preparation of every pass; false when the selection pass skips the object.
bool Prepare(const LayeredObject& node) {
  const object_attributes_type& a = node.attributes;
  if (processPicking && a.selection == 0) return false;
  if (a.material) backend.Set_material(a.material, false);
  SetRenderMode(a);
  glFrontFace(Handedness(node.transformation) >= 0 ? GL_CCW : GL_CW);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, node.surface->closure == closed_surface ? GL_FALSE : GL_TRUE);
  Set_face_arrays(node.surface, a);  // lit per face as in the scene
  return true;
}

// Draws the object under its selection name; a surface without faces as its edges, in its line colour
// (toggling lighting around them unless in the selection pass).
void Draw_object(const LayeredObject& node, bool toggle_lighting) {
  const object_attributes_type& a = node.attributes;
  const topologyArray& t = node.surface->index_arrays;
  PushNameID(a.selection);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  Mult_trans_matrix(node.transformation);
  if (t.triangle_count == 0 && t.quad_count == 0 && t.edge_count != 0) {
    if (toggle_lighting) Set_gl_lighting(false);
    const color_type& c = a.material ? a.material->diffuse : a.color;
    glColor3f(c.red, c.green, c.blue);
    backend.DrawLineArray(2 * t.edge_count, t.edges);
    if (toggle_lighting) Set_gl_lighting(true);
  }
  Draw_surface_faces(node.surface, a);
  glPopMatrix();
  PopNameID();
}

// Point-plot and wireframe objects are drawn as their points or lines, as the scene draws them.
bool Drawn_as_lines(const object_attributes_type& a) {
  return a.render_mode == pointplot || a.render_mode == wireframe;
}

// The silhouette is collected under the current attributes: the node's, its points placed straight by its
// transformation (an edge shader would only place them in the world first).
void Draw_silhouette(surface_type* surface, trans_stack_type* stack, const object_attributes_type& a) {
  object_attributes_type saved;
  saved = attributes;  // assigned, not copied: a copy renames selection id 1
  attributes = a;
  attributes.is_set[edge_shader_attribute] = false;
  DrawSilhouette(surface, stack, a, true, true, true);
  attributes = saved;
}

// Runs draw with a stack of one level, the node's transformation, under the node's selection name.
template <class Draw>
void Draw_under_node(const LayeredObject& node, Draw draw) {
  trans_stack_type stack;
  stack.height = 0;
  stack.levels[0] = node.transformation;
  PushNameID(node.attributes.selection);
  draw(&stack);
  PopNameID();
}

// Draws the object's points, or its edges, outline or silhouette, unlit in its colours as the scene does, under
// its selection name.
void Draw_lines(const LayeredObject& node) {
  surface_type* surface = node.surface;
  const object_attributes_type& a = node.attributes;
  Draw_under_node(node, [&](trans_stack_type* stack) {
    if (a.render_mode == pointplot || !surface->topology->first_edge) {
      DrawPoints(surface, stack, a);
    } else if (a.edge_mode == outline_edges) {
      DrawOutline(surface, stack, a);
    } else if (a.edge_mode == silhouette_edges) {
      Draw_silhouette(surface, stack, a);
    } else if (a.edge_mode == all_edges) {
      DrawEdges(surface, stack, a, a.edge_orientation);
    }
  });
}

// Hidden-line and shaded-line objects are drawn as a fill (showing nothing for hidden line) with their edges
// over it, as the scene draws them.
bool Line_picture(const object_attributes_type& a) {
  return a.render_mode == hidden_line || a.render_mode == shaded_line;
}

// The fill of a line picture, pushed back so that its own edges show over it.
void Draw_line_picture_fill(const LayeredObject& node) {
  bool hidden = node.attributes.render_mode == hidden_line;
  bool offset = hidden || !shadows;
  if (offset) EnablePolygonOffset();
  if (hidden) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  Draw_object(node, true);
  if (hidden) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (offset) DisablePolygonOffset();
}

// The edges of a line picture over its fill, as the scene draws them: its silhouette (an outline too) or all of
// its edges, unlit in its colour. A surface without faces has had its edges drawn with its fill.
void Draw_line_picture_edges(const LayeredObject& node) {
  surface_type* surface = node.surface;
  const object_attributes_type& a = node.attributes;
  if (!surface->topology->first_edge) return;
  const topologyArray& t = surface->index_arrays;
  bool faces = t.triangle_count != 0 || t.quad_count != 0;
  if (a.edge_mode == all_edges && !faces) return;
  Draw_under_node(node, [&](trans_stack_type* stack) {
    if (a.edge_mode == all_edges)
      DrawEdges(surface, stack, a, all_orientations);
    else
      Draw_silhouette(surface, stack, a);
  });
}

// Which objects a layer pass draws, and how it draws the translucent ones.
enum class layer_pass { opaque_only, blended_in_place, translucent_only };

// A layer pass: depth cleared at the start and at every change of layer.
void Draw_layers(queue_ref q, layer_pass pass) {
  std::vector<LayeredObject*> nodes = Sorted(q);
  if (nodes.empty()) return;
  glEnable(GL_RESCALE_NORMAL);
  Clear_depth();
  int32_t layer = nodes.front()->attributes.draw_layer;
  for (LayeredObject* node : nodes) {
    if (node->attributes.draw_layer != layer) {
      Clear_depth();
      layer = node->attributes.draw_layer;
    }
    if (!Prepare(*node)) continue;
    applyMaterial(&node->attributes, false);
    bool translucent = Translucent(node->attributes);
    if (translucent ? pass == layer_pass::opaque_only : pass == layer_pass::translucent_only) continue;
    if (Drawn_as_lines(node->attributes)) {
      Draw_lines(*node);  // opaque: only faces show a texture's alpha
      continue;
    }
    if (translucent) {
      // A closed surface shows no inside through its translucent texels.
      Cull_as_opaque(node->surface, node->transformation);
      Set_translucent(true);
    }
    if (Line_picture(node->attributes))
      Draw_line_picture_fill(*node);
    else
      Draw_object(*node, true);
    if (translucent) {
      Set_translucent(false);
      glDisable(GL_CULL_FACE);
    }
    if (Line_picture(node->attributes)) Draw_line_picture_edges(*node);
  }
}

void Draw_picking(queue_ref q) {
  std::vector<LayeredObject*> nodes = Sorted(q);
  if (nodes.empty()) return;
  Set_gl_lighting(false);
  glDisable(GL_CULL_FACE);
  int32_t layer = nodes.front()->attributes.draw_layer;
  for (LayeredObject* node : nodes) {
    if (node->attributes.draw_layer != layer) {
      Next_pick_layer();  // as the depth clear of the layer passes: a higher layer covers a lower one
      layer = node->attributes.draw_layer;
    }
    if (Prepare(*node)) Draw_object(*node, false);
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  Set_gl_lighting(true);
}

}  // namespace

void AddUnderlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes) {
  Append(Underlay(), surface, stack, attributes);
}

void AddOverlayObject(surface_type* surface, trans_stack_type* stack, const object_attributes_type& attributes) {
  Append(Overlay(), surface, stack, attributes);
}

void DrawOverlayObjects() {
  if (Is_empty(Overlay())) return;
  Draw_layers(Overlay(), layer_pass::opaque_only);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void DrawUnderlayObjects() {
  if (Is_empty(Underlay())) return;
  Draw_layers(Underlay(), layer_pass::blended_in_place);
  Clear_depth();
}

void DrawOverlayObjectsTransparent() {
  if (Is_empty(Overlay())) return;
  Draw_layers(Overlay(), layer_pass::translucent_only);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void DrawUnderlayObjects_picking() { Draw_picking(Underlay()); }

void DrawOverlayObjects_picking() { Draw_picking(Overlay()); }

void ResetUnderlayObjects() { Reset(Underlay()); }

void ResetOverlayObjects() { Reset(Overlay()); }

int32_t GetNumUnderlayObjects() { return numUnderlayObjects; }

int32_t GetNumOverlayObjects() { return numOverlayObjects; }

bool IsOverlayObjectsTransparent() {
  if (isFirstOverlayObject) return false;
  for (const LayeredObject* node = firstOverlayObject; node; node = node->next)
    if (Translucent(node->attributes)) return true;
  return false;
}

int sortLayeredObjects(const void* a, const void* b) {
  int32_t la = (*static_cast<LayeredObject* const*>(a))->attributes.draw_layer;
  int32_t lb = (*static_cast<LayeredObject* const*>(b))->attributes.draw_layer;
  return la < lb ? -1 : la > lb ? 1 : 0;
}
