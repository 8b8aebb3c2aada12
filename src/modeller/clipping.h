// Clipping records and line clippers: planes, the stack of user clipping planes, frustums, pyramids and
// orthographic regions.
//
// A position p is on a plane's kept side when (p - point)·normal ≥ 1e-6; below that, on the plane itself
// included, it is on the clipped side. A frustum is four plane normals through the origin (the eye); a point
// is inside when its dot product with every normal is ≥ 0. Clippers change their line in place.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// A line segment.
struct line_type {
  vector_type start;  // where it starts
  vector_type end;    // where it ends
};

// A plane with the side its normal points to kept.
struct plane_type {
  vector_type point;   // a point on the plane
  vector_type normal;  // points to the kept side
};

// One plane of a stack of clipping planes.
struct clipping_plane_type {
  plane_type plane;           // the plane
  clipping_plane_type* next;  // the plane below it
};

// Four planes through the eye.
struct frustum_type {
  int32_t flag;        // 1 when first·second > 0 and third·fourth > 0, else 0
  vector_type first;   // the first plane's normal
  vector_type second;  // the second plane's normal
  vector_type third;   // the third plane's normal
  vector_type fourth;  // the fourth plane's normal
};

// A pyramid from an apex through four corners, with the frustum of its four side planes.
struct pyramid_type {
  vector_type apex;       // its tip
  vector_type corner[4];  // its corners in the order given
  vector_type edge[4];    // corner - apex, in corner order
  frustum_type frustum;   // its side planes
};

// The five planes of an orthographic view volume, in the order given.
struct ortho_region_type {
  plane_type plane[5];  // the planes
};

// The active user clipping planes, top first.
extern clipping_plane_type* clipping_planes_ptr;

// The records of their values.
line_type To_line(vector_type start, vector_type end);
plane_type To_plane(vector_type point, vector_type normal);

// The same point with the normal negated.
plane_type Reverse_plane(plane_type plane);

// Empties clipping_planes_ptr.
void Init_clip_planes();

// Puts a plane with the point and the reversed normal on top of the stack: the half-space opposite to the
// given normal is kept.
void Push_clipping_plane(clipping_plane_type** stack, vector_type point, vector_type normal);

// Removes and frees the top plane; an empty stack stays empty.
void Pop_clipping_plane(clipping_plane_type** stack);

// Clips the line to the plane's kept side. Each flag tells whether that end lies on the clipped side; when
// exactly one does, it is moved to the plane and *t is its parameter from the start; when both do, the line
// is left as it is (wholly clipped).
void Clip_line_to_plane(line_type* line, bool* start_clipped, bool* end_clipped, float* t, const plane_type* plane);

// The same for the plane through the origin with that normal.
void Clip_line_to_origin_plane(line_type* line, bool* start_clipped, bool* end_clipped, float* t,
                               const vector_type* normal);

// Clips the line to each plane of the list in turn. *visible turns false, with both flags set, at the first
// plane that leaves both ends on its clipped side (the rest are not applied); otherwise each flag tells
// whether some plane moved that end. *t is the parameter of the last end moved.
void Clip_line_to_region(line_type* line, bool* visible, bool* start_clipped, bool* end_clipped, float* t,
                         const clipping_plane_type* planes);

// A frustum of four normals with its flag.
frustum_type To_frustum(vector_type first, vector_type second, vector_type third, vector_type fourth);

// Whether the point's dot product with each of the four normals is ≥ 0.
bool Point_in_frustum(vector_type point, const frustum_type* frustum);

// Clips the line to the frustum's planes, fourth to first, stopping at a plane that rejects it (*visible
// false); each flag tells whether some plane clipped that end.
void Clip_line_to_frustum(line_type* line, bool* visible, bool* start_clipped, bool* end_clipped,
                          const frustum_type* frustum);

// Whether the line stays visible with at least one end clipped (the line itself is not changed).
bool Frustum_clips_line(const frustum_type* frustum, const line_type* line);

// Keeps the parts of the line outside the frustum: the line (when *visible) and a second piece (when
// *second_visible) for a line that passes through. The flags end inverted: they tell whether the frustum
// left that end of the input line in place.
void Clip_line_to_anti_frustum(line_type* line, line_type* second, bool* visible, bool* second_visible,
                               bool* start_clipped, bool* end_clipped, const frustum_type* frustum);

// A pyramid from the apex through corners c1..c4 (in the order of a bounding square's corners [0][0],
// [1][0], [0][1], [1][1]); its frustum's normals are e1 × e3, e4 × e2, e2 × e1 and e3 × e4.
pyramid_type To_pyramid(vector_type apex, vector_type c1, vector_type c2, vector_type c3, vector_type c4);

// A region of five planes.
ortho_region_type To_ortho_region(plane_type p1, plane_type p2, plane_type p3, plane_type p4, plane_type p5);

// Diagnostic print of the two ends.
void Write_line(const line_type* line);
