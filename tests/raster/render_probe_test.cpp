// render_probe run as a user would: fifteen pictures of a cube and a sphere, read back from their PNG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/png_reader.h"
#include "ov_test.h"

namespace {

using pngtest::Read_png;
using pngtest::Run_command;

// A grid of 16 x 12 sample positions over a 64 x 48 picture.
std::string Grid() {
  std::string points;
  for (int v = 1; v < 48; v += 4)
    for (int h = 1; h < 64; h += 4) points += std::to_string(h) + "," + std::to_string(v) + " ";
  return points;
}

// The sampled colours of a frame, in grid order.
std::vector<std::string> Samples(const std::string& png) {
  std::istringstream in(Read_png(png, Grid()));
  int width = 0, height = 0;
  in >> width >> height;
  std::vector<std::string> colors;
  for (std::string color; in >> color;) colors.push_back(color);
  return colors;
}

class RenderProbe : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run_command("ORV_FRAME_DIR='" + frames_.path() + "' OV_NO_ALERTS=1 '" RENDER_PROBE
                          "' -width 64 -height 48")
                  .status,
              0);
  }
  std::string Frame(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", n);
    return frames_ / name;
  }
  ovtest::TempDir frames_;
};

TEST_F(RenderProbe, LinePicturesHoldOnlyBackgroundAndTheObjectColour) {
  ASSERT_TRUE(std::filesystem::exists(Frame(15)));
  EXPECT_FALSE(std::filesystem::exists(Frame(16)));
  for (int frame : {4, 7}) {  // wireframe and hidden line
    std::set<std::string> colors;
    for (const std::string& c : Samples(Frame(frame))) colors.insert(c);
    colors.erase("000000");
    colors.erase("ff7f00");
    colors.erase("ff8000");
    EXPECT_TRUE(colors.empty()) << frame << ": " << *colors.begin();
  }
}

// Face, vertex and pixel shading cover the same pixels, and shaded pictures are not in the line colour.
TEST_F(RenderProbe, ShadedPicturesCoverTheSamePixelsWhateverTheShading) {
  std::vector<std::string> shaded[3];
  for (int s = 0; s < 3; s++) shaded[s] = Samples(Frame(10 + s));
  ASSERT_EQ(shaded[0].size(), 16u * 12u);
  int covered = 0;
  for (size_t i = 0; i < shaded[0].size(); i++) {
    bool face = shaded[0][i] != "000000";
    covered += face;
    for (int s = 1; s < 3; s++) EXPECT_EQ(shaded[s][i] != "000000", face) << "sample " << i << " shading " << s;
    EXPECT_NE(shaded[0][i], "ff7f00");
  }
  EXPECT_GT(covered, 25);
}

}  // namespace
