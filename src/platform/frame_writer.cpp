// Frames written as PNG files.
#include "platform/frame_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "foundation/errors.h"

namespace {

// The number of the next frame of the process.
int32_t s_next_frame = 1;

// The pixels as rows of R, G, B bytes.
std::vector<png_byte> Rgb_bytes(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  std::vector<png_byte> bytes(size_t(width) * size_t(height) * 3);
  png_byte* out = bytes.data();
  for (int32_t y = 0; y < height; y++) {
    const uint32_t* row = pixels + ptrdiff_t(y) * stride;
    for (int32_t x = 0; x < width; x++) {
      *out++ = png_byte(row[x] >> 16);
      *out++ = png_byte(row[x] >> 8);
      *out++ = png_byte(row[x]);
    }
  }
  return bytes;
}

// Writes the rows through libpng, whose errors jump back here; only plain data lives in this frame.
bool Write_png_rows(FILE* file, png_bytepp rows, int32_t width, int32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Write_png_file(FILE* file, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  std::vector<png_byte> bytes = Rgb_bytes(pixels, width, height, stride);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); y++) rows[y] = bytes.data() + y * size_t(width) * 3;
  return Write_png_rows(file, rows.data(), width, height);
}

// The process's file mode creation mask, read without changing it (umask() would change it for every
// thread); 077 when it cannot be read.
mode_t Current_umask() {
  unsigned mask = 077;
  FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
  std::fclose(status);
  return mode_t(mask & 0777);
}

// Writes the frame to a new temporary file in dir, with the mode a new file of the process gets; its path,
// empty when it could not be written.
std::string Write_temporary_frame(const std::string& dir, const uint32_t* pixels, int32_t width,
                                  int32_t height, int32_t stride) {
  std::string path = dir + "/.frame-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return {};
  fchmod(fd, 0666 & ~Current_umask());
  FILE* file = fdopen(fd, "wb");
  bool written = file && Write_png_file(file, pixels, width, height, stride);
  bool closed = file ? std::fclose(file) == 0 : close(fd) == 0;
  if (written && closed) return path;
  unlink(path.c_str());
  return {};
}

}  // namespace

void Write_numbered_frame(const std::string& dir, const uint32_t* pixels, int32_t width, int32_t height,
                          int32_t stride) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05d.png", int(s_next_frame));
  std::string path = dir + name;
  std::string temporary = Write_temporary_frame(dir, pixels, width, height, stride);
  if (temporary.empty() || std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (!temporary.empty()) unlink(temporary.c_str());
    OVError(kErrFile, 0, __FILE__, __LINE__, "The frame %s could not be written.\n", path.c_str());
    return;
  }
  s_next_frame++;
}

void Reset_frame_numbers() { s_next_frame = 1; }
