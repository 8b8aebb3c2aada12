#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "foundation/transform.h"
#include "instances.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/intersect.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/triangle_tracer.h"

namespace {

// Triangles made by hand, each vertex's texture its position and its normal a tilt marked by its index.
class TriangleLists : public ::testing::Test {
 protected:
  void SetUp() override { Init_intersect(); }

  triangle_type* Add(vector_type first, vector_type second, vector_type third) {
    triangle_type& triangle = triangles_.emplace_back();
    const vector_type x = third - second, y = first - second;
    const trans_type frame{second, x, y, Cross_product(x, y)};
    Inverse_trans(&triangle.frame_inverse, &frame);
    const vector_type corners[3] = {first, second, third};
    for (int n = 0; n < 3; ++n) {
      vertex_geometry_type& g = geometry_.emplace_back();
      g.texture = corners[n];
      g.normal = {static_cast<float>(n), 0, 1};
      g.u_tangent = x_vector;
      g.v_tangent = y_vector;
      triangle.vertex_data[n] = &g;
      vertex_type& vertex = vertices_.emplace_back();
      vertex.point = &points_.emplace_back();
      triangle.vertices[n] = &vertex;
    }
    face_geometry_type& face = faces_.emplace_back();
    face.normal = Normalize_copy(Cross_product(x, y));
    triangle.face_data = &face;
    triangle.face = &topology_faces_.emplace_back();
    if (triangles_.size() > 1) triangles_[triangles_.size() - 2].next = &triangle;
    return &triangles_.front();
  }
  static vector_type Normalize_copy(vector_type v) { return v * (1.0f / Vector_length(v)); }

  std::deque<triangle_type> triangles_;
  std::deque<vertex_geometry_type> geometry_;
  std::deque<face_geometry_type> faces_;
  std::deque<face_type> topology_faces_;
  std::deque<vertex_type> vertices_;
  std::deque<point_type> points_;
};

ray_type Down(float x, float y) { return {{x, y, 5}, {0, 0, -1}}; }

TEST_F(TriangleLists, MeshesTakeTheNearestTriangleAndPolygonsTheFirst) {
  // A far triangle listed first, then the unit square at z = 0 as two triangles.
  Add({0, 1, -1}, {0, 0, -1}, {1, 0, -1});
  Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  triangle_type* list = Add({1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  vector_type normal;
  EXPECT_EQ(Triangle_mesh_intersection(Down(0.25f, 0.25f), 0, kMissDistance, list, &normal,
                                       &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                       &last_ray_v_axis_interpolation),
            5);
  EXPECT_EQ(normal, z_vector);
  const vector_type texture = Interpolate(last_ray_texture_interpolation);
  EXPECT_NEAR(texture.x, 0.25f, 1e-6);
  EXPECT_NEAR(texture.y, 0.25f, 1e-6);
  EXPECT_EQ(Polygon_triangle_intersection(Down(0.25f, 0.25f), 0, kMissDistance, list), 6);
  // The shared edge counts; so does the first vertex, whose weight is 0/0.
  EXPECT_EQ(Triangle_mesh_intersection(Down(0.5f, 0.5f), 0, kMissDistance, list, &normal,
                                       &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                       &last_ray_v_axis_interpolation),
            5);
  EXPECT_EQ(Shaded_polygon_triangle_intersection(Down(0, 1), 0, kMissDistance, list->next), 5);
  EXPECT_EQ(Interpolate(last_ray_texture_interpolation), (vector_type{0, 1, 0}));
  EXPECT_EQ(Interpolate(last_ray_normal_interpolation), (vector_type{0, 0, 1}));
  EXPECT_EQ(Triangle_mesh_intersection(Down(2, 2), 0, kMissDistance, list, &normal, &last_ray_texture_interpolation,
                                       &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation),
            kMissDistance);
}

TEST_F(TriangleLists, ARayLeavingAFaceOrAPointSkipsItsTriangles) {
  // Two stacked triangles: the near one at z = 0, the far one at z = -1.
  Add({0, 1, -1}, {0, 0, -1}, {1, 0, -1});
  triangle_type* list = Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  triangle_type* near = list->next;
  auto trace = [&](bool smooth) {
    vector_type normal;
    return smooth ? Smooth_triangle_mesh_intersection(Down(0.25f, 0.25f), 0, kMissDistance, list,
                                                      &last_ray_normal_interpolation, &last_ray_texture_interpolation,
                                                      &last_ray_u_axis_interpolation, &last_ray_v_axis_interpolation)
                  : Triangle_mesh_intersection(Down(0.25f, 0.25f), 0, kMissDistance, list, &normal,
                                               &last_ray_texture_interpolation, &last_ray_u_axis_interpolation,
                                               &last_ray_v_axis_interpolation);
  };
  for (bool smooth : {false, true}) {
    EXPECT_EQ(trace(smooth), 5);
    EXPECT_EQ(target_face_ptr, near->face);
    source_face_ptr = near->face;
    EXPECT_EQ(trace(smooth), 6);
    EXPECT_EQ(target_face_ptr, list->face);
    source_face_ptr = nullptr;
    source_point_ptr = near->vertices[1]->point;
    EXPECT_EQ(trace(smooth), 6);
    source_point_ptr = nullptr;
  }
}

TEST_F(TriangleLists, DispatchOfMeshesVolumesAndPolygons) {
  Add({0, 1, -1}, {0, 0, -1}, {1, 0, -1});
  triangle_type* list = Add({0, 1, 0}, {0, 0, 0}, {1, 0, 0});
  ray_mesh_data_type data{};
  data.triangles = list;
  ray_object_inst_type mesh = Instance(mesh_object);
  mesh.mesh_data = &data;
  mesh.mesh_flags[0] = true;
  // Smooth: the vertex normals blend; at (0.25, 0.25) the second vertex weighs 0.5, the third 0.25.
  EXPECT_EQ(Closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &mesh), 5);
  EXPECT_NEAR(Interpolate(last_ray_normal_interpolation).x, 1 * 0.5f + 2 * 0.25f, 1e-6);
  EXPECT_EQ(Second_closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &mesh), 5);
  volume_type volume{};
  ray_object_inst_type flat = Instance(volume_object);
  flat.volume = &volume;
  flat.mesh_data = &data;
  last_ray_normal = zero_vector;
  EXPECT_EQ(Closest_intersection(Down(0.25f, 0.25f), 0, kMissDistance, &flat), 5);
  EXPECT_EQ(last_ray_normal, z_vector);
  EXPECT_EQ(Closest_intersection(Down(3, 3), 0, kMissDistance, &flat), kMissDistance);
  for (object_kind_type kind : {flat_polygon_object, shaded_polygon_object}) {
    ray_object_inst_type polygon = Instance(kind);
    polygon.mesh_data = &data;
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
