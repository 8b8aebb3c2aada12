// Vector normalisation as the renderer's units use it.
#include "render/normalize.h"

vector_type Normalize(vector_type v) {
  float length = Vector_length(v);
  if (length == 0.0f) return z_vector;
  return v * (1.0f / length);
}
