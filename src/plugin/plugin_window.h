// The engine's host window inside the browser's port: shown frames land in the browser's port, at the plug-in's
// place in it. There is no display of its own: the browser shows the port.
#pragma once

#include "host/host_window.h"

class OVPluginWindow : public OVHostWindow {
 public:
  OVPluginWindow() : OVHostWindow(true) {}

  // Copies the frame into the port of the latest window record (g_Port) with its top-left corner at the
  // plug-in's origin, clipped to the port and the browser's clip rectangle; holds m_PluginLock while it copies,
  // so once NPP_SetWindow has stored a new record no frame lands in the pixels of an earlier one.
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override;

  // Posts a null event to the browser.
  void Wake_host() override;
};
