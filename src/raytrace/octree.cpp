// The object octrees of ray object declarations and the mesh data of their members.
#include "raytrace/octree.h"

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "foundation/transform.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/bounds.h"
#include "modeller/geometry.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/triangulate.h"
#include "raytrace/mesh_octree.h"
#include "raytrace/records.h"
#include "raytrace/voxel_tree.h"
#include "render/display_colors.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/show_b_rep.h"
#include "render/show_lines.h"
#include "render/view_builder.h"
#include "render/view_objects.h"
#include "render/visibility.h"

bool g_use_octrees = true;
bool draw_voxels = false;
trans_type voxel_trans = unit_trans;

namespace {

record_pool_type<voxel_type> voxel_pool;
record_pool_type<object_ref_type> object_ref_pool;

void Add_object_ref(object_ref_type** list, ray_object_inst_type* object) {
  object_ref_type* ref = New_object_ref();
  ref->object = object;
  ref->next = *list;
  *list = ref;
}

// The curved kinds, traced from their facets when the picture has facets.
bool Curved_kind(object_kind_type kind) {
  return (kind >= sphere_object && kind <= hyperboloid2_object) || kind == torus_object || kind == blob_object;
}

// The kinds always traced through a tessellation.
bool Tessellated_kind(object_kind_type kind) {
  return kind == flat_polygon_object || kind == shaded_polygon_object || kind == mesh_object ||
         kind == volume_object;
}

// Drops the facets of a curved member made at another facet count.
void Drop_curved_mesh(ray_object_inst_type* inst) {
  if (inst->owner == inst && !Self_similar_surface(inst)) Free_ray_mesh_data(&inst->mesh_data);
  inst->mesh_data = nullptr;
}

void Mesh_curved_member(ray_object_inst_type* inst, view_object_inst_type* view, const trans_type* eye_trans) {
  if (inst->owner != inst) {
    inst->mesh_data = inst->owner->mesh_data;
  } else if (!inst->mesh_data && view && view->surface) {
    if (!Self_similar_surface(inst)) {
      Voxelize_ray_mesh(inst, view, eye_trans);
    } else if (ray_mesh_data_type* shared = Shared_prim_mesh(inst->kind, facets)) {
      inst->mesh_data = shared;
    } else {
      Voxelize_ray_mesh(inst, view, eye_trans);
      Store_shared_prim_mesh(inst->kind, facets, inst->mesh_data);
    }
  }
}

// The curved members' facets at the picture's facet count; none at facets 0. Facets made before the modeller
// released its tessellations (a facet change in between) are made again.
void Mesh_curved_members(ray_object_decl_type* decl, const trans_type* eye_trans) {
  const uint32_t generation = Faceted_b_reps_generation();
  if (decl->mesh_facets == facets && (facets == 0 || decl->mesh_generation == generation)) return;
  view_object_decl_type* view = facets != 0 ? Find_view_object(decl->id) : nullptr;
  view_object_inst_type* view_inst = view ? view->first : nullptr;
  for (ray_object_inst_type* inst = decl->first; inst; inst = inst->next) {
    if (Curved_kind(inst->kind)) {
      if (decl->mesh_facets != -1) Drop_curved_mesh(inst);
      if (facets != 0) Mesh_curved_member(inst, view_inst, eye_trans);
    }
    if (view_inst) view_inst = view_inst->next;
  }
  decl->mesh_facets = facets;
  decl->mesh_generation = generation;
}

surface_type* Modeller_surface(ray_object_inst_type* inst) {
  switch (inst->kind) {
    case flat_polygon_object:
      return Polygon_b_rep(inst->polygon);
    case shaded_polygon_object:
      return Shaded_polygon_b_rep(inst->shaded_polygon);
    case mesh_object:
      return Mesh_b_rep(inst->mesh, inst->mesh_flags[0], inst->mesh_flags[1], inst->mesh_flags[2], true);
    default: {
      surface_type* surface = Volume_b_rep(inst->volume);
      trans_type unitize = unit_trans;
      Unitize_mesh(surface, &unitize);
      coord_axes_type placing;
      Trans_to_axes(&placing, &unitize);
      Transform_axes_from_axes(&placing, &inst->object_axes);
      inst->object_axes = placing;
      inst->normal_axes = Normal_axes(placing);
      inst->ball_reach = Unit_ball_reach(placing.trans);
      return surface;
    }
  }
}

// A volume placed by its view instance: frames from its transformations, box bounds from its placement. The
// view instance is placed in its declaration's own frame, the ray instance in the frame of its declaration's
// box (decl_trans), so the placement is carried into that frame.
void Take_view_frames(ray_object_inst_type* inst, const view_object_inst_type* view, const trans_type* decl_trans) {
  trans_type placed = view->trans, box_inverse;
  Inverse_trans(&box_inverse, decl_trans);
  Transform_trans(&placed, &box_inverse);
  Trans_to_axes(&inst->object_axes, &placed);
  Trans_to_axes(&inst->shader_axes, &view->shader_trans);
  const trans_type normal = Normal_trans(&placed), shader_normal = Normal_trans(&view->shader_trans);
  Trans_to_axes(&inst->normal_axes, &normal);
  inst->ball_reach = Unit_ball_reach(inst->object_axes.trans);
  Trans_to_axes(&inst->shader_normal_axes, &shader_normal);
  Make_bounds(&inst->bounds, box_bounds, &placed);
}

void Bind_surface(surface_type* surface) {
  Set_geometry(surface->geometry);
  Bind_point_geometry(surface, surface->geometry);
  Bind_vertex_geometry(surface, surface->geometry);
  Bind_face_geometry(surface, surface->geometry);
}

void Tessellate_member(ray_object_inst_type* inst, view_object_inst_type* view, const trans_type* decl_trans,
                       const trans_type* eye_trans) {
  if (inst->owner != inst) {
    inst->mesh_data = inst->owner->mesh_data;
    return;
  }
  surface_type* surface = view && view->surface ? Copy_surface(view->surface) : Modeller_surface(inst);
  if (!surface) return;
  if (view && inst->kind == volume_object) Take_view_frames(inst, view, decl_trans);
  Bind_surface(surface);
  Find_mesh_face_normals(surface);
  Find_mesh_vertex_normals(surface);
  Find_mesh_uv_vectors(surface);
  inst->mesh_data->surface = surface;
  inst->mesh_data->triangles = Triangulate_mesh(surface);
  if (inst->kind == mesh_object || inst->kind == volume_object) Voxelize_triangles(inst, decl_trans, eye_trans);
}

// Polygons, meshes and volumes get their surface and triangles once.
void Tessellate_members(ray_object_decl_type* decl, const trans_type* eye_trans) {
  view_object_decl_type* view = facets != 0 || draw_voxels ? Find_view_object(decl->id) : nullptr;
  view_object_inst_type* view_inst = view ? view->first : nullptr;
  const trans_type decl_trans = Axes_to_trans(decl->axes);
  for (ray_object_inst_type* inst = decl->first; inst; inst = inst->next) {
    if (Tessellated_kind(inst->kind) && inst->mesh_data && !inst->mesh_data->surface)
      Tessellate_member(inst, view_inst, &decl_trans, eye_trans);
    if (view_inst) view_inst = view_inst->next;
  }
}

bool Wants_octree(const ray_object_decl_type* decl) {
  if (!g_use_octrees) return false;
  return decl->count > min_object_complexity || (!decl->next && decl->count >= 5);
}

// Clears the window and draws the declaration's view object in black wireframe through voxel_trans.
void Draw_declaration(const ray_object_decl_type* decl, const trans_type* eye_trans) {
  const trans_type axes = Axes_to_trans(decl->axes);
  voxel_trans = Center_object(axes, eye_trans, current_projection_ptr);
  Clear_window();
  view_object_decl_type* view = Find_view_object(decl->id);
  if (!view) return;
  view_object_inst_type placed;
  placed.kind = complex_view_inst;
  placed.decl = view;
  placed.bounding_kind = box_bounds;
  trans_type extent;
  Extent_box_trans(&extent, view->extent_box);
  Inverse_trans(&placed.trans, &extent);
  Set_render_mode_attributes(&placed.attributes, wireframe);
  Set_edge_mode_attributes(&placed.attributes, outline_edges);
  Set_color_attributes(&placed.attributes, black_color);
  // The picture's render mode bounds the members' own: members made in a shaded mode draw as wireframes too.
  const render_mode_type picture_mode = render_mode;
  render_mode = wireframe;
  Show_scene(&placed, &voxel_trans, -1);
  render_mode = picture_mode;
}

void Build_octree(ray_object_decl_type* decl, const trans_type* eye_trans) {
  for (ray_object_inst_type* inst = decl->first; inst; inst = inst->next) {
    const trans_type frame = Axes_to_trans(inst->object_axes);
    Make_bounds(&inst->bounds, inst->bounds.kind, &frame);
  }
  if (draw_voxels) Draw_declaration(decl, eye_trans);
  voxel_type* root = New_voxel();
  root->level = 1;
  for (int side = 0; side < kExtentBoxSize; side++) root->extent[side] = unit_extent_box[side];
  for (ray_object_inst_type* inst = decl->first; inst; inst = inst->next) Add_object_ref(&root->objects, inst);
  for (int level = 1; level <= kMaxOctreePasses; level++) {
    bool done = true;
    Subdivide_octree_level(root, level, &done);
    Link_octree_fringe(root, level);
    if (done) break;
  }
  decl->voxels = root;
  if (draw_voxels) Update_window();
}

// Objects reaching into the voxel without enclosing it, counted up to 8.
int Crowding(const voxel_type* voxel) {
  int count = 0;
  for (object_ref_type* ref = voxel->objects; ref && count < 8; ref = ref->next)
    if (!Bounds_surround_extent_box(&ref->object->bounds, voxel->extent)) count++;
  return count;
}

// The voxel's box grown by far more than the rounding of members' corners placed in the unit cube: a member on
// a face of its declaration's box (a flat one, or a flat side of one) may round a hair outside the cube, and is
// still listed by the leaves it touches.
void Grown_extent(const voxel_type* voxel, float* grown) {
  constexpr float kRoundingReach = 1e-5f;
  for (int side = 0; side < kExtentBoxSize; side++)
    grown[side] = voxel->extent[side] + (side % 2 ? kRoundingReach : -kRoundingReach);
}

void Split_voxel(voxel_type* voxel) {
  object_ref_type* refs = voxel->objects;
  voxel->objects = nullptr;
  Split_into_children(voxel, New_voxel);
  for (int c = 0; c < 8; c++) {
    voxel_type* child = voxel->children[c >> 2][(c >> 1) & 1][c & 1];
    if (draw_voxels) Draw_voxel_box(child->extent, child->level);
    float reach[kExtentBoxSize];
    Grown_extent(child, reach);
    for (object_ref_type* ref = refs; ref; ref = ref->next)
      if (Bounds_in_extent_box(&ref->object->bounds, &ref->object->object_axes, reach))
        Add_object_ref(&child->objects, ref->object);
  }
  Free_object_refs(&refs);
  if (draw_voxels) Update_window();
}

void Free_voxel_tree(voxel_type* voxel) {
  if (voxel->subdivided) {
    for (int c = 0; c < 8; c++) Free_voxel_tree(voxel->children[c >> 2][(c >> 1) & 1][c & 1]);
  } else {
    Free_object_refs(&voxel->objects);
  }
  Recycle_record(&voxel_pool, voxel);
}

}  // namespace

void Draw_voxel_box(const float* extent, int32_t level) {
  static const color_type level_colors[3] = {red_color, green_color, blue_color};
  vector_type box[2][2][2];
  Make_bounding_box_from_extent_box(box, extent);
  Transform_bounding_box(box, &voxel_trans);
  Set_line_color(level_colors[level % 3]);
  Show_bounding_box(box);
}

void Init_octree_pools() {
  Release_pool(&voxel_pool);
  Release_pool(&object_ref_pool);
  g_use_octrees = true;
}

voxel_type* New_voxel() { return Pool_record(&voxel_pool); }

object_ref_type* New_object_ref() { return Pool_record(&object_ref_pool); }

void Free_voxels(voxel_type** voxels) {
  if (*voxels) Free_voxel_tree(*voxels);
  *voxels = nullptr;
}

void Free_object_refs(object_ref_type** refs) {
  Recycle_list(&object_ref_pool, refs);
}

void Make_voxel_space(ray_object_decl_type* decls, const trans_type* eye_trans) {
  const bool was_antialiasing = antialiasing;
  antialiasing = false;
  draw_voxels = rendering && Get_buffer_mode() == single_buffered && min_feature_size == 0.0f;
  for (ray_object_decl_type* decl = decls; decl; decl = decl->next) {
    Mesh_curved_members(decl, eye_trans);
    if (decl->voxels) continue;
    Tessellate_members(decl, eye_trans);
    if (Wants_octree(decl)) Build_octree(decl, eye_trans);
  }
  antialiasing = was_antialiasing;
}

void Voxelize_ray_mesh(ray_object_inst_type* inst, view_object_inst_type* view, const trans_type* eye_trans) {
  inst->mesh_data = New_ray_mesh_data();
  inst->mesh_data->surface = Copy_surface(view->surface);
  for (surface_type* surface = inst->mesh_data->surface; surface; surface = surface->next) Bind_surface(surface);
  // A blob's facets were scaled into the unit cube before its placing: its rays are taken back there.
  if (inst->kind == blob_object && view->object_inst) {
    trans_type placing_inverse, unitize = view->trans;
    Inverse_trans(&placing_inverse, &view->object_inst->trans);
    Transform_trans(&unitize, &placing_inverse);
    Inverse_trans(&inst->mesh_data->to_faces, &unitize);
    inst->mesh_data->framed = true;
  }
  const coord_axes_type axes = inst->object_axes;
  inst->object_axes = unit_axes;
  Voxelize_mesh(inst, &unit_trans, eye_trans);
  inst->object_axes = axes;
}

void Subdivide_octree_level(voxel_type* voxel, int level, bool* done) {
  if (voxel->level < level) {
    if (!voxel->subdivided) return;
    for (int c = 0; c < 8; c++) Subdivide_octree_level(voxel->children[c >> 2][(c >> 1) & 1][c & 1], level, done);
    return;
  }
  if (voxel->subdivided || (Crowding(voxel) < 8 && level > 1)) return;
  Split_voxel(voxel);
  *done = false;
}

void Link_octree_fringe(voxel_type* voxel, int level) { Link_fringe(voxel, level); }

voxel_type* Leaf_containing(voxel_type* voxel, vector_type point) { return Descend_to_leaf(voxel, point); }
