// Text overlays: texts queued on the current window and drawn over the next shown frame.
#pragma once

#include "display/backend.h"

// Queues a text at a position in the current window's picture.
void Draw_text(const char* text, const vector_type* position, const char* families, bool bold, bool underline,
               bool italic, int size, OVHTextAlign h_align, OVVTextAlign v_align, const color_type* color,
               bool has_background, const color_type* background);

// Forgets the fonts made for the context (none are made yet).
void ResetFontCache();
