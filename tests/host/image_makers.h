// Test support: JPEG and GIF files built in the test, through libjpeg and a GIF writer of its own.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace imagetest {

// ---- JPEG ------------------------------------------------------------------------------------------------

struct JpegSpec {
  const char* name;
  int width, height;
  J_COLOR_SPACE input, stored;  // the colours given and the colour space of the file
  int h_sample, v_sample;       // the first component's sampling factors
  bool progressive;
  int restart_interval;         // in MCUs, 0 for none
  bool exif;                    // with an APP1 block that turns the picture (orientation 6)
};

inline int Jpeg_components(const JpegSpec& s) { return s.input == JCS_GRAYSCALE ? 1 : s.input == JCS_CMYK ? 4 : 3; }

// The JPEG file of the pixels (rows from the top, Jpeg_components per pixel) that the case describes,
// written by libjpeg.
inline std::string Encode_jpeg(const JpegSpec& s, std::vector<JSAMPLE> pixels) {
  const int components = Jpeg_components(s);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(s.width);
  info.image_height = JDIMENSION(s.height);
  info.input_components = components;
  info.in_color_space = s.input;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, s.stored);
  jpeg_set_quality(&info, 80, TRUE);
  info.comp_info[0].h_samp_factor = s.h_sample;
  info.comp_info[0].v_samp_factor = s.v_sample;
  info.restart_interval = unsigned(s.restart_interval);
  if (s.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (s.exif) {
    static const unsigned char kExif[] = {'E', 'x', 'i', 'f', 0,    0,    'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                          1,   0x12, 0,   3,   0, 0, 0, 1, 0,    6,    0, 0, 0, 0, 0, 0};
    jpeg_write_marker(&info, JPEG_APP0 + 1, kExif, sizeof kExif);
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[size_t(info.next_scanline) * size_t(s.width) * size_t(components)];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

// The case's file over a pattern of pixels in which neighbours differ.
inline std::string Make_jpeg(const JpegSpec& s) {
  std::vector<JSAMPLE> pixels(size_t(s.width) * size_t(s.height) * size_t(Jpeg_components(s)));
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = JSAMPLE((i * 7 + (i / 97) * 31) % 256);
  return Encode_jpeg(s, std::move(pixels));
}

// ---- GIF -------------------------------------------------------------------------------------------------

// An LZW encoder as GIF writers have it: codes grow to 12 bits; a full table is cleared, or with `deferred`
// kept as it is while 12-bit codes go on. Some writers leave out the clear code at the start.
inline std::string Lzw(const std::vector<uint8_t>& indices, int min_code_size, bool deferred, bool leading_clear) {
  const int clear = 1 << min_code_size, end = clear + 1;
  std::vector<int16_t> table(size_t(4096) * 256, -1);  // prefix code x 256 + index -> code, -1 for none
  std::vector<size_t> used;                             // the table's filled entries
  int width = min_code_size + 1, next = end + 1;
  uint32_t acc = 0;
  int bits = 0;
  std::string data;
  auto emit = [&](int code) {
    acc |= uint32_t(code) << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) data.push_back(char(acc & 0xFF));
  };
  if (leading_clear) emit(clear);
  int prefix = -1;
  for (uint8_t k : indices) {
    if (prefix < 0) {
      prefix = k;
      continue;
    }
    const size_t entry = size_t(prefix) * 256 + k;
    if (table[entry] >= 0) {
      prefix = table[entry];
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[entry] = int16_t(next);
      used.push_back(entry);
      if (next == (1 << width) && width < 12) width++;
      next++;
    } else if (!deferred) {
      emit(clear);
      for (size_t filled : used) table[filled] = -1;
      used.clear();
      width = min_code_size + 1;
      next = end + 1;
    }
    prefix = k;
  }
  emit(prefix);
  emit(end);
  if (bits > 0) data.push_back(char(acc & 0xFF));
  std::string out(1, char(min_code_size));
  for (size_t i = 0; i < data.size(); i += 255) {
    const std::string piece = data.substr(i, 255);
    out += char(piece.size()) + piece;
  }
  return out + '\0';
}

struct GifFrameSpec {
  int left, top, width, height;
  std::vector<uint8_t> indices;  // rows from the top
  bool interlace;
  int map_bits;                  // a local map of 2^map_bits entries, 0 for none
};

inline std::string Color_map(int bits) {
  std::string out;
  for (int i = 0; i < (1 << bits); i++) out += {char(i), char(255 - i), char(i * 3)};
  return out;
}

inline std::string Le16(int v) { return {char(v & 0xFF), char(v >> 8)}; }

// The signature and logical screen, with a global map of 2^global_bits entries (none for 0).
inline std::string Gif_header(int width, int height, int global_bits) {
  std::string out = "GIF89a" + Le16(width) + Le16(height);
  out += {char(global_bits ? 0x80 | (global_bits - 1) : 0), 0, 0};
  return global_bits ? out + Color_map(global_bits) : out;
}

// One frame's descriptor, local map and pixel data.
inline std::string Gif_frame(const GifFrameSpec& f, int min_code_size, bool deferred, bool leading_clear = true) {
  std::string out = "," + Le16(f.left) + Le16(f.top) + Le16(f.width) + Le16(f.height);
  out += char((f.map_bits ? 0x80 | (f.map_bits - 1) : 0) | (f.interlace ? 0x40 : 0));
  if (f.map_bits) out += Color_map(f.map_bits);
  std::vector<uint8_t> stored;
  if (!f.interlace) {
    stored = f.indices;
  } else {
    for (int pass : {0, 1, 2, 3}) {
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int y = start[pass]; y < f.height; y += step[pass]) {
        stored.insert(stored.end(), f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
      }
    }
  }
  return out + Lzw(stored, min_code_size, deferred, leading_clear);
}

inline std::string Make_gif(int width, int height, int global_bits, const std::vector<GifFrameSpec>& frames,
                            int min_code_size, bool deferred, bool leading_clear = true) {
  std::string out = Gif_header(width, height, global_bits);
  for (const GifFrameSpec& f : frames) out += Gif_frame(f, min_code_size, deferred, leading_clear);
  return out + ';';
}

}  // namespace imagetest
