// Density volumes and metaballs: arrays and their size checks, metaball densities, blob sampling, extents.
#include <gtest/gtest.h>

#include <cstddef>

#include "modeller/extents.h"
#include "modeller/volumes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;

using Volumes = ModellerTest;

// Strides are byte counts while the pointer differences below count samples. For 3 by 4 by 5
// floats a sample takes 4 bytes, a row 3 * 4 = 12 and a layer 12 * 4 = 48, with x varying fastest.
TEST_F(Volumes, ArraysAreIndexedByStrides) {
  density_array_type* densities = New_density_array(3, 4, 5);
  EXPECT_EQ(densities->x_stride, 4);
  EXPECT_EQ(densities->y_stride, 12);
  EXPECT_EQ(densities->z_stride, 48);
  EXPECT_EQ(*Index_density_array(densities, 2, 3, 4), 0.0f) << "samples start at 0";
  // This is 2 + 9 + 48 = 59, the last of the 60 samples, so the corner index lands inside the
  // array.
  EXPECT_EQ(Index_density_array(densities, 2, 3, 4) - densities->samples, 2 + 3 * 3 + 4 * 12);
  Clear_density_array(densities, 0.5f);
  EXPECT_EQ(densities->samples[3 * 4 * 5 - 1], 0.5f);
  point_array_type* points = New_point_array(3, 4, 5);
  // A point is three floats, 12 bytes, so a layer of 3 by 4 points takes 12 * 12 = 144 bytes.
  EXPECT_EQ(points->z_stride, 144);
  EXPECT_EQ(Index_point_array(points, 1, 1, 1) - points->samples, 1 + 3 + 12);
  Free_density_array(&densities);
  Free_point_array(&points);
  EXPECT_EQ(densities, nullptr);
  Free_density_array(&densities);  // null: nothing
}

TEST_F(Volumes, SizesAreCheckedBeforeAllocation) {
  // The product can mislead when taken in 32 bits: 70000 * 70000 is 4.9e9, which wraps to the
  // positive 605032704. INT32_MAX by 1 by 1 still fits as a count, but not once multiplied by 4
  // bytes a sample.
  struct size_case {
    int32_t nx, ny, nz;
  } cases[] = {{-1, 2, 2}, {2, -5, 2}, {2000, 2000, 2000}, {INT32_MAX, 1, 1}, {70000, 70000, 1}};
  for (const size_case& c : cases) {
    std::string text = Error_text([c] { New_density_array(c.nx, c.ny, c.nz); });
    EXPECT_NE(text.find("volume size out of range."), std::string::npos) << c.nx << " " << c.ny << " " << text;
  }
  // Zero counts are accepted, unlike negative ones, and still give a non-null sample pointer.
  density_array_type* empty = New_density_array(0, 0, 0);
  EXPECT_NE(empty->samples, nullptr);
  Free_density_array(&empty);
}

TEST_F(Volumes, MetaballDensityAtDistances) {
  metaball_type* metaball = New_metaball({1, 2, 3}, 2, 1);
  // The offset is measured from the metaball's centre, not from the origin. The expected values
  // follow strength * (1 - d²/r²)²: with radius 2 and d = 1.5 that is (1 - 0.5625)² = 0.19140625.
  // At d = 3 the same formula would give 1.5625, so densities must be cut to 0 outside the radius.
  struct density_case {
    vector_type offset;
    float density;
  } cases[] = {{{0, 0, 0}, 1.0f}, {{1, 0, 0}, 0.5625f}, {{0, 0.6f, 0.8f}, 0.5625f}, {{0, 2, 0}, 0.0f},
               {{3, 0, 0}, 0.0f}, {{0, 0, -1.5f}, 0.19140625f}};
  for (const density_case& c : cases)
    EXPECT_FLOAT_EQ(Metaball_density(metaball, c.offset), c.density) << c.offset.x << c.offset.y << c.offset.z;
  float box[kExtentBoxSize];
  Metaball_extents(box, metaball);
  // The box holds a minimum and maximum for each axis in turn, centre minus and plus radius: 1 - 2
  // = -1 and 1 + 2 = 3 for x.
  const float expected[kExtentBoxSize] = {-1, 3, 0, 4, 1, 5};
  for (int side = 0; side < kExtentBoxSize; ++side) EXPECT_EQ(box[side], expected[side]);
  metaball_type* strong = New_metaball(zero_vector, 1, 3);
  EXPECT_FLOAT_EQ(Metaball_density(strong, {0.5f, 0, 0}), 3 * 0.5625f);
  // The three metaballs become one list, so the single free below releases them all and the
  // metaball pointer must not be used afterwards.
  strong->next = metaball;
  metaball->next = New_metaball(zero_vector, 1, 1);
  Free_metaballs(&strong);
  EXPECT_EQ(strong, nullptr);
}

TEST_F(Volumes, BlobsAddOverlappingDensities) {
  volume_type* volume = New_volume(0.5f, false, true);
  volume->densities = New_density_array(3, 3, 3);
  // The fill of 9 shows that sampling replaces old densities: none of the sums expected below
  // contains it.
  Clear_density_array(volume->densities, 9.0f);
  metaball_type* blob = New_metaball({-1, 0, 0}, 2, 1);
  blob->next = New_metaball({1, 0, 0}, 2, 2);
  const float box[kExtentBoxSize] = {-1, 1, -1, 1, -1, 1};
  Blob_to_volume(blob, volume, box);
  // Samples lie at -1, 0, 1 on each axis; the centre sample is at distance 1 from both centres.
  EXPECT_FLOAT_EQ(*Index_density_array(volume->densities, 1, 1, 1), 0.5625f + 2 * 0.5625f);
  EXPECT_FLOAT_EQ(*Index_density_array(volume->densities, 0, 1, 1), 1.0f + 0.0f) << "(-1,0,0): 2 from the second";
  EXPECT_FLOAT_EQ(*Index_density_array(volume->densities, 2, 1, 1), 2.0f) << "(1,0,0): the second centre";
  EXPECT_FLOAT_EQ(*Index_density_array(volume->densities, 2, 2, 2), 2 * 0.25f)
      << "(1,1,1): d² = 2 from the second, 6 from the first";
  // A metaball whose box only touches the sampling box adds nothing, not even at the touching face.
  metaball_type* touching = New_metaball({3, 0, 0}, 2, 1);
  // The metaball spans x from 1 to 5 and the box ends at x = 1. The densities left by the first
  // sampling must also be gone, so a blob that adds nothing still resets the array.
  Blob_to_volume(touching, volume, box);
  for (int n = 0; n < 27; ++n) EXPECT_EQ(volume->densities->samples[n], 0.0f);
  Free_metaballs(&touching);
  Free_metaballs(&blob);
  Free_volume(&volume);
  EXPECT_EQ(volume, nullptr);
}

TEST_F(Volumes, ExtentsAndTheUnitFrame) {
  volume_type* volume = New_volume(0, false, false);
  float box[kExtentBoxSize];
  // Without a point array the volume reports the unit box.
  Volume_extents(box, volume);
  for (int side = 0; side < kExtentBoxSize; ++side) EXPECT_EQ(box[side], unit_extent_box[side]);
  Transform_volume(volume, box);  // nothing without positions
  volume->points = New_point_array(2, 1, 1);
  volume->points->samples[0] = {2, 0, 1};
  volume->points->samples[1] = {4, 0, 3};
  Volume_extents(box, volume);
  const float expected[kExtentBoxSize] = {2, 4, 0, 0, 1, 3};
  for (int side = 0; side < kExtentBoxSize; ++side) EXPECT_EQ(box[side], expected[side]);
  // The box is mapped onto -1 to 1 on each axis with some width: x runs from 2 to 4, so 2 becomes
  // (2 - 3) / 1 = -1. The y extent is zero, and its coordinate must stay 0 rather than become NaN
  // through a division by zero.
  Transform_volume(volume, box);
  EXPECT_EQ(volume->points->samples[0], (vector_type{-1, 0, -1}));
  EXPECT_EQ(volume->points->samples[1], (vector_type{1, 0, 1}));
  EXPECT_EQ(Vector_divide({1, 2, 3}, {2, 4, -3}), (vector_type{0.5f, 0.5f, -1}));
  Free_volume(&volume);
}

}  // namespace
