// The edge and silhouette segment arrays: appends grow by doubling one segment early, and a reset keeps the
// storage.
#include "modeller/edge_array.h"

#include <gtest/gtest.h>

namespace {

// Growth, content and reset are checked on one array, because the storage test at the end needs an
// array that has already doubled.
TEST(EdgeArrayTest, AppendsGrowWhenTheArrayWouldBeFullAndResetKeepsTheStorage) {
  EdgeArray array;
  array.InitEdgeArray();
  // A segment is two points of three floats, so 170 of them make 1020 floats, four short of 1024.
  for (int segment = 1; segment <= 170; segment++) array.AddSil({float(segment), 0, 0}, {0, 0, float(segment)});
  EXPECT_EQ(array.sil_count, 1020);
  EXPECT_EQ(array.sil_capacity, 1024) << "the 170th segment fits without growing";
  array.AddSil({171, 0, 0}, {0, 0, 171});
  EXPECT_EQ(array.sil_capacity, 2048) << "1020 + 6 would fill the array";
  EXPECT_EQ(array.sils[0], 1.0f);
  // The 171st segment starts at 170 * 6 = 1020 and ends at 1025, past the old capacity, so both
  // ends must have landed in the grown storage.
  EXPECT_EQ(array.sils[1020], 171.0f);
  EXPECT_EQ(array.sils[1025], 171.0f);
  array.AddEdge({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(array.edge_count, 6);
  EXPECT_EQ(array.edges[5], 6.0f);
  float* storage = array.sils;
  array.Reset();
  EXPECT_EQ(array.sil_count, 0);
  EXPECT_EQ(array.edge_count, 0);
  array.AddSil({7, 0, 0}, {0, 0, 7});
  EXPECT_EQ(array.sils, storage);
  EXPECT_EQ(array.sil_capacity, 2048);
  array.FreeEdgeArray();
}

}  // namespace
