// PNG decoding and encoding with libpng through the image library's byte callbacks, with the host's
// allocator. A libpng error (a short read is "Read Error", a refused write "Write Error") jumps back to
// the call that started the work, which fails.
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "host/component_client.h"
#include "host/image_loader.h"
#include "host/image_savers.h"

namespace {

[[noreturn]] void Png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

png_voidp Png_allocate(png_structp, png_alloc_size_t size) { return Component_client_table()->allocate(size); }

void Png_release(png_structp, png_voidp block) { Component_client_table()->free(block); }

// The host allocator once the component record is kept, else libpng's own.
png_malloc_ptr Png_allocator() { return Component_client_table() ? Png_allocate : nullptr; }
png_free_ptr Png_releaser() { return Component_client_table() ? Png_release : nullptr; }

void Png_read(png_structp png, png_bytep data, size_t count) {
  ImageLoader* loader = static_cast<ImageLoader*>(png_get_io_ptr(png));
  if (Read_fully(loader->read, loader->user, reinterpret_cast<char*>(data), long(count)) != long(count)) {
    png_error(png, "Read Error");
  }
}

// Rows of 8-bit RGB, with alpha when the image has transparency, whatever the stored type.
void Set_rgb_transforms(png_structp png, png_infop info) {
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

class PNGLoader : public ImageLoader {
 public:
  ~PNGLoader() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  }
  bool Open() override;
  bool Load(unsigned char* rgb, unsigned char* alpha, int frame) override;

 private:
  bool Read_header();
  void Split_row(const unsigned char* in, size_t y, unsigned char* rgb, unsigned char* alpha) const;
  void Read_rows(std::vector<png_bytep>& rows, std::vector<unsigned char>& scratch, unsigned char* rgb,
                 unsigned char* alpha);

  png_structp png_ = nullptr;  // the read record
  png_infop info_ = nullptr;   // its info record
  bool opened_ = false;        // the header was read and the image not yet decoded
};

bool PNGLoader::Open() {
  unsigned char signature[4];
  if (Read_fully(read, user, reinterpret_cast<char*>(signature), 4) != 4) return false;
  if (png_sig_cmp(signature, 0, 4) != 0) return false;
  png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Png_error, nullptr, nullptr, Png_allocator(),
                                  Png_releaser());
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return false;
  if (setjmp(png_jmpbuf(png_))) return false;
  return Read_header();
}

// The header, checked against the size caps before any row exists.
bool PNGLoader::Read_header() {
  png_set_read_fn(png_, this, Png_read);
  png_set_sig_bytes(png_, 4);
  png_set_user_limits(png_, kMaxImageSide, kMaxImageSide);
  png_read_info(png_, info_);
  if (!Image_size_allowed(png_get_image_width(png_, info_), png_get_image_height(png_, info_))) return false;
  Set_rgb_transforms(png_, info_);
  const int type = png_get_color_type(png_, info_);
  if (type != PNG_COLOR_TYPE_RGB_ALPHA && type != PNG_COLOR_TYPE_RGB) return false;
  has_alpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
  width = int(png_get_image_width(png_, info_));
  height = int(png_get_image_height(png_, info_));
  if (png_get_rowbytes(png_, info_) != size_t(width) * (has_alpha ? 4 : 3)) return false;
  durations.assign(1, 0);
  opened_ = true;
  return true;
}

// Splits a decoded RGBA row (picture row y from the top) into the buffers' row counted from the bottom.
void PNGLoader::Split_row(const unsigned char* in, size_t y, unsigned char* rgb, unsigned char* alpha) const {
  const size_t out_row = size_t(height) - 1 - y;
  unsigned char* out = rgb + out_row * size_t(width) * 3;
  unsigned char* out_alpha = alpha ? alpha + out_row * size_t(width) : nullptr;
  for (size_t x = 0; x < size_t(width); x++, in += 4, out += 3) {
    std::memcpy(out, in, 3);
    if (out_alpha) out_alpha[x] = in[3];
  }
}

// Colour rows go straight into the buffer, bottom-up; RGBA rows are split, one at a time unless the image is
// interlaced, which needs every row kept until the last pass.
void PNGLoader::Read_rows(std::vector<png_bytep>& rows, std::vector<unsigned char>& scratch, unsigned char* rgb,
                          unsigned char* alpha) {
  const size_t row_bytes = png_get_rowbytes(png_, info_);
  const size_t count = size_t(height);
  if (!has_alpha) {
    for (size_t y = 0; y < count; y++) rows[y] = rgb + (count - 1 - y) * row_bytes;
    png_read_image(png_, rows.data());
  } else if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) {
    for (size_t y = 0; y < count; y++) rows[y] = scratch.data() + y * row_bytes;
    png_read_image(png_, rows.data());
    for (size_t y = 0; y < count; y++) Split_row(rows[y], y, rgb, alpha);
  } else {
    for (size_t y = 0; y < count; y++) {
      png_read_row(png_, scratch.data(), nullptr);
      Split_row(scratch.data(), y, rgb, alpha);
    }
  }
  png_read_end(png_, nullptr);
}

bool PNGLoader::Load(unsigned char* rgb, unsigned char* alpha, int frame) {
  if (frame != 0 || !opened_) return false;
  opened_ = false;
  const bool interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  const size_t row_bytes = png_get_rowbytes(png_, info_);
  std::vector<png_bytep> rows;
  std::vector<unsigned char> scratch;
  try {
    rows.resize(size_t(height));
    if (has_alpha) scratch.resize(interlaced ? row_bytes * size_t(height) : row_bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (alpha != nullptr && !has_alpha) std::memset(alpha, 255, size_t(width) * size_t(height));
  if (setjmp(png_jmpbuf(png_))) return false;
  Read_rows(rows, scratch, rgb, alpha);
  return true;
}

// The sink of one save.
struct PngSink {
  ImageWriteProc write;  // the callback
  void* user;            // its user pointer
};

void Png_write(png_structp png, png_bytep data, size_t count) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->write(sink->user, reinterpret_cast<const char*>(data), long(count))) png_error(png, "Write Error");
}

void Png_flush(png_structp) {}

void Write_png_rows(png_structp png, png_infop info, png_bytepp rows, int width, int height) {
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
}

}  // namespace

ImageLoader* ImageLoader::NewPNG() { return new PNGLoader(); }

bool Imagelib_save_png(ImageWriteProc write, void* user, unsigned char* rgb, int width, int height) {
  std::vector<png_bytep> rows;
  try {
    rows.resize(size_t(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t y = 0; y < rows.size(); y++) rows[y] = rgb + y * size_t(width) * 3;
  PngSink sink = {write, user};
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Png_error, nullptr, nullptr,
                                              Png_allocator(), Png_releaser());
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, Png_write, Png_flush);
  Write_png_rows(png, info, rows.data(), width, height);
  png_destroy_write_struct(&png, &info);
  return true;
}
