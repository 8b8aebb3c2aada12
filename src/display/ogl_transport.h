// The OpenGL rasteriser's window side: its entry in the rasteriser table, the one context shared by every
// window of a run (made by the first window through the GL layer, destroyed with the last), making a
// window's drawable current, presenting, closing, the capabilities query, and the context's end when the
// host stops the engine. Engine thread only, but for Is_context_valid_C, which only reads (the host thread
// calls it holding g_Lock, under which the engine opens and closes its windows), and the window
// make-current of the table (slot 1), which the host may call under g_Lock between frames: the window takes
// its new size at once and its drawable follows at the engine's next drawing call.
#pragma once

#include <cstdint>

struct backend_window;
struct backend_caps;

// Driver kinds: what the preparer asks for and what a context was made on.
enum ogl_driver_kind : int32_t {
  kOglHardware = 0,  // accelerated renderers only
  kOglSoftware = 1,  // software renderers only
  kOglAny = 2,       // either
};

// The capability bytes of the OpenGL backend; the first (textures) is set when a window opens.
extern uint8_t ogl_caps[4];

// The driver kind the preparer asked for, and how often the transport was prepared and not released.
extern int32_t s_RequestedOGLDriverMode;
extern int32_t rcOGLPrepared;

// No context, nothing prepared, the kind any.
void Init_ogl_transport();

// Load the OpenGL template into the backend table, asking for any driver (the table's entry), hardware,
// software, or leaving the kind; each returns true.
bool Prepare_transport_ogl();
bool Prepare_transport_ogl_hw();
bool Prepare_transport_ogl_sw();
bool Prepare_ogl();

// Releases the rasteriser (release: for good); true while it stays prepared.
bool Close_transport_ogl(bool release);

// Opens a window's OpenGL side, making the shared context when there is none (and logging the driver's
// identity then); false when no context can be had.
bool Open_ogl_window(backend_window* window);

// Slot 0: the window lets go of the context (destroyed with the last window) and its OpenGL objects.
void Close_ogl_window(backend_window* window);

// Slot 3: the OpenGL capabilities, or the software rasteriser's for a window it draws (persistent display).
void Get_ogl_caps(const backend_window* window, backend_caps& caps);

// Makes the context current on the window's drawable with the viewport of its picture; null makes no
// context current. Nothing on a thread other than the one the context is current on.
void DD_OGL_MakeCurrent(backend_window* window);

// Presents the window's back buffer.
void DD_OGL_SwapBuffers(backend_window* window);

// Whether the host window and the shared context exist.
bool Is_context_valid();
extern "C" bool Is_context_valid_C();

// The driver kind of the shared context; -1 without one.
int32_t Ogl_driver_kind();

// How many windows use the shared context.
int32_t Ogl_context_references();

// At a stop of the host: destroys the shared context and forgets the preparations, under g_Lock.
void Destroy_ogl_context_at_stop();
