// Text for the splash: a line drawn in black into a 0x00RRGGBB port with a face that fontconfig finds for a
// family name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/plugin_rects.h"
#include "plugin/np_interface.h"

// The family and size of the splash text.
constexpr const char* kSplashFontFamily = "Times-Roman";
constexpr int kSplashFontPixels = 12;

// One rendered glyph: its coverage, rows from the top, and its top-left corner from the text's origin (the
// baseline's left end).
struct splash_glyph_type {
  std::vector<uint8_t> coverage;  // rows of width bytes
  uint32_t width = 0, rows = 0;
  int32_t left = 0, top = 0;
};

// Renders the text; empty when no face could be had. Touches no port, so that it may run without the lock
// that guards one.
std::vector<splash_glyph_type> Splash_text_glyphs(const std::string& text);

// Darkens the port by the glyphs' coverage, black at full coverage, with the text's origin at (x, baseline),
// clipped to the area (within the port).
void Blend_splash_text(const NPPort& port, const OVRect& area, int32_t x, int32_t baseline,
                       const std::vector<splash_glyph_type>& glyphs);
