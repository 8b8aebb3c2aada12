// The record of one open display window and its dirty rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "host/window_attributes.h"
#include "render/backend.h"

class OVAlphaVertexBuffer;
class OVLightSet;
class OVMaterialSet;
class OVOverlayInstruction;
class OVVertexBuffer;
class OVHostWindow;

// An inclusive pixel rectangle; empty is min 0x7fff, max -0x8000.
struct OV_screen_box_type {
  int32_t min_x;
  int32_t min_y;
  int32_t max_x;
  int32_t max_y;
};

// The dirty rectangles of one frame buffer of the software rasteriser.
struct DIB_Manager {
  OV_screen_box_type current;  // drawn since the last clear
  OV_screen_box_type previous;  // drawn before the last clear, still to erase
  OV_screen_box_type shown;     // the area to present
  bool changed;                 // something was drawn into the boxes
  bool shown_valid;             // the shown box holds an area
  uint32_t clear_color;         // packed 0x00RRGGBB of the last clear
};

// One open window. Created by Open_video_window, deleted by Close_video_window.
struct backend_window {
  int32_t id;                        // 1..64, the index in the window table
  bool open;                         // the rasteriser has opened it; only then can it be made current
  OVHostWindow* host_window;         // the platform window it draws into
  int32_t width, height;             // pixels
  int32_t half_width, half_height;   // width / 2, height / 2
  int32_t right, bottom;             // left + width - 1, top + height - 1
  int32_t left, top;                 // the centre given at open minus the half sizes
  z_texture_type* current_texture;   // the backend's current texture
  bool changed;                      // drawn since the last show
  int32_t pen_h, pen_v;              // the 2-D pen of Move_to and Draw_to
  backend_projection projection;     // the last projection loaded
  bool double_buffer;                // double buffering on
  float red, green, blue;            // the current colour, each 0..1
  uint32_t packed_color;             // the same colour as 0x00RRGGBB
  uint32_t pixel_color;              // the same colour as a pixel value of the frame buffer's depth
  DIB_Manager dib[2];                // the dirty rectangles of the two frame buffers
  DIB_Manager* dib_current;          // the active one, initially dib[0]
  OV_screen_box_type pending_box;    // drawn by the window's own overlays since the last update
  bool persistent_display;           // persistent display on
  void* frame_buffer;                // pixel (0, 0) of the software frame buffer, rows top to bottom
  int32_t frame_stride;              // elements per frame-buffer row
  int32_t frame_width, frame_height;  // the size the frame and depth buffers were made for
  bool dithering;                    // dithering on
  bool dynamic_color_selection;      // dynamic colour selection on
  uint32_t frames_shown;             // frames shown (benchmark)
  double first_frame_time;           // seconds of the first shown frame, 0 before it (benchmark)
  double last_frame_time;            // seconds of the last shown frame (benchmark)
  OVMaterialSet* material_set;       // OpenGL: the materials batched triangles are grouped by
  OVVertexBuffer* vertex_buffer;     // OpenGL: the opaque triangles waiting to be drawn
  OVAlphaVertexBuffer* alpha_buffer;  // OpenGL: the transparent triangles waiting to be drawn
  OVLightSet* light_set;             // OpenGL: the lights of lit materials
  color_type* fog_color;             // owned copy; null when fog is off
  float fog_distance;                // fog distance
  bool z_hardware;                   // z-pipeline primitives are drawn through slots 24 to 27
  std::vector<OVOverlayInstruction*>* overlays;  // queued overlays, in order, owned; null until the first
  window_attribute_slots attribute_data;  // one per registered client
  uint32_t* z_allocation;            // the depth block with its border, or null
  uint32_t* z_origin;                // the depth entry of pixel (0, 0)
  int32_t z_stride;                  // depth entries per row
  float z_scale;                     // depth scale: 4294967295 / (far - near), 0 before a projection
  float z_offset;                    // depth offset: -near, 0 before a projection
};
