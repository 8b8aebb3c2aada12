// The picture driver: the seventeen steps of a frame, the eye's picture, and the window and viewing set-up.
#include "render/picture_driver.h"

#include <vector>

#include "render/backend.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "render/current_window.h"
#include "render/display_calls.h"
#include "foundation/errors.h"
#include "host/download_manager.h"
#include "host/frame_tracking.h"
#include "host/host_window.h"
#include "modeller/grid_prims.h"
#include "render/applet_calls.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/display_boxes.h"
#include "render/display_windows.h"
#include "render/frame_physics.h"
#include "render/graphics_pipeline.h"
#include "render/lights.h"
#include "render/projections.h"
#include "render/render_calls.h"
#include "render/render_traversal.h"
#include "render/scene_objects.h"
#include "render/show_b_rep.h"
#include "render/stereo.h"
#include "render/tracer_calls.h"
#include "render/view_builder.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_texture.h"

namespace {

// Hidden-line, shaded and shaded-line pictures draw with depth; point plots and wireframes do not.
bool Depth_mode() { return render_mode == hidden_line || render_mode == shaded || render_mode == shaded_line; }

// A shaded picture with no facets is ray traced. A hidden-line or shaded-line one draws its lines as with
// facets, its curved shapes tessellated with 4 as in a point plot or wireframe: a trace has no lines.
bool Ray_traced() { return render_mode == shaded && facets == 0; }

bool Tessellated_line_picture() { return facets == 0 && (render_mode == hidden_line || render_mode == shaded_line); }

// Step 4: the plug-in's drawing area into the applet's bound "width", "height", "h_center" and "v_center".
void Store_window_size_globals() {
  const backend_window* window = current_window_ptr;
  if (!g_IsPlugin || !window) return;
  applet_calls.store_window_size(window->width, window->height, window->half_width, window->half_height);
}

// Step 7: the resolved picture attributes, set or not, into the render state.
void Copy_picture_attributes(const object_attributes_type& a) {
  render_mode = a.render_mode;
  edge_mode = a.edge_mode;
  edge_orientation = a.edge_orientation;
  outline_kind = a.outline_kind;
  shading = a.shading;
  shadows = a.shadows;
  reflections = a.reflections;
  refractions = a.refractions;
  min_ray_weight_squared = min_ray_weight * min_ray_weight;
}

// Selects the buffer in *slot, resized to window_size when it has another size, or opens one there.
void Select_buffer(int32_t* slot, int (*open)(pixel_type), void (*set)(int), void (*resize)(int, pixel_type),
                   z_buffer_type* const* current) {
  if (*slot == 0) {
    *slot = open(window_size);
    return;
  }
  set(*slot);
  if ((*current)->size == window_size) return;
  resize(*slot, window_size);
}

// Step 8: the picture's depth and parity buffers, or its scan buffer.
void Select_picture_buffers(int32_t* z_buffer_slot, int32_t* parity_slot, int32_t* scan_buffer_slot) {
  if (Ray_traced()) {
    tracer_calls.select_scan_buffer(scan_buffer_slot, window_size);
    return;
  }
  Select_buffer(z_buffer_slot, Open_z_buffer, Set_z_buffer, Resize_z_buffer, &z_buffer_ptr);
  Select_buffer(parity_slot, Open_parity_buffer, Set_parity_buffer, Resize_parity_buffer, &parity_buffer_ptr);
}

// Screen cells of a ray-traced picture: only for one eye, in perspective, without small-feature bounds.
void Make_screen_cells() {
  Set_engine_projection();
  bool in_perspective = current_projection_ptr && current_projection_ptr->kind == perspective;
  if (!g_bUseStereo && in_perspective && min_feature_size == 0.0f) tracer_calls.make_boxel_space(eye_trans);
}

void Make_ray_structures() {
  tracer_calls.make_precalc();
  tracer_calls.make_voxel_space(&eye_trans);
}

// Step 9: the scene structures, by the first case that applies. Negative facets draw the preview in either
// buffer mode, as a single-buffered window draws them: only a trace goes without one.
void Prepare_scene() {
  if (!Depth_mode()) {
    Set_facets(facets > 0 ? facets : 4);
    Make_preview();
  } else if (facets > 0 || Tessellated_line_picture()) {
    // Secondary rays, shadow rays among them, need the ray structures.
    const bool secondary_rays = reflections || refractions || shadows;
    Set_facets(facets > 0 ? facets : 4);
    if (secondary_rays) tracer_calls.make_precalc();
    Make_preview();
    if (secondary_rays) tracer_calls.make_voxel_space(&eye_trans);
  } else if (facets == 0 && (Get_buffer_mode() == double_buffered || min_feature_size != 0.0f)) {
    Set_facets(facets);
    Make_ray_structures();
    Make_screen_cells();
  } else {
    Set_facets(4);
    tracer_calls.make_precalc();
    Make_preview();
    tracer_calls.make_voxel_space(&eye_trans);
    Make_screen_cells();
  }
}

// Steps 6 to 10: the picture's attributes resolved into the render state, its buffers and its structures.
void Prepare_picture(int32_t* z_buffer_slot, int32_t* parity_slot, int32_t* scan_buffer_slot) {
  object_attributes_type resolved;
  resolved = *Top_attributes(model_attr_stack_ptr);
  Copy_picture_attributes(resolved);
  if (Depth_mode()) Select_picture_buffers(z_buffer_slot, parity_slot, scan_buffer_slot);
  Prepare_scene();
}

bool Incremental() { return animating && frame_number > starting_frame_number && min_feature_size != 0.0f; }

// The trace of one scan order, with dynamic colours for the progressive ones when nothing is bounded.
void Trace_in_order(bool incremental) {
  bool dynamic = min_feature_size == 0.0f && show_pictures;
  if (dynamic) Set_dynamic_color_selection();
  if (scanning == ordered_scanning)
    tracer_calls.ordered_raytrace(incremental);
  else
    tracer_calls.random_raytrace(incremental);
  if (dynamic) Set_normal_color_selection();
}

// Step 15, ray traced: the show before the trace and the trace's own updates complete no picture.
void Ray_trace_picture(bool incremental) {
  OVPartialShow partial(get_current_window_hwnd());
  Set_persistent_display(true);
  Show_window();
  switch (scanning) {
    case linear_scanning:
      tracer_calls.linear_raytrace();
      break;
    case ordered_scanning:
    case random_scanning:
      Trace_in_order(incremental);
      break;
    default:
      OVError(kErrBadCase, scanning, __FILE__, __LINE__, nullptr);
  }
  tracer_calls.free_boxel_space();
  backend.Restore_window();
}

void Clear_to_background() {
  Set_video_dither(false);
  backend.Set_color(background_color.red, background_color.green, background_color.blue);
  Clear_window();
}

void Stereo_picture() {
  Clear_to_background();
  backend.Set_stereo_buffer(1);
  Render_picture(left_eye_trans);
  backend.Set_stereo_buffer(2);
  Render_picture(right_eye_trans);
  backend.Set_stereo_buffer(0);
}

// Steps 3 to 16 of a visible window.
void Draw_visible_picture(int32_t* z_buffer_slot, int32_t* parity_slot, int32_t* scan_buffer_slot) {
  Store_window_size_globals();
  bool was_rendering = rendering;
  rendering = true;
  Prepare_picture(z_buffer_slot, parity_slot, scan_buffer_slot);
  z_texture_type::UpdateTextures();
  display_calls.count_text_frame();
  bool depth = Depth_mode();
  if (depth) {
    Copy_lights(geometry_scene_ptr, unit_trans);
    tracer_calls.make_luxel_space();
  }
  bool incremental = Incremental();
  if (Ray_traced())
    Ray_trace_picture(incremental);
  else if (g_bUseStereo)
    Stereo_picture();
  else
    Render_picture(eye_trans);
  rendering = was_rendering;
  if (depth) Free_lights();
  Show_window();
}

// A light's brightness: its axes' length over √3, so a light scaled by s has brightness s.
float Brightness(const trans_type& t) {
  float sum = Dot_product(t.x_axis, t.x_axis) + Dot_product(t.y_axis, t.y_axis) + Dot_product(t.z_axis, t.z_axis);
  return std::sqrt(sum) / 1.7320508075688772f;
}

void Copy_light(const object_inst_type* inst, const trans_type& t) {
  color_type color = inst->attributes ? inst->attributes->color : color_type{};
  float brightness = Brightness(t);
  switch (inst->kind) {
    case point_light:
      Make_point_light(t.origin, brightness, color, inst->shadows);
      return;
    case distant_light:
      Make_distant_light(t.origin, t.z_axis, brightness, color, inst->shadows);
      return;
    case spot_light:
      Make_spot_light(t.origin, t.z_axis, brightness, inst->spot_angle, color, inst->shadows);
      return;
    default:
      return;
  }
}

}  // namespace

void Init_picture_driver() { Init_render_calls(); }

void Draw_picture(int32_t* z_buffer_slot, int32_t* parity_slot, int32_t* scan_buffer_slot) {
  Record_render_call(draw_picture_call, frame_number);
  if (frame_physics.step) frame_physics.step();
  if (OVIsWindowVisible()) Draw_visible_picture(z_buffer_slot, parity_slot, scan_buffer_slot);
  End_frame();
}

void Render_picture(trans_type eye) {
  Clear_to_background();
  switch (render_mode) {
    case pointplot:
    case wireframe:
      Show_scene(viewing_scene_ptr, &eye, -1);
      return;
    case hidden_line:
    case shaded:
    case shaded_line:
      Render_scene(viewing_scene_ptr, eye);
      return;
  }
  OVError(kErrBadCase, render_mode, __FILE__, __LINE__, nullptr);
}

// Depth first with a stack of its own, so that objects nested however deep enter no deeper into the call stack.
void Copy_lights(object_inst_type* first, trans_type parent) {
  struct level_type {
    object_inst_type* inst;  // the next instance of the level's list
    trans_type parent;       // what places the list
  };
  std::vector<level_type> levels{{first, parent}};
  while (!levels.empty()) {
    object_inst_type* inst = levels.back().inst;
    if (!inst) {
      levels.pop_back();
      continue;
    }
    levels.back().inst = inst->next;
    trans_type t = inst->trans;
    Transform_trans(&t, &levels.back().parent);
    if (inst->kind == complex_object) {
      if (inst->decl && inst->decl->has_lights) levels.push_back({inst->decl->first, t});
    } else {
      Copy_light(inst, t);
    }
  }
}

void Set_window_viewing() {
  Record_render_call(set_window_viewing_call, 0);
  screen_pixel_aspect_ratio = static_cast<float>(static_cast<double>(v_screen_size) / h_screen_size);
  pixel_aspect_ratio = screen_physical_aspect_ratio / screen_pixel_aspect_ratio;
  if (current_projection_ptr) Free_projection(&current_projection_ptr);
  if (current_viewport_ptr) Free_viewport(&current_viewport_ptr);
  current_projection_ptr =
      New_projection(projection_kind, field_of_view, To_screen_box({0, 0}, window_size), pixel_aspect_ratio);
  current_viewport_ptr = New_viewport(current_projection_ptr);
  Set_eye();
}

void Init_window(const char* name, int32_t* window_slot) {
  Set_buffer_mode(double_buffer_mode ? double_buffered : single_buffered);
  Set_show_mode(show_in_video_window);
  Set_raster_save_mode(save_pictures ? save_raster : no_raster_save);
  if (*window_slot != 0)
    Set_window(*window_slot);
  else
    *window_slot = Open_window(name, window_size, window_placement);
  Record_render_call(init_window_call, *window_slot);
}
