// The renderer's state that the interpreter reads.
#include "render/render_state.h"

bool rendering = false;
float min_ray_weight = 0.0f;
float min_ray_weight_squared = 0.0f;
