// The calls the renderers make into the running applet: its shaders and the globals it binds to render data.
// The interpreter installs its own when a run's graphics start; until then a shader colours black and no
// global is bound. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

struct stmt_type;

struct applet_calls_type {
  color_type (*run_shader)(stmt_type* shader);  // runs a frozen shader call and takes its colour
  // Swaps *color with the applet's bound "ambient" global; false, *color untouched, when none is bound.
  bool (*exchange_ambient)(color_type* color);
  // The drawing area into the applet's bound "width", "height", "h_center" and "v_center".
  void (*store_window_size)(int32_t width, int32_t height, int32_t h_center, int32_t v_center);
};

extern applet_calls_type applet_calls;
