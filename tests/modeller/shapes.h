// The primitives' surfaces as equations, for checking that sampled points lie on them.
#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/vector.h"

namespace modeller_test {

// Which primitive a residual is for.
enum class shape_kind { plane, disk, ring, torus, sphere, cylinder, cone, paraboloid, hyperboloid1, hyperboloid2, block };

inline float Radial(vector_type p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// How far a point lies off the primitive (0 on it), for the shape parameter r.
inline float Residual(shape_kind kind, float r, vector_type p) {
  float rho = Radial(p);
  switch (kind) {
    case shape_kind::plane:
      return std::max({std::fabs(p.z), std::fabs(p.x) - 1.0f, std::fabs(p.y) - 1.0f, 0.0f});
    case shape_kind::disk:
      return std::max(std::fabs(p.z), std::max(rho - 1.0f, 0.0f));
    case shape_kind::ring:
      return std::max({std::fabs(p.z), rho - 1.0f, r - rho, 0.0f});
    case shape_kind::torus:  // an elliptic tube: ((rho - (1 - r)) / r)^2 + z^2 = 1, multiplied by r^2
      return std::fabs((rho - (1.0f - r)) * (rho - (1.0f - r)) + r * r * p.z * p.z - r * r);
    case shape_kind::sphere:
      return std::fabs(Vector_length(p) - 1.0f);
    case shape_kind::cylinder:
      return std::max(std::fabs(rho - 1.0f), std::fabs(p.z) - 1.0f);
    case shape_kind::cone:
      return std::fabs(rho - (1.0f - (1.0f - r) * (p.z + 1.0f) / 2.0f));
    case shape_kind::paraboloid:
      return std::fabs(p.z - (1.0f - 2.0f * rho * rho));
    case shape_kind::hyperboloid1: {
      float w = (1.0f - p.z) / 2.0f;
      return std::fabs(rho * rho - (w * w * (1.0f - r * r) + r * r));
    }
    case shape_kind::hyperboloid2:
      return std::fabs(p.z - (1.0f - 2.0f * (std::sqrt(r * r + (2.0f * r + 1.0f) * rho * rho) - r)));
    case shape_kind::block:
      return std::fabs(std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) - 1.0f);
  }
  return 1e30f;
}

// The direction that counts as outward at a point of the primitive: away from the axis for surfaces of
// revolution, away from the centre for the sphere and block, away from the tube's centre circle for the
// torus, and +z for the flat primitives. Zero where it is undefined (on the axis).
inline vector_type Outward(shape_kind kind, float r, vector_type p) {
  switch (kind) {
    case shape_kind::plane:
    case shape_kind::disk:
    case shape_kind::ring:
      return z_vector;
    case shape_kind::sphere:
    case shape_kind::block:
      return p;
    case shape_kind::torus: {
      float rho = Radial(p);
      if (rho == 0.0f) return zero_vector;
      return vector_type{p.x, p.y, 0.0f} * ((rho - (1.0f - r)) / rho) + vector_type{0, 0, p.z * r * r};
    }
    case shape_kind::cylinder:
    case shape_kind::cone:
    case shape_kind::paraboloid:
    case shape_kind::hyperboloid1:
    case shape_kind::hyperboloid2:
      return {p.x, p.y, 0.0f};
  }
  return zero_vector;
}

}  // namespace modeller_test
