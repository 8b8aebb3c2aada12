// Geometry records: the pools, recycling, whole-list release, indexing and the builder's geometry appends.
#include <gtest/gtest.h>

#include "foundation/memory.h"
#include "modeller/geometry.h"
#include "modeller/make_b_rep.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;
using modeller_test::Printed;

class Geometry : public ModellerTest {
 protected:
  // The allocation failures are cleared first, so a setting left by a test cannot reach the
  // cleanup. A test that never made a geometry passes null to Free_geometry, which accepts it.
  void TearDown() override {
    Set_allocation_failures(0, 0);
    Free_geometry(&geometry_);
    ModellerTest::TearDown();
  }

  // A geometry of three points, two vertices and one face.
  void Make_small_geometry() {
    // Make_geometry also makes the new geometry the one that later Make calls append to, which is
    // why those calls name no target.
    geometry_ = Make_geometry();
    for (int k = 0; k < 3; ++k) Make_point_geometry(vector_type{float(k), 0, 0});
    Make_vertex_geometry(z_vector, vector_type{0, 0, 1}, x_vector, y_vector);
    Make_vertex_geometry(neg_z_vector, vector_type{1, 0, 1}, x_vector, y_vector);
    Make_face_geometry(z_vector);
  }

  geometry_type* geometry_ = nullptr;
};

// Adjacent addresses show that the records come from one block. Once all of them are taken, a
// forced allocation failure must surface, since the next record needs new memory.
TEST_F(Geometry, BlocksOf512AreHandedOutInOrder) {
  point_geometry_type* records[kGeometryBlockSize];
  for (point_geometry_type*& record : records) record = New_point_geometry();
  bool consecutive = true;
  for (int k = 1; k < kGeometryBlockSize; ++k) consecutive = consecutive && records[k] == records[0] + k;
  EXPECT_TRUE(consecutive);
  EXPECT_NE(Error_text([] {
              Set_allocation_failures(0, 1);
              New_point_geometry();
            }).find("Out of Memory"),
            std::string::npos)
      << "the 513th record starts a second block";
}

// Recycling is not the same for each record type: a vertex record keeps its old normal and only
// has its agreement and link reset, while an edge record comes back with both vectors zeroed.
// Callers must therefore fill in a vertex record themselves.
TEST_F(Geometry, FreedRecordsComeBackLastInFirstOut) {
  vertex_geometry_type* second = New_vertex_geometry();
  EXPECT_EQ(second->normal_agreement, 1);
  second->normal = {1, 2, 3};
  second->normal_agreement = 0;
  // Free_vertex_geometry nulls the pointer it is given, so the address is saved beforehand for the
  // comparison.
  vertex_geometry_type* freed = second;
  Free_vertex_geometry(&second);
  EXPECT_EQ(second, nullptr);
  vertex_geometry_type* again = New_vertex_geometry();
  EXPECT_EQ(again, freed);
  EXPECT_EQ(again->normal, (vector_type{1, 2, 3})) << "old data is kept";
  EXPECT_EQ(again->normal_agreement, 1);
  EXPECT_EQ(again->next, nullptr);

  edge_geometry_type* edge = New_edge_geometry();
  edge->first = edge->second = x_vector;
  Free_edge_geometry(&edge);
  edge = New_edge_geometry();
  EXPECT_EQ(edge->first, zero_vector);
  EXPECT_EQ(edge->second, zero_vector);
}

// A whole list goes back at once with its order kept, so new points come out first to last, unlike
// records that are freed one by one.
TEST_F(Geometry, FreeingAGeometrySplicesItsListsOntoTheFreeLists) {
  Make_small_geometry();
  point_geometry_type* points[3] = {geometry_->first_point, geometry_->first_point->next,
                                    geometry_->first_point->next->next};
  geometry_type* record = geometry_;
  Free_geometry(&geometry_);
  EXPECT_EQ(geometry_, nullptr);
  EXPECT_EQ(geometry_free_list, record);
  for (point_geometry_type* point : points) EXPECT_EQ(New_point_geometry(), point);
  // The same record must come back with its list heads, counts and flags cleared, or it would
  // still refer to points that now belong to others.
  geometry_ = New_geometry();
  EXPECT_EQ(geometry_, record) << "the geometry record is recycled";
  EXPECT_EQ(geometry_->first_point, nullptr);
  EXPECT_EQ(geometry_->point_count, 0);
  EXPECT_FALSE(geometry_->face_normals_valid);
  Free_geometry(&geometry_);
  Free_geometry(&geometry_);  // null does nothing
}

// Indexing moves the records into arrays that Get calls address by number, after Set_geometry has
// chosen the geometry. The next links are rebuilt inside the arrays, so code that walks a list
// still works. A kind with no records gets a null array.
TEST_F(Geometry, IndexingCopiesTheListsIntoLinkedArraysOnce) {
  Make_small_geometry();
  Index_geometry(geometry_);
  EXPECT_TRUE(geometry_->indexed);
  EXPECT_EQ(geometry_->first_point, nullptr) << "the lists went back to the pools";
  EXPECT_EQ(geometry_->point_count, 3);
  EXPECT_EQ(geometry_->vertex_count, 2);
  EXPECT_EQ(geometry_->edge_count, 0);
  EXPECT_EQ(geometry_->face_count, 1);
  EXPECT_EQ(geometry_->edge_array, nullptr);
  Set_geometry(geometry_);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Get_point_geometry(k)->position.x, float(k));
  EXPECT_EQ(Get_point_geometry(0)->next, Get_point_geometry(1));
  EXPECT_EQ(Get_point_geometry(2)->next, nullptr);
  EXPECT_EQ(Get_vertex_geometry(1)->normal, neg_z_vector);
  EXPECT_EQ(Get_face_geometry(0)->normal, z_vector);
  // The lists are empty after the first call, so a second one is refused with an error.
  EXPECT_NE(Error_text([&] { Index_geometry(geometry_); }).find("geometry can only be indexed once"),
            std::string::npos);
}

TEST_F(Geometry, InspectCountsTheLists) {
  Make_small_geometry();
  EXPECT_EQ(Printed([&] { Inspect_geometry(geometry_); }),
            "number of point geometries =            3\nnumber of vertex geometries =            2\n"
            "number of edge geometries =            0\nnumber of face geometries =            1\n");
  EXPECT_EQ(Printed([] { Inspect_geometry(nullptr); }), "nil geometry\n");
}

// Points were added with x = 0, 1, 2, so 2 at the tail shows that appends go to the end of the
// list.
TEST_F(Geometry, BuilderAppendsInOrderAndCounts) {
  Make_small_geometry();
  EXPECT_EQ(geometry_->point_count, 3);
  EXPECT_EQ(geometry_->vertex_count, 2);
  EXPECT_EQ(geometry_->face_count, 1);
  EXPECT_EQ(geometry_->last_point->position.x, 2.0f);
  EXPECT_EQ(geometry_->first_vertex->next, geometry_->last_vertex);
  EXPECT_EQ(geometry_->last_vertex->normal, neg_z_vector);
  EXPECT_EQ(geometry_->first_vertex->normal_agreement, 1);
}

// The first geometry plants a back texture of 5, 5, 5 in a record and frees it. The next vertex
// reuses that record, and as recycled vertices keep old data, the shorter form has to write zero
// itself.
TEST_F(Geometry, FourValueVertexFormClearsTheBackTexture) {
  geometry_ = Make_geometry();
  vector_type back{5, 5, 5};
  Make_vertex_geometry(&z_vector, &z_vector, &x_vector, &y_vector, &back);
  vertex_geometry_type* used = geometry_->first_vertex;
  EXPECT_EQ(used->back_texture, back);
  Free_geometry(&geometry_);
  geometry_ = Make_geometry();
  Make_vertex_geometry(z_vector, z_vector, x_vector, y_vector);
  EXPECT_EQ(geometry_->first_vertex, used) << "the recycled record";
  EXPECT_EQ(geometry_->first_vertex->back_texture, zero_vector);
}

// The copies are new records linked onto the target, but its counts stay 0, so the list has to be
// walked to find its length.
TEST_F(Geometry, CopiesAppendWithoutCounting) {
  Make_small_geometry();
  geometry_type* source = geometry_;
  geometry_type* target = New_geometry();
  Copy_point_geometry(source, target);
  Copy_vertex_geometry(source, target);
  Copy_face_geometry(source, target);
  EXPECT_EQ(target->point_count, 0);
  int count = 0;
  for (point_geometry_type* p = target->first_point; p; p = p->next) EXPECT_EQ(p->position.x, float(count++));
  EXPECT_EQ(count, 3);
  EXPECT_NE(target->first_point, source->first_point);
  EXPECT_EQ(target->last_vertex->normal, neg_z_vector);
  EXPECT_EQ(target->first_face->normal, z_vector);
  // TearDown frees only the geometry held by the fixture, so the target is released here.
  Free_geometry(&target);
}

}  // namespace
