// The engine's host window inside the browser's port.
#include "plugin/plugin_window.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "plugin/plugin_state.h"

// Clips each finished engine frame to the visible part of the browser's port and copies it there
// row by row. Present_frame takes m_PluginLock and then calls Plugin_paint_area, which reads the
// shared rectangles without locking, so other callers must hold that lock themselves.
OVRect Plugin_paint_area(const NPPort& port) {
  return {std::max({0, g_Rect.left, g_RectClip.left}), std::max({0, g_Rect.top, g_RectClip.top}),
          std::min({int32_t(port.width), g_Rect.right, g_RectClip.right}),
          std::min({int32_t(port.height), g_Rect.bottom, g_RectClip.bottom})};
}

void OVPluginWindow::Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  std::lock_guard<std::mutex> hold(m_PluginLock);
  const NPPort& port = g_Port;
  if (port.pixels == nullptr) return;
  const OVRect area = Plugin_paint_area(port);
  // Frame column 0 lands at this port column. With portx -20 and a clip starting at 50, left is 20
  // and copying starts at frame column 30.
  int64_t left = -int64_t(port.portx);
  int64_t top = -int64_t(port.porty);
  // The frame's columns and rows that fall inside the area.
  int64_t first_column = std::max<int64_t>(0, area.left - left);
  int64_t last_column = std::min<int64_t>(width, area.right - left);
  int64_t first_row = std::max<int64_t>(0, area.top - top);
  int64_t last_row = std::min<int64_t>(height, area.bottom - top);
  // An empty column range must stop here, since a negative count would become a huge size_t in
  // memcpy; an empty row range just ends the loop.
  if (first_column >= last_column) return;
  for (int64_t row = first_row; row < last_row; row++) {
    const uint32_t* from = pixels + row * stride + first_column;
    uint32_t* to = port.pixels + (top + row) * port.width + left + first_column;
    std::memcpy(to, from, size_t(last_column - first_column) * sizeof(uint32_t));
  }
}

void OVPluginWindow::Wake_host() { Post_null_event(); }
