// Rays against the flat primitives in the plane z = 0 of their local frames (plane, disk, ring, triangle,
// parallelogram, shaded triangle), against polygons as lists of triangles, and against the unit cube.
// The polygon and shaded-triangle intersectors leave the blend weights of the hit in the last-hit records.
#pragma once

#include "foundation/coord_axes.h"
#include "foundation/vector.h"
#include "modeller/triangulate.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/ray_objects.h"
#include "render/scene_objects.h"

// How a flat shape with edges decides a ray that crosses its plane near an edge (within band + band_per_t × the
// distance, in the shape's own units): by the outline rule (ray_outline.h), on the ray in the frame around the
// shape (its declaration's unit cube) and on the shape's corners placed there by placing and held to a fine
// grid, so that a corner that shapes of one declaration share is the same point for each of them. A ray along
// an edge or through a corner that separate shapes share then meets exactly one of them. Without a rule a shape
// decides at the crossing itself, edges counting as its bounds say.
struct flat_rule_type {
  ray_type ray;
  const trans_type* placing;
  float band, band_per_t;
  float grid;  // the spacing of the grid
};

// Whether the kind decides rays near its edges by the rule.
inline bool Ruled_flat_kind(object_kind_type kind) {
  return kind == triangle_object || kind == parallelogram_object || kind == flat_polygon_object ||
         kind == shaded_triangle_object || kind == shaded_polygon_object;
}

// The rule for a ray (in the frame around a shape) and the shape's frame and corner grid: its band reaches well
// beyond the rounding of the shape's coordinates of the ray's crossing and the grid's offsets of its corners.
flat_rule_type Flat_rule(const ray_type& ray, const coord_axes_type& axes, float grid);

// Gives the ruled flat shapes of a declaration's members one corner grid: kCornerGrid, made finer by powers of
// two while they all lie in half the unit cube about its centre, and (at most eight times) while one of them
// spans few steps of it. Shapes in a cube far larger than they (beside a group whose box its nesting has
// widened, or a small shape near the eye beside a vast one) keep corners far apart on the grid.
void Set_corner_grids(ray_object_inst_type* members);

float Plane_intersection(ray_type ray, float t_min, float t_max);

// Sectors of one disk or ring that meet share out the longitude where they meet: each takes its start, not its
// end.
float Disk_intersection(ray_type ray, float t_min, float t_max, float long_start, float long_end);
float Ring_intersection(ray_type ray, float t_min, float t_max, float inner, float long_start, float long_end);
float Triangle_intersection(ray_type ray, float t_min, float t_max, const flat_rule_type* rule = nullptr);
float Parallelogram_intersection(ray_type ray, float t_min, float t_max, const flat_rule_type* rule = nullptr);

// How far the rounding may move a crossing's coordinates in a triangle's unit frame, the ray given in the frame
// that the triangle's inverse frame maps from and crossing it at t.
float Triangle_rounding(const trans_type& frame_inverse, const ray_type& ray, float t);

// A blend over a triangle hit at (x, y) of its unit frame, from the first, second and third vertex values.
void Fill_triangle_blend(interpolation_type* blend, float w, float y, vector_type first, vector_type second,
                         vector_type third);

// The weight w of that blend, x / (1 - y); at the first vertex (y = 1), where any weight gives that vertex's
// value, 0.
float Triangle_weight(float x, float y);

// Fills the texture and axis blends (and the normal blend, when given) of a hit at (x, y) of the triangle's
// unit frame from its three vertices.
void Fill_triangle_blends(const triangle_type* triangle, float x, float y, interpolation_type* normal,
                          interpolation_type* texture, interpolation_type* u_axis, interpolation_type* v_axis);

// The first triangle of the list that the ray hits (edges count, without a rule); fills the texture and axis
// blends.
float Polygon_triangle_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                    const flat_rule_type* rule = nullptr);

// As above, also filling the normal blend.
float Shaded_polygon_triangle_intersection(ray_type ray, float t_min, float t_max, triangle_type* triangles,
                                           const flat_rule_type* rule = nullptr);

// The unit triangle with its normals blended from the three corners' into the last-hit normal record.
float Shaded_triangle_intersection(ray_type ray, float t_min, float t_max, const triangle_normals_type* normals,
                                   const flat_rule_type* rule = nullptr);

// The solid -1..1 on every axis (bounds strict); a ray starting inside gets its exit point.
float Unit_cube_intersection(ray_type ray, float t_min, float t_max, intersection_type which);
