// The rasteriser table and the choice of the run's rasteriser.
#include "display/rasterizers.h"

#include <cstring>

#include "display/ogl_transport.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/settings.h"
#include "render/backend.h"
#include "render/video_settings.h"

rasterizer_type rasterizers[3] = {
    {Prepare_transport_ogl, Close_transport_ogl, Open_ogl_window, "ogl", false},
    {nullptr, nullptr, nullptr, "", false},
    {nullptr, nullptr, nullptr, "", false},
};

namespace {

bool Open_no_software_window(backend_window*) { return false; }

}  // namespace

software_window_ops_type software_window_ops = {Open_no_software_window, Close_stub_window,
                                                Make_stub_window_current, Get_stub_caps};

rasterizer_type* current_rasterizer = nullptr;

const char* const Registry_Backend_OpenGL = "Backend/UseOpenGL";

namespace {

// Whether the choice passes over the entry: another name is forced, or OpenGL is turned off.
bool Skipped(const rasterizer_type& entry, bool use_opengl) {
  if (!g_strForcedRenderer.empty() && g_strForcedRenderer != entry.name) return true;
  return !use_opengl && std::strncmp(entry.name, "ogl", 3) == 0;
}

// Closes the entries left prepared by failed tries.
void Close_left_prepared() {
  for (rasterizer_type* entry = rasterizers; entry->prepare; entry++) {
    if (!entry->needs_close) continue;
    entry->close(true);
    entry->needs_close = false;
  }
}

// Tries the entry on the window; on failure leaves the null backend loaded.
bool Try_rasterizer(rasterizer_type* entry, backend_window* window) {
  if (entry->prepare() && entry->open_window(window)) {
    Close_left_prepared();
    return true;
  }
  entry->needs_close = entry->close(false);
  Prepare_transport_noop();
  return false;
}

void Choose_rasterizer(backend_window* window) {
  bool use_opengl = OVRegistryList::QuickGetBool(Registry_Backend_OpenGL, true);
  for (rasterizer_type* entry = rasterizers; entry->prepare; entry++) {
    current_rasterizer = entry;
    if (Skipped(*entry, use_opengl)) continue;
    if (Try_rasterizer(entry, window)) return;
  }
  current_rasterizer = nullptr;
  OVError(kErrApplication, 0, __FILE__, __LINE__, "Failed to find a workable rasterizer.");
}

}  // namespace

void Init_rasterizers() {
  current_rasterizer = nullptr;
  for (rasterizer_type& entry : rasterizers) entry.needs_close = false;
}

void Open_rasterizer_window(backend_window* window) {
  if (!current_rasterizer) {
    Choose_rasterizer(window);
  } else if (!current_rasterizer->open_window(window)) {
    OVExit(1);
  }
}

void Close_rasterizers() {
  Close_left_prepared();
  if (current_rasterizer) current_rasterizer->close(true);
  Prepare_transport_noop();
}
