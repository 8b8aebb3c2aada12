// Flat polygons (with holes), shaded polygons, point sets and polylines as applets describe them.
//
// Vertices and points are put in front of their lists, so lists run newest first. A polygon's next field
// chains the contours of one shape: the first record is the outer boundary, every further one a hole.
// Freeing a polygon frees that one record only; callers free each record of a chain.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// One vertex of a flat polygon.
struct flat_polygon_vertex_type {
  vector_type position;            // where it lies
  vector_type texture;             // texture coordinate
  flat_polygon_vertex_type* next;  // the vertex added before it
};

// A flat polygon contour.
struct polygon_type {
  int32_t vertex_count;                // vertices in the list
  flat_polygon_vertex_type* vertices;  // newest first
  polygon_type* next;                  // the next contour of the shape (a hole)
};

// One vertex of a shaded polygon.
struct shaded_polygon_vertex_type {
  vector_type position;              // where it lies
  vector_type normal;                // its shading normal
  vector_type texture;               // texture coordinate
  shaded_polygon_vertex_type* next;  // the vertex added before it
};

// A shaded polygon contour.
struct shaded_polygon_type {
  int32_t vertex_count;                  // vertices in the list
  shaded_polygon_vertex_type* vertices;  // newest first
  shaded_polygon_type* next;             // the next contour of the shape (a hole)
};

// One point of a point set or polyline.
struct point_node_type {
  vector_type position;   // where it lies
  point_node_type* next;  // the point added before it
};

// A set of isolated points.
struct points_type {
  int32_t point_count;      // points in the list
  point_node_type* points;  // newest first
};

// An open polyline through its points in list order.
struct lines_type {
  int32_t point_count;      // points in the list
  point_node_type* points;  // newest first
};

// Start-up hook; does nothing.
void Init_polygons();

// A new empty polygon.
polygon_type* New_polygon();

// Puts a vertex in front of the polygon's list.
void Add_polygon_vertex(polygon_type* polygon, vector_type position, vector_type texture);

// Frees this record's vertices and the record (not the contours chained after it) and clears *polygon.
void Free_polygon(polygon_type** polygon);

// The same for shaded polygons.
shaded_polygon_type* New_shaded_polygon();
void Add_shaded_polygon_vertex(shaded_polygon_type* polygon, vector_type position, vector_type normal,
                               vector_type texture);
void Free_shaded_polygon(shaded_polygon_type** polygon);

// A new empty point set; a point put in front of its list; all points and the record freed.
points_type* New_points();
void Add_point_vertex(points_type* points, vector_type position);
void Free_points(points_type** points);

// The same for polylines.
lines_type* New_lines();
void Add_line_vertex(lines_type* lines, vector_type position);
void Free_lines(lines_type** lines);
