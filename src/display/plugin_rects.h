// The plug-in's area and its visible part in the browser window, in the browser window's pixels (y down).
#pragma once

#include <cstdint>

// A rectangle; right and bottom are exclusive.
struct OVRect {
  int32_t left, top, right, bottom;
};

// The plug-in's area and the part of it that the browser shows; zero outside a plug-in.
extern OVRect g_Rect;
extern OVRect g_RectClip;
