// Visibility: bounds classified against the view volume, the apparent size of an object, and an object
// placed in front of the eye.
//
// Bounds are given in eye space (x right, y forward, z up) together with the transformation they were made
// from. The view pyramid has no near or far plane.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "modeller/bounds.h"
#include "render/projections.h"
#include "render/viewports.h"

// How much of some bounds lies in the view volume.
enum visibility_type : int32_t {
  completely_visible = 0,    // wholly inside: nothing needs clipping
  completely_invisible = 1,  // wholly outside: nothing is drawn
  partially_visible = 2,     // may cross the volume's sides
};

// The bounds against the viewport, or completely visible when the current window's backend projects
// orthographically (such pictures are not culled).
visibility_type Bounds_visibility(bounding_type bounds, const trans_type* t, viewport_type* viewport);

// The same, given whether the backend projects in perspective.
visibility_type Viewport_visibility(bounding_type bounds, const trans_type* t, const viewport_type* viewport,
                                    bool backend_perspective);

// The bounds made from t against the pyramid; unbounded kinds are partially visible, no bounds completely
// visible.
visibility_type Bounds_in_pyramid(bounding_type bounds, const trans_type* t, const pyramid_type* pyramid);

// Whether the ray from the origin along direction meets the surface of the frame's box [-1, 1]³ at a
// positive distance.
bool Axes_clips_ray(const coord_axes_type* axes, vector_type direction);

// Whether the ray from the origin along direction passes through the square of the corners, which lies in
// the plane through t's origin spanned by t's x and y axes (normal to t's z axis unless t shears).
bool Square_clips_ray(const vector_type corners[2][2], const trans_type* t, vector_type direction);

// The apparent size of the bounds of kind made from t, as a fraction of the projection's field of view.
float Visual_size(bounding_kind_type kind, trans_type t, projection_type* projection);

// t without its position, followed by m, moved to (0, d, 0) so that its half-diagonal fills a third of the
// field of view.
trans_type Center_object(trans_type t, const trans_type* m, projection_type* projection);

// Prints "completely_visible", "completely_invisible" or "partially_visible".
void Write_visibility(visibility_type visibility);
