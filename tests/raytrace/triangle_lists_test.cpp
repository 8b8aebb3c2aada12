/*
 * Checks the triangle tracers on a few hand-placed triangles: the mesh tracers, which search an
 * octree for the nearest hit, and the polygon tracers, which take the first triangle in list order
 * that the ray meets. The rays start five units above z = 0 and point down, so a distance of 5
 * means a triangle at z = 0 and 6 one at z = -1. Normals, texture weights and the face hit come
 * back largely through shared globals, which a test has to read before its next trace. The last
 * test reaches the same tracers through the dispatch on object kind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/transform.h"
#include "hand_triangles.h"
#include "instances.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/triangle_tracer.h"

namespace {

using TriangleLists = HandTriangles;

// The mesh tracer through the list's octree, flat, in a new ray search.
float Flat_mesh(const ray_type& ray, triangle_voxel_type* root, vector_type* normal) {
  Begin_primary_search();
  return Triangle_mesh_intersection(ray, 0, kMissDistance, root, normal, &last_ray_texture_interpolation,
                                    &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation);
}

TEST_F(TriangleLists, MeshesTakeTheNearestTriangleAndPolygonsTheFirst) {
  // A far triangle listed first, then the unit square at z = 0 as two triangles.
  Add({0, 1, -1}, {0, 0, -1}, {1, 0, -1});
  Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  // Add returns the head of the list, not the new triangle: list is the far triangle, list->next
  // the first half of the square.
  triangle_type* list = Add({1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  triangle_voxel_type* root = Voxelized()->triangle_voxels;
  vector_type normal;
  EXPECT_EQ(Flat_mesh(Down(0.25f, 0.25f), root, &normal), 5);
  EXPECT_EQ(normal, z_vector);
  const vector_type texture = Interpolate(last_ray_texture_interpolation);
  EXPECT_NEAR(texture.x, 0.25f, 1e-6);
  EXPECT_NEAR(texture.y, 0.25f, 1e-6);
  // The polygon tracer answers 6 although the square is nearer at 5, because the far triangle
  // heads the list.
  EXPECT_EQ(Polygon_triangle_intersection(Down(0.25f, 0.25f), 0, kMissDistance, list), 6);
  // The shared edge counts; so does the first vertex, whose weight is 0/0.
  EXPECT_EQ(Flat_mesh(Down(0.5f, 0.5f), root, &normal), 5);
  EXPECT_EQ(Shaded_polygon_triangle_intersection(Down(0, 1), 0, kMissDistance, list->next), 5);
  EXPECT_EQ(Interpolate(last_ray_texture_interpolation), (vector_type{0, 1, 0}));
  EXPECT_EQ(Interpolate(last_ray_normal_interpolation), (vector_type{0, 0, 1}));
  EXPECT_EQ(Flat_mesh(Down(2, 2), root, &normal), kMissDistance);
}

TEST_F(TriangleLists, ARayLeavingAFaceOrAPointSkipsItsTriangles) {
  // Two stacked triangles: the near one at z = 0, the far one at z = -1.
  Add({0, 1, -1}, {0, 0, -1}, {1, 0, -1});
  triangle_type* list = Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  triangle_type* near = list->next;
  triangle_voxel_type* root = Voxelized()->triangle_voxels;
  auto trace = [&](bool smooth) {
    vector_type normal;
    // Saved before the search begins and put back after it, so that starting a search cannot lose
    // the source the caller has set.
    face_type* const face = source_face_ptr;
    point_type* const point = source_point_ptr;
    Begin_primary_search();  // a new search, leaving from the same face and point
    source_face_ptr = face;
    source_point_ptr = point;
    return smooth ? Smooth_triangle_mesh_intersection(Down(0.25f, 0.25f), 0, kMissDistance, root,
                                                      &last_ray_normal_interpolation, &last_ray_texture_interpolation,
                                                      &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation)
                  : Triangle_mesh_intersection(Down(0.25f, 0.25f), 0, kMissDistance, root, &normal,
                                               &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                               &last_ray_v_axis_interpolation);
  };
  for (bool smooth : {false, true}) {
    EXPECT_EQ(trace(smooth), 5);
    EXPECT_EQ(target_face_ptr, near->face);
    source_face_ptr = near->face;
    EXPECT_EQ(trace(smooth), 6);
    EXPECT_EQ(target_face_ptr, list->face);
    // With the face cleared, only the point can rule out the near triangle; the far one has a
    // corner of its own at (0, 0, -1) and is still hit.
    source_face_ptr = nullptr;
    source_point_ptr = near->vertices[1]->point;
    EXPECT_EQ(trace(smooth), 6);
    // Cleared for the smooth pass, whose first trace must again meet the near triangle at 5.
    source_point_ptr = nullptr;
  }
}

TEST_F(TriangleLists, DispatchOfMeshesVolumesAndPolygons) {
  Add({0, 1, -1}, {0, 0, -1}, {1, 0, -1});
  Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  ray_mesh_data_type& data = *Voxelized();
  ray_object_inst_type mesh = Instance(mesh_object);
  mesh.mesh_data = &data;
  mesh.mesh_flags[0] = true;
  // Smooth: the vertex normals blend; at (0.25, 0.25) the second vertex weighs 0.5, the third 0.25.
  EXPECT_EQ(Closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &mesh), 5);
  EXPECT_NEAR(Interpolate(last_ray_normal_interpolation).x, 1 * 0.5f + 2 * 0.25f, 1e-6);
  // For a mesh the second-closest query gives the nearest hit again, 5 and not 6; the polygons
  // below answer it with a miss.
  EXPECT_EQ(Second_closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &mesh), 5);
  volume_type volume{};
  ray_object_inst_type flat = Instance(volume_object);
  flat.volume = &volume;
  flat.mesh_data = &data;
  // Zeroed so that the check after the trace proves this call wrote the normal.
  last_ray_normal = zero_vector;
  EXPECT_EQ(Closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &flat), 5);
  EXPECT_EQ(last_ray_normal, z_vector);
  EXPECT_EQ(Closest_intersection(Down(3, 3), 0, kMissDistance, &flat), kMissDistance);
  for (object_kind_type kind : {flat_polygon_object, shaded_polygon_object}) {
    ray_object_inst_type polygon = Instance(kind);
    polygon.mesh_data = &data;
    // The smooth mesh left blended normals here; without clearing them the flat polygon's z would
    // not read 0.
    last_ray_normal_interpolation = {};
    EXPECT_EQ(Closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &polygon), 6) << kind;
    // Only the shaded polygon blends its vertex normals, whose z is 1.
    EXPECT_EQ(Interpolate(last_ray_normal_interpolation).z, kind == shaded_polygon_object ? 1 : 0) << kind;
    EXPECT_EQ(Second_closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &polygon), kMissDistance);
    EXPECT_EQ(Closest_intersection(Down(3, 3), 0, kMissDistance, &polygon), kMissDistance) << kind;
  }
  EXPECT_EQ(Closest_intersection(Down(3, 3), 0, kMissDistance, &mesh), kMissDistance);
}

}  // namespace
