// The image decoders against small hostile files made here: a progressive JPEG of thousands of repeated scans
// (the scan limit, the processor time and the loader's stop each end it in time), a small progressive JPEG
// that declares a huge picture (refused before its coefficients are allocated), many images alive at once
// (held to the total that inputs may hold) and a GIF of many large frames of which the engine uses one (only
// that one is decoded).
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/budgets.h"
#include "host/host_window.h"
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

// A progressive file of 3 components that declares width x height and holds only the start of its first
// scan: a few hundred bytes.
std::string Declared_progressive(int width, int height) {
  std::string bytes = Make_jpeg({"rgb", 16, 16, JCS_RGB, JCS_YCbCr, 1, 1, true, 0, false});
  const size_t frame = bytes.find("\xFF\xC2");
  const std::string size = {char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF)};
  bytes.replace(frame + 5, 4, size);
  const size_t scan = bytes.find("\xFF\xDA");
  return bytes.substr(0, scan + 2 + (uint8_t(bytes[scan + 2]) << 8 | uint8_t(bytes[scan + 3])) + 8);
}

// A noisy progressive file of 3 components: about a byte a pixel.
std::string Noisy_progressive(int width, int height) {
  return Make_jpeg({"rgb", width, height, JCS_RGB, JCS_YCbCr, 1, 1, true, 0, false});
}

// 16384 x 2048 from a few hundred bytes: its coefficients (201 MB) and pixels (100 MB) pass the 256 MiB that
// so small a file may cost. It is refused before they are allocated, as the process's peak shows.
TEST(HostileJpeg, ASmallFileOfAHugeProgressivePictureIsRefusedBeforeDecoding) {
  const std::string bytes = Declared_progressive(16384, 2048);
  EXPECT_LT(bytes.size(), 1000u);
  ovtest::ChildRun run = ovtest::Run_in_child([&] {
    imagelib_client_init(No_load, nullptr, nullptr);
    testing::internal::CaptureStderr();
    image_type* image = LoadImageNow(bytes, true, nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    const bool refused = image == nullptr && said.find("image: a JPEG file of " + std::to_string(bytes.size()) +
                                                       " bytes needs 288 MiB to decode, more than its budget of "
                                                       "256 MiB (settings Security/MemoryBudgetMB, "
                                                       "Security/MemoryPerInputByte)") != std::string::npos;
    delete image;
    return refused ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(run.peak_growth, size_t(32) << 20);
}

// The budget of a file counts all its bytes, read ahead of the decode where the memory needs them: the same
// picture decodes alike whatever the budget's floor, while its first bytes alone are refused.
TEST(HostileJpeg, ABudgetAboveTheFloorIsCoveredByTheFilesOwnBytes) {
  const std::string bytes = Noisy_progressive(512, 512);
  Opened expected(bytes);
  ASSERT_TRUE(expected.handle != nullptr && expected.Load(0, false));
  ovtest::ScopedHome home;
  home.Write_setting(kMemoryFloorSetting, "1");  // 512 x 512 needs 2.25 MiB: the file's 36 KiB must be there
  ASSERT_GT(bytes.size(), size_t(40) << 10);
  Decoded whole = Decode(bytes);
  EXPECT_TRUE(whole.loaded) << whole.printed;
  Opened again(bytes);
  ASSERT_TRUE(again.handle != nullptr && again.Load(0, false));
  EXPECT_EQ(again.rgb, expected.rgb) << "the bytes read ahead are decoded as they come";
  Decoded cut = Decode(bytes.substr(0, 20 << 10));
  EXPECT_FALSE(cut.loaded);
  EXPECT_NE(cut.printed.find("image: a JPEG file of 20480 bytes needs 2 MiB to decode, more than its budget of 1 MiB"),
            std::string::npos)
      << cut.printed;
}

// Six images of 2048 x 2048 loaded at once, each 12 MiB of pixels and 24 MiB of coefficients while it decodes:
// with 64 MiB for all inputs at once, decodes and images past it are refused and the process stays within
// it; what the images held is given back when they go.
TEST(HostileJpeg, InputsAliveAtOnceStayWithinTheTotal) {
  constexpr uint64_t kTotal = 64 << 20;
  ovtest::TempDir root;
  const std::string bytes = Noisy_progressive(2048, 2048);
  for (int i = 0; i < 6; i++) ovtest::Write_file(root / ("p" + std::to_string(i) + ".jpg"), bytes);
  ovtest::ScopedHome home;
  home.Write_setting(kTotalMemorySetting, "64");
  ovtest::ChildRun run = ovtest::Run_in_child([&] {
    imagelib_client_init(No_load, nullptr, nullptr);
    CResourceFinder::Instance()->AddSearchPath(root.path());
    OVHostWindow window(true);
    mainWindow = &window;  // the engine's waits check the host's stop
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<ImageObject*> images;
    for (int i = 0; i < 6; i++) {
      std::string name = "p" + std::to_string(i) + ".jpg";
      images.push_back(ResourceLoader::Instance()->LoadImageAsync(name.c_str(), true, false, nullptr));
    }
    int decoded = 0;
    for (ImageObject* image : images) {
      image->BlockUntilDone();
      decoded += image->DecodedImage() != nullptr;
    }
    std::string said = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const bool held = Total_memory_in_use() <= kTotal;
    for (ImageObject* image : images) image->Release();
    ResourceLoader::Destroyer(nullptr);
    const bool refused = said.find("is refused: the inputs alive hold") != std::string::npos &&
                         said.find("and 64 MiB may be held at once (setting Security/TotalMemoryMB)") !=
                             std::string::npos;
    return decoded >= 1 && decoded < 6 && held && refused && Total_memory_in_use() == 0 ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(run.peak_growth, kTotal + (16 << 20));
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
