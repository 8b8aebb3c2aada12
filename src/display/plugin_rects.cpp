// The plug-in's rectangles.
#include "display/plugin_rects.h"

OVRect g_Rect = {0, 0, 0, 0};
OVRect g_RectClip = {0, 0, 0, 0};
