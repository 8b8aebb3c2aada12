// Frames through libpng's simplified interface.
#include "frames.h"

#include <png.h>

#include <cstring>

namespace picture_diff {

uint32_t Pixel_of(const double (&color)[3]) {
  uint32_t pixel = 0;
  // Red is shifted in first and ends in bits 16 to 23. Channels outside 0..1 are clamped; 0.5
  // gives int(127.5) = 127.
  for (double c : color) pixel = pixel << 8 | uint32_t(c <= 0 ? 0 : c >= 1 ? 255 : int(c * 255));
  return pixel;
}

bool Read_frame(const std::string& path, frame_type* frame, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = path + ": " + image.message;
    return false;
  }
  // Set before PNG_IMAGE_SIZE, which computes the buffer size from it; libpng converts grey or
  // palette files to these three bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // Stride 0 packs the rows without padding, as the 3 * i indexing below needs. With no background
  // given, transparent pixels blend onto the zeroed buffer, so onto black.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  // A failed read returns before this, leaving the caller's frame unchanged.
  frame->width = int(image.width);
  frame->height = int(image.height);
  frame->pixels.resize(size_t(frame->width) * size_t(frame->height));
  for (size_t i = 0; i < frame->pixels.size(); i++)
    frame->pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return true;
}

bool Write_frame(const std::string& path, const frame_type& frame) {
  std::vector<uint8_t> bytes;
  bytes.reserve(frame.pixels.size() * 3);
  for (uint32_t p : frame.pixels) bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(frame.width);
  image.height = png_uint_32(frame.height);
  image.format = PNG_FORMAT_RGB;
  // libpng reads width * height * 3 bytes here, so the frame's pixels must match its size.
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace picture_diff
