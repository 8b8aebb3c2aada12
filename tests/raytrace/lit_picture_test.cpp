// The lit benchmark's scene of mixed shapes in placed groups, shadowed by two distant lights, traced small
// through the picture driver and compared with povray's picture of it: coverage within a one-pixel band at
// the outlines, colours within 10 per channel inside the surfaces. Skipped where povray is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "lit_pictures.h"
#include "ray_picture.h"
#include "render/attributes.h"

namespace {

using picture_diff::frame_type;

class LitPicture : public RayPicture {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    char folder[] = "/tmp/lit_picture_test_XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    folder_ = folder;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    RayPicture::TearDown();
  }

  std::string folder_;
};

TEST_F(LitPicture, MixedShapesInGroupsWithShadowsLookAsPovrayDrawsThem) {
  if (std::system("povray --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
  const lit_scene scene = Lit_scenes()[1];
  object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
  Set_render_mode_attributes(top, shaded);
  Set_shadow_attributes(top, true);
  Declare_lit_scene(scene);
  Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
  const frame_type ours = Window_frame();
  frame_type theirs;
  ASSERT_GE(Povray_lit_picture(scene, picture_size_, 1, folder_, &theirs), 0);
  const auto [coverage, colors] = Compare_lit_pictures(ours, theirs);
  EXPECT_EQ(coverage.pixels, 0) << "first at " << coverage.first_h << ", " << coverage.first_v;
  EXPECT_EQ(colors.pixels, 0) << "first at " << colors.first_h << ", " << colors.first_v;
  const double background[3] = {kLitBackground.red, kLitBackground.green, kLitBackground.blue};
  const long uncovered = std::count(ours.pixels.begin(), ours.pixels.end(), picture_diff::Pixel_of(background));
  EXPECT_LT(uncovered, long(ours.pixels.size() * 3 / 4)) << "too little of the scene in view";
}

}  // namespace
