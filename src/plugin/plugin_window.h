// The engine's host window inside the browser: shown frames land in the browser's port, at the plug-in's
// place in it. There is no display of its own: the browser shows the port.
#pragma once

#include <atomic>

#include "host/host_window.h"
#include "plugin/np_interface.h"

class OVPluginWindow : public OVHostWindow {
 public:
  explicit OVPluginWindow(NPPort* port) : OVHostWindow(true), port_(port) {}

  // The browser thread points the window at the port of the latest window record.
  void Set_port(NPPort* port) { port_ = port; }

  // Copies the frame into the port with its top-left corner at the plug-in's origin, clipped to the port.
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override;

  // Posts a null event to the browser.
  void Wake_host() override;

 private:
  std::atomic<NPPort*> port_;  // the browser's port
};
