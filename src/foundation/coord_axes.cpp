// Coordinate frames: building them from transformations and mapping through them with the axis codes.
#include "foundation/coord_axes.h"

#include "foundation/console.h"
#include "foundation/errors.h"

namespace {

// Builds coordinate frames and carries transformations between them. Trans_to_axes is the centre:
// it stores a transformation, derives the inverse and classifies the axes of both, and the
// functions that alter a frame go back through it. The inline maps of the header trust those codes
// and skip products by them, so a transformation changed without new codes would map wrongly.
void Set_codes(axis_code_type codes[3], const trans_type& t) {
  codes[0] = Axis_code(t.x_axis);
  codes[1] = Axis_code(t.y_axis);
  codes[2] = Axis_code(t.z_axis);
}

}  // namespace

void Bad_axis_code() { OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr); }

void Init_coord_axes() {
  Init_vectors();
  Init_transform();
}

// The comparisons are exact, so a tiny stray component makes an axis general. (0, 2, 0) fails the
// first test and gives kAxisAlongY; the zero vector passes the first and counts as along x.
axis_code_type Axis_code(vector_type axis) {
  if (axis.y == 0.0f && axis.z == 0.0f) return kAxisAlongX;
  if (axis.x == 0.0f && axis.z == 0.0f) return kAxisAlongY;
  if (axis.x == 0.0f && axis.y == 0.0f) return kAxisAlongZ;
  return kAxisGeneral;
}

void Trans_to_axes(coord_axes_type* axes, const trans_type* t) {
  // The copy lets t point at axes->inverse, which Inverse_trans would otherwise overwrite while
  // reading it.
  const trans_type source = *t;
  axes->trans = source;
  Set_codes(axes->trans_codes, source);
  Inverse_trans(&axes->inverse, &source);
  Set_codes(axes->inverse_codes, axes->inverse);
}

trans_type Axes_to_trans(const coord_axes_type& axes) { return axes.trans; }

// Swaps the stored halves and their codes together, so no inverse is computed again.
coord_axes_type Inverse_axes(const coord_axes_type& axes) {
  coord_axes_type swapped{axes.inverse, axes.trans, {}, {}};
  for (int i = 0; i < 3; ++i) {
    swapped.trans_codes[i] = axes.inverse_codes[i];
    swapped.inverse_codes[i] = axes.trans_codes[i];
  }
  return swapped;
}

coord_axes_type Normal_axes(const coord_axes_type& axes) {
  trans_type normal = Normal_trans(&axes.trans);
  coord_axes_type result;
  Trans_to_axes(&result, &normal);
  return result;
}

void Transform_trans_from_axes(trans_type* t, const coord_axes_type* axes) {
  *t = {Point_from(t->origin, *axes), Vector_from(t->x_axis, *axes), Vector_from(t->y_axis, *axes),
        Vector_from(t->z_axis, *axes)};
}

void Transform_trans_to_axes(trans_type* t, const coord_axes_type* axes) {
  *t = {Point_to(t->origin, *axes), Vector_to(t->x_axis, *axes), Vector_to(t->y_axis, *axes),
        Vector_to(t->z_axis, *axes)};
}

void Transform_binormal_to_axes(binormal_type* b, const coord_axes_type* axes) {
  *b = {Vector_to(b->u, *axes), Vector_to(b->v, *axes)};
}

// Works on a local copy, so b is fully read before a is written and both may be the same frame.
void Transform_axes_from_axes(coord_axes_type* a, const coord_axes_type* b) {
  trans_type t = a->trans;
  Transform_trans_from_axes(&t, b);
  Trans_to_axes(a, &t);
}

void Transform_axes_to_axes(coord_axes_type* a, const coord_axes_type* b) {
  trans_type t = a->trans;
  Transform_trans_to_axes(&t, b);
  Trans_to_axes(a, &t);
}

void Write_axes(const coord_axes_type& axes) {
  OVPrintf("coord_axes with\n");
  OVPrintf("trans:\n");
  Write_trans(axes.trans);
}
