// The render traversal: Render_scene's set-up and passes, the walk over the view tree, and the choice of
// renderer for each surface.
#include "render/render_traversal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "render/backend.h"
#include "render/video_settings.h"
#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/clipping.h"
#include "modeller/extents.h"
#include "modeller/proximity.h"
#include "render/backend_lighting.h"
#include "render/camera.h"
#include "render/display_calls.h"
#include "render/frame_physics.h"
#include "render/lights.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/hidden_line_hiders.h"
#include "render/shading_coords.h"
#include "render/surface_shaders.h"
#include "render/z_surface_lines.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"

trans_stack_type* trans_stack_ptr = nullptr;
trans_stack_type* shader_stack_ptr = nullptr;
coord_stack_type* coord_stack_ptr = nullptr;
coord_stack_type* normal_stack_ptr = nullptr;
attributes_stack_type* attributes_stack_ptr = nullptr;
int32_t shader_stack_height = 0;
coord_axes_type shader_axes;
coord_axes_type normal_shader_axes;
hierarchical_object_type hierarchical_obj;
trans_type world_to_eye = unit_trans;
trans_type eye_to_world = unit_trans;
uint8_t grabLayeredObjects = 0;

namespace {
alphaSurfaces s_EmptySurface, s_EmptyToolbar;
LayeredObject s_EmptyOverlay, s_EmptyUnderlay;
}  // namespace

alphaSurfaces* firstSurface = &s_EmptySurface;
alphaSurfaces* currentSurface = &s_EmptySurface;
alphaSurfaces* firstToolbar = &s_EmptyToolbar;
alphaSurfaces* currentToolbar = &s_EmptyToolbar;
LayeredObject* firstOverlayObject = &s_EmptyOverlay;
LayeredObject* currentOverlayObject = &s_EmptyOverlay;
LayeredObject* firstUnderlayObject = &s_EmptyUnderlay;
LayeredObject* currentUnderlayObject = &s_EmptyUnderlay;

void Reset_alpha_surfaces() { firstSurface = currentSurface = &s_EmptySurface; }
void Reset_overlay_heads() { firstOverlayObject = currentOverlayObject = &s_EmptyOverlay; }
void Reset_underlay_heads() { firstUnderlayObject = currentUnderlayObject = &s_EmptyUnderlay; }
uint8_t g_manualNearFar = 0;
float g_z_near = 0.01f;
float g_z_far = 1000.0f;

namespace {

constexpr float kDefaultNear = 0.01f;
constexpr float kDefaultFar = 1000.0f;

bool Software_path() { return backend.SetVertexArray == NoopPtrF; }

// On the vertex-array path hidden-line and shaded-line surfaces fill in the main walk and draw their lines in
// a second walk, so that every fill, a nearer object's too, hides the lines behind it.
bool s_lines_walk = false;
bool s_lines_deferred = false;

bool Line_picture(const object_attributes_type& a) {
  return a.render_mode == hidden_line || a.render_mode == shaded_line;
}

bool Orthographic_mapping() { return current_projection_ptr && current_projection_ptr->kind == orthographic; }

coord_axes_type Axes_of(const trans_type& t) {
  coord_axes_type axes;
  Trans_to_axes(&axes, &t);
  return axes;
}

// The map of the unit cube onto a declaration's box, followed by t; t alone when there is no box.
trans_type Box_trans_then(const view_object_decl_type* decl, const trans_type& t) {
  if (!decl || Null_extent_box(decl->extent_box)) return t;
  trans_type box;
  Extent_box_trans(&box, decl->extent_box);
  Transform_trans(&box, &t);
  return box;
}

// The frame's backend projection: from the current projection when the backend projects, else the depths
// of the planes projected by the engine.
backend_projection Make_backend_projection(float near, float far) {
  backend_projection p{};
  if (g_backend_caps.hardware_projection && current_projection_ptr) {
    const projection_type* projection = current_projection_ptr;
    p.orthographic = projection->requested_kind != perspective;
    p.projected = projection->kind != perspective;
    p.h_min = projection->screen_box.h_min;
    p.v_min = projection->screen_box.v_min;
    p.h_max = projection->screen_box.h_max;
    p.v_max = projection->screen_box.v_max;
    // Half the height exactly: an odd height halved as a whole number would magnify OpenGL's picture.
    p.field_of_view = float(2.0 * std::atan(double(p.v_max) / 2 / double(projection->eye_distance[0])));
    p.aspect_ratio = float(p.h_max) / float(p.v_max) / projection->aspect_ratio;
  } else {
    vector_type far_point = {0.0f, far, 0.0f}, near_point = {0.0f, near, 0.0f};
    far = g_pipeline.project_point(&far_point).z;
    near = g_pipeline.project_point(&near_point).z;
    p.projected = 1;
  }
  p.near = near;
  p.far = far;
  return p;
}

// Manual planes serve only as a usable range: 0 < near < far, both finite.
bool Manual_planes_usable() {
  return g_manualNearFar && std::isfinite(g_z_far) && g_z_near > 0.0f && g_z_near < g_z_far;
}

void Set_backend_depth_range(view_object_inst_type* root, const trans_type& W) {
  float near = g_z_near, far = g_z_far;
  if (!Manual_planes_usable()) {
    Get_object_z_range(&near, &far, root, &W);
    Round_z_range(&near, &far);
  }
  backend.Set_3d_projection(Make_backend_projection(near, far));
}

void Start_attributes() {
  attributes = null_attributes;
  Set_render_mode_attributes(&attributes, render_mode);
  Set_edge_mode_attributes(&attributes, edge_mode);
  Set_edge_orientation_attributes(&attributes, edge_orientation);
  Set_outline_kind_attributes(&attributes, outline_kind);
  Set_shading_attributes(&attributes, shading);
}

void Create_stacks(const trans_type& W) {
  trans_stack_ptr = New_trans_stack();
  shader_stack_ptr = New_trans_stack();
  coord_stack_ptr = New_coord_stack();
  normal_stack_ptr = New_coord_stack();
  Set_trans_mode(postmultiply_trans);
  Push_trans_stack(trans_stack_ptr);
  trans_stack_ptr->levels[trans_stack_ptr->height] = W;
  Push_trans_stack(shader_stack_ptr);
  shader_stack_ptr->levels[shader_stack_ptr->height] = unit_trans;
  attributes_stack_ptr = New_attributes_stack();
  Set_attributes_mode(child_attributes_first);
  Push_attributes_stack(attributes_stack_ptr);
  *Top_attributes(attributes_stack_ptr) = attributes;
}

void Free_stacks() {
  Set_trans_mode(premultiply_trans);
  Free_trans_stack(&trans_stack_ptr);
  Free_trans_stack(&shader_stack_ptr);
  Free_coord_stack(&coord_stack_ptr);
  Free_coord_stack(&normal_stack_ptr);
  Set_attributes_mode(parent_attributes_first);
  Free_attributes_stack(&attributes_stack_ptr);
}

// A frame ended by an error or a stop leaves its stacks and the material references they hold.
void Free_left_stacks() {
  if (trans_stack_ptr || shader_stack_ptr || coord_stack_ptr || normal_stack_ptr || attributes_stack_ptr)
    Free_stacks();
}

void Render_deferred_lines(view_object_inst_type* root) {
  s_lines_walk = true;
  Render_sub_objects(root, partially_visible, &unit_trans);
  s_lines_walk = false;
}

void Render_members(view_object_inst_type* inst, visibility_type visibility, const trans_type* trans) {
  Enter_level(&hierarchical_obj, inst->ray_object);
  const clipping_plane_type* outer_planes = clipping_planes_ptr;
  if (inst->decl) {
    for (view_object_inst_type* clip = inst->decl->first_clip; clip; clip = clip->next)
      Render_sub_objects(clip, visibility, trans);
    for (view_object_inst_type* member = inst->decl->first; member; member = member->next) {
      bool named = member->attributes.is_set[selection_attribute];
      if (named) display_calls.push_name(member->attributes.selection);
      Render_sub_objects(member, visibility, trans);
      if (named) display_calls.pop_name();
    }
  }
  while (clipping_planes_ptr && clipping_planes_ptr != outer_planes) Pop_clipping_plane(&clipping_planes_ptr);
  Leave_level(&hierarchical_obj);
}

void Draw_instance(view_object_inst_type* inst, visibility_type visibility, const trans_type* trans,
                   const trans_type& T, bool clip) {
  trans_type& M = trans_stack_ptr->levels[trans_stack_ptr->height];
  if (Simplified(inst, T)) {
    M = T;
    hierarchical_obj.primitive = inst->ray_object;
    Render_surface_bounds(inst->bounding_kind, clip);
    return;
  }
  switch (inst->kind) {
    case complex_view_inst:
      Render_members(inst, visibility, trans);
      return;
    case clip_view_inst:
      Push_user_clipping_plane(M);
      return;
    case surface_view_inst:
      hierarchical_obj.primitive = inst->ray_object;
      for (surface_type* surface = inst->surface; surface; surface = surface->next)
        Draw_surface(surface, inst->trans, clip);
      return;
  }
  OVError(kErrBadCase, inst->kind, __FILE__, __LINE__, nullptr);
}

// The effective mode of a software surface: the lesser of the attributes' and the frame's; line pictures
// without a parity buffer are shaded.
render_mode_type Software_mode(const object_attributes_type& a) {
  render_mode_type mode = a.render_mode < render_mode ? a.render_mode : render_mode;
  if ((mode == hidden_line || mode == shaded_line) && Get_parity_buffer() == 0) mode = shaded;
  return mode;
}

shading_type Software_shading(const object_attributes_type& a, const surface_type* surface) {
  if (surface->shading == flat_shading) return face_shading;
  return a.shading < shading ? a.shading : shading;
}

void Software_edges(surface_type* surface, const object_attributes_type& a, bool clip, bool scene_surface) {
  switch (a.edge_mode) {
    case silhouette_edges:
      Silhouette_z_surface(surface, a.edge_orientation, trans_stack_ptr, clip);
      return;
    case outline_edges:
      if (scene_surface) display_calls.disable_fragment_program();
      Outline_z_surface(surface, a, a.edge_orientation, a.outline_kind, trans_stack_ptr, clip);
      return;
    case all_edges:
      Wireframe_z_surface(surface, a.edge_orientation, trans_stack_ptr, clip);
      return;
  }
  OVError(kErrBadCase, a.edge_mode, __FILE__, __LINE__, nullptr);
}

void Software_fill(surface_type* surface, shading_type s, outline_kind_type outline, bool clip, bool backend_lit) {
  switch (s) {
    case face_shading:
      if (backend_lit)
        Backend_shade_surface(surface, outline, trans_stack_ptr, clip, true);
      else
        Flat_shade_surface(surface, outline, trans_stack_ptr, clip);
      return;
    case vertex_shading:
      if (backend_lit)
        Backend_shade_surface(surface, outline, trans_stack_ptr, clip, false);
      else
        Gouraud_shade_surface(surface, outline, trans_stack_ptr, clip);
      return;
    case pixel_shading:
      Phong_shade_surface(surface, outline, trans_stack_ptr, clip);
      return;
  }
  OVError(kErrBadCase, s, __FILE__, __LINE__, nullptr);
}

void Software_hide(surface_type* surface, shading_type s, outline_kind_type outline, bool clip) {
  switch (s) {
    case face_shading:
      Flat_hide_surface(surface, outline, trans_stack_ptr, clip);
      return;
    case vertex_shading:
      Gouraud_hide_surface(surface, outline, trans_stack_ptr, clip);
      return;
    case pixel_shading:
      Phong_hide_surface(surface, outline, trans_stack_ptr, clip);
      return;
  }
  OVError(kErrBadCase, s, __FILE__, __LINE__, nullptr);
}

// The software drawing of a scene surface (scene_surface) or of a unit surface standing for bounds.
void Software_draw(surface_type* surface, bool clip, bool scene_surface) {
  object_attributes_type a = *Top_attributes(attributes_stack_ptr);
  render_mode_type mode = Software_mode(a);
  shading_type s = Software_shading(a, surface);
  g_pipeline.SetupPipeline(&a);
  bool lit = g_pipeline.backend_lighting;
  bool material_set = a.is_set[material_attribute];
  switch (mode) {
    case pointplot:
      Pointplot_z_surface(surface, trans_stack_ptr, clip);
      return;
    case wireframe:
      Software_edges(surface, a, clip, scene_surface);
      return;
    case hidden_line:
      Flat_hide_surface(surface, a.outline_kind, trans_stack_ptr, clip);
      return;
    case shaded:
      Set_marked_material(a, material_attribute, a.material, lit);
      if (!scene_surface && lit) Setup_backend_lighting();
      Software_fill(surface, s, a.outline_kind, clip, !scene_surface && lit);
      backend.Set_material(nullptr, false);
      return;
    case shaded_line:
      Set_marked_material(a, material_attribute, a.material, lit);
      if (material_set && lit) Setup_backend_lighting();
      Software_hide(surface, s, a.outline_kind, clip);
      backend.Set_material(nullptr, false);
      return;
  }
  OVError(kErrBadCase, mode, __FILE__, __LINE__, nullptr);
}

// A convex polygon of at most eight corners: a face of bounds cut by the four sides of the view pyramid.
struct cut_face_type {
  std::array<vector_type, 8> corners;  // in order
  size_t count = 0;                    // corners in use
};

// The part of the face on the kept side of a plane through the eye (normal · p >= 0).
cut_face_type Cut_to_plane(const cut_face_type& face, vector_type normal) {
  cut_face_type kept;
  for (size_t i = 0; i < face.count; i++) {
    const vector_type &a = face.corners[i], &b = face.corners[(i + 1) % face.count];
    float da = Dot_product(a, normal), db = Dot_product(b, normal);
    if (da >= 0.0f) kept.corners[kept.count++] = a;
    if ((da < 0.0f) != (db < 0.0f)) kept.corners[kept.count++] = a + (b - a) * (da / (da - db));
  }
  return kept;
}

// The faces of square or box bounds (one or six), each by its four corners in order.
size_t Bounds_faces(const bounding_type& bounds, cut_face_type faces[6]) {
  if (bounds.kind == square_bounds) {
    faces[0] = {{bounds.square[0][0], bounds.square[1][0], bounds.square[1][1], bounds.square[0][1]}, 4};
    return 1;
  }
  for (int axis = 0; axis < 3; axis++)
    for (int side = 0; side < 2; side++) {
      cut_face_type& face = faces[2 * axis + side];
      face.count = 0;
      for (auto [u, v] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        int corner[3];
        corner[axis] = side, corner[(axis + 1) % 3] = u, corner[(axis + 2) % 3] = v;
        face.corners[face.count++] = bounds.box[corner[0]][corner[1]][corner[2]];
      }
    }
  return 6;
}

// Whether the eye (the origin) lies inside box bounds; flat bounds have no inside.
bool Eye_in_bounds(const bounding_type& bounds) {
  if (bounds.kind != box_bounds) return false;
  const vector_type& o = bounds.box[0][0][0];
  vector_type e[3] = {bounds.box[1][0][0] - o, bounds.box[0][1][0] - o, bounds.box[0][0][1] - o};
  float volume = Determinant(e[0], e[1], e[2]);
  if (!(std::fabs(volume) > 0.0f)) return false;
  // The eye as o + a e0 + b e1 + c e2, by Cramer's rule.
  float a = Determinant(-o, e[1], e[2]) / volume, b = Determinant(e[0], -o, e[2]) / volume;
  float c = Determinant(e[0], e[1], -o) / volume;
  return a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f && c >= 0.0f && c <= 1.0f;
}

// The depth of what lies outside the view pyramid.
constexpr float kUnseen = 1e38f;

// The least depth (y in eye space) of the bounds' faces cut to the view pyramid; kUnseen when none is seen.
float Nearest_depth_in_pyramid(const bounding_type& bounds, const pyramid_type& pyramid) {
  const frustum_type& f = pyramid.frustum;
  cut_face_type faces[6];
  size_t count = Bounds_faces(bounds, faces);
  float nearest = kUnseen;
  for (size_t i = 0; i < count; i++) {
    cut_face_type face = faces[i];
    for (vector_type normal : {f.first, f.second, f.third, f.fourth}) face = Cut_to_plane(face, normal);
    for (size_t k = 0; k < face.count; k++) nearest = std::min(nearest, face.corners[k].y);
  }
  return nearest;
}

// The least depth of the face's part inside the view pyramid, its outer cycle taken as a fan of triangles
// (which holds the face); kUnseen when none is seen.
float Nearest_face_depth(const face_type* face, const trans_type& M, const pyramid_type& pyramid) {
  const frustum_type& f = pyramid.frustum;
  float nearest = kUnseen;
  vector_type first{}, previous{};
  size_t corners = 0;
  for (const directed_edge_type* directed = face->first_cycle ? face->first_cycle->first_directed_edge : nullptr;
       directed; directed = directed->next, corners++) {
    const point_type* point = directed->orientation ? directed->edge->first_point : directed->edge->second_point;
    vector_type p = point->point_geometry->position;
    Transform_point(&p, &M);
    if (corners == 0) first = p;
    if (corners >= 2) {
      cut_face_type triangle{{first, previous, p}, 3};
      for (vector_type normal : {f.first, f.second, f.third, f.fourth}) triangle = Cut_to_plane(triangle, normal);
      for (size_t k = 0; k < triangle.count; k++) nearest = std::min(nearest, triangle.corners[k].y);
    }
    previous = p;
  }
  return nearest;
}

// The least depth of the faces of the surface and those chained to it, placed by M, inside the view pyramid.
float Nearest_surface_depth(surface_type* surface, const trans_type& M, const pyramid_type& pyramid) {
  float nearest = kUnseen;
  for (; surface; surface = surface->next) {
    if (!surface->topology || !surface->geometry) continue;
    Bind_point_geometry(surface, surface->geometry);
    for (const face_type* face = surface->topology->first_face; face; face = face->next)
      nearest = std::min(nearest, Nearest_face_depth(face, M, pyramid));
  }
  return nearest;
}

// The nearest depth that the instance, placed by M, may draw inside the view pyramid, as the software path
// draws all of it however near: its bounds' part there (an unbounded surface's unit square or cube, as it is
// drawn), or with the eye inside its bounds the nearest of its members' or, for a surface, of its faces'.
// Where nothing is known (surfaces without bounds) it is fallback.
float Nearest_seen_depth(view_object_inst_type* inst, const trans_type& M, const pyramid_type& pyramid,
                         float fallback) {
  if (inst->kind == clip_view_inst) return kUnseen;
  bounding_kind_type kind =
      inst->kind == complex_view_inst ? box_bounds : To_finite_bounding_kind(inst->bounding_kind);
  if (kind != square_bounds && kind != box_bounds) return fallback;
  trans_type T = Bounds_trans(inst, M);
  bounding_type bounds;
  Make_bounds(&bounds, kind, &T);
  if (!Eye_in_bounds(bounds)) return Nearest_depth_in_pyramid(bounds, pyramid);
  if (inst->kind == surface_view_inst) return Nearest_surface_depth(inst->surface, M, pyramid);
  if (!inst->decl) return fallback;
  float nearest = kUnseen;
  for (view_object_inst_type* member = inst->decl->first; member; member = member->next) {
    trans_type member_M = member->trans;
    Transform_trans(&member_M, &M);
    nearest = std::min(nearest, Nearest_seen_depth(member, member_M, pyramid, fallback));
  }
  return nearest;
}

// Raises *far to the farthest corner of the bounds: its depth along the view for the orthographic mapping,
// else its distance from the eye.
void Raise_to_farthest_corner(float* far, const bounding_type& bounds) {
  float distance = -1e38f;
  if (Orthographic_mapping())
    Farthest_bounds_vertex_in_direction(&bounds, y_vector, &distance);
  else
    Farthest_bounds_vertex(&bounds, &distance);
  *far = std::max(*far, distance);
}

// Raises *far to the farthest corner of the bounds of the instance's surfaces, placed by M. A declaration's
// box holds its members' boxes turned into it, so it grows with every level of nesting; the surfaces' own
// bounds do not. An unbounded surface is drawn as its unit square or cube, which the boxes hold too; surfaces
// without bounds are not measured, as the boxes leave them out.
void Raise_to_farthest_surface(float* far, view_object_inst_type* inst, const trans_type& M) {
  if (inst->kind == complex_view_inst) {
    if (!inst->decl) return;
    for (view_object_inst_type* member = inst->decl->first; member; member = member->next) {
      trans_type member_M = member->trans;
      Transform_trans(&member_M, &M);
      Raise_to_farthest_surface(far, member, member_M);
    }
    return;
  }
  if (inst->kind != surface_view_inst) return;
  if (inst->bounding_kind == no_bounds) return;
  bounding_type bounds;
  Make_bounds(&bounds, To_finite_bounding_kind(inst->bounding_kind), &M);
  Raise_to_farthest_corner(far, bounds);
}

}  // namespace

// Sets material m on the backend when the attributes mark it set.
void Set_marked_material(const object_attributes_type& a, attribute_kind_type kind, material_type* m, bool lit) {
  if (a.is_set[kind]) backend.Set_material(m, lit);
}

void Ensure_arrays(surface_type* surface, const trans_type& object_trans) {
  if (!surface->vertex_arrays.filled || !surface->index_arrays.filled) FillSurfaceArrays(surface, object_trans);
}

trans_type Bounds_trans(const view_object_inst_type* inst, const trans_type& M) {
  switch (inst->kind) {
    case surface_view_inst:
    case clip_view_inst:
      return M;
    case complex_view_inst:
      return Box_trans_then(inst->decl, M);
  }
  OVError(kErrBadCase, inst->kind, __FILE__, __LINE__, nullptr);
  return M;
}

visibility_type Instance_visibility(const view_object_inst_type* inst, visibility_type visibility,
                                    const trans_type& T) {
  if (inst->bounding_kind == unbounded_plane || inst->bounding_kind == unbounded_solid) return partially_visible;
  if (visibility == completely_visible) return visibility;
  bounding_type bounds;
  Make_bounds(&bounds, inst->bounding_kind, &T);
  return Bounds_visibility(bounds, &T, current_viewport_ptr);
}

void Push_user_clipping_plane(const trans_type& M) {
  vector_type normal = Cross_product(M.x_axis, M.y_axis);
  if (Determinant(M.x_axis, M.y_axis, M.z_axis) < 0.0f) normal = -normal;
  Push_clipping_plane(&clipping_planes_ptr, M.origin, normal);
}

void Init_render_traversal() {
  Free_left_stacks();
  attributes = null_attributes;
  g_manualNearFar = 0;
  g_z_near = kDefaultNear;
  g_z_far = kDefaultFar;
  grabLayeredObjects = 0;
  s_lines_walk = s_lines_deferred = false;
  Reset_alpha_surfaces();
  firstToolbar = currentToolbar = &s_EmptyToolbar;
  display_calls.reset_overlay_objects();
  display_calls.reset_underlay_objects();
}

void Render_scene(view_object_inst_type* root, trans_type W) {
  bool saved_z_hardware = use_z_hardware;
  if (use_z_hardware) Set_backend_depth_range(root, W);
  world_to_eye = W;
  Inverse_trans(&eye_to_world, &W);
  Init_hierarchical_obj(&hierarchical_obj);
  Set_z_mode(flat_z_mode);
  Set_parity_mode(no_parity);
  Set_lighting_mode(oriented_lighting);
  coord_axes_type camera = Axes_of(eye_trans);
  Set_camera_to_world(&camera);
  Clear_z_buffer();
  Start_attributes();
  Free_left_stacks();
  Create_stacks(W);
  if (root) {
    grabLayeredObjects = 1;
    Render_sub_objects(root, partially_visible, &unit_trans);
    grabLayeredObjects = 0;
  }
  display_calls.run_picking(root);
  display_calls.draw_layer_passes();
  do {
    s_lines_deferred = false;
    if (root) Render_sub_objects(root, partially_visible, &unit_trans);
    if (s_lines_deferred) Render_deferred_lines(root);
  } while (saved_z_hardware && display_calls.next_depth_slice());
  display_calls.draw_after_passes();
  if (frame_physics.draw) frame_physics.draw(trans_stack_ptr);
  Free_stacks();
  use_z_hardware = saved_z_hardware;
}

void Render_sub_objects(view_object_inst_type* inst, visibility_type visibility, const trans_type* trans) {
  Push_trans_stack(trans_stack_ptr);
  Transform_trans_stack(trans_stack_ptr, &inst->trans);
  trans_type T = Bounds_trans(inst, trans_stack_ptr->levels[trans_stack_ptr->height]);
  visibility = Instance_visibility(inst, visibility, T);
  if (visibility == completely_invisible) {
    Pop_trans_stack(trans_stack_ptr);
    return;
  }
  Push_attributes_stack(attributes_stack_ptr);
  Apply_attributes_stack(attributes_stack_ptr, &inst->attributes);
  attributes = *Top_attributes(attributes_stack_ptr);
  trans_type S;
  Push_shading_trans(inst, trans, &S);
  bool shader = inst->attributes.is_set[shader_attribute];
  int32_t saved_height = shader_stack_height;
  if (shader) Push_shader_trans(inst, &S);
  bool clip = visibility == partially_visible || clipping_planes_ptr != nullptr;
  Draw_instance(inst, visibility, trans, T, clip);
  Pop_attributes_stack(attributes_stack_ptr);
  Pop_coord_stack(coord_stack_ptr);
  Pop_coord_stack(normal_stack_ptr);
  if (shader) {
    Pop_trans_stack(shader_stack_ptr);
    shader_stack_height = saved_height;
  }
  Pop_trans_stack(trans_stack_ptr);
}

void Draw_surface(surface_type* surface, trans_type object_trans, bool clip) {
  if (Software_path()) {
    if (!grabLayeredObjects) Render_surface2(surface, object_trans, clip);
    return;
  }
  object_attributes_type a = *Top_attributes(attributes_stack_ptr);
  if (grabLayeredObjects) {
    if (a.draw_layer == 0) return;
    Ensure_arrays(surface, object_trans);
    if (a.draw_layer < 0)
      display_calls.add_underlay_object(surface, trans_stack_ptr, a);
    else
      display_calls.add_overlay_object(surface, trans_stack_ptr, a);
    return;
  }
  if (a.draw_layer != 0 || (s_lines_walk && !Line_picture(a))) return;
  g_pipeline.SetupPipeline(&a);
  if (s_lines_walk)
    display_calls.draw_array_edges(surface, a, true);
  else if (display_calls.draw_array_surface(surface, object_trans, a, g_pipeline.backend_lighting))
    s_lines_deferred = true;
}

void Render_surface2(surface_type* surface, trans_type, bool clip) { Software_draw(surface, clip, true); }

void Render_surface(surface_type* surface, bool clip) { Software_draw(surface, clip, false); }

void Render_surface_bounds(bounding_kind_type kind, bool clip) {
  switch (kind) {
    case square_bounds:
    case box_bounds:
      // The software path draws only in the main walk, as Draw_surface does.
      if (Software_path()) {
        if (!grabLayeredObjects) Render_surface(Block_b_rep(), clip);
      } else {
        Draw_surface(kind == square_bounds ? Parallelogram_b_rep() : Block_b_rep(), unit_trans, clip);
      }
      return;
    case unbounded_plane:
    case unbounded_solid:
      return;
    case no_bounds:
      break;
  }
  OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
}

void Get_object_z_range(float* near, float* far, view_object_inst_type* inst, const trans_type* W) {
  *near = kDefaultNear;
  *far = kDefaultFar;
  if (!inst || !inst->decl || Null_extent_box(inst->decl->extent_box)) return;
  trans_type B;
  Extent_box_trans(&B, inst->decl->extent_box);
  Transform_trans(&B, &inst->trans);
  Transform_trans(&B, W);
  bounding_type bounds;
  Make_bounds(&bounds, box_bounds, &B);
  float distance = -1e38f;
  Raise_to_farthest_corner(&distance, bounds);
  trans_type M = inst->trans;
  Transform_trans(&M, W);
  float surfaces_far = -1e38f;
  Raise_to_farthest_surface(&surfaces_far, inst, M);
  *far = surfaces_far > -1e38f ? std::min(distance, surfaces_far) : distance;
  if (!Orthographic_mapping() && current_viewport_ptr) {
    // As near as what the software path draws, which it keeps however near it lies (a surface through the eye
    // from the least positive depth): a backend whose depth buffer lacks the range draws the scene in slices.
    float seen = Nearest_seen_depth(inst, M, current_viewport_ptr->pyramid, *far / 100.0f);
    *near = seen < kUnseen ? std::max(seen, std::numeric_limits<float>::min()) : *far / 100.0f;
    return;
  }
  trans_type inverse;
  Inverse_trans(&inverse, &B);
  vector_type eye = inverse.origin;
  if (Point_in_extent_box(eye, unit_extent_box)) {
    *near = *far / 100.0f;
    return;
  }
  if (Orthographic_mapping())
    Closest_bounds_point_in_direction(&bounds, &B, y_vector, &distance);
  else
    Closest_bounds_point(&bounds, &B, &distance);
  *near = distance;
}

void Round_z_range(float* near, float* far) {
  if (!(*far > 0.0f) || !std::isfinite(*far)) *far = kDefaultFar;
  if (!(*near > 0.0f) || !std::isfinite(*near)) *near = *far / 100.0f;
  *near = std::exp2(std::floor(std::log2(*near)));
  *far = std::exp2(std::ceil(std::log2(*far)));
}

void Push_shading_trans(view_object_inst_type* inst, const trans_type* trans, trans_type* out) {
  *out = inst->kind == complex_view_inst ? Box_trans_then(inst->decl, inst->trans) : inst->trans;
  if (inst->kind != complex_view_inst && inst->kind != surface_view_inst && inst->kind != clip_view_inst)
    OVError(kErrBadCase, inst->kind, __FILE__, __LINE__, nullptr);
  trans_type L = *out;
  Transform_trans(&L, trans);
  coord_axes_type axes = Axes_of(L);
  coord_axes_type normal_axes = Axes_of(Normal_trans(&L));
  Push_coord_stack(coord_stack_ptr, &axes);
  Push_coord_stack(normal_stack_ptr, &normal_axes);
}

void Push_shader_trans(view_object_inst_type* inst, const trans_type* shading_trans) {
  trans_type inverse;
  Inverse_trans(&inverse, shading_trans);
  trans_type R = inst->shader_trans;
  Transform_trans(&R, &inverse);
  Push_trans_stack(shader_stack_ptr);
  shader_stack_ptr->levels[shader_stack_ptr->height] = R;
  shader_stack_height = Coord_stack_height(coord_stack_ptr);
  shader_axes = Axes_of(R);
  normal_shader_axes = Axes_of(Normal_trans(&R));
}

bool Simplified(view_object_inst_type* inst, const trans_type& T) {
  if (min_feature_size == 0.0f || inst->bounding_kind == no_bounds || !Simplifyable_object(inst)) return false;
  return min_feature_size > Visual_size(inst->bounding_kind, T, current_projection_ptr);
}

bool Simplifyable_object(view_object_inst_type* inst) {
  switch (inst->kind) {
    case complex_view_inst:
      return inst->decl && inst->decl->count > 4;
    case clip_view_inst:
      return false;
    case surface_view_inst:
      break;
  }
  switch (inst->bounding_kind) {
    case square_bounds:
      return inst->surface && inst->surface->topology->point_count > 4;
    case box_bounds:
      return inst->surface && inst->surface->topology->face_count > 6;
    case unbounded_plane:
    case unbounded_solid:
      return false;
    case no_bounds:
      return true;
  }
  OVError(kErrBadCase, inst->bounding_kind, __FILE__, __LINE__, nullptr);
  return false;
}

void Project_bounds(bounding_type* bounds) {
  vector_type* corners = nullptr;
  int count = 0;
  if (bounds->kind == square_bounds) {
    corners = &bounds->square[0][0];
    count = 4;
  } else if (bounds->kind == box_bounds) {
    corners = &bounds->box[0][0][0];
    count = 8;
  }
  for (int i = 0; i < count; i++) corners[i] = g_pipeline.project_point(&corners[i]);
}

void Render_NonShader_Shadows(view_object_inst_type*, visibility_type, const trans_type*) {
  shadows = false;
  display_calls.set_lights();
  display_calls.draw_underlay_objects();
  shadows = true;
  display_calls.set_lights();
}

void Render_Shader_Shadows(view_object_inst_type*, visibility_type, const trans_type*) {}
