// Text overlays: until fonts are drawn, no text is queued.
#include "display/overlay_text.h"

#include <memory>

namespace {

std::unique_ptr<OVOverlayTextCache> s_Cache;  // OVOverlayTextCache::m_cache

}  // namespace

void Draw_text(const char*, const vector_type*, const char*, bool, bool, bool, int, OVHTextAlign, OVVTextAlign,
               const color_type*, bool, const color_type*) {}

OVOverlayTextCache* OVOverlayTextCache::GetCache() {
  if (!s_Cache) s_Cache = std::make_unique<OVOverlayTextCache>();
  return s_Cache.get();
}

void OVOverlayTextCache::ResetFontCache() { s_Cache.reset(); }
