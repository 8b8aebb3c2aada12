#include "raytrace/ray_objects.h"

vector_type Interpolate(const interpolation_type& blend) {
  const vector_type p = blend.A + (blend.B - blend.A) * blend.u;
  const vector_type q = blend.C + (blend.D - blend.C) * blend.v;
  return p + (q - p) * blend.t;
}

void Init_hierarchical_obj(hierarchical_object_type* hit) {
  hit->primitive = nullptr;
  hit->face = nullptr;
  hit->point = nullptr;
  hit->depth = 0;
}
