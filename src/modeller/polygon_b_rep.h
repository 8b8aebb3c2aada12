// Surfaces of polygons, shaded polygons, point sets and polylines.
//
// A single contour of three or four vertices borrows the cached triangle or parallelogram topology (a
// topo_similar surface); other polygons and those with holes, point sets and polylines own their topology.
// Geometry records follow the list order of the contours' vertices, which is the order of the topology.
#pragma once

#include "modeller/b_rep.h"
#include "modeller/polygons.h"

// An open, smooth surface of a flat polygon chain (the first contour the outline, further ones holes):
// vertex normals and the face normal (0, 0, -1); the tangents are left to be computed.
surface_type* Polygon_b_rep(const polygon_type* polygon);

// The same for a shaded polygon chain: each vertex's own normal, the face normal (0, 0, 1).
surface_type* Shaded_polygon_b_rep(const shaded_polygon_type* polygon);

// An open, flat surface of isolated points.
surface_type* Point_b_rep(const points_type* points);

// An open, flat surface of one open polyline through the points in list order.
surface_type* Line_b_rep(const lines_type* lines);
