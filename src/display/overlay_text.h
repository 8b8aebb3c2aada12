// Text overlays: texts queued on the current window and drawn over the next shown frame.
#pragma once

#include <cstdint>

#include "display/backend.h"

// Queues a text at a position in the current window's picture.
void Draw_text(const char* text, const vector_type* position, const char* families, bool bold, bool underline,
               bool italic, int size, OVHTextAlign h_align, OVVTextAlign v_align, const color_type* color,
               bool has_background, const color_type* background);

// The fonts of text overlays, aged by a use counter that every frame advances; no font is cached yet.
class OVOverlayTextCache {
 public:
  // The cache, made on first use.
  static OVOverlayTextCache* GetCache();
  // Forgets the cache; the next GetCache makes a new one.
  static void ResetFontCache();

  uint64_t m_useCounter = 0;  // stamps of cached fonts are compared with it
};
