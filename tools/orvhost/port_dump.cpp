// The port as a PNG file, through libpng's simplified interface.
#include "port_dump.h"

#include <png.h>

#include <vector>

// Repacks each pixel as red, green and blue bytes, so 0x00112233 becomes 0x11, 0x22, 0x33, and has
// libpng write the buffer.
bool Write_port_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
    rgb.push_back(uint8_t(pixels[i] >> 16));
    rgb.push_back(uint8_t(pixels[i] >> 8));
    rgb.push_back(uint8_t(pixels[i]));
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows follow each other without padding.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}
