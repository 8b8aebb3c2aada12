// The benchmark's inputs: smooth colour fields with some noise, so the codecs do realistic work.
#include "image_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

// side x side pixels of `channels` bytes.
std::vector<uint8_t> Field(int side, int channels, int seed) {
  std::vector<uint8_t> out(size_t(side) * side * channels);
  uint32_t noise = 12345u + uint32_t(seed);
  for (int y = 0; y < side; y++) {
    for (int x = 0; x < side; x++) {
      // A linear congruential step, wrapping at 32 bits. The noise depends only on the seed, so a
      // given call makes the same pixels in every run.
      noise = noise * 1103515245u + 12345u;
      uint8_t* p = &out[(size_t(y) * side + x) * channels];
      // The top four bits give a jitter of 0 to 15; the low bits of such a generator repeat after
      // short periods.
      const int jitter = int(noise >> 28);
      // A ramp from left to right, shifted by seven columns per seed step. With side 2048, seed 0
      // and x 1024 it gives 127 plus the jitter; sums above 255 wrap in the cast.
      p[0] = uint8_t((x + seed * 7) * 255 / side + jitter);
      p[1] = uint8_t((y * 3 + x) * 255 / (side * 4) + jitter);
      if (channels > 2) p[2] = uint8_t(((x - y + seed) & 255) / 2 + 64);
      if (channels > 3) p[3] = uint8_t((x * y / 64 + seed) & 255);
    }
  }
  return out;
}

}  // namespace

std::string Make_png(bool alpha) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = kStillSide;
  image.height = kStillSide;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels = Field(kStillSide, alpha ? 4 : 3, 0);
  png_alloc_size_t size = 0;
  // With no output buffer this call only reports the size needed. The row stride of 0 lets libpng
  // work it out from the width and format.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) std::abort();
  // The second call sets size to the bytes really written.
  out.resize(size);
  return out;
}

std::string Make_jpeg(bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kStillSide;
  info.image_height = kStillSide;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above, and they would overwrite the quality
  // and progression chosen below.
  jpeg_set_defaults(&info);  // 4:2:0
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> pixels = Field(kStillSide, 3, 1);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[size_t(info.next_scanline) * kStillSide * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg allocates the buffer and sets its final address and size in jpeg_finish_compress.
  // Destroying the compressor doesn't release it, so it is copied and then freed here.
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

namespace {

// giflib's output callback: UserData is the string given to EGifOpen. A return other than count
// would be taken as a failed write.
int Append_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(count));
  return count;
}

void Check(int result) {
  if (result == GIF_ERROR) std::abort();
}

void Put_frame(GifFileType* gif, int index) {
  const unsigned char control[4] = {1 << 2, 4, 0, 0};  // keep, 40 ms
  // The control block applies to the image after it, so it must precede the descriptor.
  Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control));
  Check(EGifPutImageDesc(gif, 0, 0, kGifSide, kGifSide, false, nullptr));
  // Each frame moves the ramp by 35 columns (5 seed steps of 7), so successive frames differ.
  std::vector<uint8_t> field = Field(kGifSide, 1, index * 5);
  for (int y = 0; y < kGifSide; y++) Check(EGifPutLine(gif, &field[size_t(y) * kGifSide], kGifSide));
}

}  // namespace

std::string Make_gif() {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append_bytes, &error);
  if (gif == nullptr) std::abort();
  GifColorType colours[256];
  for (int i = 0; i < 256; i++) colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // The version goes out with the screen descriptor, so it must be chosen first; control blocks
  // belong to GIF89a.
  EGifSetGifVersion(gif, true);
  Check(EGifPutScreenDesc(gif, kGifSide, kGifSide, 8, 0, map));
  for (int frame = 0; frame < kGifFrames; frame++) Put_frame(gif, frame);
  GifFreeMapObject(map);
  // Closing writes the trailer and frees gif, so out is complete only after this.
  Check(EGifCloseFile(gif, &error));
  return out;
}
