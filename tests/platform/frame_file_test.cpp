// The frame files themselves: their permissions and what a name already in the frame folder becomes.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "ov_test.h"
#include "png_reader.h"
#include "platform/frame_writer.h"

namespace {

class FrameFileTest : public testing::Test {
 protected:
  void SetUp() override { Reset_frame_numbers(); }
  void TearDown() override { Reset_frame_numbers(); }

  void Write_frame() {
    const uint32_t pixels[] = {0x102030};
    Write_numbered_frame(dir_.path(), pixels, 1, 1, 1);
  }

  ovtest::TempDir dir_;  // the frame folder
};

// A frame file is made as any new file of the process is: readable by others only when the umask lets it.
TEST_F(FrameFileTest, AFrameFileHasTheModeTheUmaskGives) {
  struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {002, 0664}};
  for (const auto& c : cases) {
    Reset_frame_numbers();
    mode_t old = umask(c.umask);
    Write_frame();
    umask(old);
    struct stat status = {};
    ASSERT_EQ(stat((dir_ / "frame-00001.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode) << "umask " << std::oct << c.umask;
  }
}

// A link planted under a frame's name is replaced by the frame; what it pointed at stays as it was.
TEST_F(FrameFileTest, AFrameReplacesALinkUnderItsNameWithoutWritingThroughIt) {
  ovtest::Write_file(dir_ / "elsewhere", "kept");
  ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), (dir_ / "frame-00001.png").c_str()), 0);
  Write_frame();
  EXPECT_EQ(ovtest::Read_file(dir_ / "elsewhere"), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "frame-00001.png"));
  EXPECT_EQ(pngtest::Read_png(dir_ / "frame-00001.png"), "1 1\n102030\n");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u) << "no temporary file is left";
}

}  // namespace
