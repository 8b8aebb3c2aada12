// The software rasteriser as a backend.
#include "raster/t3d_backend.h"

#include <utility>
#include <vector>

#include "render/backend_window.h"
#include "display/overlay_text.h"
#include "display/rasterizers.h"
#include "display/screen_boxes.h"
#include "render/video_settings.h"
#include "render/z_texture.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "host/host_window.h"
#include "raster/t3d_3d.h"
#include "raster/t3d_depth.h"
#include "raster/t3d_draw.h"
#include "raster/t3d_pixels.h"
#include "raster/t3d_texture.h"
#include "render/stereo.h"

// Runs software-drawn windows behind the backend table, whose template here is dib_transport with
// four operations replaced. Preparing the rasteriser copies the template over the table, opening a
// window gives it buffers, and making it current fills the drawing slots for dibDepth and the
// window's texture. Drawing goes into the frame buffer, which is handed to the host window when
// shown. Buffer sizes and pixel types both follow the global dibDepth, so it has to stay the same
// while a window has buffers. Showing, updating and stereo work on current_window_ptr, so a window
// must be current first.
const backend_type t3d_transport = [] {
  backend_type transport = dib_transport;
  transport.Close_window = Close_t3d_window;
  transport.Make_window_current = Make_t3d_window_current;
  transport.Delete_texture = Delete_t3d_texture;
  transport.Get_caps = Get_t3d_caps;
  return transport;
}();

namespace {

// The operations of one pixel depth.
struct t3d_depth_set_type {
  // The sets below are filled by position, and several members share a signature, so a swapped
  // pair such as line and rect would still compile; keep the order the same in all three.
  void (*set_color)(float, float, float);
  void (*clear_window)();
  void (*draw_to)(int, int);
  void (*h_line)(int, int, int);
  void (*line)(int, int, int, int);
  void (*span)(int, int, int, float, float, float);
  void (*pixel)(int, int);
  void (*rect)(int, int, int, int);
  void (*line_3d)();
  void (*polygon)();
  void (*textured_polygon)();
  void (*transparent_polygon)();
};

const t3d_depth_set_type kDepth8 = {
    Set_t3d_color8, Clear_t3d_window8, T3D_Draw_to8, Draw_t3d_h_line8, Draw_t3d_line8, Draw_t3d_span8,
    Draw_t3d_pixel8, Draw_t3d_rect8, Draw_t3d_3d_line8, Draw_t3d_3d_polygon8, Draw_t3d_3d_textured_polygon8,
    Draw_t3d_3d_transparent_textured_polygon8};
const t3d_depth_set_type kDepth16 = {
    Set_t3d_color16, Clear_t3d_window16, T3D_Draw_to16, Draw_t3d_h_line16, Draw_t3d_line16, Draw_t3d_span16,
    Draw_t3d_pixel16, Draw_t3d_rect16, Draw_t3d_3d_line16, Draw_t3d_3d_polygon16, Draw_t3d_3d_textured_polygon16,
    Draw_t3d_3d_transparent_textured_polygon16};
const t3d_depth_set_type kDepth24 = {
    Set_t3d_color, Clear_t3d_window24, T3D_Draw_to24, Draw_t3d_h_line24, Draw_t3d_line24, Draw_t3d_span24,
    Draw_t3d_pixel24, Draw_t3d_rect24, Draw_t3d_3d_line24, Draw_t3d_3d_polygon24, Draw_t3d_3d_textured_polygon24,
    Draw_t3d_3d_transparent_textured_polygon24};

// The set of a depth, or null for a depth the rasteriser does not draw.
const t3d_depth_set_type* Depth_set(int32_t depth) {
  switch (depth) {
    case 8: return &kDepth8;
    case 16: return &kDepth16;
    case 24:
    case 32: return &kDepth24;
    // InstallBackendFuncs then leaves the colour and 2-D drawing slots, and the 3-D line slot, as
    // they were.
    default: return nullptr;
  }
}

void Make_buffers(backend_window* window) {
  // Widened to size_t before multiplying, so a large window does not overflow int; 640 by 480
  // pixels of 4 bytes take 1228800 bytes.
  size_t bytes = size_t(window->width) * size_t(window->height) * size_t(T3d_element_size(dibDepth));
  window->frame_buffer = OVMalloc(bytes);
  Check_allocation(window->frame_buffer, __FILE__, __LINE__);
  window->frame_stride = window->width;
  // The size the buffers were made for; Make_t3d_window_current compares it with the window's size
  // to see whether they must be remade.
  window->frame_width = window->width;
  window->frame_height = window->height;
  Allocate_z_buffer(window);
}

void Free_buffers(backend_window* window) {
  OVFree(window->frame_buffer);
  // Null marks the window as having no buffer, which Present and Make_t3d_window_current test for.
  window->frame_buffer = nullptr;
  Free_z_buffer(window);
}

// The frame buffer as 0x00RRGGBB pixels, stride the width.
template <class P>
std::vector<uint32_t> Rgb_frame(const backend_window& window) {
  std::vector<uint32_t> rgb(size_t(window.width) * size_t(window.height));
  auto* pixels = static_cast<const typename P::element*>(window.frame_buffer);
  for (size_t y = 0; y < size_t(window.height); y++) {
    for (size_t x = 0; x < size_t(window.width); x++) {
      // The source rows are frame_stride apart, the copy's rows exactly width apart.
      rgb[y * size_t(window.width) + x] = P::Rgb(pixels[y * size_t(window.frame_stride) + x]);
    }
  }
  return rgb;
}

// The frame buffer's pixels of any depth as 0x00RRGGBB, and the pixels written back.
std::vector<uint32_t> Frame_rgb(const backend_window& window) {
  if (dibDepth == 8) return Rgb_frame<t3d_pixel8>(window);
  if (dibDepth == 16) return Rgb_frame<t3d_pixel16>(window);
  // Any depth but 8 and 16 is read as 32-bit elements, the same fallback as in Put_frame_rgb and
  // Install3DPolygonFunctions.
  return Rgb_frame<t3d_pixel32>(window);
}

template <class P>
void Put_rgb(const backend_window& window, const std::vector<uint32_t>& rgb) {
  auto* pixels = static_cast<typename P::element*>(window.frame_buffer);
  for (size_t y = 0; y < size_t(window.height); y++) {
    for (size_t x = 0; x < size_t(window.width); x++) {
      uint32_t c = rgb[y * size_t(window.width) + x];
      pixels[y * size_t(window.frame_stride) + x] = P::Bytes(c >> 16, c >> 8 & 0xff, c & 0xff);
    }
  }
}

void Put_frame_rgb(const backend_window& window, const std::vector<uint32_t>& rgb) {
  if (dibDepth == 8) return Put_rgb<t3d_pixel8>(window, rgb);
  if (dibDepth == 16) return Put_rgb<t3d_pixel16>(window, rgb);
  Put_rgb<t3d_pixel32>(window, rgb);
}

void Present(const backend_window& window) {
  OVHostWindow* host = window.host_window;
  if (!host || !window.frame_buffer) return;
  // Four-byte pixels go to the host straight from the frame buffer with its own stride; narrower
  // ones are first converted into a temporary picture packed at the window's width.
  if (T3d_element_size(dibDepth) == 4) {
    host->Present_frame(static_cast<const uint32_t*>(window.frame_buffer), window.width, window.height,
                        window.frame_stride);
    return;
  }
  std::vector<uint32_t> rgb = Frame_rgb(window);
  host->Present_frame(rgb.data(), window.width, window.height, window.width);
}

}  // namespace

void Install_t3d_rasterizer() {
  rasterizers[1] = {Prepare_transport_t3d, Close_transport_t3d, Open_t3d_window, "t3d", false};
  software_window_ops = {Open_t3d_window, Close_t3d_window, Make_t3d_window_current, Get_t3d_caps};
}

bool Prepare_transport_t3d() {
  // The whole table is replaced, so slots that InstallBackendFuncs filled earlier are gone until a
  // window is made current again.
  backend = t3d_transport;
  return true;
}

bool Close_transport_t3d(bool) { return false; }

bool Open_t3d_window(backend_window* window) {
  // Must come before Make_buffers, which sizes the pixels by dibDepth; a depth already chosen is
  // kept.
  if (dibDepth == 0) dibDepth = 32;
  Make_buffers(window);
  return true;
}

void Close_t3d_window(backend_window* window) {
  Free_buffers(window);
  Release_window_texture(window);
}

void Make_t3d_window_current(backend_window* window) {
  if (!window) {
    Install_null_drawing();
  } else {
    // Only a window that has a frame buffer is checked, so a closed one gets none here. After a
    // size change the old picture is not carried over and has to be drawn again.
    if (window->frame_buffer && (window->frame_width != window->width || window->frame_height != window->height)) {
      Free_buffers(window);
      Make_buffers(window);
    }
    InstallBackendFuncs(window);
  }
  current_window_ptr = window;
}

void InstallBackendFuncs(backend_window* window) {
  backend.Show_window = Show_t3d_window;
  backend.Restore_window = Restore_t3d_window;
  backend.Update_window = Update_t3d_window;
  backend.Set_stereo_buffer = Set_t3d_stereo_buffer;
  backend.Set_double_buffer = Set_t3d_double_buffer;
  backend.Set_dynamic_color_selection = Set_t3d_dynamic_color_selection;
  backend.Set_normal_color_selection = Set_t3d_normal_color_selection;
  backend.Set_dither = Set_t3d_dither;
  backend.Move_to = T3D_Move_to;
  backend.Set_3d_projection = Set_t3d_3d_projection;
  backend.Draw_3d_thick_line = Draw_stub_3d_thick_line;
  backend.Draw_3d_points = Draw_stub_3d_points;
  backend.Set_fog = Noopcp1f;
  backend.Set_material = Set_t3d_material;
  backend.Set_light_model = Set_stub_light_model;
  backend.Set_ambient_light = Set_stub_ambient_light;
  backend.Add_light = Add_stub_light;
  backend.Clear_lights = Noop;
  backend.Draw_text = Draw_text;
  if (const t3d_depth_set_type* set = Depth_set(dibDepth)) {
    backend.Set_color = set->set_color;
    backend.Clear_window = set->clear_window;
    backend.Draw_to = set->draw_to;
    backend.Draw_h_line = set->h_line;
    backend.Draw_line = set->line;
    backend.Draw_span = set->span;
    backend.Draw_pixel = set->pixel;
    backend.Draw_rect = set->rect;
    backend.Draw_3d_line = set->line_3d;
  }
  Install3DPolygonFunctions(window);
}

void Install3DPolygonFunctions(backend_window* window) {
  const t3d_depth_set_type& set = dibDepth == 8 ? kDepth8 : (dibDepth == 16 ? kDepth16 : kDepth24);
  // Picked once per call: after the window's texture changes, the slot keeps the old filler until
  // this runs again.
  const z_texture_type* texture = window->current_texture;
  if (!texture) {
    backend.Draw_3d_polygon = set.polygon;
  } else if (texture->transparent) {
    backend.Draw_3d_polygon = set.transparent_polygon;
  } else {
    backend.Draw_3d_polygon = set.textured_polygon;
  }
}

void Get_t3d_caps(const backend_window*, backend_caps& caps) { caps = {1, 0, 1, 0, 0}; }

void Show_t3d_window() {
  backend_window* window = current_window_ptr;
  FlushOverlays();  // texts are drawn only by OpenGL: without this they would pile up frame after frame
  Present(*window);
  window->changed = false;
  window->dib_current->shown_valid = false;
}

void Restore_t3d_window() {
  backend_window* window = current_window_ptr;
  if (window->double_buffer) return;
  window->changed = true;
  // The far corner is the last pixel, not one past it: 640 by 480 gives 0, 0, 639, 479.
  Union_ov_screen_boxes(&window->dib_current->current, {0, 0, window->width - 1, window->height - 1});
}

void Update_t3d_window() {
  backend_window* window = current_window_ptr;
  if (window->double_buffer) return;
  // The pending box is merged before it is reset below; the other way round its area would be
  // lost.
  Union_ov_screen_boxes(&window->dib_current->current, window->pending_box);
  window->changed = true;
  Init_ov_screen_box(&window->pending_box);
}

// Each eye draws the whole window: the left eye's picture is kept when the right eye begins, and the
// anaglyph of both replaces the right eye's when both eyes are selected again.
void Set_t3d_stereo_buffer(int buffer) {
  backend_window* window = current_window_ptr;
  // The calls come in the order 1, 2, 0. Nothing is needed at 1, because the left eye draws
  // straight into the frame buffer.
  if (!window->frame_buffer || buffer == 1) return;
  std::vector<uint32_t> rgb = Frame_rgb(*window);
  // The frame still holds the left eye's picture at this point, since the right eye has yet to
  // draw.
  if (buffer == 2) {
    Keep_left_eye_picture(std::move(rgb), window->width, window->height);
    return;
  }
  // rgb goes in as the right eye's picture and comes back as the anaglyph; on false the frame
  // stays as it was.
  if (!Compose_anaglyph(&rgb, window->width, window->height)) return;
  Put_frame_rgb(*window, rgb);
  // The anaglyph rewrote the whole frame, so a single-buffered window is marked changed
  // everywhere; for a double-buffered one this does nothing.
  Restore_t3d_window();
}
void Set_t3d_dynamic_color_selection() {}
void Set_t3d_normal_color_selection() {}
void Set_t3d_dither(bool) {}

void Set_t3d_double_buffer(bool flag) { current_window_ptr->double_buffer = flag; }
