// raster_probe run as a user would: the frame it shows, written as a PNG file and read back by an
// independent reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../platform/png_reader.h"
#include "ov_test.h"

namespace {

using pngtest::outcome_type;
using pngtest::Read_png;
using pngtest::Run_command;

// Runs the probe with the frame folder (none when empty) and the arguments.
outcome_type Run_probe(const std::string& frame_dir, const std::string& arguments) {
  std::string environment = frame_dir.empty() ? "env -u ORV_FRAME_DIR" : "ORV_FRAME_DIR='" + frame_dir + "'";
  return Run_command(environment + " OV_NO_ALERTS=1 '" RASTER_PROBE "' " + arguments);
}

TEST(RasterProbe, TheShownFrameHoldsWhatWasDrawn) {
  ovtest::TempDir frames;
  ASSERT_EQ(Run_probe(frames.path(), "-width 40 -height 30").status, 0);
  std::string png = frames / "frame-00001.png";
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_FALSE(std::filesystem::exists(frames / "frame-00002.png"));
  // Rectangle corners and the pixel beside them, the line, the span's ends, the corner pixels.
  std::string expected =
      "40 30\n"
      "ff0000 ff0000 ff0000 ff0000 000000 000000 "
      "00ff00 00ff00 00ff00 00ff00 00ff00 000000 "
      "0000ff ffff00 000000 "
      "ffffff ffffff 000000\n";
  EXPECT_EQ(Read_png(png, "1,1 10,1 1,8 10,8 11,8 0,0 "
                          "12,1 13,2 14,2 15,3 16,3 13,1 "
                          "0,12 8,12 9,12 "
                          "39,29 0,29 38,29"),
            expected);
}

TEST(RasterProbe, TheDisplayWindowsDrawTheSamePictureAndClipTheirLine) {
  ovtest::TempDir frames;
  ASSERT_EQ(Run_probe(frames.path(), "display -width 40 -height 30").status, 0);
  // The backend case's pixels, then the clipped line: it ends one short of the last column.
  std::string expected =
      "40 30\n"
      "ff0000 ff0000 000000 00ff00 00ff00 000000 0000ff ffff00 000000 ffffff ffffff "
      "ff00ff ff00ff 000000 000000\n";
  EXPECT_EQ(Read_png(frames / "frame-00001.png", "1,1 10,8 11,8 12,1 16,3 13,1 0,12 8,12 9,12 39,29 0,29 "
                                                 "20,20 38,20 39,20 19,20"),
            expected);
}

TEST(RasterProbe, TheZBufferFrontDoorDrawsNearerInFrontAndTheGouraudEndColours) {
  ovtest::TempDir frames;
  ASSERT_EQ(Run_probe(frames.path(), "zbuffer -width 40 -height 30").status, 0);
  // The squares: red alone, green over the overlap, green alone, black beside them; the strip's first and
  // last columns (0.2 grey, then 1.0: the colour after the run) and the column after it; the line's ends;
  // the points.
  std::string expected =
      "40 30\n"
      "ff0000 00ff00 00ff00 00ff00 000000 "
      "333333 ffffff 000000 333333 "
      "ffff00 ffff00 000000 "
      "ffffff ffffff\n";
  EXPECT_EQ(Read_png(frames / "frame-00001.png", "5,5 12,12 15,15 21,21 3,3 "
                                                 "24,24 27,24 28,24 24,25 "
                                                 "2,27 20,27 21,27 "
                                                 "30,5 35,7"),
            expected);
}

TEST(RasterProbe, TheFrameTakesTheDefaultSize) {
  ovtest::TempDir frames;
  ASSERT_EQ(Run_probe(frames.path(), "").status, 0);
  EXPECT_EQ(Read_png(frames / "frame-00001.png", "639,479"), "640 480\nffffff\n");
}

TEST(RasterProbe, WithoutAFrameFolderNothingIsWritten) {
  ovtest::TempDir home;
  outcome_type run = Run_command("cd '" + home.path() + "' && env -u ORV_FRAME_DIR OV_NO_ALERTS=1 '" RASTER_PROBE "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(RasterProbe, AnUnwritableFrameFolderEndsWithAnError) {
  ovtest::TempDir frames;
  std::string missing = frames / "missing";
  EXPECT_NE(Run_probe(missing, "-width 8 -height 8").status, 0);
  std::string file = frames / "file";
  ovtest::Write_file(file, "x");
  EXPECT_NE(Run_probe(file, "-width 8 -height 8").status, 0);
}

}  // namespace
