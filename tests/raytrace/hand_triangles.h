// Triangles made by hand for the triangle tracers, each vertex's texture its position and its normal a tilt
// marked by its index (first 0, second 1, third 2), with a triangle octree over the list on demand.
#pragma once

#include <gtest/gtest.h>

#include <deque>

#include "foundation/transform.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"
#include "raytrace/intersect.h"
#include "raytrace/mesh_octree.h"
#include "raytrace/traverse.h"

class HandTriangles : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_extents();
    Init_intersect();
    Init_walk_voxels();
  }
  void TearDown() override {
    Free_triangle_voxels(&data_.triangle_voxels);
    Free_triangle_nodes(&data_.triangle_nodes);
    Init_mesh_voxel_pools();
  }

  // Appends a triangle to the list and returns the list.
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
      vertex.point->point_geometry = &positions_.emplace_back(point_geometry_type{corners[n], nullptr});
      triangle.vertices[n] = &vertex;
    }
    face_geometry_type& face = faces_.emplace_back();
    face.normal = Cross_product(x, y) * (1.0f / Vector_length(Cross_product(x, y)));
    triangle.face_data = &face;
    triangle.face = &topology_faces_.emplace_back();
    *tail_ = &triangle;
    tail_ = &triangle.next;
    return list_;
  }

  // The mesh data of the list, with its triangle octree.
  ray_mesh_data_type* Voxelized() {
    data_.triangles = list_;
    inst_.mesh_data = &data_;
    Voxelize_triangles(&inst_, &unit_trans, &unit_trans);
    return &data_;
  }

  triangle_type* list_ = nullptr;
  triangle_type** tail_ = &list_;
  ray_mesh_data_type data_{};
  ray_object_inst_type inst_{};
  std::deque<triangle_type> triangles_;
  std::deque<vertex_geometry_type> geometry_;
  std::deque<face_geometry_type> faces_;
  std::deque<face_type> topology_faces_;
  std::deque<vertex_type> vertices_;
  std::deque<point_type> points_;
  std::deque<point_geometry_type> positions_;
};

// A ray straight down onto the plane z = 0 at (x, y).
inline ray_type Down(float x, float y) { return {{x, y, 5}, {0, 0, -1}}; }
