/*
 * Answers three shading questions about a hit by switching on the instance's kind. Analytic shapes
 * get closed formulas in the local point p, the instance's ratio and its sweep. Polygons, meshes
 * and volumes mostly ignore p and blend values held in their mesh data, so those blends must
 * already describe the same hit. The normal comes first, because the tangent axes of curved shapes
 * and blocks are built from it. Nothing is kept between calls.
 */
#include "raytrace/normals.h"

#include <cmath>

#include "foundation/errors.h"
#include "render/surface_data.h"

namespace {

void Bad_case(const char* source) { OVError(kErrBadCase, 0, source, 0, nullptr); }

float Rho(vector_type p) { return std::sqrt(p.x * p.x + p.y * p.y); }

float Degrees_atan2(float y, float x) { return static_cast<float>(std::atan2(y, x)) * radians_to_degrees; }

// The longitude parameter: atan2 in degrees (-180..180, not wrapped) over the longitude sweep.
float Longitude_parameter(const ray_object_inst_type* inst, vector_type p) {
  return (Degrees_atan2(p.y, p.x) - inst->sweep[kLongStart]) / (inst->sweep[kLongEnd] - inst->sweep[kLongStart]);
}

float Fraction(float value) {
  const float fraction = value - std::trunc(value);
  return fraction < 0.0f ? fraction + 1.0f : fraction;
}

enum block_face : int { kXFace, kYFace, kZFace };

// The axis of p's largest coordinate names the face. On ties z wins over both others and y wins
// over x, so the corner (1, 1, 1) counts as a z face.
block_face Block_face(vector_type p) {
  const float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
  if (ax > az) return ax > ay ? kXFace : kYFace;
  return ay > az ? kYFace : kZFace;
}

// Opposite side faces run u in opposite directions, so it advances the same way round the block:
// (1, 0.5, 0) gives u 0.75 and (-1, 0.5, 0) gives 0.25. The lower z face reverses both
// coordinates.
vector_type Block_mapping(vector_type p) {
  switch (Block_face(p)) {
    case kXFace:
      return {p.x > 0.0f ? (p.y + 1.0f) / 2.0f : (1.0f - p.y) / 2.0f, (p.z + 1.0f) / 2.0f, 1.0f};
    case kYFace:
      return {p.y > 0.0f ? (1.0f - p.x) / 2.0f : (p.x + 1.0f) / 2.0f, (p.z + 1.0f) / 2.0f, 1.0f};
    case kZFace:
      break;
  }
  if (p.z > 0.0f) return {(p.x + 1.0f) / 2.0f, (p.y + 1.0f) / 2.0f, 1.0f};
  return {(1.0f - p.x) / 2.0f, (1.0f - p.y) / 2.0f, 1.0f};
}

// Half the gradient of the summed metaball density, taken in metaball space and carried back to local
// coordinates through the box's scale.
vector_type Blob_normal(const ray_object_inst_type* inst, vector_type p) {
  const vector_type s = inst->blob_scale;
  const vector_type q{p.x * s.x, p.y * s.y, p.z * s.z};
  vector_type sum = zero_vector;
  for (const metaball_type* ball = inst->metaballs; ball; ball = ball->next) {
    const vector_type offset = q - ball->centre;
    const float w = Dot_product(offset, offset);
    // A ball adds nothing at or beyond its radius; with no ball in reach the sum stays zero.
    if (!(w < ball->radius_squared)) continue;
    const double factor = -2.0 * (2.0 * ball->quartic_coefficient * w + ball->square_coefficient);
    sum += offset * static_cast<float>(factor);
  }
  // The second use of the scale is the chain rule: q is p times s, so a slope in q becomes one in
  // p by multiplying by s again.
  return {sum.x * s.x, sum.y * s.y, sum.z * s.z};
}

// The tube has radius r, its centre line lies 1 - r from the axis, and local z is stretched so
// that the tube's top is at 1. Hence z is scaled by r once for the position and once more for the
// slope. With r 0.25, (1, 0, 0) gives (0.25, 0, 0).
vector_type Torus_normal(float r, vector_type p) {
  const float big = 1.0f - r;
  const vector_type n = Normalize({p.x, p.y, 0.0f});
  return {p.x - big * n.x, p.y - big * n.y, r * (r * p.z - big * n.z)};
}

const ray_mesh_data_type& Mesh_data(const ray_object_inst_type* inst) { return *inst->mesh_data; }

bool Smooth_mesh(const ray_object_inst_type* inst) {
  return inst->kind == mesh_object ? inst->mesh_flags[0] : inst->volume->smoothing;
}

}  // namespace

// The curved quadrics return half the gradient of their surface equation, which leaves x and y as
// they are and puts the shape's slope in z alone.
vector_type Find_surface_normal(const ray_object_inst_type* inst, vector_type p) {
  const float k = inst->ratio;
  switch (inst->kind) {
    case sphere_object:
      return p;
    case cylinder_object:
      return {p.x, p.y, 0.0f};
    case cone_object: {
      // The radius runs from 1 at z = -1 to k at z = 1, and 1 + s * (z + 1) is the radius at p.
      const float s = (k - 1.0f) / 2.0f;
      return {p.x, p.y, (1.0f + s * (p.z + 1.0f)) * (1.0f - k) / 2.0f};
    }
    case paraboloid_object:
      return {p.x, p.y, 0.25f};
    case hyperboloid1_object:
      return {p.x, p.y, (1.0f - k * k) * (1.0f - p.z) / 4.0f};
    case hyperboloid2_object:
      return {p.x, p.y, static_cast<float>(((1.0 - p.z) / 2.0 + k) / (4.0 * k + 2.0))};
    case plane_object:
    case disk_object:
    case ring_object:
    case triangle_object:
    case parallelogram_object:
    case flat_polygon_object:
    case points_object:
    case lines_object:
      return z_vector;
    case torus_object:
      return Torus_normal(k, p);
    case block_object: {
      const block_face face = Block_face(p);
      // Both faces of a pair get the positive axis, whatever the sign of p.
      return face == kXFace ? x_vector : face == kYFace ? y_vector : z_vector;
    }
    case shaded_triangle_object:
      return Interpolate(*inst->interpolation);
    case shaded_polygon_object:
      return Interpolate(Mesh_data(inst).normal_interpolation);
    case mesh_object:
    case volume_object:
      return Smooth_mesh(inst) ? Interpolate(Mesh_data(inst).normal_interpolation) : Mesh_data(inst).face_normal;
    case blob_object:
      return Blob_normal(inst, p);
    default:
      Bad_case("renderer/normals");
      return zero_vector;
  }
}

void Find_surface_vectors(const ray_object_inst_type* inst, vector_type p, vector_type n, vector_type* u_axis,
                          vector_type* v_axis) {
  // The direction of rising longitude, at right angles to p's offset from the z axis; it shrinks
  // to zero on the axis.
  const vector_type around{-p.y, p.x, 0.0f};
  switch (inst->kind) {
    case sphere_object:
    case cone_object:
    case paraboloid_object:
    case hyperboloid1_object:
    case hyperboloid2_object:
    case torus_object:
    case blob_object:
      *u_axis = around;
      *v_axis = Cross_product(n, around);
      return;
    case cylinder_object:
      *u_axis = around;
      *v_axis = z_vector;
      return;
    case disk_object:
    case ring_object:
      *u_axis = around;
      *v_axis = {-p.x, -p.y, 0.0f};
      return;
    case plane_object:
    case triangle_object:
    case parallelogram_object:
    case shaded_triangle_object:
    case points_object:
    case lines_object:
      *u_axis = x_vector;
      *v_axis = y_vector;
      return;
    case block_object:
      // On a side face z is itself a tangent. On the top and bottom it is parallel to n and their
      // cross product would vanish, so x takes its place.
      if (n.x != 0.0f || n.y != 0.0f) {
        *u_axis = Cross_product(n, z_vector);
        *v_axis = z_vector;
      } else {
        *u_axis = x_vector;
        *v_axis = Cross_product(n, x_vector);
      }
      return;
    case flat_polygon_object:
    case shaded_polygon_object:
    case mesh_object:
    case volume_object:
      *u_axis = Interpolate(Mesh_data(inst).u_axis_interpolation);
      *v_axis = Interpolate(Mesh_data(inst).v_axis_interpolation);
      return;
    default:
      Bad_case("renderer/normals");
  }
}

vector_type Find_uv_mapping(const ray_object_inst_type* inst, vector_type p) {
  const float k = inst->ratio;
  const float* sweep = inst->sweep;
  switch (inst->kind) {
    case sphere_object: {
      // At a pole Rho is 0 and the quotient infinite, which atan turns into 90 or -90 degrees.
      const float latitude = static_cast<float>(std::atan(p.z / Rho(p))) * radians_to_degrees;
      return {Longitude_parameter(inst, p), (latitude - sweep[kLatStart]) / (sweep[kLatEnd] - sweep[kLatStart]), 1.0f};
    }
    case cylinder_object:
    case cone_object:
    case hyperboloid1_object:
      return {Longitude_parameter(inst, p), (p.z + 1.0f) / 2.0f, 1.0f};
    case paraboloid_object:
      // This is 1 minus the radius at that height, so v is 0 at the rim and 1 at the tip; z = 0.5
      // gives 0.5.
      return {Longitude_parameter(inst, p), static_cast<float>(1.0 - std::sqrt(1.0 - (p.z + 1.0) / 2.0)), 1.0f};
    case hyperboloid2_object: {
      // Here u is the height measured from the hyperboloid's centre, not a texture coordinate; the
      // root below is the radius at p.
      const double u = (1.0 - p.z) / 2.0 + k;
      return {Longitude_parameter(inst, p), static_cast<float>(1.0 - std::sqrt((u * u - k * k) / (2.0 * k + 1.0))),
              1.0f};
    }
    case plane_object:
    case clipping_plane:
      return {Fraction(p.x), Fraction(p.y), 1.0f};
    case disk_object:
      return {Longitude_parameter(inst, p), 1.0f - Rho(p), 1.0f};
    case ring_object:
      return {Longitude_parameter(inst, p), (1.0f - Rho(p)) / (1.0f - k), 1.0f};
    case triangle_object:
    case parallelogram_object:
    case shaded_triangle_object:
      return {(p.x + 1.0f) / 2.0f, (p.y + 1.0f) / 2.0f, 1.0f};
    case flat_polygon_object:
    case shaded_polygon_object:
    case mesh_object:
    case volume_object:
      return Interpolate(Mesh_data(inst).texture_interpolation);
    case torus_object: {
      // The angle round the tube, 0 on the outer equator and 90 at the top, from p's offset to the
      // tube's centre line with z brought back to true proportion.
      const float tube = Degrees_atan2(k * p.z, Rho(p) - 1.0f + k);
      return {Longitude_parameter(inst, p), (tube - sweep[kLatStart]) / (sweep[kLatEnd] - sweep[kLatStart]), 1.0f};
    }
    case block_object:
      return Block_mapping(p);
    case blob_object:
      return p;
    case complex_object:
    case points_object:
    case lines_object:
    case distant_light:
    case point_light:
    case spot_light:
      return {0.0f, 0.0f, 1.0f};
  }
  Bad_case("renderer/uv_mapping");
  return zero_vector;
}
