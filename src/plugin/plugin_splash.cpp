// The progress splash. Pictures are decoded through the image library each time they are drawn: the splash
// lasts only as long as the download.
#include "plugin/plugin_splash.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/string_utils.h"
#include "host/imagelib.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_window.h"
#include "plugin/splash_text.h"
#include "program/whole_file.h"

namespace {

constexpr uint32_t kWhite = 0x00ffffff;
constexpr auto kFinishedPause = std::chrono::milliseconds(100);
// The text's place: this far right of the plug-in's left edge and above its bottom edge.
constexpr int32_t kTextInset = 10;

// Bytes read by the image library's callbacks.
struct memory_source_type {
  const std::string* bytes;
  size_t at;
};

long Read_memory(void* user, char* buffer, long count) {
  auto* source = static_cast<memory_source_type*>(user);
  size_t left = source->bytes->size() - source->at;
  size_t taken = count < 0 ? 0 : std::min(left, size_t(count));
  std::memcpy(buffer, source->bytes->data() + source->at, taken);
  source->at += taken;
  return long(taken);
}

bool Seek_memory(void* user, long position) {
  auto* source = static_cast<memory_source_type*>(user);
  if (position < 0 || size_t(position) > source->bytes->size()) return false;
  source->at = size_t(position);
  return true;
}

// Decodes the named picture, which must be kSplashSide square, into RGB rows from the top.
bool Load_picture(const char* name, std::vector<unsigned char>* rgb) {
  std::string bytes;
  if (!slurp_file((Splash_folder() + name).c_str(), bytes)) return false;
  memory_source_type source = {&bytes, 0};
  ImageLoader* loader = imagelib_open(Read_memory, Seek_memory, &source);
  if (loader == nullptr) return false;
  bool square = imagelib_width(loader) == kSplashSide && imagelib_height(loader) == kSplashSide;
  std::vector<unsigned char> bottom_up(size_t(kSplashSide) * kSplashSide * 3);
  bool loaded = square && imagelib_load(loader, bottom_up.data(), nullptr, 0);
  imagelib_close(loader);
  if (!loaded) return false;
  size_t row_bytes = size_t(kSplashSide) * 3;
  rgb->resize(bottom_up.size());
  for (int32_t row = 0; row < kSplashSide; row++) {
    std::memcpy(rgb->data() + row * row_bytes, bottom_up.data() + (kSplashSide - 1 - row) * row_bytes, row_bytes);
  }
  return true;
}

// Sets the port's pixels of a rectangle given by its corner and size, clipped to the area.
template <typename Color>
void Paint(const NPPort& port, const OVRect& area, int32_t x, int32_t y, int32_t width, int32_t height, Color color) {
  int64_t first_row = std::max<int64_t>(0, int64_t(area.top) - y);
  int64_t last_row = std::min<int64_t>(height, int64_t(area.bottom) - y);
  int64_t first_column = std::max<int64_t>(0, int64_t(area.left) - x);
  int64_t last_column = std::min<int64_t>(width, int64_t(area.right) - x);
  for (int64_t row = first_row; row < last_row; row++) {
    for (int64_t column = first_column; column < last_column; column++) {
      port.pixels[(y + row) * port.width + x + column] = color(int32_t(column), int32_t(row));
    }
  }
}

// The plug-in's rectangle white, and the picture (rows of RGB; none when empty) centred in it, within the
// area. m_PluginLock held.
void Paint_area(const NPPort& port, const OVRect& area, const OVRect& rect, const std::vector<unsigned char>& rgb) {
  Paint(port, area, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        [](int32_t, int32_t) { return kWhite; });
  if (rgb.empty()) return;
  int32_t x = 0, y = 0;
  Splash_picture_corner(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &x, &y);
  Paint(port, area, x, y, kSplashSide, kSplashSide, [&](int32_t column, int32_t row) {
    const unsigned char* p = rgb.data() + (size_t(row) * kSplashSide + column) * 3;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  });
}

}  // namespace

const char* Splash_picture_name(int64_t received, int64_t total, bool finished) {
  if (finished) return "Finished.jpg";
  float percent = total > 0 ? float(received) / float(total) * 100.0f : 0.0f;
  if (percent < 20) return "empty.jpg";
  if (percent < 40) return "20percent.jpg";
  if (percent < 60) return "40percent.jpg";
  if (percent < 80) return "60percent.jpg";
  if (percent < 100) return "80percent.jpg";
  return "Finished.jpg";
}

std::string Splash_text(int64_t received, int64_t total) {
  return StringUtils::FormatBytes(float(received)) + " of " + StringUtils::FormatBytes(float(total));
}

void Splash_picture_corner(int32_t left, int32_t top, int32_t width, int32_t height, int32_t* x, int32_t* y) {
  *x = left + (width - kSplashSide) / 2;
  // The picture's bottom edge lies (height - 256) / 2 above the rectangle's bottom edge.
  *y = top + height - (height - kSplashSide) / 2 - kSplashSide;
}

std::string Splash_folder() {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&DrawLogo), &info) == 0 || info.dli_fname == nullptr) return "resources/";
  return StringUtils::RemoveFileSpec(info.dli_fname) + "resources/";
}

// The picture and the text are made without a lock; each paint takes m_PluginLock and the port and the area
// of the latest window record, so that the browser never frees pixels that a paint still writes into. The
// lock also keeps the browser's thread and the download thread from painting at once.
void DrawLogo(bool finished) {
  if (!g_drawProgress || m_DoAbort) return;
  std::vector<unsigned char> rgb;
  if (!Load_picture(Splash_picture_name(g_currentAppletSize, g_totalAppletSize, finished), &rgb)) rgb.clear();
  {
    std::lock_guard<std::mutex> hold(m_PluginLock);
    if (g_Port.pixels == nullptr) return;
    Paint_area(g_Port, Plugin_paint_area(g_Port), g_Rect, rgb);
  }
  if (finished) std::this_thread::sleep_for(kFinishedPause);
  if (g_drawProgressText) {
    std::vector<splash_glyph_type> glyphs = Splash_text_glyphs(Splash_text(g_currentAppletSize, g_totalAppletSize));
    std::lock_guard<std::mutex> hold(m_PluginLock);
    if (g_Port.pixels == nullptr) return;
    Blend_splash_text(g_Port, Plugin_paint_area(g_Port), g_Rect.left + kTextInset, g_Rect.bottom - kTextInset, glyphs);
  }
}
