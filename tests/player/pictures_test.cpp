// Pictures as users see them: each hand-written picture applet is played by orvplay without a display, with
// ORV_FRAME_DIR a fresh folder; the one frame it writes is read back and checked against what the scene's
// settings make each pixel.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/png_reader.h"
#include "child_process.h"
#include "ov_test.h"

namespace playertest {
namespace {

const std::string kOrvplay = OV_BUILD_DIR "/bin/orvplay";
const std::string kPictures = OV_BUILD_DIR "/tests/applets/pictures/";

// One frame read back: its size and its 0x00RRGGBB pixels, row by row from the top.
struct frame_type {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int h, int v) const { return pixels[size_t(v) * width + h]; }
};

frame_type Parse_frame(const std::string& text) {
  frame_type frame;
  std::istringstream in(text);
  in >> frame.width >> frame.height;
  std::string pixel;
  while (in >> pixel) frame.pixels.push_back(uint32_t(std::stoul(pixel, nullptr, 16)));
  return frame;
}

class Pictures : public testing::Test {
 protected:
  // Plays the applet for one frame at width x height with the software rasteriser; expects exit status 0 and
  // exactly one frame file of that size, and returns the frame.
  frame_type Play(const std::string& applet, int width, int height) {
    ChildResult run = Run_child({kOrvplay, kPictures + applet + ".ovvm", "-width", std::to_string(width), "-height",
                                 std::to_string(height), "-frames", "1", "-renderer", "t3d"},
                                {{"HOME", home_.path().c_str()},
                                 {"DISPLAY", nullptr},
                                 {"WAYLAND_DISPLAY", nullptr},
                                 {"ORV_FRAME_DIR", frames_.path().c_str()}});
    EXPECT_TRUE(run.exited && run.status == 0) << run.output << run.errors;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(frames_.path()))
      files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"frame-00001.png"});
    frame_type frame = Parse_frame(pngtest::Read_png(frames_ / "frame-00001.png"));
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.height, height);
    EXPECT_EQ(frame.pixels.size(), size_t(width) * height);
    return frame;
  }

  ovtest::TempDir home_;    // the player's home folder
  ovtest::TempDir frames_;  // where the frame is written
};

// The window layer's pixel of a colour: each channel truncated from 0..1 to 0..255.
uint32_t Pixel_of(float r, float g, float b) {
  return uint32_t(r * 255) << 16 | uint32_t(g * 255) << 8 | uint32_t(b * 255);
}

TEST_F(Pictures, APictureWithoutObjectsShowsItsBackgroundEverywhere) {
  frame_type frame = Play("empty", 40, 30);
  uint32_t background = Pixel_of(0.2f, 0.4f, 0.6f);  // the applet's "background"
  for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, background);
}

// A unit sphere at the origin seen from (0, -10, 0) along +y, field of view 30 degrees, 160 x 120 pixels.
TEST_F(Pictures, TheSphereSitsOnTheViewAxisWithTheAreaOfItsSilhouette) {
  frame_type frame = Play("sphere", 160, 120);
  uint32_t background = frame.At(0, 0);
  EXPECT_EQ(background, 0u) << "a black background";
  double count = 0, sum_h = 0, sum_v = 0;
  for (int v = 0; v < frame.height; v++)
    for (int h = 0; h < frame.width; h++)
      if (frame.At(h, v) != background) {
        count++;
        sum_h += h + 0.5;
        sum_v += v + 0.5;
      }
  ASSERT_GT(count, 0);
  // The view axis meets the window at the middle of its pixel box: (160 / 2, 120 / 2). Pixels are square
  // (the headless screen's pixel aspect equals its physical aspect).
  EXPECT_NEAR(sum_h / count, 80.0, 1.0);
  EXPECT_NEAR(sum_v / count, 60.0, 1.0);
  // The image plane lies at D = (half the window's diagonal) / tan(half the field of view) = 100 / tan(15°)
  // pixels; the sphere's silhouette cone has half-angle asin(1 / 10), so the outline is a circle of radius
  // R = D tan(asin(0.1)) = D / sqrt(99). The tessellated sphere lies inside that circle; at 16 facets its
  // outline holds at least the regular 16-gon inscribed in it, of area 8 R² sin(22.5°). Each bound is taken
  // one pixel beyond the outline.
  const double pi = 3.14159265358979;
  double d = 100.0 / std::tan(15.0 * pi / 180.0);
  double r = d / std::sqrt(99.0);
  EXPECT_GE(count, 8 * (r - 1) * (r - 1) * std::sin(22.5 * pi / 180.0));
  EXPECT_LE(count, pi * (r + 1) * (r + 1));
}

}  // namespace
}  // namespace playertest
