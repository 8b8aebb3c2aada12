// The image library: sniffing, handles, the PNG and JPEG decoders against fixtures made by other tools,
// the encoders, the scaler and the size caps.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <jpeglib.h>

#include "image_sources.h"

using namespace imagetest;

namespace {

// Taking ints lets character literals mix with values above 127, and pushing them one at a time
// keeps zero bytes, at which a string made from a plain literal would end.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(char(v));
  return out;
}

TEST(ImageSniff, RecognisesFormatsFromEightBytesAndSeeksBack) {
  const std::string png = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  // Seven bytes of a JPEG are too few, and the eighth makes the same start recognisable. Both GIF
  // versions count but "GIF88a" does not, while for ART the letters JG are enough, whatever
  // follows.
  struct Case {
    std::string bytes;
    bool seek_fails;
    int code;
    const char* name;
  } cases[] = {
      {Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J'}), false, 0, nullptr},  // 7 bytes only
      {Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'}), false, 1, "JPG"},
      {png, false, 3, "PNG"},
      {"GIF87a\1\1", false, 2, "GIF"},
      {"GIF89a\1\1", false, 2, "GIF"},
      {"GIF88a\1\1", false, 0, nullptr},
      {"JGxxxxxx", false, 4, "ART"},
      {png, true, 0, nullptr},  // the seek back fails
      {"", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    MemorySource source{c.bytes, 0, c.seek_fails};
    EXPECT_EQ(IImageLib_SniffFormat(Memory_read, Memory_seek, &source), c.code) << c.code;
    // A successful sniff leaves the source where it began, so a decoder can read from the start.
    // When the seek back fails, the eight bytes read stay consumed and the answer is 0 despite a
    // valid PNG signature.
    EXPECT_EQ(source.position, c.seek_fails ? std::min<size_t>(8, c.bytes.size()) : 0u);
    // The failing-seek case leaves the position at 8. Without this reset the second call would
    // find no bytes and give null for the wrong reason.
    source.position = 0;
    const char* name = imagelib_get_format(Memory_read, Memory_seek, &source);
    EXPECT_STREQ(name, c.name);
  }
  MemorySource source{png};
  // A missing callback is answered like an unknown format.
  EXPECT_EQ(IImageLib_SniffFormat(nullptr, Memory_seek, &source), 0);
  EXPECT_EQ(IImageLib_SniffFormat(Memory_read, nullptr, &source), 0);
}

// Sniffing gives ART its own code, yet opening it yields no handle, so a recognised format is not
// necessarily one that can be decoded.
TEST(ImageHandles, ArtAndUnknownSourcesOpenNothing) {
  EXPECT_EQ(Opened("JGxxxxxxxxxxxxxxxxxx").handle, nullptr);
  EXPECT_EQ(Opened("not an image at all").handle, nullptr);
}

// Every accessor of a handle that is not live answers its refusal.
void Expect_refused(ImageLoader* handle) {
  // Real buffers of one pixel, so that a refused load can be due to the handle and not to a null
  // destination.
  unsigned char rgb[3], alpha[1];
  EXPECT_EQ(imagelib_width(handle), -1);
  EXPECT_EQ(imagelib_height(handle), -1);
  EXPECT_EQ(imagelib_frames(handle), -1);
  EXPECT_EQ(imagelib_duration(handle, 0), -1);
  EXPECT_FALSE(imagelib_has_alpha(handle));
  EXPECT_FALSE(imagelib_load(handle, rgb, alpha, 0));
  // Closing is part of the check: for a null, already closed or forged handle it has to do
  // nothing.
  imagelib_close(handle);
}

TEST(ImageHandles, NullClosedAndForgedHandlesAreRefusedWithoutBeingRead) {
  Expect_refused(nullptr);
  MemorySource source{Fixture("rgba.png")};
  ImageLoader* closed = imagelib_open(Memory_read, Memory_seek, &source);
  ASSERT_NE(closed, nullptr);
  imagelib_close(closed);
  Expect_refused(closed);  // freed storage: ASan reports any read
  // Aligned, readable zero bytes at an address that imagelib_open never returned. Reading them
  // would not crash, so the refusal has to come from the handle being unknown.
  alignas(16) unsigned char forged[256] = {};
  Expect_refused(reinterpret_cast<ImageLoader*>(forged));
}

TEST(ImageHandles, AFrameIndexOutsideTheFramesIsRefused) {
  Opened image(Fixture("keep.gif"));
  ASSERT_EQ(imagelib_frames(image.handle), 3);
  // Frames count from 0, so with three of them index 3 is the first one past the end.
  for (int frame : {3, -1}) {
    EXPECT_EQ(imagelib_duration(image.handle, frame), -1);
    EXPECT_FALSE(image.Load(frame, false));
  }
  Opened png(Fixture("rgba.png"));
  EXPECT_EQ(imagelib_frames(png.handle), 1);
  // A still picture counts as one frame of duration 0, which stays distinct from the -1 of a
  // refused index.
  EXPECT_EQ(imagelib_duration(png.handle, 0), 0);
  EXPECT_FALSE(png.Load(1, false));
}

TEST(PngDecoder, EveryStoredTypeGivesTheSourcePixelsBottomUp) {
  // At 7 pixels wide, rows of 1, 2 and 4 bits per pixel take 7, 14 and 28 bits and so end inside a
  // byte, which makes the decoder skip padding before the next row. The interlaced picture is 11 x
  // 9 so that it reaches past one 8 x 8 interlace tile in both directions.
  struct Case {
    const char* name;
    int width, height;
    bool alpha;
  } cases[] = {
      {"grey1", 7, 5, false},    {"grey2", 7, 5, false},        {"grey4", 7, 5, false},
      {"grey8", 7, 5, false},    {"grey16", 7, 5, false},       {"palette4", 7, 5, false},
      {"palette8", 7, 5, false}, {"palette_trns", 7, 5, true},  {"grey_alpha", 7, 5, true},
      {"rgb16", 7, 5, false},    {"rgba", 7, 5, true},          {"interlaced", 11, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened image(Fixture(std::string(c.name) + ".png"));
    ASSERT_NE(image.handle, nullptr);
    EXPECT_EQ(imagelib_width(image.handle), c.width);
    EXPECT_EQ(imagelib_height(image.handle), c.height);
    EXPECT_EQ(imagelib_has_alpha(image.handle), c.alpha);
    ASSERT_TRUE(image.Load(0, true));
    std::vector<uint8_t> expected = Flip_rows(Fixture(std::string(c.name) + ".rgba"), c.width, c.height, 4);
    EXPECT_EQ(image.rgb, Channels(expected, 4, 0, 3));
    EXPECT_EQ(image.alpha, Channels(expected, 4, 3, 1));  // 255 throughout without alpha
  }
}

TEST(PngDecoder, AlphaIsLeftOutWhenNoBufferIsGiven) {
  Opened image(Fixture("rgba.png"));
  ASSERT_TRUE(image.Load(0, false));
  // The colours match the fixture's first three channels as stored: dropping alpha does not blend
  // it into them.
  EXPECT_EQ(image.rgb, Channels(Flip_rows(Fixture("rgba.rgba"), 7, 5, 4), 4, 0, 3));
}

TEST(PngDecoder, AFileCutAtHalfFailsAndASecondLoadFailsCleanly) {
  std::string bytes = Fixture("interlaced.png");
  Opened cut(bytes.substr(0, bytes.size() / 2));
  ASSERT_NE(cut.handle, nullptr);  // the header is whole
  // Opening succeeds on the header alone, so a damaged body shows up only here. A live handle is
  // no promise that the load will work.
  EXPECT_FALSE(cut.Load(0, false));
  Opened whole(bytes);
  EXPECT_TRUE(whole.Load(0, false));
  // The first load uses up a PNG handle. Decoding the picture again takes a new open.
  EXPECT_FALSE(whole.Load(0, false));
}

TEST(JpegDecoder, EachKindEqualsAnIndependentDecode) {
  // The comparison is exact, so the inverse transform and the chroma upsampling must agree with
  // the fixtures to the last bit. 37 x 29 is no multiple of 8 or 16, so the blocks at the right
  // and bottom edges are partly outside the picture.
  for (const char* name : {"baseline", "s422", "s444", "progressive", "grey"}) {
    SCOPED_TRACE(name);
    Opened image(Fixture(std::string(name) + ".jpg"));
    ASSERT_NE(image.handle, nullptr);
    EXPECT_EQ(imagelib_width(image.handle), 37);
    EXPECT_EQ(imagelib_height(image.handle), 29);
    EXPECT_FALSE(imagelib_has_alpha(image.handle));
    ASSERT_TRUE(image.Load(0, true));
    EXPECT_EQ(image.rgb, Flip_rows(Fixture(std::string(name) + ".rgb"), 37, 29, 3));
    EXPECT_EQ(image.alpha, std::vector<uint8_t>(37 * 29, 255));
  }
}

// The offset of a JPEG marker's first byte.
size_t Marker(const std::string& bytes, int code, size_t from = 0) {
  size_t at = bytes.find(Bytes({0xFF, code}), from);
  EXPECT_NE(at, std::string::npos);
  return at;
}

TEST(JpegDecoder, AFileCutAtHalfLoadsWithItsTopRowsIntact) {
  std::string bytes = Fixture("baseline.jpg");
  const size_t data = Marker(bytes, 0xDA);  // the scan: cut half way through its data
  // The cut falls midway between the scan marker and the end of the file: with the marker at 600
  // of 1000 bytes, 800 are kept. Unlike a cut PNG, such a file still loads, because libjpeg treats
  // a premature end of data as a warning.
  Opened cut(bytes.substr(0, (data + bytes.size()) / 2));
  ASSERT_NE(cut.handle, nullptr);
  ASSERT_TRUE(cut.Load(0, false));
  std::vector<uint8_t> expected = Flip_rows(Fixture("baseline.rgb"), 37, 29, 3);
  // With the bottom row first, the picture's top row is the last in the buffer: row 28 starts at
  // byte 3108 of 3219. Only this row is compared, since the cut may have damaged lower ones.
  const size_t top_row = size_t(28) * 37 * 3;
  EXPECT_TRUE(std::equal(expected.begin() + long(top_row), expected.end(), cut.rgb.begin() + long(top_row)));
}

// libjpeg's default error handler exits the process, so reaching the later expectations shows that
// the decoder handles these errors itself.
TEST(JpegDecoder, CorruptFilesFailWithoutEndingTheRun) {
  std::string precision = Fixture("baseline.jpg");
  // The precision byte follows the two marker bytes and the two length bytes of the frame header,
  // hence the offset of 4.
  precision[Marker(precision, 0xC0) + 4] = 12;  // a sample precision the library cannot decode
  EXPECT_EQ(Opened(precision).handle, nullptr);

  std::string progression = Fixture("progressive.jpg");
  // Starting 2 bytes past the first scan marker keeps the search from finding the same one again.
  size_t second_scan = Marker(progression, 0xDA, Marker(progression, 0xDA) + 2);
  size_t components = size_t(uint8_t(progression[second_scan + 4]));
  // After the marker and length comes the component count at offset 4, then two bytes per
  // component, then the spectral start. For a scan of one component that is offset 7.
  progression[second_scan + 5 + 2 * components] = 40;  // spectral start after the end
  Opened bad(progression);
  ASSERT_NE(bad.handle, nullptr);  // the first scan's header is sound
  EXPECT_FALSE(bad.Load(0, false));
  // Begins as a JPEG does but only repeats the start-of-image marker, so no frame header ever
  // comes and the open itself fails.
  EXPECT_EQ(Opened("\xFF\xD8\xFF\xD8\xFF\xD8\xFF\xD8").handle, nullptr);
}

TEST(ImageCaps, OversizedHeadersFailToOpen) {
  for (const char* name : {"png_wide.png", "png_many.png", "jpeg_wide.jpg", "frame_bomb.gif", "frame_wide.gif"}) {
    EXPECT_EQ(Opened(Fixture(name)).handle, nullptr) << name;
  }
  std::string zero_screen = Fixture("opaque_small.gif");
  // Bytes 6 and 7 follow the six-byte signature and hold the logical screen's width, so the screen
  // becomes zero pixels wide.
  zero_screen[6] = zero_screen[7] = 0;
  EXPECT_EQ(Opened(zero_screen).handle, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro under the sanitizer, while Clang answers through __has_feature. That test
// sits in a nested #if because a compiler without __has_feature could not parse it on the same
// line as the defined check.
#define OV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef OV_ADDRESS_SANITIZER
// The process's virtual size in bytes.
long Virtual_size() {
  // The first number in statm is the total program size in pages. If the file cannot be read, the
  // count stays 0.
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}
#endif

TEST(ImageCaps, BombsFailWithoutALargeAllocation) {
#ifdef OV_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#else
  // The fixtures are read before the fork, so the child spends none of its small allowance on
  // loading files.
  std::vector<std::string> bombs;
  for (const char* name : {"png_many.png", "jpeg_wide.jpg", "frame_bomb.gif", "frame_wide.gif"}) {
    bombs.push_back(Fixture(name));
  }
  // The address space limit is set in a child process, because it would otherwise stay in force
  // for the tests that follow.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Allows 24 MiB beyond what the process already maps, so an allocation sized from a bomb's
    // claimed dimensions cannot succeed.
    const rlim_t limit = rlim_t(Virtual_size()) + (rlim_t(24) << 20);
    rlimit cap = {limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    int opened = 0;
    for (const std::string& bomb : bombs) opened += Opened(bomb).handle != nullptr;
    // The exit status carries the number of bombs that opened. _exit skips the exit handlers and
    // buffered output inherited from the parent, which would otherwise run or print twice.
    _exit(opened);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal, for instance by abort after an uncaught bad_alloc, fails here
  // before its status is read as a count.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// A width x height picture whose bytes all differ along rows and columns.
std::vector<uint8_t> Picture(int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  // Values wrap at 256. The first pixel is 0, 7, 14 and the second 22, 29, 36, so swapped channels
  // or shifted pixels change the bytes.
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = uint8_t(i * 7 + i / 3);
  return rgb;
}

TEST(ImageEncoders, TgaHasItsHeaderThenTheLastRowFirstAsBgr) {
  std::vector<uint8_t> rgb = Picture(300, 2);
  MemorySink sink;
  ASSERT_TRUE(imagelib_save(Memory_write, &sink, "TGA", rgb.data(), 300, 2));
  // The width 300 is stored as 2C 01, the height 2 as 02 00, and 0x18 is 24 bits per pixel. The
  // final 0 puts the origin at the lower left, which is why the last row comes first.
  EXPECT_EQ(sink.bytes.substr(0, 18), Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0x02, 0x00, 0x18, 0}));
  ASSERT_EQ(sink.bytes.size(), 18u + 300 * 2 * 3);
  // Checks the first, second and last column. For x = 0 the source bytes from 900, the start of
  // the second row, must appear at offset 18 with red and blue swapped.
  for (int x : {0, 1, 299}) {
    const uint8_t* last_row = &rgb[(300 + x) * 3];
    const uint8_t* first_row = &rgb[x * 3];
    EXPECT_EQ(sink.bytes.substr(18 + x * 3, 3), Bytes({last_row[2], last_row[1], last_row[0]}));
    EXPECT_EQ(sink.bytes.substr(18 + (300 + x) * 3, 3), Bytes({first_row[2], first_row[1], first_row[0]}));
  }
}

TEST(ImageEncoders, FormatNamesAreCaseBlindAndOthersRefused) {
  std::vector<uint8_t> rgb = Picture(4, 3);
  for (const char* format : {"targa", "Targa", "tga", "PNG", "png", "JPEG", "jpg", "Jpg"}) {
    MemorySink sink;
    EXPECT_TRUE(imagelib_save(Memory_write, &sink, format, rgb.data(), 4, 3)) << format;
    EXPECT_FALSE(sink.bytes.empty());
  }
  MemorySink sink;
  // An unknown or null name is refused before anything is written, so the sink shared by both
  // calls stays empty.
  EXPECT_FALSE(imagelib_save(Memory_write, &sink, "BMP", rgb.data(), 4, 3));
  EXPECT_FALSE(imagelib_save(Memory_write, &sink, nullptr, rgb.data(), 4, 3));
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(ImageEncoders, SizesOutsideTheFormatAreRefused) {
  std::vector<uint8_t> rgb = Picture(4, 3);
  MemorySink sink;
  for (const char* format : {"PNG", "JPEG", "TGA"}) {
    EXPECT_FALSE(imagelib_save(Memory_write, &sink, format, rgb.data(), 0, 3)) << format;
    EXPECT_FALSE(imagelib_save(Memory_write, &sink, format, rgb.data(), 4, -1)) << format;
  }
  // TGA stores its width in 16 bits, so 65535 is the largest that fits. The buffer holds just 36
  // bytes, so a late refusal would already have read past its end.
  EXPECT_FALSE(imagelib_save(Memory_write, &sink, "TGA", rgb.data(), 65536, 1));  // refused before reading rgb
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(ImageEncoders, AFailingWriteFailsTheSave) {
  std::vector<uint8_t> rgb = Picture(64, 64);
  for (const char* format : {"PNG", "JPEG", "TGA"}) {
    MemorySink whole;
    ASSERT_TRUE(imagelib_save(Memory_write, &whole, format, rgb.data(), 64, 64));
    // The limits refuse the first write, one early in the file, and the one that completes it. The
    // last catches an encoder that ignores a failure while flushing its final bytes.
    for (long fail_after : {0L, 30L, long(whole.bytes.size()) - 1}) {
      MemorySink sink;
      sink.fail_after = fail_after;
      EXPECT_FALSE(imagelib_save(Memory_write, &sink, format, rgb.data(), 64, 64)) << format << fail_after;
    }
  }
}

// Decodes encoded bytes; the buffers come back bottom row first.
std::vector<uint8_t> Decode_rgb(const std::string& bytes, int width, int height) {
  // If the open fails, both sizes are -1 and their product as size_t is 1, so Load assigns tiny
  // buffers and returns false. The test then reports failures instead of crashing.
  Opened image(bytes);
  EXPECT_EQ(imagelib_width(image.handle), width);
  EXPECT_EQ(imagelib_height(image.handle), height);
  EXPECT_TRUE(image.Load(0, false));
  return image.rgb;
}

TEST(ImageEncoders, PngAndJpegRoundTripsComeBackFlipped) {
  std::vector<uint8_t> rgb = Picture(5, 3);
  const std::string as_text(rgb.begin(), rgb.end());
  MemorySink png;
  ASSERT_TRUE(imagelib_save(Memory_write, &png, "PNG", rgb.data(), 5, 3));
  // The savers take the top row first and the decoder returns the bottom row first, so a lossless
  // round trip equals the flipped input exactly.
  EXPECT_EQ(Decode_rgb(png.bytes, 5, 3), Flip_rows(as_text, 5, 3, 3));

  // Two flat grey halves along whole 16 x 16 blocks: the lossy code keeps them within a few levels.
  std::vector<uint8_t> flat(16 * 32 * 3);
  // The change from 200 to 30 comes at byte 768, after 16 rows of 48 bytes. It lies on a block
  // edge, so no block has to encode the step.
  for (size_t i = 0; i < flat.size(); i++) flat[i] = i < flat.size() / 2 ? 200 : 30;
  MemorySink jpeg;
  ASSERT_TRUE(imagelib_save(Memory_write, &jpeg, "JPEG", flat.data(), 16, 32));
  std::vector<uint8_t> back = Decode_rgb(jpeg.bytes, 16, 32);
  std::vector<uint8_t> expected = Flip_rows(std::string(flat.begin(), flat.end()), 16, 32, 3);
  for (size_t i = 0; i < back.size(); i++) ASSERT_NEAR(back[i], expected[i], 4) << i;
}

// A checkerboard of 0 and 200, one pixel a square, in every channel.
std::vector<uint8_t> Checker(int size, int channels) {
  std::vector<uint8_t> out;
  for (int y = 0; y < size; y++) {
    // Pixel (0, 0) is 0 and (1, 0) is 200. In the 100-pixel board the last corner is 0 as well,
    // because 99 + 99 is even.
    for (int x = 0; x < size; x++) out.insert(out.end(), size_t(channels), uint8_t((x + y) % 2 * 200));
  }
  return out;
}

TEST(ImageScale, BilinearBelowAStepOfTwoBoxMeanFromTwo) {
  std::vector<uint8_t> source = Checker(100, 3);
  std::vector<uint8_t> to60(60 * 60 * 3), to40(40 * 40 * 3), rows40(100 * 40 * 3);
  // The step is (source - 1) / (target - 1): 99/59, about 1.68, is interpolated, while 99/39,
  // about 2.54, is averaged.
  imagelib_scale(100, 100, source.data(), nullptr, 60, 60, to60.data(), nullptr);
  imagelib_scale(100, 100, source.data(), nullptr, 40, 40, to40.data(), nullptr);
  imagelib_scale(100, 100, source.data(), nullptr, 100, 40, rows40.data(), nullptr);
  // 100 to 60: step 99/59; target (1, 0) samples x 1.678 between 200 and 0.
  const float step = 99.0f / 59.0f;
  const float fx = step - 1.0f;
  EXPECT_EQ(to60[0], 0);
  // fx is about 0.678 between source pixel 1 (200) and pixel 2 (0), so the result is 64.4, cut to
  // 64 and not rounded.
  EXPECT_EQ(to60[3], int(200 * (1 - fx)));
  // 100 to 40 (step 99/39) and one axis only: the 2 x 2 mean, 100 everywhere but the last row and column,
  // where the last source pixel (0) counts alone.
  for (int y = 0; y < 40; y++) {
    // On the last column or row the box shrinks to two pixels, one of 0 and one of 200, and still
    // averages 100. Only in the corner does a single pixel remain, and it is 0.
    for (int x = 0; x < 40; x++) ASSERT_EQ(to40[size_t(y * 40 + x) * 3], x == 39 && y == 39 ? 0 : 100) << x << "," << y;
    // The horizontal step is 1 here, yet values are still averaged across columns: a step of two
    // on one axis switches both to the box mean. Column 99 is left out because its box ends in the
    // same lone corner pixel.
    for (int x = 0; x < 99; x++) ASSERT_EQ(rows40[size_t(y * 100 + x) * 3], 100) << x << "," << y;
  }
}

TEST(ImageScale, AOneWideTargetSamplesTheFirstColumn) {
  // The remaining columns hold 255, so reading beyond the first two would lift the result above
  // 20, the mean of 10 and 30. With a target width of 1 the usual step would divide by zero.
  std::vector<uint8_t> source(10 * 4 * 3, 255);
  for (int y = 0; y < 4; y++) {
    for (int c = 0; c < 3; c++) {
      source[(y * 10 + 0) * 3 + c] = 10;
      source[(y * 10 + 1) * 3 + c] = 30;
    }
  }
  std::vector<uint8_t> target(1 * 4 * 3);
  imagelib_scale(10, 4, source.data(), nullptr, 1, 4, target.data(), nullptr);
  EXPECT_EQ(target, std::vector<uint8_t>(target.size(), 20));  // columns 0 and 1 of each row pair
}

// Enlarging a plane of one value gives that value everywhere: an opaque alpha plane stays 255.
TEST(ImageScale, APlaneOfOneValueKeepsItWhenEnlarged) {
  // The cases one pixel high or wide have a target size of 1 on that axis, where the step's
  // divisor is zero.
  struct Case {
    int source_width, source_height, target_width, target_height;
  } cases[] = {{2, 2, 40, 2}, {3, 3, 128, 128}, {4, 1, 256, 1}, {1, 4, 1, 256}, {100, 100, 128, 128}};
  for (const Case& c : cases) {
    const size_t from = size_t(c.source_width) * size_t(c.source_height);
    const size_t to = size_t(c.target_width) * size_t(c.target_height);
    // Since results are cut and not rounded, weights that sum to slightly less than one would turn
    // 255 into 254. The values 7 and 200 check the same for smaller numbers.
    for (uint8_t value : {uint8_t(7), uint8_t(200), uint8_t(255)}) {
      std::vector<uint8_t> rgb(from * 3, value), alpha(from, value), out(to * 3), out_alpha(to);
      imagelib_scale(c.source_width, c.source_height, rgb.data(), alpha.data(), c.target_width, c.target_height,
                     out.data(), out_alpha.data());
      SCOPED_TRACE(testing::Message() << c.source_width << "x" << c.source_height << " of " << int(value));
      EXPECT_EQ(out, std::vector<uint8_t>(to * 3, value));
      EXPECT_EQ(out_alpha, std::vector<uint8_t>(to, value));
    }
  }
}

TEST(ImageScale, AThreeByThreeRampToTwoByTwoWithAlpha) {
  std::vector<uint8_t> rgb(9 * 3), alpha(9);
  // Pixel i has colour 10i + 1 and alpha 250 - 20i, so an output value shows the mean index of the
  // pixels averaged.
  for (int i = 0; i < 9; i++) {
    rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = uint8_t(i * 10 + 1);
    alpha[i] = uint8_t(250 - i * 20);
  }
  std::vector<uint8_t> out(4 * 3), out_alpha(4);
  imagelib_scale(3, 3, rgb.data(), alpha.data(), 2, 2, out.data(), out_alpha.data());
  // Step 2: box means of {0,1,3,4}, {2,5}, {6,7}, {8}.
  EXPECT_EQ(out, std::vector<uint8_t>({21, 21, 21, 36, 36, 36, 66, 66, 66, 81, 81, 81}));
  // Alpha is averaged over the same boxes as colour. Indices 0, 1, 3 and 4 have mean 2, giving
  // colour 21 and alpha 210; 2 and 5 have mean 3.5, giving 36 and 180.
  EXPECT_EQ(out_alpha, std::vector<uint8_t>({210, 180, 120, 90}));
  std::vector<uint8_t> untouched(4, 7);
  // Without a source alpha plane the target plane is not written, even when one is passed, so the
  // caller's 7s remain.
  imagelib_scale(3, 3, rgb.data(), nullptr, 2, 2, out.data(), untouched.data());
  EXPECT_EQ(untouched, std::vector<uint8_t>(4, 7));
}

}  // namespace
