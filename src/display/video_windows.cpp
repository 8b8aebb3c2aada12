// The video windows.
#include "display/video_windows.h"

#include "display/active_window.h"
#include "render/backend_window.h"
#include "display/ogl_transport.h"
#include "display/overlay_text.h"
#include "display/rasterizers.h"
#include "display/screen_boxes.h"
#include "render/video_settings.h"
#include "display/window_valid.h"
#include "render/z_texture.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/memory.h"
#include "host/host_window.h"
#include "host/window_services.h"
#include "render/display_windows.h"
#include "foundation/engine_lock.h"
#include "foundation/stack_mutex.h"

namespace {

// The video windows as the host layer sees them.
const window_services_type kHostWindowServices = {
    .init_display = Init_display,
    .current_window = Get_video_window,
    .window_count = GetNumWindows,
    .attribute_slots = Window_attribute_slots,
    .window_of_host = Get_video_window_by_hwnd,
    .global_to_local = Convert_global_to_local,
    .context_valid = Is_context_valid,
    .resize_current = Set_window_resize,
};

// Init_video has run since the last ResetInitVideo.
bool video_initialized = false;

[[noreturn]] void Invalid_window_id() {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "Invalid window id");
  OVExit(-1);
}

void Check_window_size(int32_t width, int32_t height) {
  if (Picture_size_in_range(width, height)) return;
  OVError(kErrApplication, 0, __FILE__, __LINE__, "window size out of range.");
  OVExit(-1);
}

// Sets the size and place of the window from its centre, and everything that follows the size: the dirty
// rectangles of both frame buffers cover the whole window and the projection its screen.
void Set_window_geometry(backend_window* window, int32_t width, int32_t height, int32_t h, int32_t v) {
  window->width = width;
  window->height = height;
  window->half_width = width / 2;
  window->half_height = height / 2;
  window->left = h - window->half_width;
  window->top = v - window->half_height;
  window->right = window->left + width - 1;
  window->bottom = window->top + height - 1;
  for (DIB_Manager& record : window->dib) {
    record.current = record.previous = record.shown = {0, 0, width - 1, height - 1};
  }
  window->projection.h_min = window->projection.v_min = 0;
  window->projection.h_max = width;
  window->projection.v_max = height;
  window->projection.aspect_ratio = float(width) / float(height);
}

// A new record with the start values and the defaults of new windows; OVMalloc zeroes the rest.
backend_window* New_window_record(int32_t id, int32_t width, int32_t height, int32_t h, int32_t v) {
  auto* window = static_cast<backend_window*>(OVMalloc(sizeof(backend_window)));
  Check_allocation(window, __FILE__, __LINE__);
  window->id = id;
  Set_window_geometry(window, width, height, h, v);
  window->red = window->green = window->blue = 1;
  window->packed_color = 0xffffff;
  window->dib_current = &window->dib[0];
  Init_ov_screen_box(&window->pending_box);
  window->double_buffer = double_buffer;
  window->persistent_display = persistent_display;
  window->dithering = dithering;
  window->dynamic_color_selection = dynamic_color_selection;
  return window;
}

// The host window that new windows draw into; fixes its size when the first window opens.
OVHostWindow* Host_for_new_window() {
  OVHostWindow* host = mainWindow;
  if (!host) OVExit(1);
  host->Fix_size(g_h_size, g_v_size);
  return host;
}

void Report_frame_rate(const backend_window& window) {
  double elapsed = window.last_frame_time - window.first_frame_time;
  float rate = elapsed > 0 ? float(window.frames_shown / elapsed) : 0.0f;
  OVError(kErrStatistics, 0, __FILE__, __LINE__, "%f FPS.", double(rate));
}

}  // namespace

void Init_video() {
  Install_window_services(kHostWindowServices);
  if (video_initialized) return;
  video_initialized = true;
  current_window_ptr = nullptr;
  {
    OVStackMutex table(g_Lock, !g_Lock.HeldByCaller());  // other threads look windows up under it
    window_number = 0;
    for (backend_window*& entry : window_ptr_array) entry = nullptr;
  }
  OVAtExit(Cleanup_video, nullptr, "Cleanup_video");
  Install_engine_stop_handler();
  g_backend_caps = {};  // the last run's window may have filled them
  Prepare_transport_noop();
  Init_ogl_transport();
  Init_rasterizers();
  double_buffer = persistent_display = dithering = dynamic_color_selection = false;
  OVHostWindow* host = mainWindow;
  g_screen_size = host ? host->Screen_size() : pixel_type{0, 0};
  h_screen_size = g_screen_size.h;
  v_screen_size = g_screen_size.v;
  usePalette = useBestDibDepth = useDibPalette = false;
  dibDepth = 0;
}

void ResetInitVideo() { video_initialized = false; }

void Cleanup_video(void*) {
  if (!video_initialized) return;
  z_texture_type::CleanupTextures();
  Set_video_window(0);
  for (int32_t id = 1; id <= window_number; id++) Close_video_window(id);
  Close_rasterizers();
}

int32_t Open_video_window(const char*, int32_t width, int32_t height, int32_t h, int32_t v) {
  Check_window_size(width, height);
  if (window_number >= kMaxVideoWindows) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "Opened too many windows");
    OVExit(-1);
  }
  OVHostWindow* host = Host_for_new_window();
  int32_t id = window_number + 1;
  backend_window* window = New_window_record(id, width, height, h, v);
  window->host_window = host;
  {
    OVStackMutex table(g_Lock, !g_Lock.HeldByCaller());  // other threads look windows up under it
    window_ptr_array[id] = window;
    window_number = id;
  }
  OpenAttributesForWindow(window->attribute_data);
  Open_rasterizer_window(window);
  window->open = true;
  backend.Get_caps(window, g_backend_caps);  // this window's, not the current one's
  return id;
}

void Close_video_window(int32_t id) {
  if (id < 1 || id > window_number) Invalid_window_id();
  // The host thread resizes the current window, through the shared context, under g_Lock: it sees the
  // window either open and current or gone, never in the middle of its close.
  OVStackMutex closing(g_Lock, !g_Lock.HeldByCaller());
  backend_window* window = window_ptr_array[id];
  if (!window) return;
  if (window == current_window_ptr) Set_video_window(0);
  if (g_benchmark) Report_frame_rate(*window);
  CloseAttributesForWindow(window->attribute_data);
  backend.Close_window(window);
  Free_window_overlays(window);
  window_ptr_array[id] = nullptr;
  OVFree(window);
}

void Set_video_window(int32_t id) {
  if (id < 0 || id > window_number) Invalid_window_id();
  backend_window* window = window_ptr_array[id];
  if (window == current_window_ptr) return;
  if (window && !window->open) return;
  backend.Make_window_current(window);
  if (current_window_ptr) {
    backend.Get_caps(current_window_ptr, g_backend_caps);
    use_z_hardware = current_window_ptr->z_hardware;
    Register_active_window(current_window_ptr->host_window);
  } else {
    Register_active_window(nullptr);
  }
}

void Resize_video_window(int32_t width, int32_t height, int32_t h, int32_t v) {
  backend_window* window = current_window_ptr;
  if (!window) return;
  Check_window_size(width, height);
  Set_window_geometry(window, width, height, h, v);
  backend.Make_window_current(window);
}
