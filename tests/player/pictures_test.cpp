// Pictures as users see them: each hand-written picture applet is played by orvplay without a display, with
// ORV_FRAME_DIR a fresh folder; the one frame it writes is read back and checked against what the scene's
// settings make each pixel.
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

}  // namespace
}  // namespace playertest
