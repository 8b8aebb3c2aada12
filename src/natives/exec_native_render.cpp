// The shading-context and render natives: translations between the applet's conventions and the shading
// sample, the lights of the shaded point, text overlays and the manual near and far planes.
#include "natives/exec_native_render.h"

#include <string>

#include "render/backend.h"
#include "display/overlay_text.h"
#include "foundation/errors.h"
#include "foundation/engine_lock.h"
#include "raytrace/illumination.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "foundation/stack_mutex.h"
#include "raytrace/light_grid.h"
#include "raytrace/shader_state.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

// Engine kinds by applet kind 1 to 7.
constexpr coord_kind_type kAppletCoordKinds[] = {display_coords, screen_coords, camera_coords, world_coords,
                                                 shader_coords,  surface_coords, uv_coords};

coord_kind_type Kind_param(long* counter) { return Applet_coord_kind(Get_integer_param(counter)); }

// Stops the run unless a shader is being evaluated by the renderer; then whether a shadow ray is shaded.
bool Shading_for_shadow_ray() {
  if (!rendering) Runtime_error("Cannot call a shader directly.");
  return Is_shadow_ray();
}

// What of reads of the light whose index is the parameter, at the shaded point's world location; none for a
// shadow ray or an index that selects no light.
template <class T, class Of>
T Of_indexed_light(T none, Of of) {
  long counter = 1;
  int32_t index = Get_integer_param(&counter);
  if (Shading_for_shadow_ray()) return none;
  vector_type location = Get_location(world_coords);
  light_type* light = Index_light(index);
  return light ? of(light, &location) : none;
}

// Reads a kind and a vector, forgets the quantity in every kind and sets it in that one.
template <class Inval, class Set>
void Set_sample_value(Inval inval, Set set) {
  long counter = 1;
  int32_t kind = Get_integer_param(&counter);
  vector_type value = Get_vector_param(&counter);
  inval();
  coord_kind_type mapped = Applet_coord_kind(kind);
  set(&value, mapped);
}

}  // namespace

void Init_exec_native_render() {}

coord_kind_type Applet_coord_kind(int32_t kind) {
  if (kind < 1 || kind > int32_t(std::size(kAppletCoordKinds))) {
    OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
    return world_coords;
  }
  return kAppletCoordKinds[kind - 1];
}

void Eval_location() {
  long counter = 1;
  Push_vector_operand(Get_location(Kind_param(&counter)));
}

void Eval_normal() {
  long counter = 1;
  Push_vector_operand(Get_normal(Kind_param(&counter)));
}

void Eval_direction() {
  long counter = 1;
  Push_vector_operand(Get_direction(Kind_param(&counter)));
}

void Eval_distance() { Push_scalar_operand(Get_distance()); }

void Exec_set_location() { Set_sample_value(Inval_location, Set_location); }

void Exec_set_normal() { Set_sample_value(Inval_normal, Set_normal); }

void Exec_set_direction() { Set_sample_value(Inval_direction, Set_direction); }

void Exec_set_distance() {
  long counter = 1;
  float distance = Get_scalar_param(&counter);
  Inval_distance();
  Set_distance(distance);
}

void Eval_light_number() { Push_integer_operand(Shading_for_shadow_ray() ? 0 : Get_light_number()); }

void Eval_light_direction() { Push_vector_operand(Of_indexed_light(zero_vector, Get_light_direction)); }

void Eval_light_intensity() {
  Push_color_operand(Of_indexed_light(black_color, [](light_type* light, const vector_type* location) {
    return Attributed_light_intensity(light, location, &current_attributes);
  }));
}

void Eval_diffuse() { Push_color_operand(Diffuse_illumination(&current_attributes)); }

void Eval_specular() {
  long counter = 1;
  float power = Get_scalar_param(&counter);
  Push_color_operand(Specular_illumination(&current_attributes, power));
}

void Eval_ray_inside() { Push_boolean_operand(ray_inside); }

void Eval_shadow_ray() { Push_boolean_operand(ray_kind == shadow_ray); }

void Eval_reflection_level() { Push_integer_operand(reflection_level); }

void Eval_refraction_level() { Push_integer_operand(refraction_level); }

void Eval_reflect() {
  long counter = 1;
  color_type weight = Get_color_param(&counter);
  Push_color_operand(Reflected_ray_color(weight));
}

void Eval_refract() {
  long counter = 1;
  float index = Get_scalar_param(&counter);
  color_type weight = Get_color_param(&counter);
  Push_color_operand(Refracted_ray_color(index, weight));
}

void Exec_overlay_text() {
  long counter = 1;
  std::string text, font;
  Get_string_param(&text, &counter);
  vector_type position = Get_vector_param(&counter);
  Get_string_param(&font, &counter);
  bool bold = Get_boolean_param(&counter);
  bool italic = Get_boolean_param(&counter);
  bool underline = Get_boolean_param(&counter);
  int32_t size = Get_integer_param(&counter);
  auto h_align = OVHTextAlign(Get_integer_param(&counter));
  auto v_align = OVVTextAlign(Get_integer_param(&counter));
  color_type color = Get_color_param(&counter);
  bool transparent = Get_boolean_param(&counter);
  color_type background = Get_color_param(&counter);
  OVStackMutex drawing(g_Lock, !g_Lock.HeldByCaller());  // the host thread resizes the current window under it
  ScreenToRaster(&position.x, &position.y, window_size);
  backend.Draw_text(text.c_str(), &position, font.c_str(), bold, underline, italic, size, h_align, v_align, &color,
                    transparent, &background);
}

void Exec_set_manual_near_far_planes() {
  long counter = 1;
  g_manualNearFar = Get_boolean_param(&counter);
  g_z_near = Get_scalar_param(&counter);
  g_z_far = Get_scalar_param(&counter);
}
