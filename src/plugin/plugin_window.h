// The engine's host window inside the browser's port: shown frames land in the browser's port, at the plug-in's
// place in it. There is no display of its own: the browser shows the port.
#pragma once

#include "display/plugin_rects.h"
#include "host/host_window.h"
#include "plugin/np_interface.h"

// The part of the port that the plug-in paints: its rectangle (g_Rect) within the port and the browser's clip
// rectangle (g_RectClip), in the port's pixels; empty (right <= left or bottom <= top) when nothing is
// visible. m_PluginLock held.
OVRect Plugin_paint_area(const NPPort& port);

class OVPluginWindow : public OVHostWindow {
 public:
  OVPluginWindow() : OVHostWindow(true) {}

  // Copies the frame into the port of the latest window record (g_Port) with its top-left corner at the
  // plug-in's origin, clipped to Plugin_paint_area; holds m_PluginLock while it copies,
  // so once NPP_SetWindow has stored a new record no frame lands in the pixels of an earlier one.
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override;

  // Posts a null event to the browser.
  void Wake_host() override;
};
