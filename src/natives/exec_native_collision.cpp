// The collision natives: shapes interpreted into a local object group (key 0, or -n for a query that a shape
// of n enclosing queries runs; one object, one sub-object per shape), brought up to date as view objects and,
// for the ray-based natives, as ray-tracing declarations with their voxel space, then queried. The viewing
// and ray-tracing scenes describe the local group until the next picture rebuilds them; the facet count set
// here stays.
#include "natives/exec_native_collision.h"

#include <initializer_list>

#include "foundation/coord_axes.h"
#include "foundation/errors.h"
#include "foundation/transform_stack.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/shape_cache.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "modeller/grid_prims.h"
#include "natives/native_copies.h"
#include "program/codes.h"
#include "program/stmts.h"
#include "raytrace/collision.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/traverse.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/object_identity.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"
#include "render/view_objects.h"

stmt_type* object_stmt_ptr = nullptr;

namespace {

// The record behind object_stmt_ptr.
stmt_type object_stmt;

// The nearest distance at which a traced ray may hit; the farthest is the miss distance.
constexpr float kRayMinDistance = 1e-6f;

// The kinds of screen point "project" takes.
constexpr int32_t kWindowPixels = 1;
constexpr int32_t kNormalisedPoint = 2;

// A shape parameter: the shape method's code and the frame its code runs in.
struct shape_param_type {
  code_type* code;
  int32_t frame;
};

shape_param_type Get_shape_param(long* counter) {
  shape_param_type shape;
  shape.code = Get_code_param(counter);
  shape.frame = Get_stack_index_param(counter);
  return shape;
}

trans_type& Top(trans_stack_type* stack) { return stack->levels[stack->height]; }

// The number of queries whose shapes are being built: a shape may run a query of its own.
int32_t query_depth = 0;

// One more query building its shapes while it lives.
struct query_level_type {
  query_level_type() { query_depth++; }
  ~query_level_type() { query_depth--; }
  query_level_type(const query_level_type&) = delete;
  query_level_type& operator=(const query_level_type&) = delete;
};

// Opens the local group (key 0, and below 0 for a query inside another's shapes, so that the outer group
// keeps its root) with a null object on the object stack and unit model and shader transformations (the
// applet's copies written back), and starts the local object.
object_decl_type* Begin_local_object_group() {
  Begin_object_group(-query_depth);
  Push_object_stack(nullptr);
  Get_trans_data();
  Push_trans_stack(model_trans_stack_ptr);
  Top(model_trans_stack_ptr) = unit_trans;
  Put_trans_data();
  Get_shader_trans_data();
  Push_trans_stack(shader_trans_stack_ptr);
  Top(shader_trans_stack_ptr) = unit_trans;
  Put_shader_trans_data();
  return New_object();
}

// Ends the local object, puts both transformations back, makes the object the scene and ends the group.
void End_local_object_group(object_decl_type* decl) {
  End_object();
  Pop_trans_stack(model_trans_stack_ptr);
  Put_trans_data();
  Pop_trans_stack(shader_trans_stack_ptr);
  Put_shader_trans_data();
  Inst_geom_object(decl, unit_trans);
  Pop_object_stack();
  End_object_group();
  Update_params();
}

// Interprets a shape into the open local object, as an object statement of the applet would be.
void Interpret_shape(const shape_param_type& shape) {
  object_stmt_ptr->method.code = shape.code;
  if (shape.code) shape.code->static_link = shape.frame;
  Interpret_stmt(object_stmt_ptr);
}

// Steps 2 to 5 of every query: the facet count, then the shapes in order in a fresh local group. A ray-traced
// picture (facets 0 or less) tessellates at 4, as the picture driver does: at 1 a sphere is only its poles.
void Build_local_group(std::initializer_list<shape_param_type> shapes) {
  Set_facets(facets > 0 ? facets : 4);
  object_decl_type* decl = Begin_local_object_group();
  {
    query_level_type level;
    for (const shape_param_type& shape : shapes) Interpret_shape(shape);
  }
  End_local_object_group(decl);
}

// Drops the cached objects of a shape method.
void Free_shape_data(const shape_param_type& shape) {
  if (shape.code && shape.code->code_data) Free_method_decl_data(shape.code->code_data->object_id);
}

// The view objects only, then the objects of earlier groups that ended are freed with their ray form.
void Make_view_query_objects() {
  Make_preview();
  Next_object_group();
}

// The vertex query over the local group of one shape; the zero vector when there is no view scene.
template <class Query>
vector_type Closest_vertex(const shape_param_type& shape, Query query) {
  Build_local_group({shape});
  Make_view_query_objects();
  vector_type closest = viewing_scene_ptr ? query(viewing_scene_ptr) : zero_vector;
  Free_shape_data(shape);
  return closest;
}

// The n-th sub-object (from 0) of a list, or null.
template <class Inst>
Inst* Sub_object(Inst* first, int n) {
  for (; first && n > 0; n--) first = first->next;
  return first;
}

// A shape's view instance linked to its ray-tracing instance, both in the space of the local object.
bool Found_shape_pair(int n, view_object_inst_type** view) {
  view_object_decl_type* view_root = viewing_scene_ptr ? viewing_scene_ptr->decl : nullptr;
  ray_object_decl_type* ray_root = raytracing_scene_ptr ? raytracing_scene_ptr->decl : nullptr;
  if (!view_root || !ray_root) return false;
  *view = Sub_object(view_root->first, n);
  ray_object_inst_type* ray = Sub_object(ray_root->first, n);
  if (!*view || !ray) return false;
  (*view)->ray_object = ray;
  Transform_axes_from_axes(&ray->object_axes, &ray_root->axes);
  ray->normal_axes = Normal_axes(ray->object_axes);
  ray->ball_reach = Unit_ball_reach(ray->object_axes.trans);
  return true;
}

// The ray-tracing declarations, the view objects and the voxel space of the local group.
void Make_ray_query_objects() {
  Make_precalc();
  Make_preview();
  Make_voxel_space(raytracing_decls_ptr, &eye_trans);
  Next_object_group();
}

// The eye-space point of the screen point of a kind; another kind ends the run (error type 17).
bool Found_projected_point(vector_type point, int32_t kind, vector2_type* q) {
  switch (kind) {
    case kWindowPixels: {
      const pixel_type center = Current_window_center();
      *q = {point.x - float(center.h), float(center.v) - point.y};
      return true;
    }
    case kNormalisedPoint: {
      const pixel_type size = Current_window_size();
      *q = {point.x * float(size.h) * 0.5f, point.y * float(size.v) * 0.5f};
      return true;
    }
    default:
      OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
      return false;
  }
}

}  // namespace

void Init_exec_native_collision() {
  query_depth = 0;
  Init_stmt(&object_stmt, static_method_stmt);
  object_stmt_ptr = &object_stmt;
}

void Eval_object_hits_object() {
  long counter = 1;
  const shape_param_type a = Get_shape_param(&counter);
  const shape_param_type b = Get_shape_param(&counter);
  const long point_local = counter;
  Build_local_group({a, b});
  const int32_t complexity = min_object_complexity;
  min_object_complexity = 0;
  Make_precalc();
  Make_preview();
  min_object_complexity = complexity;
  Make_voxel_space(raytracing_decls_ptr, &eye_trans);
  Next_object_group();
  vector_type point = zero_vector, normal = zero_vector;
  view_object_inst_type *view_a = nullptr, *view_b = nullptr;
  const bool hit = Found_shape_pair(0, &view_a) && Found_shape_pair(1, &view_b) &&
                   Object_hits_object(view_a, view_b, &point, &normal);
  Free_shape_data(a);
  Free_shape_data(b);
  Set_local_vector(point_local, point);
  Set_local_vector(point_local + 3, normal);
  Push_boolean_operand(hit);
}

void Eval_ray_hits_object() {
  long counter = 1;
  ray_type ray;
  ray.origin = Get_vector_param(&counter);
  ray.direction = Get_vector_param(&counter);
  const shape_param_type shape = Get_shape_param(&counter);
  const long point_local = counter;
  float t = kMissDistance;
  if (current_projection_ptr) {
    Build_local_group({shape});
    Make_ray_query_objects();
    g_use_mailboxes = false;
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    t = Primary_ray_intersection(ray, kRayMinDistance, kMissDistance, &hit);
    if (t != kMissDistance) Find_ray_object_intersection(&ray, &hit, t);
    g_use_mailboxes = true;
    Free_shape_data(shape);
  }
  Set_local_vector(point_local, ray.origin);
  Set_local_vector(point_local + 3, ray.direction);
  Push_boolean_operand(t != kMissDistance);
}

void Eval_closest_to_point() {
  long counter = 1;
  const vector_type point = Get_vector_param(&counter);
  const shape_param_type shape = Get_shape_param(&counter);
  Push_vector_operand(Closest_vertex(
      shape, [&](view_object_inst_type* scene) { return Closest_to_point_on_object(scene, &point); }));
}

void Eval_closest_to_plane() {
  long counter = 1;
  const vector_type point = Get_vector_param(&counter);
  const vector_type normal = Get_vector_param(&counter);
  const shape_param_type shape = Get_shape_param(&counter);
  Push_vector_operand(Closest_vertex(
      shape, [&](view_object_inst_type* scene) { return Closest_to_plane_on_object(scene, &point, &normal); }));
}

void Eval_project_ray() {
  long counter = 1;
  const vector_type point = Get_vector_param(&counter);
  const int32_t kind = Get_integer_param(&counter);
  vector2_type q;
  if (!current_projection_ptr || !Found_projected_point(point, kind, &q)) {
    Push_vector_operand(zero_vector);
    return;
  }
  vector_type direction = Project_point2_to_ray(q).direction;
  coord_axes_type eye_axes;
  Trans_to_axes(&eye_axes, &eye_trans);
  Transform_vector_to_axes(&direction, &eye_axes);
  Push_vector_operand(direction);
}
