// Text overlays: until fonts are drawn, no text is queued.
#include "display/overlay_text.h"

void Draw_text(const char*, const vector_type*, const char*, bool, bool, bool, int, OVHTextAlign, OVVTextAlign,
               const color_type*, bool, const color_type*) {}

void ResetFontCache() {}
