// The shader state stack, secondary ray colours, reflection, refraction and fog.
#include "raytrace/shader_state.h"

#include <cmath>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "raytrace/illumination.h"
#include "raytrace/last_hit.h"
#include "raytrace/light_grid.h"
#include "raytrace/normals.h"
#include "raytrace/surface_colors.h"
#include "render/kind_colors.h"
#include "render/render_state.h"
#include "render/shading_calls.h"

// Follows a ray through mirrors and glass by shading each hit under one set of globals, kept on a
// fixed stack while a nested ray runs. Reflected_ray_color and Refracted_ray_color save the
// sample, lower its weight, trace from its world location, scale the result and restore the
// sample. Each save therefore needs its restore on the same path. The two level counters are not
// on the stack: the function that raises one lowers it again after the trace. Init_shading puts
// the globals in their starting state.
color_type current_ray_weight = white_color;
int32_t reflection_level = 0;
int32_t refraction_level = 0;
hierarchical_object_type current_source_obj{};
bool ray_inside = false;
float shader_t = 0.0f;
float shader_tmax = 1e38f;
const object_attributes_type current_attributes{};

namespace {

// One saved state.
struct shader_state_type {
  vector_type location, normal, direction;  // the sample's world values
  float distance;                           // and its distance
  hierarchical_object_type source;          // current_source_obj
  face_type* source_face;                   // source_face_ptr
  point_type* source_point;                 // source_point_ptr
  color_type weight;                        // current_ray_weight
  ray_kind_type kind;                       // ray_kind
  bool inside;                              // ray_inside
  float t, tmax;                            // shader_t, shader_tmax
};

// Entry 0 is never written: the next free entry starts at 1.
shader_state_type s_Stack[kMaxShaderStates + 1];
// Runs from 1 (empty) to kMaxShaderStates + 1 (full, entries 1 to 255 in use), so the number of
// saved states is this less one.
int32_t s_StackPtr = 1;

// Left squared because it is compared with min_ray_weight_squared, which saves a square root per
// ray.
float Squared_length(color_type c) { return c.red * c.red + c.green * c.green + c.blue * c.blue; }

// Whether the stack has room for a reflected or refracted ray's state and, after it, a shadow ray's: depth
// limits above the stack stop the ray where it ends.
bool Room_for_nested_ray() { return s_StackPtr - 1 < kMaxShaderStates - 1; }

// A secondary ray's weight starts white on a primary sample (nothing saved yet).
void Start_weight() {
  // With a state saved, the weight already holds the factors of the outer rays and must stay: two
  // nested mirrors of 0.5 leave 0.25.
  if (s_StackPtr == 1) current_ray_weight = white_color;
}

// Reads the location from the current sample, so call it while that sample is still in place and
// after the weight and level are set.
color_type Trace_from_sample(vector_type direction) {
  vector_type origin = Get_location(world_coords);
  ray_type ray = To_ray(&origin, &direction);
  return Trace_secondary_ray(&ray, 1e-6f, shader_tmax, &current_source_obj);
}

// The direction of the refracted ray, by the kind of ray refracted.
vector_type Refracted_direction(vector_type direction, float index) {
  // Changes made here to ray_inside and shader_tmax last only until the caller's
  // Restore_shader_state.
  switch (ray_kind) {
    case shadow_ray:
      ray_inside = !ray_inside;
      // The ray goes on from the hit, so the stretch already covered comes off its limit: a limit
      // of 10 with a hit at 4 leaves 6.
      shader_tmax -= shader_t;
      return direction;
    case shader_ray:
      if (index == 1.0f) {
        // Refract returns early for index 1 without toggling, so the crossing has to be recorded
        // here.
        ray_inside = !ray_inside;
        return direction;
      } else {
        vector_type bent = Refract(direction, Get_normal(world_coords), index);
        NormalizeInPlace(&bent);
        // The bent ray gets the incoming direction's length back, so distances counted in
        // multiples of the direction keep their scale.
        return bent * Vector_length(direction);
      }
  }
  OVError(kErrBadCase, ray_kind, __FILE__, __LINE__, nullptr);
  return direction;
}

constexpr shading_calls_type kShadingCalls = {.surface_color = Eval_surface_color,
                                              .shader_color = Eval_shader_color,
                                              .material_color = Eval_material_color,
                                              .fast_material_color = Fast_eval_material_color,
                                              .lambertian_color = Eval_lambertian_color,
                                              .fast_lambertian_color = Fast_eval_lambertian_color,
                                              .set_lighting_point = Set_lighting_point,
                                              .find_surface_vectors = Find_surface_vectors,
                                              .find_uv_mapping = Find_uv_mapping};

}  // namespace

void Init_shading() {
  shading_calls = kShadingCalls;
  s_StackPtr = 1;
  ray_kind = shader_ray;
  reflection_level = refraction_level = 0;
  Init_hierarchical_obj(&current_source_obj);
  shader_t = 0.0f;
  shader_tmax = 1e38f;
  current_ray_weight = white_color;
  ray_inside = false;
}

// Copies the sample and globals without changing them, so the caller can go on reading the same
// sample after the push.
void Save_shader_state() {
  if (s_StackPtr > kMaxShaderStates) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "shader stack overflow");
    return;
  }
  vector_type location = Get_location(world_coords);
  vector_type normal = Get_normal(world_coords);
  vector_type direction = Get_direction(world_coords);
  shader_state_type& s = s_Stack[s_StackPtr++];
  s.location = location;
  s.normal = normal;
  s.direction = direction;
  s.distance = Get_distance();
  Copy_hierarchical_obj(&s.source, current_source_obj);
  s.source_face = source_face_ptr;
  s.source_point = source_point_ptr;
  s.weight = current_ray_weight;
  s.kind = ray_kind;
  s.inside = ray_inside;
  s.t = shader_t;
  s.tmax = shader_tmax;
}

void Restore_shader_state() {
  if (s_StackPtr <= 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "shader stack underflow");
    return;
  }
  const shader_state_type& s = s_Stack[--s_StackPtr];
  // Must come before the setters, since it forgets the very values they store; it also drops what
  // the nested ray left in the other coordinate kinds.
  Inval_coords();
  Set_location(&s.location, world_coords);
  Set_normal(&s.normal, world_coords);
  Set_direction(&s.direction, world_coords);
  Set_distance(s.distance);
  Copy_hierarchical_obj(&current_source_obj, s.source);
  source_face_ptr = s.source_face;
  source_point_ptr = s.source_point;
  current_ray_weight = s.weight;
  ray_kind = s.kind;
  ray_inside = s.inside;
  shader_t = s.t;
  shader_tmax = s.tmax;
}

int32_t Shader_states_saved() { return s_StackPtr - 1; }

bool Is_shadow_ray() {
  switch (ray_kind) {
    case shader_ray:
      return false;
    case shadow_ray:
      return true;
  }
  OVError(kErrBadCase, ray_kind, __FILE__, __LINE__, nullptr);
  // After the error, an unknown kind is answered as a shadow ray.
  return true;
}

void Write_ray_kind(ray_kind_type kind) {
  switch (kind) {
    case shader_ray:
      OVPrintf("shader_ray");
      return;
    case shadow_ray:
      OVPrintf("shadow_ray");
      return;
  }
  OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
}

color_type Reflected_ray_color(color_type reflectivity) {
  if (!rendering) return black_color;
  if (ray_kind == shadow_ray) return black_color;
  if (ray_kind != shader_ray) {
    OVError(kErrBadCase, ray_kind, __FILE__, __LINE__, nullptr);
    return black_color;
  }
  Start_weight();
  // Tested before saving, because the nested ray needs one entry for this state and one more for a
  // shadow ray from its hit.
  if (!Room_for_nested_ray()) return background_color * reflectivity;
  Save_shader_state();
  color_type result = background_color;
  if (reflections && reflection_level < max_reflections) {
    // Changed only after the save, so the restore brings back the sample's own weight for its next
    // secondary ray.
    current_ray_weight = current_ray_weight * reflectivity;
    if (Squared_length(current_ray_weight) > min_ray_weight_squared) {
      vector_type direction = Get_direction(world_coords), normal = Get_normal(world_coords);
      reflection_level++;
      result = Trace_from_sample(Reflect(&direction, &normal));
      reflection_level--;
    }
  }
  // Applies the factor once, to a traced colour and to the background of a stopped ray alike.
  result = result * reflectivity;
  Restore_shader_state();
  return result;
}

// Unlike reflection, this lets shadow rays through: they keep their direction, and their weight is
// filtered by transmission at each surface crossed.
color_type Refracted_ray_color(float index, color_type transmission) {
  if (!rendering) return black_color;
  Start_weight();
  if (!Room_for_nested_ray()) return background_color * transmission;
  Save_shader_state();
  current_ray_weight = current_ray_weight * transmission;
  color_type result = background_color;
  if (refractions && refraction_level < max_refractions &&
      Squared_length(current_ray_weight) > min_ray_weight_squared) {
    vector_type direction = Get_direction(world_coords);
    refraction_level++;
    result = Trace_from_sample(Refracted_direction(direction, index));
    refraction_level--;
  }
  result = result * transmission;
  Restore_shader_state();
  return result;
}

color_type Fast_reflected_ray_color(color_type reflectivity) { return background_color * reflectivity; }

// Taking away the part along the normal once would leave the direction lying in the surface;
// taking it away twice turns that part round.
vector_type Reflect(const vector_type* direction, const vector_type* normal) {
  return *direction - Parallel(*direction, *normal) * 2.0f;
}

// Splits the unit direction into p along the normal and t across it, then rescales t alone to
// reach the new angle. The normal must be of unit length, but may face either way, since p follows
// the sign of l.
vector_type Refract(vector_type direction, vector_type normal, float index) {
  if (index == 1.0f) return direction;
  vector_type d = direction;
  NormalizeInPlace(&d);
  float l = Dot_product(d, normal);
  vector_type p = normal * l;
  vector_type t = d - p;
  float m = Vector_length(t);
  // A head-on ray does not bend, and the division by m below would have no meaning for it.
  if (m == 0.0f) {
    ray_inside = !ray_inside;
    return d;
  }
  // Snell's law, with m as the sine of the incoming angle. For index 1.5, a sine of 0.6 becomes
  // 0.4 going in and 0.9 coming out, while 0.7 coming out gives 1.05 and is mirrored.
  float r = ray_inside ? index * m : m / index;
  // Returns before the toggle because a mirrored ray stays on its side, and keeps the square root
  // below above zero.
  if (r >= 1.0f) return Reflect(&d, &normal);
  ray_inside = !ray_inside;
  // The first factor is the tangent of the new angle; times the length of p it gives the sideways
  // length wanted, and dividing by m makes it a scale for t. With m 0.6, l 0.8 and r 0.4, s is
  // about 0.58.
  float s = (r / std::sqrt(1.0f - r * r)) * std::fabs(l) / m;
  return p + t * s;
}

float Fresnel_reflectance(float reflectance, float angle) {
  // Works back from the reflectance to a refractive index; the 0.99 keeps c below 1, so a
  // reflectance of 1 does not divide by zero. A reflectance of 0.04 gives an index of about 1.5.
  double c = std::sqrt(0.99 * reflectance);
  double n = (1.0 + c) / (1.0 - c);
  double a = angle;
  double b = std::asin(std::sin(a) / n);
  double sin_ratio = std::sin(a - b) / std::sin(a + b);
  double tan_ratio = std::tan(a - b) / std::tan(a + b);
  return float(0.5 * (sin_ratio * sin_ratio + tan_ratio * tan_ratio));
}

color_type Fog(color_type color, color_type fog_color, float distance, float fog_factor) {
  if (fog_factor == 0.0f) return color;
  // The share of the surface colour that survives: at a distance equal to fog_factor it is about
  // 0.37, and the fog supplies the other 0.63.
  float f = 1.0f / std::exp(distance / fog_factor);
  return color * f + fog_color * (1.0f - f);
}
