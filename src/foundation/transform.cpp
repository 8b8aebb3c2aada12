// Affine transformations: composition, inversion, normal transformations and frames along a direction.
#include "foundation/transform.h"

namespace {

// The z axis length of a frame along a zero direction.
constexpr float kZeroDirectionScale = 1e-6f;

// A direction component above this picks x_vector as the reference of Vector_to_trans (compared in double).
constexpr double kReferenceLimit = 1e-6;

bool Is_zero(vector_type v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// d mapped as a direction through t.
vector_type Map_direction(vector_type d, const trans_type& t) {
  return t.x_axis * d.x + t.y_axis * d.y + t.z_axis * d.z;
}

// p mapped as a point through t.
vector_type Map_point(vector_type p, const trans_type& t) {
  return t.origin + t.x_axis * p.x + t.y_axis * p.y + t.z_axis * p.z;
}

// axis itself, or the cross product a × b when axis is zero.
vector_type Nonzero_or_cross(vector_type axis, vector_type a, vector_type b) {
  return Is_zero(axis) ? Cross_product(a, b) : axis;
}

// The cross product a × b, or fallback when it is zero.
vector_type Cross_or_keep(vector_type a, vector_type b, vector_type fallback) {
  vector_type product = Cross_product(a, b);
  return Is_zero(product) ? fallback : product;
}

vector_type Divide(vector_type v, float d) { return {v.x / d, v.y / d, v.z / d}; }

}  // namespace

void Init_transform() {}

trans_type To_trans(const vector_type* origin, const vector_type* x_axis, const vector_type* y_axis,
                    const vector_type* z_axis) {
  return {*origin, *x_axis, *y_axis, *z_axis};
}

void Transform_point(vector_type* point, const trans_type* t) { *point = Map_point(*point, *t); }

void Transform_ray(ray_type* ray, const trans_type* t) {
  ray->origin = Map_point(ray->origin, *t);
  ray->direction = Map_direction(ray->direction, *t);
}

void Transform_trans(trans_type* a, const trans_type* b) {
  trans_type mapped{Map_point(a->origin, *b), Map_direction(a->x_axis, *b), Map_direction(a->y_axis, *b),
                    Map_direction(a->z_axis, *b)};
  *a = mapped;
}

void Inverse_trans(trans_type* out, const trans_type* t) {
  if (Equal_trans(t, &unit_trans)) {
    *out = *t;
    return;
  }
  vector_type x = Nonzero_or_cross(t->x_axis, t->y_axis, t->z_axis);
  vector_type y = Nonzero_or_cross(t->y_axis, t->z_axis, t->x_axis);
  vector_type z = Nonzero_or_cross(t->z_axis, t->x_axis, t->y_axis);
  float d = Determinant(x, y, z);
  vector_type r1 = Cross_product(y, z), r2 = Cross_product(z, x), r3 = Cross_product(x, y);
  if (d != 0.0f) {
    r1 = Divide(r1, d);
    r2 = Divide(r2, d);
    r3 = Divide(r3, d);
  }
  vector_type back = -t->origin;
  *out = {{Dot_product(r1, back), Dot_product(r2, back), Dot_product(r3, back)},
          {r1.x, r2.x, r3.x},
          {r1.y, r2.y, r3.y},
          {r1.z, r2.z, r3.z}};
}

void Normal_trans(trans_type* out, const trans_type* t) {
  const vector_type x = t->x_axis, y = t->y_axis, z = t->z_axis;
  *out = {zero_vector, Cross_or_keep(y, z, x), Cross_or_keep(z, x, y), Cross_or_keep(x, y, z)};
}

trans_type Normal_trans(const trans_type* t) {
  trans_type out;
  Normal_trans(&out, t);
  return out;
}

void NormalInPlace_trans(trans_type* t) { Normal_trans(t, t); }

bool Equal_trans(const trans_type* a, const trans_type* b) {
  return a->origin == b->origin && a->x_axis == b->x_axis && a->y_axis == b->y_axis && a->z_axis == b->z_axis;
}

trans_type Vector_to_trans(const vector_type* origin, const vector_type* direction) {
  const vector_type d = *direction;
  if (d == zero_vector) return {*origin, x_vector, y_vector, z_vector * kZeroDirectionScale};
  bool off_x = std::fabs(double(d.y)) > kReferenceLimit || std::fabs(double(d.z)) > kReferenceLimit;
  vector_type x_axis = Perpendicular(off_x ? x_vector : y_vector, d);
  NormalizeInPlace(&x_axis);
  vector_type y_axis = Cross_product(d, x_axis);
  NormalizeInPlace(&y_axis);
  return {*origin, x_axis, y_axis, d};
}

void Write_trans(const trans_type&) {}
