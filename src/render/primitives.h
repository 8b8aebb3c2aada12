// Primitive constructors: each makes a scene instance whose transformation maps its kind's unit shape onto
// the shape described, with radius ratios, angle sweeps and owned data in its other members. A degenerate
// shape gives null. Data records passed in belong to the instance from then on.
#pragma once

#include "render/scene_objects.h"

// Reduces a longitude sweep to a start in [0, 360) and an end in (0, 360].
void Fix_longitude_range(float* start, float* end);

// Latitudes are folded into [-90, 90] and then sorted, so their order does not matter: 100 becomes
// -80. A radius under 1e-6 in magnitude gives null.
object_inst_type* Init_sphere(vector_type centre, float radius, float longitude_start, float longitude_end,
                              float latitude_start, float latitude_end);
object_inst_type* Init_cylinder(vector_type end1, vector_type end2, float radius, float longitude_start,
                                float longitude_end);
// The z axis points to the end with the smaller radius, and datum holds smaller over larger: radii
// 2 and 1 give 0.5, with z towards end2.
object_inst_type* Init_cone(vector_type end1, vector_type end2, float radius1, float radius2, float longitude_start,
                            float longitude_end);
object_inst_type* Init_paraboloid(vector_type end1, vector_type end2, float radius, float longitude_start,
                                  float longitude_end);
object_inst_type* Init_hyperboloid1(vector_type end1, vector_type end2, float radius1, float radius2,
                                    float longitude_start, float longitude_end);
// Null unless shape is above -0.5; shape is then kept in datum.
object_inst_type* Init_hyperboloid2(vector_type end1, vector_type end2, float radius, float shape,
                                    float longitude_start, float longitude_end);
object_inst_type* Init_plane(vector_type origin, vector_type normal);
object_inst_type* Init_disk(vector_type centre, vector_type normal, float radius, float longitude_start,
                            float longitude_end);
// Radii given in the wrong order are exchanged: inner 3 and outer 2 make a ring of radius 3 with
// datum 2/3.
object_inst_type* Init_ring(vector_type centre, vector_type normal, float inner_radius, float outer_radius,
                            float longitude_start, float longitude_end);
// The origin is the midpoint of vertex2 and vertex3, which puts vertex1 at local (-1, -1), vertex2
// at (1, -1) and vertex3 at (-1, 1).
object_inst_type* Init_triangle(vector_type vertex1, vector_type vertex2, vector_type vertex3);
object_inst_type* Init_parallelogram(vector_type corner, vector_type edge1, vector_type edge2);
// Rewrites the vertices in place, into the unit box of the outer contour within its plane. With
// fewer than three outer vertices it returns null and leaves the polygon unchanged.
object_inst_type* Init_polygon(polygon_type* polygon);
// Inner 1 and outer 3 give datum 1/3 and a z axis of length 1, the tube's radius. If inner is the
// larger, the radii are exchanged and a partial tube sweep moves by 180 degrees: 0 to 90 becomes
// 180 to 270.
object_inst_type* Init_torus(vector_type centre, vector_type normal, float inner_radius, float outer_radius,
                             float longitude_start, float longitude_end, float latitude_start, float latitude_end);
object_inst_type* Init_block(vector_type corner, vector_type edge1, vector_type edge2, vector_type edge3);
object_inst_type* Init_shaded_triangle(vector_type vertex1, vector_type vertex2, vector_type vertex3,
                                       vector_type normal1, vector_type normal2, vector_type normal3);
object_inst_type* Init_shaded_polygon(shaded_polygon_type* polygon);
// Positions are divided by the box's half sizes and normals multiplied by them, which keeps
// normals perpendicular to the scaled surface.
object_inst_type* Init_mesh(mesh_type* mesh, bool smooth, bool weld_vertices, bool closed);
// Ball centres are only shifted to the box's centre, not scaled; blob_scales keeps the half sizes.
object_inst_type* Init_blob(metaball_type* metaballs, float threshold);
object_inst_type* Init_points(points_type* points);
object_inst_type* Init_lines(lines_type* lines);
object_inst_type* Init_volume(volume_type* volume);
object_inst_type* Init_clipping_plane(vector_type origin, vector_type normal);
// The direction is normalized first, so its length does not affect the brightness, which the axes'
// lengths carry.
object_inst_type* Init_distant_light(vector_type direction, float brightness, bool shadows);
object_inst_type* Init_point_light(float brightness, bool shadows);
object_inst_type* Init_spot_light(vector_type direction, float brightness, float spot_angle, bool shadows);
