// The walk of point-plot and wireframe pictures.
#include "render/show_b_rep.h"

#include "render/current_window.h"
#include "foundation/errors.h"
#include "foundation/transform_stack.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/clipping.h"
#include "render/attributes.h"
#include "render/display_windows.h"
#include "render/line_drawers.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/view_objects.h"
#include "render/viewports.h"

namespace {

// The walk's stacks, alive during Show_scene.
trans_stack_type* s_trans_stack = nullptr;
attributes_stack_type* s_attributes_stack = nullptr;

// Looks up the level at each call, so after a push or pop it names the new top.
trans_type& Top_trans() { return s_trans_stack->levels[s_trans_stack->height]; }

// Draws the bounding shape under the top transformation, which Show_sub_objects has already
// replaced by the bounds' own. Kinds without a finite shape draw nothing but still reach the
// window update.
void Show_bounds(bounding_kind_type kind, bool clip) {
  switch (kind) {
    case square_bounds:
      Show_surface(Parallelogram_b_rep(), clip);
      break;
    case box_bounds:
      Show_surface(Block_b_rep(), clip);
      break;
    case no_bounds:
    case unbounded_plane:
    case unbounded_solid:
      break;
    default:
      OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
      return;
  }
  Update_window();
}

void Show_members(view_object_inst_type* inst, visibility_type visibility, int depth_limit) {
  view_object_decl_type* decl = inst->decl;
  if (!decl) return;
  // Marks where the plane list stood on entry. The clip instances come first so that their planes
  // are in force while the members are drawn, and the loop at the end pops back to this mark,
  // leaving the outer planes.
  const clipping_plane_type* outer_planes = clipping_planes_ptr;
  for (view_object_inst_type* clip = decl->first_clip; clip; clip = clip->next)
    Show_sub_objects(clip, visibility, depth_limit - 1);
  view_object_inst_type* sorted = decl->first;
  trans_type M = Top_trans();
  // Orders the members by centre depth under the current transformation. Only the local head is
  // replaced and the walk follows sort_next, so decl->first stays as it was.
  if (sorted) Decreasing_center_depth_sort(&sorted, &M);
  for (view_object_inst_type* member = sorted; member; member = member->sort_next)
    Show_sub_objects(member, visibility, depth_limit - 1);
  while (clipping_planes_ptr && clipping_planes_ptr != outer_planes) Pop_clipping_plane(&clipping_planes_ptr);
}

void Show_instance(view_object_inst_type* inst, visibility_type visibility, int depth_limit, bool clip) {
  switch (inst->kind) {
    case complex_view_inst:
      Show_members(inst, visibility, depth_limit);
      return;
    case clip_view_inst:
      // Draws nothing. The plane outlives this instance's own stack levels and applies to the
      // members that follow, until Show_members pops it.
      Push_user_clipping_plane(Top_trans());
      return;
    case surface_view_inst:
      for (surface_type* surface = inst->surface; surface; surface = surface->next) Show_surface(surface, clip);
      Update_window();
      return;
  }
  OVError(kErrBadCase, inst->kind, __FILE__, __LINE__, nullptr);
}

}  // namespace

void Show_scene(view_object_inst_type* root, const trans_type* world_to_eye, int depth_limit) {
  object_attributes_type a = null_attributes;
  Set_render_mode_attributes(&a, render_mode);
  Set_edge_mode_attributes(&a, edge_mode);
  Set_edge_orientation_attributes(&a, edge_orientation);
  Set_outline_kind_attributes(&a, outline_kind);
  Set_shading_attributes(&a, shading);
  Set_video_dither(false);
  // A walk ended by an error (a nesting deeper than the stacks hold) left its stacks.
  if (s_trans_stack) Free_trans_stack(&s_trans_stack);
  if (s_attributes_stack) Free_attributes_stack(&s_attributes_stack);
  s_trans_stack = New_trans_stack();
  // Each instance's transformation must combine on the inner side of world_to_eye, so the mode is
  // set before the walk and put back to premultiply_trans after it. The attributes mode is
  // switched and restored in the same way.
  Set_trans_mode(postmultiply_trans);
  Push_trans_stack(s_trans_stack);
  Top_trans() = *world_to_eye;
  s_attributes_stack = New_attributes_stack();
  Set_attributes_mode(child_attributes_first);
  Push_attributes_stack(s_attributes_stack);
  *Top_attributes(s_attributes_stack) = a;
  if (root) Show_sub_objects(root, partially_visible, depth_limit);
  Pop_trans_stack(s_trans_stack);
  Set_trans_mode(premultiply_trans);
  Free_trans_stack(&s_trans_stack);
  Pop_attributes_stack(s_attributes_stack);
  Set_attributes_mode(parent_attributes_first);
  Free_attributes_stack(&s_attributes_stack);
}

void Show_sub_objects(view_object_inst_type* inst, visibility_type visibility, int depth_limit) {
  Push_trans_stack(s_trans_stack);
  Transform_trans_stack(s_trans_stack, &inst->trans);
  trans_type T = Bounds_trans(inst, Top_trans());
  visibility = Instance_visibility(inst, visibility, T);
  if (visibility == completely_invisible) {
    // Only the transformation has been pushed by now, so only that is popped; the attributes level
    // comes after this exit.
    Pop_trans_stack(s_trans_stack);
    return;
  }
  Push_attributes_stack(s_attributes_stack);
  Apply_attributes_stack(s_attributes_stack, &inst->attributes);
  // Clipping is skipped only for an instance wholly in view with no user plane in force.
  bool clip = visibility != completely_visible || clipping_planes_ptr != nullptr;
  bool simplified = Simplified(inst, T);
  // The limit drops by one per nesting level and is tested for exactly 0. Starting from 2, complex
  // instances two levels below the root appear as their bounds, while surfaces at that depth are
  // still drawn. A negative start never reaches 0 and so sets no limit.
  if (simplified || (inst->kind == complex_view_inst && depth_limit == 0)) {
    Top_trans() = T;
    // A simplified object's bounds take the attributes a member without its own would: its colour among them.
    if (simplified) Apply_attributes_stack(s_attributes_stack, &null_attributes);
    Show_bounds(inst->bounding_kind, clip);
  } else {
    Show_instance(inst, visibility, depth_limit, clip);
  }
  Pop_attributes_stack(s_attributes_stack);
  Pop_trans_stack(s_trans_stack);
}

// Reads the walk's stacks, so it works only while Show_scene is running.
void Show_surface(surface_type* surface, bool clip) {
  const object_attributes_type& a = *Top_attributes(s_attributes_stack);
  trans_type O = Top_trans();
  // The smaller mode wins: an object's own mode can go below the current render_mode but not above
  // it.
  render_mode_type mode = a.render_mode < render_mode ? a.render_mode : render_mode;
  switch (mode) {
    case pointplot:
      Pointplot_surface(surface, O, a.color, clip);
      return;
    case wireframe:
      switch (a.edge_mode) {
        case silhouette_edges:
          Silhouette_surface(surface, a.edge_orientation, O, a.color, clip);
          return;
        case outline_edges:
          Outline_surface(surface, a.edge_orientation, a.outline_kind, O, a.color, clip);
          return;
        case all_edges:
          Wireframe_surface(surface, a.edge_orientation, O, a.color, clip);
          return;
      }
      OVError(kErrBadCase, a.edge_mode, __FILE__, __LINE__, nullptr);
      return;
    default:
      OVError(kErrBadCase, mode, __FILE__, __LINE__, nullptr);
  }
}
