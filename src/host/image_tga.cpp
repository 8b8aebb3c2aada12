// The TGA encoder: uncompressed 24-bit true colour, origin bottom left.
#include <cstdint>
#include <vector>

#include "host/image_savers.h"

namespace {

// Builds the 18-byte header and a complete reordered copy of the pixels in memory, then passes
// both to the write callback, header first. A refused size or a failed allocation therefore
// returns false before any byte has been written.
constexpr int kTgaHeaderSize = 18;
constexpr int kTgaMaxSide = 65535;

void Put_le16(unsigned char* out, int value) {
  out[0] = static_cast<unsigned char>(value & 0xFF);
  // Low byte first: 800 is 0x0320, so out receives 0x20 and then 0x03. The side cap of 65535 is
  // what makes two bytes enough.
  out[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

bool Imagelib_save_tga(ImageWriteProc write, void* user, unsigned char* rgb, int width, int height) {
  if (width < 1 || height < 1 || width > kTgaMaxSide || height > kTgaMaxSide) return false;
  unsigned char header[kTgaHeaderSize] = {0, 0, 2};
  Put_le16(header + 12, width);
  Put_le16(header + 14, height);
  header[16] = 24;
  const size_t row_bytes = size_t(width) * 3;
  std::vector<unsigned char> pixels;
  try {
    pixels.resize(row_bytes * size_t(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The file's first row is the picture's bottom row: the buffer's last.
  for (size_t y = 0; y < size_t(height); y++) {
    const unsigned char* in = rgb + (size_t(height) - 1 - y) * row_bytes;
    unsigned char* out = pixels.data() + y * row_bytes;
    for (size_t x = 0; x < row_bytes; x += 3) {
      out[x] = in[x + 2];
      out[x + 1] = in[x + 1];
      out[x + 2] = in[x];
    }
  }
  return write(user, reinterpret_cast<const char*>(header), kTgaHeaderSize) &&
         write(user, reinterpret_cast<const char*>(pixels.data()), long(pixels.size()));
}
