// Text for the splash: a line drawn in black into a 0x00RRGGBB port with a face that fontconfig finds for a
// family name.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/np_interface.h"

// The family and size of the splash text.
constexpr const char* kSplashFontFamily = "Times-Roman";
constexpr int kSplashFontPixels = 12;

// Draws text with its baseline's left end at (x, baseline), clipped to the port; false when no face could
// be had (nothing drawn).
bool Draw_splash_text(NPPort* port, int32_t x, int32_t baseline, const std::string& text);
