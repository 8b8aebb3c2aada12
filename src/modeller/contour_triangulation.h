// Triangles of a planar region bounded by closed contours (an outer boundary and its holes), shared by every
// renderer that cuts faces with holes, so that all of them cut the same triangles.
//
// The region is what lies inside the first contour (the outer boundary) and outside the others (the holes),
// whatever their orientations: for holes inside the boundary and apart from each other, what lies inside an
// odd number of contours. Where holes overlap, or one reaches outside the boundary, no point is covered
// twice or outside the boundary. Triangles reuse the given points only: where contours touch or cross, the
// nearest given point stands in for the meeting point.
#pragma once

#include <cstdint>
#include <vector>

// The triangles of the region of the contours as index triples into the points, appended to *triangles.
// xy holds x, y of every point, the contours' points one contour after another; contour_ends[k] is one past
// the last point of contour k. Each triangle turns the way the first contour turns (counter-clockwise when
// that one has no area). False, with nothing appended, when a coordinate is not finite or the tessellator
// fails.
bool Triangulate_contours(const double* xy, const int32_t* contour_ends, int32_t contour_count,
                          std::vector<int32_t>* triangles);
