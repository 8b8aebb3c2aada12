// The shading sample and the derivation of its values between coordinate kinds.
#include "render/shading_coords.h"

#include "foundation/errors.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/shading_calls.h"

namespace {

// The four vector quantities of a sample; the up vector is the sample's geometric normal.
enum quantity_type { location_q = 0, direction_q = 1, normal_q = 2, up_vector_q = 3 };
// Must equal the number of quantity_type enumerators: they index the first dimension of value and
// avail, and Inval_coords casts 0 to 3 back to them.
constexpr int kQuantities = 4;

// The values of the current sample.
struct sample_type {
  vector_type value[kQuantities][kCoordKinds];  // location_array, direction_array, normal_array, up_vector_array
  // Invalidation clears only these flags. The values stay behind, so a slot whose flag is false
  // still holds its last content, and that is what a getter returns when nothing can be derived.
  bool avail[kQuantities][kCoordKinds];         // their availability flags
  float distance;                               // coord_distance
  bool distance_avail;
  bool normal_set;       // a normal was set for this sample
  bool normal_changed;   // a normal was set a second time
  bool normal_oriented;  // the world up vector faces the viewer already
  bool prim_uv_axes_avail, shader_uv_axes_avail;
  bool surface_to_shader_avail, shader_to_surface_avail;
  bool surface_disabled;  // the surface frame is being built
};

// The frames that relate the kinds.
struct sample_frames_type {
  coord_stack_type* coord_stack;   // points and directions, not owned
  coord_stack_type* normal_stack;  // normals and up vectors, not owned
  // Top stack level of each frame. With world 1, object 3 and primitive 5, world to object runs
  // through levels 1 to 3 and object to primitive through levels 4 and 5.
  int world_height, object_height, prim_height;
  coord_axes_type shader_axes, shader_normal_axes;
  coord_axes_type camera_axes;
  vector_type prim_u_axis, prim_v_axis;      // tangent axes in primitive coordinates
  vector_type shader_u_axis, shader_v_axis;  // and in shader coordinates
  trans_type surface_to_shader, shader_to_surface;
  ray_object_inst_type* primitive;  // not owned
};

sample_type s_Sample{};
sample_frames_type s_Frames{};
lighting_mode_type s_LightingMode = unoriented_lighting;

// Kinds index the sample's arrays, so both ends of the range are tested. After the report a setter
// stores nothing and a getter returns the zero vector.
bool Valid_kind(coord_kind_type kind) {
  if (kind >= 0 && kind < kCoordKinds) return true;
  OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
  return false;
}

bool Avail(quantity_type q, coord_kind_type kind) { return s_Sample.avail[q][kind]; }
vector_type& Slot(quantity_type q, coord_kind_type kind) { return s_Sample.value[q][kind]; }

// Marks this one slot only. Values already derived into other kinds stay cached, so a quantity
// that is to change within a sample has to be invalidated before it is set again.
void Store(quantity_type q, coord_kind_type kind, vector_type v) {
  Slot(q, kind) = v;
  s_Sample.avail[q][kind] = true;
}

// These two use their own stack and shader axes, because under uneven scaling or shear a normal
// does not transform as a direction does.
bool Normal_like(quantity_type q) { return q == normal_q || q == up_vector_q; }

// Maps v out of (to_outer) or into a frame, as a point for locations and as a vector otherwise.
void Map_axes(quantity_type q, vector_type* v, const coord_axes_type* axes, bool to_outer) {
  if (q == location_q)
    to_outer ? Transform_point_from_axes(v, axes) : Transform_point_to_axes(v, axes);
  else
    to_outer ? Transform_vector_from_axes(v, axes) : Transform_vector_to_axes(v, axes);
}

// Maps v through levels low to high of the quantity's stack: out of them from high down, or into them from
// low up. Level 0 is never applied; false when the levels are missing.
bool Map_levels(quantity_type q, vector_type* v, int low, int high, bool to_outer) {
  if (low < 1) low = 1;
  // An empty range succeeds with v unchanged, even without a stack. With object and primitive both
  // at height 3 the range is 4 to 3, and the two frames coincide; after Init_coords all heights
  // are 0, so world, object and primitive coincide.
  if (low > high) return true;
  const coord_stack_type* stack = Normal_like(q) ? s_Frames.normal_stack : s_Frames.coord_stack;
  // Tested before v is touched. The primitive height comes from the coordinate stack, so the
  // normal stack needs at least as many levels for normals to reach the primitive.
  if (!stack || high > stack->height) return false;
  // The order matters because the levels are nested: for levels 2 to 4 the outward walk applies 4,
  // 3, 2 and the inward walk 2, 3, 4.
  for (int i = 0; i <= high - low; i++) Map_axes(q, v, &stack->levels[to_outer ? high - i : low + i], to_outer);
  return true;
}

const coord_axes_type* Shader_axes(quantity_type q) {
  return Normal_like(q) ? &s_Frames.shader_normal_axes : &s_Frames.shader_axes;
}

// v through a transformation: a point with its origin, any other quantity along its three axes only.
vector_type Through(quantity_type q, vector_type v, const trans_type& t) {
  if (q == location_q) {
    Transform_point(&v, &t);
    return v;
  }
  return t.x_axis * v.x + t.y_axis * v.y + t.z_axis * v.z;
}

// Declared ahead because these two and Convert depend on each other: Convert needs the surface
// frame, and building that frame looks up a location through Convert.
bool Find_surface_to_shader();
bool Find_shader_to_surface();

// The shader tangent axes, from the primitive's (computed from the ray object when none were set).
bool Find_shader_uv_axes() {
  sample_frames_type& f = s_Frames;
  if (s_Sample.shader_uv_axes_avail) return true;
  if (!s_Sample.prim_uv_axes_avail) {
    if (!f.primitive) return false;
    // The primitive slots are read as they stand, without deriving them, so location and normal
    // must already have been set or derived in primitive coordinates.
    shading_calls.find_surface_vectors(f.primitive, Slot(location_q, primitive_coords),
                                       Slot(normal_q, primitive_coords), &f.prim_u_axis, &f.prim_v_axis);
    s_Sample.prim_uv_axes_avail = true;
  }
  // Works on copies, so the primitive axes survive. They are mapped as directions out to the
  // object frame and from there into the shader frame, and keep whatever length the mappings give
  // them.
  vector_type u = f.prim_u_axis, v = f.prim_v_axis;
  if (!Map_levels(direction_q, &u, f.object_height + 1, f.prim_height, true) ||
      !Map_levels(direction_q, &v, f.object_height + 1, f.prim_height, true))
    return false;
  Transform_vector_to_axes(&u, &f.shader_axes);
  Transform_vector_to_axes(&v, &f.shader_axes);
  f.shader_u_axis = u;
  f.shader_v_axis = v;
  s_Sample.shader_uv_axes_avail = true;
  return true;
}

// Derives the quantity in to from the value in from when that is available; normalises a derived normal
// when asked. False when nothing was derived.
bool Convert(quantity_type q, coord_kind_type to, coord_kind_type from, bool normalise) {
  if (!Avail(q, from)) return false;
  sample_frames_type& f = s_Frames;
  vector_type v = Slot(q, from);
  bool ok = true;
  // Each ordered pair of kinds has its own number: world from camera is 3 * 9 + 2 = 29, camera
  // from world 2 * 9 + 3 = 21. Only neighbouring kinds have a case; longer routes are made of
  // single steps by Lower_step and Higher_step.
  switch (to * kCoordKinds + from) {
    case display_coords * kCoordKinds + screen_coords:
      v = Screen_to_display(v);
      break;
    case screen_coords * kCoordKinds + display_coords:
      v = Display_to_screen(v);
      break;
    case screen_coords * kCoordKinds + camera_coords:
      v = Display_to_screen(g_pipeline.project_point ? g_pipeline.project_point(&v) : Project_point_to_point(&v));
      break;
    case camera_coords * kCoordKinds + screen_coords: {
      vector_type d = Screen_to_display(v);
      const projection_type& p = *current_projection_ptr;
      // A zero third component counts as depth 1 to keep the division below defined; a depth of 4
      // gives -0.25.
      float depth = d.z == 0.0f ? 1.0f : d.z;
      // Window pixels become offsets from the projection centre, with y flipped because display y
      // runs down: v_center 240 and d.y 100 give 140 upwards.
      v = Reverse_project_point_to_point({d.x - p.h_center, p.v_center - d.y, -1.0f / depth});
      break;
    }
    case camera_coords * kCoordKinds + world_coords:
      Map_axes(q, &v, &f.camera_axes, true);
      break;
    case world_coords * kCoordKinds + camera_coords:
      Map_axes(q, &v, &f.camera_axes, false);
      break;
    case world_coords * kCoordKinds + object_coords:
      ok = Map_levels(q, &v, f.world_height, f.object_height, true);
      break;
    case object_coords * kCoordKinds + world_coords:
      ok = Map_levels(q, &v, f.world_height, f.object_height, false);
      break;
    case object_coords * kCoordKinds + primitive_coords:
      ok = Map_levels(q, &v, f.object_height + 1, f.prim_height, true);
      break;
    case primitive_coords * kCoordKinds + object_coords:
      ok = Map_levels(q, &v, f.object_height + 1, f.prim_height, false);
      break;
    case object_coords * kCoordKinds + shader_coords:
      Map_axes(q, &v, Shader_axes(q), true);
      break;
    case shader_coords * kCoordKinds + object_coords:
      Map_axes(q, &v, Shader_axes(q), false);
      break;
    case shader_coords * kCoordKinds + surface_coords:
      ok = Find_surface_to_shader();
      if (ok) v = Through(q, v, f.surface_to_shader);
      break;
    case surface_coords * kCoordKinds + shader_coords:
      ok = Find_shader_to_surface();
      if (ok) v = Through(q, v, f.shader_to_surface);
      break;
    case uv_coords * kCoordKinds + primitive_coords:
      ok = f.primitive != nullptr;
      if (ok) v = shading_calls.find_uv_mapping(f.primitive, v);
      break;
    default:
      ok = false;
  }
  // A failed step leaves the target slot and its flag untouched, so callers judge success by the
  // flag.
  if (!ok) return false;
  // Only normals are brought back to unit length. Locations, directions and up vectors keep the
  // length the mapping gave them, even when normalise is set.
  if (normalise && q == normal_q) NormalizeInPlace(&v);
  Store(q, to, v);
  return true;
}

// The kinds that carry only locations, and conversions that need a projection.
bool Location_only(coord_kind_type kind) { return kind == display_coords || kind == screen_coords; }

bool Convert_projected(quantity_type q, coord_kind_type to, coord_kind_type from) {
  if (q != location_q || !current_projection_ptr) return false;
  return Convert(q, to, from, false);
}

// A normal sets its up vector and an up vector its normal, until the normal has been changed.
void Couple(quantity_type q, coord_kind_type kind) {
  // After a second normal the shading normal and the geometric normal differ on purpose, and
  // copying either way would lose one of them.
  if (s_Sample.normal_changed) return;
  if (q == normal_q && Avail(normal_q, kind)) Store(up_vector_q, kind, Slot(normal_q, kind));
  if (q == up_vector_q && Avail(up_vector_q, kind)) Store(normal_q, kind, Slot(up_vector_q, kind));
}

void Find_from_higher(quantity_type q, coord_kind_type kind);

void Lower_step(quantity_type q, coord_kind_type kind);
void Find_from_lower(quantity_type q, coord_kind_type kind) {
  Lower_step(q, kind);
  Couple(q, kind);
}

// Recurses towards display until it meets an available value, then converts one step at a time on
// the way back, caching each stage. A location set in camera coordinates and wanted in object
// coordinates is stored in world coordinates too. When nothing is found the flag simply stays
// false.
void Lower_step(quantity_type q, coord_kind_type kind) {
  if (Avail(q, kind)) return;
  switch (kind) {
    case display_coords:
      return;
    case screen_coords:
      Convert_projected(q, screen_coords, display_coords);
      return;
    case camera_coords:
      Find_from_lower(q, screen_coords);
      Convert_projected(q, camera_coords, screen_coords);
      return;
    case world_coords:
      Find_from_lower(q, camera_coords);
      Convert(q, world_coords, camera_coords, false);
      return;
    case object_coords:
      Find_from_lower(q, world_coords);
      Convert(q, object_coords, world_coords, true);
      return;
    case shader_coords:
      Find_from_lower(q, object_coords);
      // Object is where the two branches meet. A location known only in primitive coordinates
      // finds nothing on the way down to display, so it is brought to object from the primitive
      // side here and then converted to shader.
      Find_from_higher(q, object_coords);
      Convert(q, shader_coords, object_coords, true);
      return;
    case surface_coords:
      Find_from_lower(q, shader_coords);
      Convert(q, surface_coords, shader_coords, false);
      return;
    case primitive_coords:
      Find_from_lower(q, object_coords);
      Convert(q, primitive_coords, object_coords, false);
      return;
    case uv_coords:
      Find_from_lower(q, primitive_coords);
      // Only a location has texture parameters; without the test a direction or normal would be
      // handed to the texture mapping as if it were a point.
      if (q == location_q) Convert(q, uv_coords, primitive_coords, false);
      return;
  }
}

// The mirror of Lower_step, recursing away from display. Surface, primitive and uv end in the
// default case, since nothing is derived into them from above.
void Higher_step(quantity_type q, coord_kind_type kind) {
  if (Avail(q, kind)) return;
  switch (kind) {
    case display_coords:
      Find_from_higher(q, screen_coords);
      Convert_projected(q, display_coords, screen_coords);
      return;
    case screen_coords:
      Find_from_higher(q, camera_coords);
      Convert_projected(q, screen_coords, camera_coords);
      return;
    case camera_coords:
      Find_from_higher(q, world_coords);
      Convert(q, camera_coords, world_coords, false);
      return;
    case world_coords:
      Find_from_higher(q, object_coords);
      Convert(q, world_coords, object_coords, true);
      return;
    case object_coords:
      Find_from_higher(q, primitive_coords);
      // The primitive branch takes precedence; the shader branch is tried only when the primitive
      // side has no value.
      if (Avail(q, primitive_coords)) {
        Convert(q, object_coords, primitive_coords, true);
      } else {
        Find_from_higher(q, shader_coords);
        Convert(q, object_coords, shader_coords, true);
      }
      return;
    case shader_coords:
      Convert(q, shader_coords, surface_coords, true);
      return;
    default:
      return;
  }
}

void Find_from_higher(quantity_type q, coord_kind_type kind) {
  Higher_step(q, kind);
  Couple(q, kind);
}

// The quantity in the kind, derived when it can be.
vector_type Find_value(quantity_type q, coord_kind_type kind) {
  // Directions and normals have no window form, so the slot is returned as it is without a search.
  if (Location_only(kind) && q != location_q) return Slot(q, kind);
  Find_from_lower(q, kind);
  if (!Avail(q, kind)) Find_from_higher(q, kind);
  return Slot(q, kind);
}

bool Find_surface_to_shader() {
  sample_type& s = s_Sample;
  if (s.surface_to_shader_avail) return true;
  if (s.surface_disabled || !Find_shader_uv_axes()) return false;
  // Guards against endless recursion. Looking up the shader location may try to derive it from a
  // surface location, which needs this same frame; with the flag set that attempt fails and the
  // search ends.
  s.surface_disabled = true;
  vector_type origin = Find_value(location_q, shader_coords);
  s.surface_disabled = false;
  if (!Avail(location_q, shader_coords)) return false;
  vector_type x = s_Frames.shader_u_axis, y = s_Frames.shader_v_axis;
  NormalizeInPlace(&x);
  NormalizeInPlace(&y);
  // The frame sits at the sample with the unit tangents as x and y. They are not made
  // perpendicular, so the cross product has unit length only when they already are.
  s_Frames.surface_to_shader = {origin, x, y, Cross_product(x, y)};
  s.surface_to_shader_avail = true;
  return true;
}

bool Find_shader_to_surface() {
  if (s_Sample.shader_to_surface_avail) return true;
  if (!Find_surface_to_shader()) return false;
  Inverse_trans(&s_Frames.shader_to_surface, &s_Frames.surface_to_shader);
  s_Sample.shader_to_surface_avail = true;
  return true;
}

// The world normal turned against the sample's direction: the geometric normal itself, or a changed normal
// into the geometric normal's hemisphere.
void Orient_world_normal() {
  sample_type& s = s_Sample;
  if (!s.normal_oriented) {
    vector_type direction = Get_direction(world_coords);
    Find_value(up_vector_q, world_coords);
    vector_type& up = Slot(up_vector_q, world_coords);
    // A positive dot product means the normal points along the view direction, away from the
    // viewer: direction (0, 0, -1) with normal (0, 0, -1) gives 1, and the normal becomes (0, 0,
    // 1). The slot is changed in place so that later reads agree.
    if (Avail(up_vector_q, world_coords) && Dot_product(up, direction) > 0.0f) up = Reverse_vector(up);
    s.normal_oriented = true;
  }
  if (!Avail(up_vector_q, world_coords)) return;
  vector_type up = Slot(up_vector_q, world_coords);
  // Storing the turned vector as the normal too keeps the pair equal; otherwise Couple would copy
  // the unturned normal back over it at the next read.
  if (!s.normal_changed)
    Store(normal_q, world_coords, up);
  else if (Avail(normal_q, world_coords))
    Slot(normal_q, world_coords) = Vector_towards(Slot(normal_q, world_coords), up);
}

void Clear_quantity(quantity_type q) {
  for (bool& flag : s_Sample.avail[q]) flag = false;
}

}  // namespace

ray_kind_type ray_kind = shader_ray;

void Init_coords() {
  s_Sample = sample_type{};
  s_Frames = sample_frames_type{};
  // Unit axes make the shader and camera mappings identities until a caller supplies frames. The
  // lighting mode is kept apart and is not reset here.
  s_Frames.shader_axes = s_Frames.shader_normal_axes = s_Frames.camera_axes = unit_axes;
  s_Frames.surface_to_shader = s_Frames.shader_to_surface = unit_trans;
}

void Set_lighting_mode(lighting_mode_type mode) { s_LightingMode = mode; }
lighting_mode_type Get_lighting_mode() { return s_LightingMode; }

void Inval_coords() {
  sample_type& s = s_Sample;
  for (int q = 0; q < kQuantities; q++) Clear_quantity(quantity_type(q));
  s.distance_avail = false;
  s.prim_uv_axes_avail = s.shader_uv_axes_avail = false;
  s.surface_to_shader_avail = s.shader_to_surface_avail = false;
  // Clearing normal_set makes the next Set_normal count as the geometric normal again.
  s.normal_set = s.normal_changed = s.normal_oriented = false;
}

// Frames already built around the location, such as surface_to_shader, stay in force until
// Inval_coords.
void Inval_location() { Clear_quantity(location_q); }
// Leaves normal_set alone, so a normal set after this still counts as a second one and marks the
// normal changed.
void Inval_normal() { Clear_quantity(normal_q); }
void Inval_up_vector() { Clear_quantity(up_vector_q); }
void Inval_direction() { Clear_quantity(direction_q); }
void Inval_distance() { s_Sample.distance_avail = false; }

void Set_coord_stack_data(coord_stack_type* coord_stack, coord_stack_type* normal_stack, int object_height) {
  s_Frames.coord_stack = coord_stack;
  s_Frames.normal_stack = normal_stack;
  s_Frames.world_height = 1;
  s_Frames.object_height = object_height;
  // Read once at this call, so pushing or popping levels afterwards requires calling this again.
  s_Frames.prim_height = coord_stack ? Coord_stack_height(coord_stack) : 0;
}

void Set_shader_to_object(const coord_axes_type* shader_axes, const coord_axes_type* shader_normal_axes) {
  s_Frames.shader_axes = *shader_axes;
  s_Frames.shader_normal_axes = *shader_normal_axes;
}

void Set_surface_to_prim(const vector_type* u, const vector_type* v) {
  s_Frames.prim_u_axis = *u;
  s_Frames.prim_v_axis = *v;
  s_Sample.prim_uv_axes_avail = true;
}

// With these set, Find_shader_uv_axes returns at once and consults neither the primitive axes nor
// the ray object.
void Set_surface_to_shader(const vector_type* u, const vector_type* v) {
  s_Frames.shader_u_axis = *u;
  s_Frames.shader_v_axis = *v;
  s_Sample.shader_uv_axes_avail = true;
}

void Set_camera_to_world(const coord_axes_type* axes) { s_Frames.camera_axes = *axes; }
void Set_ray_object(ray_object_inst_type* object) { s_Frames.primitive = object; }

void Set_location(const vector_type* location, coord_kind_type kind) {
  if (Valid_kind(kind)) Store(location_q, kind, *location);
}

void Set_direction(const vector_type* direction, coord_kind_type kind) {
  if (Valid_kind(kind)) Store(direction_q, kind, *direction);
}

void Set_normal(const vector_type* normal, coord_kind_type kind) {
  if (!Valid_kind(kind)) return;
  vector_type n = *normal;
  NormalizeInPlace(&n);
  Store(normal_q, kind, n);
  // Setting (0, 0, 1) and then (0.6, 0, 0.8) shades with the second while the up vector stays (0,
  // 0, 1), which Orient_world_normal needs as its reference side.
  if (s_Sample.normal_set)
    s_Sample.normal_changed = true;
  else
    Store(up_vector_q, kind, n);
  s_Sample.normal_set = true;
}

void Set_distance(float distance) {
  s_Sample.distance = distance;
  s_Sample.distance_avail = true;
}

vector_type Get_location(coord_kind_type kind) {
  return Valid_kind(kind) ? Find_value(location_q, kind) : zero_vector;
}

vector_type Get_direction(coord_kind_type kind) {
  return Valid_kind(kind) ? Find_value(direction_q, kind) : zero_vector;
}

vector_type Get_normal(coord_kind_type kind) {
  if (!Valid_kind(kind)) return zero_vector;
  // Called to fill the slot; the result is dropped because orientation may rewrite that slot
  // before it is returned. Only the world kind is oriented.
  Find_value(normal_q, kind);
  if (kind == world_coords && (s_LightingMode == oriented_lighting || s_Sample.normal_changed))
    Orient_world_normal();
  return Slot(normal_q, kind);
}

float Get_distance() { return s_Sample.distance_avail ? s_Sample.distance : 0.0f; }
