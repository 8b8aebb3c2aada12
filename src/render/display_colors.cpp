// The display layer's colours.
#include "render/display_colors.h"

#include <algorithm>

#include "foundation/console.h"

// Limits float colours to the range 0..1, in place or on a copy, and prints them.
void ClipColorInPlace(color_type* color) {
  color->red = std::clamp(color->red, 0.0f, 1.0f);
  color->green = std::clamp(color->green, 0.0f, 1.0f);
  color->blue = std::clamp(color->blue, 0.0f, 1.0f);
}

color_type Clip_color(const color_type* color) {
  color_type copy = *color;
  ClipColorInPlace(&copy);
  return copy;
}

void Write_color(color_type color) {
  // The three literals join into one format string, and no newline follows the last channel.
  OVPrintf("%4.4f " "%4.4f " "%4.4f", double(color.red), double(color.green), double(color.blue));
}

void Init_colors() {}
void Init_pixel_colors() {}
void Init_antialias() {}
