// The calls of no applet, until the interpreter installs its own.
#include "render/applet_calls.h"

#include "render/kind_colors.h"

namespace {

color_type No_shader(stmt_type*) { return black_color; }

bool No_ambient(color_type*) { return false; }

void No_window_size(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace

applet_calls_type applet_calls{No_shader, No_ambient, No_window_size};
