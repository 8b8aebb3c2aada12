// The vertex-array path of the render traversal.
#include "display/array_traversal.h"

#include "display/array_passes.h"
#include "modeller/b_rep.h"
#include "render/backend.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

// Calls draw with shadows cleared when clear is set.
template <class F>
void Without_shadows_if(bool clear, F draw) {
  bool saved = shadows;
  if (clear) shadows = false;
  draw();
  shadows = saved;
}

bool Has_faces(const surface_type* surface) {
  return surface->index_arrays.triangle_count != 0 || surface->index_arrays.quad_count != 0;
}

// The two-material pass and the main pass of shaded and shaded-line surfaces.
void Draw_array_fill(surface_type* surface, const object_attributes_type& a, bool lit) {
  if (HasTwoMaterials(a) && !HasTwoMaterialsNoTextures(a)) {
    Set_marked_material(a, back_material_attribute, a.back_material, lit);
    DrawSurface(surface, trans_stack_ptr, a, true);
  }
  bool back_only = !a.is_set[material_attribute] && a.is_set[back_material_attribute];
  if (back_only) {
    Set_marked_material(a, back_material_attribute, a.back_material, lit);
    DrawSurface(surface, trans_stack_ptr, a, true);
  } else {
    Set_marked_material(a, material_attribute, a.material, lit);
    DrawSurface(surface, trans_stack_ptr, a, false);
  }
}

}  // namespace

void Draw_array_edges(surface_type* surface, const object_attributes_type& a, bool hidden) {
  // A wireframe object is drawn as the software path draws it: its own lines (not the edges of the triangles
  // OpenGL fills faces with), or its points when it has no edges, in the object's colour, unlit. The selection
  // pass picks it by its faces.
  bool wireframe_object = !hidden && !processPicking;
  if (wireframe_object && !surface->topology->first_edge) {
    DrawPoints(surface, trans_stack_ptr, a);
    return;
  }
  switch (a.edge_mode) {
    case outline_edges:
      if (wireframe_object) {
        DrawOutline(surface, trans_stack_ptr, a);
        return;
      }
      [[fallthrough]];
    case silhouette_edges:  // with the front hard edges, as the software path draws them
      DrawSilhouette(surface, trans_stack_ptr, a, true, true, true);
      return;
    case all_edges:
      // The edges of the object's orientation; a line picture's all of them, behind its fill.
      if (wireframe_object || (hidden && Has_faces(surface))) {
        DrawEdges(surface, trans_stack_ptr, a, hidden ? all_orientations : a.edge_orientation);
        return;
      }
      if (!hidden) {
        DrawSurface(surface, trans_stack_ptr, a, false);
        return;
      }
      {
        // The lines drop the material's flag but keep its pointer for their colour; the reference the copy
        // took is given back once they are drawn.
        object_attributes_type lines = a;
        Set_render_mode_attributes(&lines, wireframe);
        Reset_object_attributes(&lines, material_attribute);
        DrawSurface(surface, trans_stack_ptr, lines, false);
        if (a.is_set[material_attribute]) Free_material(lines.material);
      }
      return;
  }
}

bool Draw_array_surface(surface_type* surface, const trans_type& object_trans, const object_attributes_type& a,
                        bool lit) {
  switch (a.render_mode) {
    case pointplot:
      Without_shadows_if(true, [&] {
        Set_marked_material(a, material_attribute, a.material, lit);
        Ensure_arrays(surface, object_trans);
        // Every point in the object's colour, unlit, as the software path draws them; the selection pass
        // picks by the faces.
        if (processPicking)
          DrawSurface(surface, trans_stack_ptr, a, false);
        else
          DrawPoints(surface, trans_stack_ptr, a);
      });
      return false;
    case wireframe:
      Ensure_arrays(surface, object_trans);
      Without_shadows_if(true, [&] {
        Set_marked_material(a, material_attribute, a.material, lit);
        Draw_array_edges(surface, a, false);
      });
      return false;
    case hidden_line:  // the fill writes depth only, so that it hides the lines behind it
      Ensure_arrays(surface, object_trans);
      EnablePolygonOffset();
      DrawSurface(surface, trans_stack_ptr, a, false);
      DisablePolygonOffset();
      return true;
    case shaded:  // pixel shading included: OpenGL draws it flat
      Ensure_arrays(surface, object_trans);
      Draw_array_fill(surface, a, lit);
      backend.Set_material(nullptr, false);
      return false;
    case shaded_line: {
      Ensure_arrays(surface, object_trans);
      bool offset = !shadows;
      if (offset) EnablePolygonOffset();
      Draw_array_fill(surface, a, lit);
      if (offset) DisablePolygonOffset();
      backend.Set_material(nullptr, false);
      return true;
    }
  }
  return false;
}

void Draw_layer_passes() {
  bool stencil_shadows = oglShadow && castShadow() && shadows;
  setLights();  // shadowed scenes are lit too: the stencil passes only darken
  Begin_overlay_stencil();
  Without_shadows_if(stencil_shadows, DrawOverlayObjects);
  Mask_overlays();
  Without_shadows_if(stencil_shadows, DrawUnderlayObjects);
}

void Draw_after_passes() {
  DrawSurfaceTranparent();
  DrawToolbar();
  End_overlay_stencil();
  DrawOverlayObjectsTransparent();
  Enable_depth_test();
  ResetGlobalPickingVars();
  ResetOverlayObjects();
  ResetUnderlayObjects();
}

void Run_picking(view_object_inst_type* root) {
  if (picking_shape) ProcessPicking_shape(root, partially_visible, &unit_trans);
  if (picking_overlay) ProcessPicking_overlay();
  if (picking_underlay) ProcessPicking_underlay();
}
