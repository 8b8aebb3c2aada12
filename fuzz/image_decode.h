// Shared by the image fuzz targets: decodes every frame of an input from memory through the image library,
// with and without an alpha plane, as the engine's image files do.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/image_files.h"
#include "host/imagelib.h"

namespace imagefuzz {

// The input, read through the library's callbacks.
struct Input {
  const uint8_t* data;  // the bytes
  size_t size;          // their count
  size_t position;      // the next byte read
};

inline long Read(void* user, char* buffer, long count) {
  Input* input = static_cast<Input*>(user);
  size_t n = std::min(size_t(count), input->size - input->position);
  std::memcpy(buffer, input->data + input->position, n);
  input->position += n;
  return long(n);
}

inline bool Seek(void* user, long position) {
  Input* input = static_cast<Input*>(user);
  if (position < 0 || size_t(position) > input->size) return false;
  input->position = size_t(position);
  return true;
}

// Opens the bytes, loads every frame (only the first when all frames would pass the engine's animation
// limit), then the first again without alpha, and closes.
inline void Decode_every_frame(const uint8_t* data, size_t size) {
  Input input = {data, size, 0};
  ImageLoader* handle = imagelib_open(Read, Seek, &input);
  if (handle == nullptr) return;
  const int64_t pixels = int64_t(imagelib_width(handle)) * imagelib_height(handle);
  int frames = imagelib_frames(handle);
  if (frames * pixels * 4 > kMaxAnimationBytes) frames = 1;
  std::vector<unsigned char> rgb(static_cast<size_t>(pixels) * 3);
  std::vector<unsigned char> alpha(static_cast<size_t>(pixels));
  for (int frame = 0; frame < frames; frame++) imagelib_load(handle, rgb.data(), alpha.data(), frame);
  imagelib_load(handle, rgb.data(), nullptr, 0);
  imagelib_duration(handle, frames - 1);
  imagelib_close(handle);
}

}  // namespace imagefuzz
