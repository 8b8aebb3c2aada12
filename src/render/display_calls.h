// The calls the renderers make into the display library: its video windows, the vertex-array drawing and the
// layer and picking passes of the render traversal, and the texture and text updates of a picture. The display
// library installs them at start-up (Install_display); every program that opens windows or draws does so
// first. Until then the table holds missing_display_calls. Engine thread only.
#pragma once

#include <cstdint>

struct surface_type;
struct trans_stack_type;
struct trans_type;
struct object_attributes_type;
struct view_object_inst_type;

struct display_calls_type {
  // The video windows behind the display windows.
  void (*init_video)();
  int32_t (*open_video_window)(const char* name, int32_t width, int32_t height, int32_t h, int32_t v);
  void (*close_video_window)(int32_t id);
  void (*set_video_window)(int32_t id);
  void (*resize_video_window)(int32_t width, int32_t height, int32_t h, int32_t v);

  // Draws a surface on the vertex-array path; true when its lines wait for the lines walk.
  bool (*draw_array_surface)(surface_type* surface, const trans_type& object_trans, const object_attributes_type& a,
                             bool lit);
  // Draws a surface's edges on the vertex-array path; hidden: the lines of a line picture.
  void (*draw_array_edges)(surface_type* surface, const object_attributes_type& a, bool hidden);
  // Queue a surface, placed by the stack's top, for the overlay or the underlay pass.
  void (*add_overlay_object)(surface_type* surface, trans_stack_type* stack, const object_attributes_type& a);
  void (*add_underlay_object)(surface_type* surface, trans_stack_type* stack, const object_attributes_type& a);
  // Empty the overlay and underlay queues.
  void (*reset_overlay_objects)();
  void (*reset_underlay_objects)();
  // The selection name of the members drawn between a push and its pop.
  void (*push_name)(int32_t id);
  void (*pop_name)();
  // The picks requested for the frame, over the view tree under root.
  void (*run_picking)(view_object_inst_type* root);
  // The overlay and underlay passes before the main walk, and the translucent, toolbar and overlay passes after.
  void (*draw_layer_passes)();
  void (*draw_after_passes)();
  // Ends the depth slice whose walks were just drawn and starts the next nearer one; false after the last.
  bool (*next_depth_slice)();
  // Sets the backend lights, and draws the underlay queue.
  void (*set_lights)();
  void (*draw_underlay_objects)();
  void (*disable_fragment_program)();

  // Starts a picture's use of the overlay text fonts.
  void (*count_text_frame)();
};

// The table before the display library is installed: every call ends the run with a start-up error.
extern const display_calls_type missing_display_calls;

extern display_calls_type display_calls;

// Starts the video layer through the installed calls: the first of the picture units.
void Start_video();
