// Test support for the image library: fixtures, an in-memory byte source and decoding into buffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/imagelib.h"
#include "ov_test.h"

namespace imagetest {

// A fixture of tests/host/images.
inline std::string Fixture(const std::string& name) {
  return ovtest::Read_file(std::string(OV_SOURCE_DIR) + "/tests/host/images/" + name);
}

// Bytes read through the library's callbacks.
struct MemorySource {
  std::string bytes;         // the source
  size_t position = 0;       // the next byte read
  bool seek_fails = false;   // every seek fails
};

inline long Memory_read(void* user, char* buffer, long count) {
  MemorySource* source = static_cast<MemorySource*>(user);
  size_t n = std::min(size_t(count), source->bytes.size() - source->position);
  std::memcpy(buffer, source->bytes.data() + source->position, n);
  source->position += n;
  return long(n);
}

inline bool Memory_seek(void* user, long position) {
  MemorySource* source = static_cast<MemorySource*>(user);
  if (source->seek_fails || position < 0 || size_t(position) > source->bytes.size()) return false;
  source->position = size_t(position);
  return true;
}

// A byte sink; fails every write after `fail_after` bytes were taken when that is not negative.
struct MemorySink {
  std::string bytes;      // what was written
  long fail_after = -1;   // the count after which writes fail
};

inline bool Memory_write(void* user, const char* data, long count) {
  MemorySink* sink = static_cast<MemorySink*>(user);
  if (sink->fail_after >= 0 && long(sink->bytes.size()) + count > sink->fail_after) return false;
  sink->bytes.append(data, size_t(count));
  return true;
}

// An opened image with its source (which the handle reads from, so it lives as long).
struct Opened {
  MemorySource source;             // the bytes
  ImageLoader* handle = nullptr;   // null when the open failed
  explicit Opened(std::string bytes) {
    source.bytes = std::move(bytes);
    handle = imagelib_open(Memory_read, Memory_seek, &source);
  }
  ~Opened() { imagelib_close(handle); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  // Decodes a frame into rgb (and alpha when with_alpha); false when the load fails.
  bool Load(int frame, bool with_alpha) {
    const size_t pixels = size_t(imagelib_width(handle)) * size_t(imagelib_height(handle));
    rgb.assign(pixels * 3, 0x5A);
    alpha.assign(with_alpha ? pixels : 0, 0x5A);
    return imagelib_load(handle, rgb.data(), with_alpha ? alpha.data() : nullptr, frame);
  }
  std::vector<uint8_t> rgb;    // the last load's colours, bottom row first
  std::vector<uint8_t> alpha;  // its alpha, when asked
};

// Rows of width x channels bytes in the other order (top first <-> bottom first).
inline std::vector<uint8_t> Flip_rows(const std::string& bytes, int width, int height, int channels) {
  const size_t row = size_t(width) * size_t(channels);
  std::vector<uint8_t> out(row * size_t(height));
  for (int y = 0; y < height; y++) std::memcpy(&out[size_t(height - 1 - y) * row], &bytes[size_t(y) * row], row);
  return out;
}

// One channel group of interleaved pixels: channels [first, first + count) of each pixel of `channels`.
inline std::vector<uint8_t> Channels(const std::vector<uint8_t>& pixels, int channels, int first, int count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < pixels.size(); i += size_t(channels)) {
    out.insert(out.end(), pixels.begin() + long(i) + first, pixels.begin() + long(i) + first + count);
  }
  return out;
}

}  // namespace imagetest
