// The image library against images built here of the awkward kinds: PNG of every colour type and depth
// (transparency chunks, Adam7, odd widths, a gamma chunk), JPEG of every sampling, progressive, with restart
// markers and in CMYK, and GIF with full LZW streams. Pixels are checked against what was built, or against
// a plain libjpeg decode of the same bytes; the scaler against a direct computation of its rules.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>

#include "image_makers.h"
#include "image_sources.h"

using namespace imagetest;

namespace {

// ---- PNG -------------------------------------------------------------------------------------------------

struct PngSpec {
  const char* name;
  int width, height, depth, color_type;
  bool interlace;
  // Entries of the map past this count stay opaque. A grey or RGB case marks the colour of pixel
  // (1, 0), so a keyed case must be at least two pixels wide to hold a transparent pixel.
  int trns;        // palette: entries with alpha; grey and RGB: 1 to mark one colour transparent; 0 none
  bool gamma;      // with a gAMA chunk of 1 / 2.2, which the decoder leaves alone
};

// Samples stored for one pixel. A palette pixel counts as one, since the file holds only its
// index, whatever colour the map gives it.
int Channels_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// A sample of channel c at (x, y), below 2^depth (below 16 for palettes, whose map has 16 entries).
int Sample(const PngSpec& s, int x, int y, int c) {
  // At depth 8 a palette index could reach 255, but the map stops at 16 entries, so the limit is
  // 16 there. At depth 1 it is 2.
  const int limit = s.color_type == PNG_COLOR_TYPE_PALETTE ? std::min(16, 1 << s.depth) : 1 << s.depth;
  // The unsigned products wrap, and the shift leaves 25 bits, so the value is never negative and
  // neither is the remainder. The same arguments give the same sample, which lets Make_png and
  // Png_expected agree without sharing a buffer. Sample (1, 0) of channel 0 hashes to 20737779: 1
  // at depth 1, 3 at depth 4, 243 at depth 8.
  return int((uint32_t(x) * 2654435761u + uint32_t(y) * 40503u + uint32_t(c) * 977u) >> 7) % limit;
}

// For indices 0 to 15 no channel needs a negative value or one above 255, and red alone tells the
// entries apart: entry 15 is 243, 115, 43.
png_color Palette_entry(int i) { return {uint8_t(i * 16 + 3), uint8_t(250 - i * 9), uint8_t(i * 37 % 256)}; }
// The value wraps from entry 5 on (301 becomes 45), yet the 16 entries keep different alphas.
// Entry 0 has 1, neither fully transparent nor opaque, so an alpha that is dropped or reduced to
// on and off shows up.
uint8_t Palette_alpha(int i) { return uint8_t(i * 60 + 1); }

// libpng calls this for each piece of the file it writes. The io pointer is the string that
// Make_png hands to png_set_write_fn, so that string must live until png_write_end has returned.
void Png_sink(png_structp png, png_bytep data, size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}

// The PNG file the case describes, written by libpng.
std::string Make_png(const PngSpec& s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here. The empty string then tells the caller that no
  // file was made, and the test stops on it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &out, Png_sink, nullptr);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.color_type,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // The map may not hold more colours than the depth can index, so a depth of 2 gets 4 entries and
  // a depth of 8 gets 16.
  for (int i = 0; i < std::min(16, 1 << s.depth); i++) palette.push_back(Palette_entry(i));
  if (s.color_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  std::vector<png_byte> alphas;
  for (int i = 0; i < s.trns && s.color_type == PNG_COLOR_TYPE_PALETTE; i++) alphas.push_back(Palette_alpha(i));
  png_color_16 key = {};
  // The transparent colour is taken from pixel (1, 0) at the file's own depth, so at least that
  // pixel matches it. Png_expected derives the same key, and the two must change together.
  key.gray = png_uint_16(Sample(s, 1, 0, 0));
  key.red = png_uint_16(Sample(s, 1, 0, 0));
  key.green = png_uint_16(Sample(s, 1, 0, 1));
  key.blue = png_uint_16(Sample(s, 1, 0, 2));
  // For a palette libpng takes the alpha list and its length; for grey and RGB the list is empty
  // and the key colour counts.
  if (s.trns > 0) png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(), int(alphas.size()), &key);
  if (s.gamma) png_set_gAMA(png, info, 1.0 / 2.2);
  // The header, map, transparency and gamma have to be set before this call, which writes them
  // ahead of the pixels.
  png_write_info(png, info);
  // With this libpng picks the pixels of each Adam7 pass out of full rows, so the rows below are
  // built alike for both kinds of file.
  if (s.interlace) png_set_interlace_handling(png);
  const int channels = Channels_of(s.color_type);
  // The outer vector has its full size from the start and each row is sized before its address is
  // taken, so the pointers collected below stay valid until the image is written.
  std::vector<std::vector<png_byte>> rows(size_t(s.height));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < s.height; y++) {
    std::vector<png_byte>& row = rows[size_t(y)];
    // A row fills whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2. The zero fill matters,
    // because samples below 16 bits are merged in with OR.
    row.assign((size_t(s.width) * size_t(channels) * size_t(s.depth) + 7) / 8, 0);
    // `bit` is the offset of the next sample from the start of the row, and it runs on across
    // channels and pixels.
    for (int x = 0, bit = 0; x < s.width; x++) {
      for (int c = 0; c < channels; c++, bit += s.depth) {
        const int v = Sample(s, x, y, c);
        if (s.depth == 16) {
          // PNG stores 16-bit samples with the high byte first.
          row[size_t(bit / 8)] = png_byte(v >> 8);
          row[size_t(bit / 8) + 1] = png_byte(v);
        } else {
          // The leftmost sample takes the highest bits. At depth 2 the second sample has bit = 2
          // and is shifted by 8 - 2 - 2 = 4; at depth 8 the shift is 0.
          row[size_t(bit / 8)] |= png_byte(v << (8 - s.depth - bit % 8));
        }
      }
    }
    pointers.push_back(row.data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The 8-bit RGBA of pixel (x, y) as the case's file holds it.
std::array<uint8_t, 4> Png_expected(const PngSpec& s, int x, int y) {
  // Brings a sample to 8 bits: 16-bit samples keep their high byte, smaller ones are stretched so
  // that the largest becomes 255. At depth 2 the value 2 gives 2 * 255 / 3 = 170, and at depth 8
  // nothing changes.
  auto eight = [&](int v) { return uint8_t(s.depth == 16 ? v >> 8 : v * 255 / ((1 << s.depth) - 1)); };
  int v[4];
  // All four are computed whatever the type; each case below reads only the channels that its file
  // holds.
  for (int c = 0; c < 4; c++) v[c] = Sample(s, x, y, c);
  switch (s.color_type) {
    case PNG_COLOR_TYPE_PALETTE: {
      png_color entry = Palette_entry(v[0]);
      return {entry.red, entry.green, entry.blue, uint8_t(v[0] < s.trns ? Palette_alpha(v[0]) : 255)};
    }
    case PNG_COLOR_TYPE_GRAY: {
      // The key is compared at the file's depth, before the reduction to 8 bits. Two 16-bit greys
      // that share a high byte become the same grey, but only the exact match is transparent.
      const bool keyed = s.trns > 0 && v[0] == Sample(s, 1, 0, 0);
      return {eight(v[0]), eight(v[0]), eight(v[0]), uint8_t(keyed ? 0 : 255)};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return {eight(v[0]), eight(v[0]), eight(v[0]), eight(v[1])};
    case PNG_COLOR_TYPE_RGB: {
      const bool keyed =
          s.trns > 0 && v[0] == Sample(s, 1, 0, 0) && v[1] == Sample(s, 1, 0, 1) && v[2] == Sample(s, 1, 0, 2);
      return {eight(v[0]), eight(v[1]), eight(v[2]), uint8_t(keyed ? 0 : 255)};
    }
    default:
      return {eight(v[0]), eight(v[1]), eight(v[2]), eight(v[3])};
  }
}

// Each file is opened afresh and loaded once with alpha and once without. The colours must be the
// same in both, so a transparent pixel keeps its stored colour and is not blended with a
// background.
TEST(ImageCrosscheck, PngOfEveryTypeAndDepthGivesTheBuiltPixels) {
  const int G = PNG_COLOR_TYPE_GRAY, GA = PNG_COLOR_TYPE_GRAY_ALPHA, P = PNG_COLOR_TYPE_PALETTE,
            RGB = PNG_COLOR_TYPE_RGB, RGBA = PNG_COLOR_TYPE_RGB_ALPHA;
  const PngSpec cases[] = {
      {"grey 1 keyed Adam7", 13, 11, 1, G, true, 1, false},   {"grey 2 odd", 3, 7, 2, G, false, 0, true},
      {"grey 4 keyed", 9, 4, 4, G, false, 1, false},          {"grey 16 keyed Adam7", 10, 9, 16, G, true, 1, false},
      {"grey alpha Adam7", 17, 10, 8, GA, true, 0, false},    {"grey alpha 16", 5, 3, 16, GA, false, 0, true},
      {"palette 1 alpha", 11, 3, 1, P, false, 1, false},      {"palette 2 Adam7", 6, 13, 2, P, true, 3, false},
      {"palette 4 alpha", 5, 6, 4, P, false, 16, false},      {"palette 8 Adam7", 9, 9, 8, P, true, 7, true},
      {"rgb keyed", 7, 5, 8, RGB, false, 1, false},           {"rgb 16 keyed Adam7", 12, 7, 16, RGB, true, 1, false},
      {"rgba 16 Adam7", 9, 17, 16, RGBA, true, 0, false},     {"rgba 1x1 Adam7", 1, 1, 8, RGBA, true, 0, false},
      {"rgb 2x3 Adam7 gamma", 2, 3, 8, RGB, true, 0, true},   {"rgb 1 wide", 1, 9, 8, RGB, false, 0, false},
  };
  for (const PngSpec& s : cases) {
    SCOPED_TRACE(s.name);
    const std::string bytes = Make_png(s);
    ASSERT_FALSE(bytes.empty());
    // Transparency counts as alpha whether it comes from a tRNS chunk or from a colour type with
    // its own alpha channel.
    const bool alpha = s.trns > 0 || (s.color_type & PNG_COLOR_MASK_ALPHA);
    for (bool with_alpha : {true, false}) {
      Opened image(bytes);
      ASSERT_NE(image.handle, nullptr);
      ASSERT_EQ(imagelib_width(image.handle), s.width);
      ASSERT_EQ(imagelib_height(image.handle), s.height);
      EXPECT_EQ(imagelib_has_alpha(image.handle), alpha);
      ASSERT_TRUE(image.Load(0, with_alpha));
      for (int y = 0; y < s.height; y++) {
        for (int x = 0; x < s.width; x++) {
          const std::array<uint8_t, 4> want = Png_expected(s, x, y);
          // In the 13 x 11 case the top left pixel is found at 10 * 13 + 0 = 130.
          const size_t at = size_t(s.height - 1 - y) * size_t(s.width) + size_t(x);  // bottom row first
          ASSERT_EQ(image.rgb[at * 3], want[0]) << x << "," << y;
          ASSERT_EQ(image.rgb[at * 3 + 1], want[1]) << x << "," << y;
          ASSERT_EQ(image.rgb[at * 3 + 2], want[2]) << x << "," << y;
          if (with_alpha) {
            ASSERT_EQ(image.alpha[at], want[3]) << x << "," << y;
          }
        }
      }
    }
  }
}

// ---- JPEG ------------------------------------------------------------------------------------------------

struct Jumping {
  jpeg_error_mgr pub;  // first
  jmp_buf jump;        // where errors go
};

// libjpeg's own handler ends the process, and a replacement must not return to the library. `err`
// points at `pub`; because that is the first member, the cast gives the whole Jumping and with it
// the jump buffer.
[[noreturn]] void Jump_out(j_common_ptr info) { longjmp(reinterpret_cast<Jumping*>(info->err)->jump, 1); }

// A plain libjpeg decode as RGB, top row first; empty when libjpeg refuses.
std::vector<uint8_t> Reference_jpeg(const std::string& bytes) {
  jpeg_decompress_struct info;
  Jumping errors;
  // The error handler is in place before jpeg_create_decompress, which may already report through
  // it.
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = Jump_out;
  // An automatic variable changed between setjmp and longjmp has no dependable value after the
  // jump; a static one keeps it. It also outlives the call, so it is cleared first, and the caller
  // gets a copy.
  static std::vector<uint8_t> out;  // outside the jump's reach
  out.clear();
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    out.clear();
    return out;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Reading the header picks a default output space, so the choice of RGB has to follow it and
  // precede the start of the decode. Grey files then also give three bytes a pixel, while for CMYK
  // and YCCK libjpeg raises an error and the result is empty.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output size is settled only once the decode has started.
  out.resize(size_t(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out anew on every
    // round and the loop ends by itself.
    JSAMPROW row = &out[size_t(info.output_scanline) * info.output_width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

// The comparison is exact to the byte, with no tolerance for rounding, so another inverse
// transform or chroma upsampling in the library can make it fail even where the pictures look
// alike.
TEST(ImageCrosscheck, JpegOfEveryKindEqualsAPlainDecodeBottomUp) {
  const JpegSpec cases[] = {
      {"grey odd", 17, 13, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, false, 0, false},
      {"4:2:0 odd", 33, 19, JCS_RGB, JCS_YCbCr, 2, 2, false, 0, false},
      {"4:2:0 1x1", 1, 1, JCS_RGB, JCS_YCbCr, 2, 2, false, 0, false},
      {"4:2:0 3x5", 3, 5, JCS_RGB, JCS_YCbCr, 2, 2, false, 0, false},
      {"4:2:2 odd", 21, 9, JCS_RGB, JCS_YCbCr, 2, 1, false, 0, false},
      {"4:4:0 odd", 9, 21, JCS_RGB, JCS_YCbCr, 1, 2, false, 0, false},
      {"4:1:1 odd", 37, 11, JCS_RGB, JCS_YCbCr, 4, 1, false, 0, false},
      {"progressive 4:2:0 odd", 35, 23, JCS_RGB, JCS_YCbCr, 2, 2, true, 0, false},
      {"progressive grey", 15, 30, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, true, 0, false},
      {"restarts 4:2:0", 49, 41, JCS_RGB, JCS_YCbCr, 2, 2, false, 1, false},
      {"restarts progressive", 49, 41, JCS_RGB, JCS_YCbCr, 2, 2, true, 3, false},
      {"stored as RGB", 19, 7, JCS_RGB, JCS_RGB, 1, 1, false, 0, false},
      {"exif orientation", 13, 6, JCS_RGB, JCS_YCbCr, 2, 2, false, 0, true},
  };
  for (const JpegSpec& s : cases) {
    SCOPED_TRACE(s.name);
    const std::string bytes = Make_jpeg(s);
    const std::vector<uint8_t> reference = Reference_jpeg(bytes);
    // An empty reference means that libjpeg refused the file; stopping here keeps that apart from
    // a wrong decode by the library.
    ASSERT_EQ(reference.size(), size_t(s.width) * size_t(s.height) * 3);
    Opened image(bytes);
    ASSERT_NE(image.handle, nullptr);
    EXPECT_EQ(imagelib_width(image.handle), s.width);  // the orientation block changes nothing
    EXPECT_EQ(imagelib_height(image.handle), s.height);
    EXPECT_FALSE(imagelib_has_alpha(image.handle));
    ASSERT_TRUE(image.Load(0, true));
    // The reference has its top row first and the library its bottom row, so the reference is
    // flipped before the two are compared.
    EXPECT_EQ(image.rgb, Flip_rows(std::string(reference.begin(), reference.end()), s.width, s.height, 3));
    // A JPEG has no alpha, so asking for it must give a plane that is opaque throughout.
    EXPECT_EQ(image.alpha, std::vector<uint8_t>(size_t(s.width) * size_t(s.height), 255));
  }
}

// libjpeg has no CMYK or YCCK to RGB conversion: the load fails and the handle closes cleanly.
TEST(ImageCrosscheck, CmykAndYcckJpegFailToLoadWithoutEndingTheRun) {
  const JpegSpec cases[] = {
      {"CMYK", 10, 6, JCS_CMYK, JCS_CMYK, 1, 1, false, 0, false},
      {"YCCK", 10, 6, JCS_CMYK, JCS_YCCK, 2, 2, false, 0, false},
  };
  for (const JpegSpec& s : cases) {
    SCOPED_TRACE(s.name);
    const std::string bytes = Make_jpeg(s);
    // Shows that the refusal comes from libjpeg itself for these bytes.
    EXPECT_TRUE(Reference_jpeg(bytes).empty());
    Opened image(bytes);
    // Refusing the file on opening is accepted as well. If it opens, both loads use the same
    // handle, so the second also checks that a failed load can be followed by another.
    if (image.handle != nullptr) {
      EXPECT_FALSE(image.Load(0, true));
      EXPECT_FALSE(image.Load(0, false));
    }
  }
}

// ---- GIF -------------------------------------------------------------------------------------------------

std::vector<uint8_t> Noise(size_t count, int colours, uint32_t seed) {
  // The result depends only on the arguments. In every 97 indices the first 40 follow i / 7, which
  // gives runs of seven equal values, and the other 57 take the upper bits of the generator.
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; i++) {
    // The generator steps on for every index, also where the run is used, and wraps as unsigned
    // arithmetic does.
    seed = seed * 1103515245u + 12345u;
    // Runs and repeats mixed with noise, so the table fills with long and short strings.
    out[i] = uint8_t((i % 97 < 40 ? (i / 7) : (seed >> 16)) % uint32_t(colours));
  }
  return out;
}

// The colour of index i in Color_map.
std::array<uint8_t, 3> Map_colour(int i) { return {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)}; }

TEST(ImageCrosscheck, GifLzwStreamsDecodeToTheBuiltIndices) {
  struct Case {
    const char* name;
    // `bits` bounds the indices, which stay below 1 << bits; `code_size` is passed on separately,
    // since a stream may start with wider codes than its colours need, as in the case of 16
    // colours with code size 8.
    int width, height, bits, code_size;
    bool deferred, leading_clear;
  } cases[] = {
      {"256 colours, cleared when full", 300, 200, 8, 8, false, true},
      {"256 colours, deferred clear", 300, 200, 8, 8, true, true},
      {"4 colours, deferred clear", 257, 129, 2, 2, true, true},
      {"2 colours, cleared", 401, 99, 1, 2, false, true},
      {"2 colours, code size 1", 97, 31, 1, 1, false, true},
      {"16 colours, code size 8", 120, 50, 4, 8, false, true},
      {"16 colours, one row, no clear at the start", 4000, 1, 4, 4, false, false},
      {"1 pixel", 1, 1, 2, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> indices = Noise(size_t(c.width) * size_t(c.height), 1 << c.bits, 7);
    const std::string bytes =
        Make_gif(c.width, c.height, c.bits, {{0, 0, c.width, c.height, indices, false, 0}}, c.code_size,
                 c.deferred, c.leading_clear);
    Opened image(bytes);
    ASSERT_NE(image.handle, nullptr);
    ASSERT_TRUE(image.Load(0, true));
    for (int y = 0; y < c.height; y++) {
      for (int x = 0; x < c.width; x++) {
        const size_t at = size_t(c.height - 1 - y) * size_t(c.width) + size_t(x);
        // The built indices run from the top row down while the loaded pixels run from the bottom
        // up, hence the two different row formulas.
        const std::array<uint8_t, 3> want = Map_colour(indices[size_t(y) * size_t(c.width) + size_t(x)]);
        ASSERT_EQ(std::vector<uint8_t>(image.rgb.begin() + long(at * 3), image.rgb.begin() + long(at * 3 + 3)),
                  std::vector<uint8_t>(want.begin(), want.end()))
            << x << "," << y;
      }
    }
    // None of these frames marks a transparent index, so every pixel must be opaque.
    EXPECT_EQ(image.alpha, std::vector<uint8_t>(size_t(c.width) * size_t(c.height), 255));
  }
}

// Interlaced frames of every height through a pass's edge, each checked against what was built and against
// giflib's own one-call read, which puts interlaced rows in picture order itself.
TEST(ImageCrosscheck, GifInterlacedFramesOfEveryHeightComeOutInPictureOrder) {
  // Interlaced rows come in four passes: every 8th from row 0, every 8th from 4, every 4th from 2,
  // then the odd rows. Height 1 has only the first pass, height 2 adds the last, 3 the third and 5
  // the second, where the stored order is 0, 4, 2, 1, 3. Up to 18 the passes also end at each
  // point within a group of eight.
  for (int height = 1; height <= 18; height++) {
    SCOPED_TRACE(height);
    const int width = 3;
    std::vector<uint8_t> indices(size_t(width * height));
    for (int y = 0; y < height; y++) {
      // Multiples of 5 do not repeat modulo 32 within 18 rows, so each row starts with an index of
      // its own and a misplaced row is noticed. Row 7 starts with 35 % 32 = 3.
      for (int x = 0; x < width; x++) indices[size_t(y * width + x)] = uint8_t((y * 5 + x) % 32);
    }
    const std::string bytes = Make_gif(width, height, 0, {{0, 0, width, height, indices, true, 5}}, 5, false);
    Opened image(bytes);
    ASSERT_NE(image.handle, nullptr);
    ASSERT_TRUE(image.Load(0, false));
    MemorySource source;
    source.bytes = bytes;
    int error = 0;
    // giflib keeps the first argument as UserData and passes itself to the callback, which reads
    // from `source`; `source` must therefore outlive the open file.
    GifFileType* gif = DGifOpen(&source, [](GifFileType* g, GifByteType* out, int count) {
      return int(Memory_read(g->UserData, reinterpret_cast<char*>(out), count));
    }, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // The raster belongs to `gif` and goes with it, so the file is closed only after the pixels
    // have been compared.
    const uint8_t* plain = gif->SavedImages[0].RasterBits;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const int index = indices[size_t(y * width + x)];
        // giflib's reading is held to the built indices first. A failure here points to the file
        // that was made or to giflib, one further down to the image library.
        ASSERT_EQ(plain[y * width + x], index) << x << "," << y;
        const std::array<uint8_t, 3> want = Map_colour(index);
        const size_t at = size_t((height - 1 - y) * width + x) * 3;
        ASSERT_EQ(image.rgb[at], want[0]) << x << "," << y;
        ASSERT_EQ(image.rgb[at + 1], want[1]) << x << "," << y;
        ASSERT_EQ(image.rgb[at + 2], want[2]) << x << "," << y;
      }
    }
    DGifCloseFile(gif, &error);
  }
}

// ---- Scaling ---------------------------------------------------------------------------------------------

// One target value by the rules written out directly: sample positions in single precision, the blend
// exact (in double precision). `rounded_up` is the whole number that a blend within a rounding error of one
// may also give, else the same value.
uint8_t Scaled_directly(const std::vector<uint8_t>& src, int sw, int sh, int channels, int tw, int th, int x,
                        int y, int c, int* rounded_up) {
  // The step maps the last target pixel onto the last source pixel: 100 to 60 gives 99 / 59, about
  // 1.68. A target one pixel wide would divide by zero, so it takes the whole span as its step;
  // its only position is 0, and the step then serves just to choose between blend and mean.
  const float hstep = tw <= 1 ? float(sw - 1) : float(sw - 1) / float(tw - 1);
  const float vstep = th <= 1 ? float(sh - 1) : float(sh - 1) / float(th - 1);
  // Single precision is part of the rule: a position just below or on a whole number decides which
  // source pixel is taken, and computing it in double could choose another.
  const float sx = float(x) * hstep, sy = float(y) * vstep;
  const int x0 = std::min(int(sx), sw - 1), y0 = std::min(int(sy), sh - 1);
  // At the right and bottom edges the neighbour is the pixel itself, so nothing is read beyond the
  // source.
  const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
  auto s = [&](int px, int py) {
    return double(src[(size_t(py) * size_t(sw) + size_t(px)) * size_t(channels) + size_t(c)]);
  };
  // Both steps must be below 2 for a blend. 100 x 100 to 100 x 40 has steps of 1 and about 2.54
  // and takes the mean, and so does 31 x 17 to 16 x 9, whose steps are exactly 2.
  if (hstep < 2.0f && vstep < 2.0f) {
    const double fx = double(sx - float(x0)), fy = double(sy - float(y0));
    const double top = s(x0, y0) * (1 - fx) + s(x1, y0) * fx;
    const double bottom = s(x0, y1) * (1 - fx) + s(x1, y1) * fx;
    const double value = top * (1 - fy) + bottom * fy;
    *rounded_up = std::fabs(value - std::round(value)) < 1e-3 ? int(std::round(value)) : int(value);
    // The blend is cut off, not rounded: 41.9995 gives 41, while `rounded_up` holds 42 because the
    // value lies within 0.001 of it.
    return uint8_t(int(value));
  }
  // The mean covers at most 2 x 2 pixels however large the step is. From 64 to 20 columns the step
  // is about 3.3, so target column 1 reads source columns 3 and 4, and column 5 is not used at
  // all. At an edge the box shrinks, and `count` is at least 1 because both loops include their
  // ends.
  int sum = 0, count = 0;
  for (int py = y0; py <= y1; py++) {
    for (int px = x0; px <= x1; px++, count++) sum += int(s(px, py));
  }
  *rounded_up = sum / count;
  return uint8_t(sum / count);
}

// Every target value is the truncated blend or box mean of its rules; a blend within a rounding error of a
// whole number may come out as that number.
TEST(ImageCrosscheck, ScalingEqualsTheRulesComputedDirectly) {
  struct Case {
    // The sizes cover blends, means, one direction of each, enlargements, and single rows and
    // pixels, where a step of 0 repeats the one source pixel.
    int sw, sh, tw, th;
  } cases[] = {{100, 100, 60, 60}, {100, 100, 40, 40}, {100, 100, 100, 40}, {64, 3, 20, 3}, {7, 5, 3, 2},
               {3, 7, 11, 29},    {5, 5, 1, 1},       {1, 1, 4, 3},       {9, 1, 4, 1},   {256, 16, 255, 17},
               {31, 17, 16, 9},   {2, 2, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th);
    std::vector<uint8_t> rgb(size_t(c.sw * c.sh) * 3), alpha(size_t(c.sw * c.sh));
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = uint8_t((i * 131 + i / 5 * 17) % 256);
    for (size_t i = 0; i < alpha.size(); i++) alpha[i] = uint8_t((i * 53 + 11) % 256);
    std::vector<uint8_t> out(size_t(c.tw * c.th) * 3), out_alpha(size_t(c.tw * c.th));
    imagelib_scale(c.sw, c.sh, rgb.data(), alpha.data(), c.tw, c.th, out.data(), out_alpha.data());
    for (int y = 0; y < c.th; y++) {
      for (int x = 0; x < c.tw; x++) {
        // Channels 0 to 2 are interleaved in the colour buffer; channel 3 stands for the alpha
        // plane, which is read as an image of one channel.
        for (int ch = 0; ch < 4; ch++) {
          int up = 0;
          const int want = ch < 3 ? Scaled_directly(rgb, c.sw, c.sh, 3, c.tw, c.th, x, y, ch, &up)
                                  : Scaled_directly(alpha, c.sw, c.sh, 1, c.tw, c.th, x, y, 0, &up);
          const int got = ch < 3 ? out[size_t(y * c.tw + x) * 3 + size_t(ch)] : out_alpha[size_t(y * c.tw + x)];
          if (got != want) {
            // `up` differs from `want` only for a blend just below a whole number. For a mean or
            // any other blend the two are equal, so every difference fails.
            ASSERT_EQ(got, up) << x << "," << y << " channel " << ch << " (" << want << ")";
          }
        }
      }
    }
  }
}

}  // namespace
