// The engine's host window inside the browser's port: shown frames land in the browser's port, at the plug-in's
// place in it. There is no display of its own: the browser shows the port.
#pragma once

#include "host/host_window.h"
#include "plugin/np_interface.h"

class OVPluginWindow : public OVHostWindow {
 public:
  // Browser thread: a window over the port of the first window record (a copy of it, as Set_port takes).
  explicit OVPluginWindow(const NPPort* port);

  // Browser thread: the window takes a copy of the port record of the latest window record, under
  // m_PluginLock; once it returns, no frame is copied into the port of an earlier record any more. The
  // browser's record itself is never read on another thread.
  void Set_port(const NPPort* port);

  // Copies the frame into the port with its top-left corner at the plug-in's origin, clipped to the port and
  // the browser's clip rectangle; holds m_PluginLock while it copies.
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override;

  // Posts a null event to the browser.
  void Wake_host() override;

 private:
  NPPort port_ = {};  // the browser's port as the latest window record gave it; guarded by m_PluginLock
};
