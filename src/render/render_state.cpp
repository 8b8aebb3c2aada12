// The renderer's state that the interpreter reads.
#include "render/render_state.h"

bool rendering = false;
