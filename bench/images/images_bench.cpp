// Decoding from memory through the image library against the plain libraries on the same bytes: libpng's
// whole-image read into one buffer, libjpeg-turbo's scanlines, giflib's read plus a palette lookup per frame.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "host/imagelib.h"
#include "image_inputs.h"

namespace {

// Encodes on the first call and then returns the same string, so both benchmarks of a pair decode
// identical bytes. The callers fetch it as an argument, before the timed loop starts, which keeps
// the encoding out of the measurement. The four getters below work alike.
const std::string& Png_rgb() {
  static const std::string bytes = Make_png(false);
  return bytes;
}
const std::string& Png_rgba() {
  static const std::string bytes = Make_png(true);
  return bytes;
}
const std::string& Jpeg_baseline() {
  static const std::string bytes = Make_jpeg(false);
  return bytes;
}
const std::string& Jpeg_progressive() {
  static const std::string bytes = Make_jpeg(true);
  return bytes;
}
const std::string& Gif_animation() {
  static const std::string bytes = Make_gif();
  return bytes;
}

// The reading state behind both the image library's callbacks and giflib's. It borrows the input,
// and a new one starts at 0 in each iteration.
struct Cursor {
  const std::string* bytes;  // the input
  size_t position;           // the next byte read
};

// Copies at most what is left and returns the number of bytes copied: with 10 bytes, position 8
// and count 4 it returns 2, and at the end 0.
long Cursor_read(void* user, char* buffer, long count) {
  Cursor* cursor = static_cast<Cursor*>(user);
  size_t n = std::min(size_t(count), cursor->bytes->size() - cursor->position);
  std::memcpy(buffer, cursor->bytes->data() + cursor->position, n);
  cursor->position += n;
  return long(n);
}

// The position is an offset from the start of the input, not from the current place.
bool Cursor_seek(void* user, long position) {
  static_cast<Cursor*>(user)->position = size_t(position);
  return true;
}

// Every frame through the library, with alpha when the image has it.
void Library_decode(benchmark::State& state, const std::string& bytes) {
  // Kept outside the loop, so later iterations reuse the memory and the timing isn't dominated by
  // allocation.
  std::vector<unsigned char> rgb, alpha;
  for (auto _ : state) {
    Cursor cursor = {&bytes, 0};
    // Opening and closing are inside the timed loop, as the plain decoders also set up and tear
    // down per iteration. The handle reads through cursor, which must outlive it.
    ImageLoader* handle = imagelib_open(Cursor_read, Cursor_seek, &cursor);
    const size_t pixels = size_t(imagelib_width(handle)) * size_t(imagelib_height(handle));
    rgb.resize(pixels * 3);
    alpha.resize(pixels);
    // A null alpha buffer is passed for images without alpha. Colour and alpha go to separate
    // buffers here, while the plain PNG read interleaves them.
    unsigned char* alpha_buffer = imagelib_has_alpha(handle) ? alpha.data() : nullptr;
    // Stills and animations share this loop; each frame overwrites the one before.
    for (int frame = 0; frame < imagelib_frames(handle); frame++) {
      if (!imagelib_load(handle, rgb.data(), alpha_buffer, frame)) state.SkipWithError("load failed");
    }
    imagelib_close(handle);
    benchmark::DoNotOptimize(rgb.data());
  }
  // Counts encoded input bytes, not pixels, as the plain decoders do, so the rates for one input
  // compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Plain_png(benchmark::State& state, const std::string& bytes, bool alpha) {
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // Reading the header fills in the file's own format, so the wanted one is set after it.
    // PNG_IMAGE_SIZE depends on this choice: 2048 x 2048 RGBA takes 16,777,216 bytes, RGB
    // 12,582,912.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Plain_jpeg(benchmark::State& state, const std::string& bytes) {
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header picks a default output colour space, so the override must come between it
    // and the start of decompression.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output dimensions are settled by jpeg_start_decompress, so the buffer can't be sized
    // from them earlier.
    pixels.resize(size_t(info.output_width) * info.output_height * 3);
    // jpeg_read_scanlines advances output_scanline, which ends the loop. All rows must be read
    // before jpeg_finish_decompress.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = &pixels[size_t(info.output_scanline) * info.output_width * 3];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// UserData is the Cursor given to DGifOpen, so giflib reads through the same function as the image
// library.
int Gif_read(GifFileType* gif, GifByteType* buffer, int count) {
  return int(Cursor_read(gif->UserData, reinterpret_cast<char*>(buffer), count));
}

void Plain_gif(benchmark::State& state, const std::string& bytes) {
  std::vector<unsigned char> rgb(size_t(kGifSide) * kGifSide * 3);
  for (auto _ : state) {
    Cursor cursor = {&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, Gif_read, &error);
    // DGifSlurp decompresses every frame into palette indices at once; the loop below only turns
    // them into colours.
    if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR) state.SkipWithError("giflib failed");
    for (int i = 0; i < gif->ImageCount; i++) {
      const SavedImage& frame = gif->SavedImages[i];
      // A frame's own palette takes precedence over the global one. The frames from Make_gif carry
      // none, so they use the global map.
      const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
      const size_t count = size_t(frame.ImageDesc.Width) * frame.ImageDesc.Height;
      // A palette entry is three bytes in red, green, blue order, so it can be copied as one
      // pixel. Index 200 of the generated palette gives 200, 55, 88.
      for (size_t p = 0; p < count; p++) std::memcpy(&rgb[p * 3], &map->Colors[frame.RasterBits[p]], 3);
      // Called per frame because the next frame overwrites rgb; otherwise the compiler could drop
      // the earlier writes.
      benchmark::DoNotOptimize(rgb.data());
    }
    DGifCloseFile(gif, &error);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_PngRgb_Library(benchmark::State& s) { Library_decode(s, Png_rgb()); }
void BM_PngRgb_Plain(benchmark::State& s) { Plain_png(s, Png_rgb(), false); }
void BM_PngRgba_Library(benchmark::State& s) { Library_decode(s, Png_rgba()); }
void BM_PngRgba_Plain(benchmark::State& s) { Plain_png(s, Png_rgba(), true); }
void BM_Jpeg420_Library(benchmark::State& s) { Library_decode(s, Jpeg_baseline()); }
void BM_Jpeg420_Plain(benchmark::State& s) { Plain_jpeg(s, Jpeg_baseline()); }
void BM_JpegProgressive_Library(benchmark::State& s) { Library_decode(s, Jpeg_progressive()); }
void BM_JpegProgressive_Plain(benchmark::State& s) { Plain_jpeg(s, Jpeg_progressive()); }
// One iteration covers all 60 frames, 15,728,640 pixels, on both sides.
void BM_Gif60Frames_Library(benchmark::State& s) { Library_decode(s, Gif_animation()); }
void BM_Gif60Frames_Plain(benchmark::State& s) { Plain_gif(s, Gif_animation()); }

BENCHMARK(BM_PngRgb_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRgb_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRgba_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRgba_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg420_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg420_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegProgressive_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegProgressive_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif60Frames_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif60Frames_Plain)->Unit(benchmark::kMillisecond);

}  // namespace
