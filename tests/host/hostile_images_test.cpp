// The image decoders against small hostile files made here: a progressive JPEG of thousands of repeated scans
// (the scan limit, the processor time and the loader's stop each end it in time) and a GIF of many large
// frames of which the engine uses one (only that one is decoded).
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/budgets.h"
#include "host/image_files.h"
#include "host/image_loader.h"
#include "host/imagelib_client.h"
#include "host/resource_finder.h"
#include "host/resource_loader.h"
#include "image_makers.h"
#include "image_sources.h"
#include "host/images.h"

namespace {

using namespace imagetest;
using namespace std::chrono_literals;

// A flat grey progressive file whose last scan comes again `repeats` more times: each repeat costs a pass
// over every block, and the file grows by a few bytes.
std::string Repeated_scans(int width, int height, int repeats) {
  JpegSpec spec{"grey", width, height, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, true, 0, false};
  std::string bytes = Encode_jpeg(spec, std::vector<JSAMPLE>(size_t(width) * size_t(height), 128));
  const size_t last_scan = bytes.rfind("\xFF\xDA");
  const std::string scan = bytes.substr(last_scan, bytes.size() - 2 - last_scan);
  std::string more;
  for (int i = 0; i < repeats; i++) more += scan;
  return bytes.insert(bytes.size() - 2, more);
}

void* No_load(const char*, int32_t, int32_t) { return nullptr; }

// What a decode of the file through the library gave and printed, and how long it took.
struct Decoded {
  bool loaded;
  std::string printed;
  std::chrono::duration<double> took;
};

Decoded Decode(const std::string& bytes) {
  auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  Opened image(bytes);
  bool loaded = image.handle != nullptr && image.Load(0, false);
  return {loaded, testing::internal::GetCapturedStderr(), std::chrono::steady_clock::now() - start};
}

TEST(HostileJpeg, RepeatedScansEndAtTheScanLimitOrTheProcessorTime) {
  const std::string hostile = Repeated_scans(2048, 1024, 3000);
  const std::string plain = Repeated_scans(2048, 1024, 0);
  EXPECT_LT(hostile.size(), size_t(64) << 10) << "a small file";
  struct Case {
    const char* name;
    const char* scans;       // the scan limit's setting, null for its default
    const char* work_ms;     // the processor time's setting, null for its default
    std::string said;        // a part of what the refusal prints
  } cases[] = {
      {"the default scan limit", nullptr, nullptr, "with more than 500 scans is not decoded (setting Security/JpegScanLimit)"},
      {"a lower scan limit", "20", nullptr, "more than 20 scans"},
      {"the processor time", "100000", ovtest::kSanitized ? "1500" : "150",
       "s to decode (setting Security/WorkMilliseconds)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovtest::ScopedHome home;
    if (c.scans) home.Write_setting(kJpegScansSetting, c.scans);
    if (c.work_ms) home.Write_setting(kWorkMillisecondsSetting, c.work_ms);
    Decoded refused = Decode(hostile);
    EXPECT_FALSE(refused.loaded);
    EXPECT_NE(refused.printed.find(c.said), std::string::npos) << refused.printed;
    EXPECT_LT(refused.took, 3s * ovtest::kSlowdown);
    Decoded fine = Decode(plain);
    EXPECT_TRUE(fine.loaded) << "a file of a few scans decodes under the same limits";
  }
}

// A decode on the loader's thread ends soon after the loader is told to stop, which then returns at once.
TEST(HostileJpeg, TheLoadersStopEndsADecodeInTime) {
  ovtest::ScopedHome home;
  home.Write_setting(kJpegScansSetting, "100000");
  home.Write_setting(kWorkMillisecondsSetting, "600000");
  ovtest::TempDir root;
  ovtest::Write_file(root / "scans.jpg", Repeated_scans(8192, 2048, 3000));
  imagelib_client_init(No_load, nullptr, nullptr);
  CResourceFinder::Instance()->AddSearchPath(root.path());
  testing::internal::CaptureStdout();
  ImageObject* image = ResourceLoader::Instance()->LoadImageAsync("scans.jpg", true, false, nullptr);
  std::this_thread::sleep_for(300ms);
  auto start = std::chrono::steady_clock::now();
  ResourceLoader::Destroyer(nullptr);
  auto took = std::chrono::steady_clock::now() - start;
  testing::internal::GetCapturedStdout();
  EXPECT_LT(took, 3s * ovtest::kSlowdown);
  EXPECT_EQ(image->DecodedImage(), nullptr);
  image->Release();
  CResourceFinder::Destroy();
  imagelib_client_shutdown(nullptr);
}

// 32 frames of 4096 x 2048 in about 100 KB: the engine uses the first, and the others' pixels are never
// decoded, so the first frame costs what one frame costs.
TEST(HostileGif, OnlyTheFrameUsedIsDecoded) {
  constexpr int kWidth = 4096, kHeight = 2048, kFrames = 32;
  const std::string frame =
      Gif_frame({0, 0, kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight, 1), false, 0}, 2, true);
  std::string bytes = Gif_header(kWidth, kHeight, 2);
  for (int i = 0; i < kFrames; i++) bytes += frame;
  bytes += ';';
  EXPECT_LT(bytes.size(), size_t(200) << 10);
  const size_t one_frame = size_t(kWidth) * kHeight * 4;  // the image with its alpha plane
  ovtest::ChildRun run = ovtest::Run_in_child([&] {
    imagelib_client_init(No_load, nullptr, nullptr);
    image_type* image = LoadImageNow(bytes, true, nullptr);
    bool right = image && image->width == kWidth && image->pixels[0] == 1 && image->pixels[1] == 254;
    delete image;
    return right ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0) << "the first frame decodes";
  EXPECT_LT(run.peak_growth, 4 * one_frame) << "every frame's pixels were kept";
  EXPECT_LT(run.seconds, 5.0 * ovtest::kSlowdown);
  Opened image(bytes);
  ASSERT_NE(image.handle, nullptr);
  EXPECT_EQ(imagelib_frames(image.handle), kFrames);
  EXPECT_TRUE(image.Load(2, true)) << "a later frame decodes on demand";
  EXPECT_TRUE(image.Load(1, true)) << "and an earlier one after it";
}

}  // namespace
