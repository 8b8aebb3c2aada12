// Vector normalisation as the renderer's units use it.
#pragma once

#include "foundation/vector.h"

// The vector scaled to unit length, or (0, 0, 1) when its length is 0; the argument is not changed.
vector_type Normalize(vector_type v);
