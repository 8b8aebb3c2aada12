// The working records of the current surface: filling from the geometry, face visibility and silhouettes on
// the unit cube and an open square, storage reuse, the normal transformation and Normalize.
#include <cmath>

#include <gtest/gtest.h>

#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "raytrace/unit_lists.h"
#include "render/render_state.h"
#include "render/surface_data.h"
#include "surface_records.h"

namespace {

// The surface records are shared state that describes the surface prepared last. Each test
// therefore prepares its own surface before it reads counts or records, and runs
// Find_face_visibility before Find_silhouette, which works from the facing flags.
class SurfaceData : public ::testing::Test {
 protected:
  void SetUp() override { Init_object_units(); }

  // Moves without turning, so with the eye at zero the surface sees the eye at the negated origin.
  static trans_type Placed_at(vector_type origin) { return {origin, x_vector, y_vector, z_vector}; }

  // Adds up the flags of the current records, so the result changes with each Prepared or
  // Find_face_visibility call.
  static int Front_faces() {
    int count = 0;
    for (int i = 0; i < Face_data_count(); i++) count += Get_face_data(i)->front_facing;
    return count;
  }
};

TEST_F(SurfaceData, FillsFromTheGeometryInListOrder) {
  surface_type* cube = Prepared(Block_b_rep());
  // Asserted before the loop, because the list walk uses i to index the point records.
  ASSERT_EQ(Point_data_count(), cube->topology->point_count);
  ASSERT_EQ(Face_data_count(), cube->topology->face_count);
  int i = 0;
  for (const point_geometry_type* p = cube->geometry->first_point; p; p = p->next, i++) {
    EXPECT_EQ(Get_point_data(i)->position.x, p->position.x);
    EXPECT_EQ(Get_point_data(i)->silhouette, undecided_silhouette);
  }
  // No visibility pass has run yet, so faces start out as front facing.
  EXPECT_EQ(Front_faces(), 6);
}

TEST_F(SurfaceData, TheEyeInsideTheUnitBoxKeepsEveryFaceFrontFacing) {
  surface_type* cube = Prepared(Block_b_rep());
  // Seen from the cube, the eye is at (-0.2, -0.5, 0.3). Outward normals point away from an eye
  // inside, yet no face may be dropped.
  trans_type inside = Placed_at({0.2f, 0.5f, -0.3f});
  Find_face_visibility(cube, &inside);
  EXPECT_EQ(Front_faces(), 6);
}

TEST_F(SurfaceData, ACubeAheadShowsOneFaceWithItsSilhouette) {
  surface_type* cube = Prepared(Block_b_rep());
  // The eye is at (0, -5, 0) in the cube's own space, so it sees the -y face and the other five
  // are turned away.
  trans_type ahead = Placed_at({0, 5, 0});
  Find_face_visibility(cube, &ahead);
  ASSERT_EQ(Front_faces(), 1);
  Find_silhouette(cube);
  int silhouette_edges = 0, hidden_edges = 0, edges = 0;
  for (const edge_type* edge = cube->topology->first_edge; edge; edge = edge->next) {
    if (edge->kind == duplicate_edge) continue;  // repeats its twin across a face boundary
    edges++;
    int state = Get_edge_data(edge->id)->silhouette;
    silhouette_edges += state == on_silhouette;
    hidden_edges += state == hidden_silhouette;
  }
  // The four sides of the near face each join a front face to a back one. The remaining edges lie
  // between two back faces and are hidden.
  EXPECT_EQ(silhouette_edges, 4);
  EXPECT_EQ(hidden_edges, edges - 4);
  for (const point_type* point = cube->topology->first_point; point; point = point->next) {
    // The corners of the near face have negative y and take the silhouette state of its edges.
    bool near_face = point->point_geometry->position.y < 0.0f;
    EXPECT_EQ(Get_point_data(point->id)->silhouette, near_face ? on_silhouette : hidden_silhouette);
  }
}

TEST_F(SurfaceData, AnEdgeBetweenTwoFrontFacesKeepsItsState) {
  surface_type* cube = Prepared(Block_b_rep());
  trans_type corner = Placed_at({5, 5, 0});  // the eye sees the -x and -y faces
  Find_face_visibility(cube, &corner);
  ASSERT_EQ(Front_faces(), 2);
  Find_silhouette(cube);
  int undecided = 0;
  for (const edge_type* edge = cube->topology->first_edge; edge; edge = edge->next)
    undecided += Get_edge_data(edge->id)->silhouette == undecided_silhouette;
  // Duplicate edges are not skipped here, so the edge shared by the two front faces may be counted
  // more than once and the test asks for at least one.
  EXPECT_GE(undecided, 1);
}

TEST_F(SurfaceData, AnOpenSurfaceSeenFromBehindHasSilhouetteBoundaries) {
  surface_type* square = Prepared(Parallelogram_b_rep());
  trans_type behind = {{0, 5, 0}, x_vector, z_vector, y_vector};  // its normal points away from the eye
  Find_face_visibility(square, &behind);
  ASSERT_EQ(Front_faces(), 0);
  Find_silhouette(square);
  // Each edge of the square has a face on one side only. It counts as silhouette even with that
  // face turned away, where a cube edge between two back faces would be hidden.
  for (const edge_type* edge = square->topology->first_edge; edge; edge = edge->next)
    EXPECT_EQ(Get_edge_data(edge->id)->silhouette, on_silhouette);
}

TEST_F(SurfaceData, ASmallerSurfaceReusesTheStorage) {
  Prepared(Block_b_rep());
  point_data_type* first = Get_point_data(0);
  // Kept now, because preparing the square overwrites the count.
  int cube_points = Point_data_count();
  surface_type* square = Prepared(Parallelogram_b_rep());
  EXPECT_EQ(Get_point_data(0), first);
  EXPECT_EQ(Point_data_count(), square->topology->point_count);
  EXPECT_LT(Point_data_count(), cube_points);
}

TEST_F(SurfaceData, NormalsStayPerpendicularUnderAnUnevenScale) {
  Prepared(Triangle_b_rep());
  // The cosine and sine of 45 degrees, which keep the axes of tilt at unit length.
  const float c = std::sqrt(0.5f);
  trans_type tilt = {zero_vector, {c, 0, -c}, y_vector, {c, 0, c}};  // 45 degrees about y
  // Stretching x by 2 takes the tilted x axis (c, 0, -c) to (2c, 0, -c). A normal (c, 0, c)
  // stretched the same way would be (2c, 0, c), and their dot product would be 1.5. Normals
  // therefore need a different transformation from positions.
  trans_type scale = {zero_vector, {2, 0, 0}, y_vector, z_vector};
  Transform_trans(&tilt, &scale);
  Transform_point_geometry(&tilt);
  Transform_face_geometry(&tilt);
  Transform_vertex_geometry(&tilt);
  // The two edges from a span the triangle's plane, so a normal at right angles to both is at
  // right angles to the whole triangle.
  vector_type a = Get_point_data(0)->position, b = Get_point_data(1)->position, d = Get_point_data(2)->position;
  for (vector_type n : {Get_face_data(0)->normal, Get_vertex_data(0)->normal}) {
    EXPECT_NEAR(Vector_length(n), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot_product(n, b - a), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot_product(n, d - a), 0.0f, 1e-5f);
  }
}

}  // namespace
