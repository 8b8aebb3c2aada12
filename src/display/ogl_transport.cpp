// The OpenGL rasteriser's window side over the GL layer.
#include "display/ogl_transport.h"

#include <GL/gl.h>

#include <atomic>
#include <memory>
#include <thread>

#include "render/backend_window.h"
#include "display/ogl_batches.h"
#include "display/ogl_drawing.h"
#include "display/ogl_lights.h"
#include "display/ogl_state.h"
#include "display/ogl_textures.h"
#include "display/overlay_text.h"
#include "display/rasterizers.h"
#include "render/video_settings.h"
#include "host/host_window.h"
#include "host/ov_log.h"
#include "foundation/engine_lock.h"
#include "platform/gl_layer.h"
#include "foundation/stack_mutex.h"

uint8_t ogl_caps[4] = {};
int32_t s_RequestedOGLDriverMode = kOglAny;
int32_t rcOGLPrepared = 0;

namespace {

// The context shared by the windows of a run. A GL context is current on one thread at a time: a window made
// current on another thread (the browser's, resizing the plug-in between frames) takes its new geometry at
// once, while its drawable follows on the context's own thread at its next drawing call (see Defer_current).
struct ogl_context_record {
  std::unique_ptr<OVGLContext> context;  // the GL layer's context
  int32_t references = 0;                // windows using it
  int32_t driver_kind = kOglAny;         // what it was made on
  std::atomic<std::thread::id> thread;   // the thread it is current on; none after a release
  backend_type table_before_deferral{};  // the table the deferred slots replaced, while they are installed
};

ogl_context_record* s_OGLContext = nullptr;
int32_t s_cOGLContextRef = 0;

bool Prepare_with(int32_t kind) {
  s_RequestedOGLDriverMode = kind;
  return Prepare_ogl();
}

// The driver kind for a context on this renderer, or -1 when the requested kind refuses it.
int32_t Driver_kind(bool accelerated) {
  int32_t found = accelerated ? kOglHardware : kOglSoftware;
  if (s_RequestedOGLDriverMode != kOglAny && s_RequestedOGLDriverMode != found) return -1;
  return found;
}

// Makes the shared context for the window's drawable; false when none that the preparer accepts exists.
bool Create_context(backend_window* window) {
  auto record = std::make_unique<ogl_context_record>();
  record->context = OVGLContext::Create(window->host_window->Sdl_window(), window->width, window->height);
  if (!record->context) return false;
  record->thread = std::this_thread::get_id();  // made current by its creation
  record->driver_kind = Driver_kind(record->context->Accelerated());
  if (record->driver_kind < 0) return false;
  s_OGLContext = record.release();
  return true;
}

// Whether the calling thread may make the context current: it is current on no other thread.
bool Context_free_here() {
  const std::thread::id on = s_OGLContext->thread.load();
  return on == std::thread::id() || on == std::this_thread::get_id();
}

// Makes the current window's drawable current on this thread when a make-current was deferred to it, with
// the table as it was before; false, and nothing done, while the context is current on another thread.
bool Finish_deferred_current() {
  if (!s_OGLContext || !Context_free_here()) return false;
  backend = s_OGLContext->table_before_deferral;
  Make_ogl_window_current(current_window_ptr);
  return true;
}

// A drawing slot while a make-current waits for the context's thread: on that thread it finishes the
// make-current, then calls the slot that the make-current installed; on any other thread it does nothing.
template <typename Slot>
struct deferred_slot;
template <typename... Args>
struct deferred_slot<void (*backend_type::*)(Args...)> {
  template <void (*backend_type::*slot)(Args...)>
  static void Call(Args... args) {
    if (Finish_deferred_current()) (backend.*slot)(args...);
  }
};
template <auto slot>
constexpr auto Deferred = &deferred_slot<decltype(slot)>::template Call<slot>;

template <auto... slots>
void Install_deferred_slots() {
  static_assert(sizeof...(slots) == kBackendSlots - 4, "every drawing slot waits");
  ((backend.*slots = Deferred<slots>), ...);
}

// Whether the deferred slots are installed.
bool Deferring() { return backend.Show_window == Deferred<&backend_type::Show_window>; }

void Log_string(const char* format, GLenum name) {
  const GLubyte* text = glGetString(name);
  OVLog(format, text ? reinterpret_cast<const char*>(text) : "");
}

void Log_driver() {
  Log_string("VENDOR: %s\n", GL_VENDOR);
  Log_string("RENDERER: %s\n", GL_RENDERER);
  Log_string("VERSION: %s\n", GL_VERSION);
  Log_string("EXTENSIONS: %s\n", GL_EXTENSIONS);
}

void Destroy_context_record() {
  if (Deferring()) backend = s_OGLContext->table_before_deferral;
  OVOverlayTextCache::ResetFontCache();  // the fonts' display lists go with the context
  Forget_ogl_texture_names();            // and so do the texture objects
  delete s_OGLContext;
  s_OGLContext = nullptr;
  OGLLightingState::instance().Reset();
  Free_ogl_triangles();
}

void Finish_and_destroy() {
  glFinish();
  if (glGetError() != GL_NO_ERROR) {
    glEnd();
    glFinish();
  }
  Destroy_context_record();
}

// The make-current of a window on a thread where the context cannot be made current: the window becomes the
// current one now and slots 4 to 40 wait for the context's thread.
void Defer_current(backend_window* window) {
  if (!Deferring()) {
    s_OGLContext->table_before_deferral = backend;
    using b = backend_type;
    Install_deferred_slots<&b::Show_window, &b::Restore_window, &b::Update_window, &b::Set_stereo_buffer,
                           &b::Set_double_buffer, &b::Set_persistent_display, &b::Set_color,
                           &b::Set_dynamic_color_selection, &b::Set_normal_color_selection, &b::Set_dither,
                           &b::Clear_window, &b::Clear_z_buffer, &b::Move_to, &b::Draw_to, &b::Draw_h_line,
                           &b::Draw_line, &b::Draw_span, &b::Draw_pixel, &b::Draw_rect, &b::Set_3d_projection,
                           &b::Draw_3d_polygon, &b::Draw_3d_line, &b::Draw_3d_thick_line, &b::Draw_3d_points,
                           &b::Set_fog, &b::Set_material, &b::Set_light_model, &b::Set_ambient_light,
                           &b::Add_light, &b::Clear_lights, &b::Draw_text, &b::SetVertexArray, &b::SetNormalArray,
                           &b::SetTextureArray, &b::DrawTriangleArray, &b::DrawQuadArray, &b::DrawLineArray>();
  }
  current_window_ptr = window;
}

// Slot 1: the window's make-current, deferred on a thread where the context is current elsewhere.
void Make_transport_window_current(backend_window* window) {
  if (window && window->open && s_OGLContext && !Context_free_here()) return Defer_current(window);
  if (Deferring()) backend = s_OGLContext->table_before_deferral;
  Make_ogl_window_current(window);
}

const backend_type ogl_transport = {
    Close_ogl_window, Make_transport_window_current, Delete_ogl_texture, Get_ogl_caps,
    Noop, Noop, Noop, Noop1i, Noop1b, Noop1b, Noop3f, Noop, Noop, Noop1b, Noop, Noop, Noop2i, Noop2i, Noop3i,
    Noop4i, Noop3i3f, Noop2i, Noop4i, Nooppp, Noop, Noop, Noop1f, Noop, Noopcp1f, Set_stub_material,
    Set_stub_light_model, Set_stub_ambient_light, Add_stub_light, Noop, Draw_stub_text, NoopPtrF, NoopPtrF,
    NoopPtrF, Noop1i1ui, Noop1i1ui, Noop1i1ui,
};

}  // namespace

void Init_ogl_transport() {
  if (s_OGLContext) Destroy_context_record();
  s_cOGLContextRef = 0;
  s_RequestedOGLDriverMode = kOglAny;
  rcOGLPrepared = 0;
  ogl_caps[0] = ogl_caps[1] = ogl_caps[2] = ogl_caps[3] = 0;
  Init_ogl_state();
}

bool Prepare_transport_ogl() { return Prepare_with(kOglAny); }
bool Prepare_transport_ogl_hw() { return Prepare_with(kOglHardware); }
bool Prepare_transport_ogl_sw() { return Prepare_with(kOglSoftware); }

bool Prepare_ogl() {
  backend = ogl_transport;
  perspective_enabled = false;
  rcOGLPrepared++;
  return true;
}

bool Close_transport_ogl(bool release) {
  if (rcOGLPrepared <= 0) return false;
  if (!release) return true;
  return --rcOGLPrepared > 0;
}

bool Open_ogl_window(backend_window* window) {
  window->projection.near = -1;
  window->projection.far = 1;
  bool created = !s_OGLContext;
  if (created && !Create_context(window)) return false;
  s_OGLContext->references++;
  s_cOGLContextRef++;
  ogl_caps[0] = 1;
  if (dibDepth == 0) {
    dibDepth = 32;
    useDibPalette = false;
  }
  if (created) Log_driver();
  Initialize_OpenGL(created, window);
  return true;
}

void Close_ogl_window(backend_window* window) {
  s_cOGLContextRef--;
  if (s_OGLContext && --s_OGLContext->references <= 0) Finish_and_destroy();
  Delete_ogl_window_objects(window);
  software_window_ops.close(window);  // the frame and depth buffers it may have drawn through, and its texture
}

void Get_ogl_caps(const backend_window* window, backend_caps& caps) {
  // The software rasteriser draws a window with persistent display. OpenGL projects the points of every
  // other window itself, single-buffered ones too: their surfaces go through its vertex arrays.
  if (window && window->persistent_display) return software_window_ops.get_caps(window, caps);
  caps = {1, 1, ogl_caps[0], 1, 0};
}

void DD_OGL_MakeCurrent(backend_window* window) {
  if (!s_OGLContext || !Context_free_here()) return;
  if (!window) {
    s_OGLContext->context->Release_current();
    s_OGLContext->thread = std::thread::id();
    return;
  }
  s_OGLContext->context->Make_current(window->width, window->height);
  s_OGLContext->thread = std::this_thread::get_id();
  // The drawable holds the window's picture alone, in the plug-in too: there the host window puts it at the
  // area's current place in the browser's port, within the visible clip, when it is presented.
  glViewport(0, 0, window->width, window->height);
}

void DD_OGL_SwapBuffers(backend_window*) {
  if (s_OGLContext) s_OGLContext->context->Swap();
}

bool Is_context_valid() { return mainWindow.load() && s_OGLContext; }

extern "C" bool Is_context_valid_C() { return Is_context_valid(); }

int32_t Ogl_driver_kind() { return s_OGLContext ? s_OGLContext->driver_kind : -1; }

int32_t Ogl_context_references() { return s_OGLContext ? s_OGLContext->references : 0; }

void Destroy_ogl_context_at_stop() {
  // The host thread looks at the context and resizes the current window under g_Lock, as the windows' closes do.
  OVStackMutex stopping(g_Lock, !g_Lock.HeldByCaller());
  if (s_OGLContext) Destroy_context_record();
  s_cOGLContextRef = 0;
  rcOGLPrepared = 0;
}
