// The headless host window: its size and screen, and the frames it writes as PNG files.
#include "platform/headless_window.h"

#include <filesystem>
#include <vector>

#include "../foundation/scoped_env.h"
#include "ov_test.h"
#include "png_reader.h"
#include "platform/frame_writer.h"

namespace {

// The size a host window fixes from the width and height it is given.
struct size_case {
  int32_t width, height;  // given (0: none)
  pixel_type size;        // fixed
};

TEST(HostWindowSize, EachSideComesFromTheGivenSizeElseTheDefault) {
  // A side outside 1 to 16384 falls back alone: 16385 x 50 gives 640 x 50. Two valid sides can
  // still be too large together, and then both fall back: 16384 x 4096 (67,108,864 pixels) gives
  // 640 x 480, while 8192 x 4096 (33,554,432) is kept.
  const size_case cases[] = {
      {800, 600, {800, 600}},     {300, 0, {300, 480}},      {0, 200, {640, 200}},   {0, 0, {640, 480}},
      {-4, 100, {640, 100}},      {16385, 50, {640, 50}},    {16384, 1, {16384, 1}}, {16384, 4096, {640, 480}},
      {8192, 4096, {8192, 4096}},
  };
  for (const size_case& c : cases) {
    OVHeadlessWindow window;
    EXPECT_EQ(window.Size(), (pixel_type{0, 0}));
    window.Fix_size(c.width, c.height);
    EXPECT_EQ(window.Size(), c.size) << c.width << "x" << c.height;
    // The first call settles the size for good; a later one, even with valid sides, changes
    // nothing.
    window.Fix_size(10, 10);
    EXPECT_EQ(window.Size(), c.size);
  }
}

TEST(HostWindowSize, TheHeadlessScreenIs1024By768) {
  OVHeadlessWindow window;
  EXPECT_TRUE(window.headless);
  EXPECT_EQ(window.Screen_size(), (pixel_type{1024, 768}));
}

class FrameTest : public testing::Test {
 protected:
  // Frame numbers outlive a window, so without the reset a test's first file would not be sure to
  // be frame-00001.png.
  void SetUp() override { Reset_frame_numbers(); }
  void TearDown() override { Reset_frame_numbers(); }

  // Three by two pixels in a buffer of stride four; the fourth column is not part of the frame.
  const std::vector<uint32_t> pixels_ = {0xff0000, 0x00ff00, 0x0000ff, 0xdeadbe,
                                         0x123456, 0xffffff, 0x000000, 0xdeadbe};
  ovtest::TempDir dir_;  // the frame folder
};

TEST_F(FrameTest, FramesAreNumberedPngFilesOfTheirPixels) {
  ovtest::ScopedEnv frame_dir("ORV_FRAME_DIR", dir_.path().c_str());
  OVHeadlessWindow window;
  window.Present_frame(pixels_.data(), 3, 2, 4);
  // Offset 4 is one stride, so this frame is the first pixel of the second row, 0x123456.
  window.Present_frame(pixels_.data() + 4, 1, 1, 4);
  EXPECT_EQ(pngtest::Read_png(dir_ / "frame-00001.png"), "3 2\nff0000 00ff00 0000ff\n123456 ffffff 000000\n");
  EXPECT_EQ(pngtest::Read_png(dir_ / "frame-00002.png"), "1 1\n123456\n");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST_F(FrameTest, APartialShowWritesNothing) {
  ovtest::ScopedEnv frame_dir("ORV_FRAME_DIR", dir_.path().c_str());
  OVHeadlessWindow window;
  {
    // The window counts as showing a partial picture for as long as this object lives, hence the
    // inner block.
    OVPartialShow partial(&window);
    EXPECT_TRUE(window.Showing_partial_picture());
    window.Present_frame(pixels_.data(), 3, 2, 4);
  }
  EXPECT_FALSE(window.Showing_partial_picture());
  window.Present_frame(pixels_.data(), 3, 2, 4);
  // The skipped frame used up no number: the first full one is still frame-00001.png.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "frame-00001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "frame-00002.png"));
}

TEST_F(FrameTest, AFailedWriteEndsTheRunNamingTheFile) {
  // The folder is never created, so the file cannot be opened in it.
  std::string missing = dir_ / "missing";
  // Alerts of earlier tests would upset the count of one below.
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([&] { Write_numbered_frame(missing, pixels_.data(), 3, 2, 4); }), 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_NE(ovtest::Alerts()[0].text.find(missing + "/frame-00001.png"), std::string::npos);
  EXPECT_NE(ovtest::Alerts()[0].title.find("System Error"), std::string::npos);
}

}  // namespace
