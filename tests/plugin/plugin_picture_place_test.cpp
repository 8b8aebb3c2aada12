// Where the plug-in's OpenGL frames land in the browser's port: the whole frame with its top-left corner at
// the area's place, inside the port and the browser's clip rectangle only, at the first size, after the
// engine's window takes a smaller or larger size, with the area offset in its port, clipped, partly scrolled
// out of the port, moved after the window was made current, and resized from the browser's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../display/ogl_fixture.h"
#include "display/plugin_rects.h"
#include "host/download_manager.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_window.h"

namespace {

constexpr int32_t kPortWidth = 80, kPortHeight = 64;
constexpr uint32_t kPortBackground = 0xc0c0c0;
constexpr uint32_t kBlue = 0x0000ff, kRed = 0xff0000, kGreen = 0x00ff00;

// The area's place and the browser's clip rectangle, in the port's pixels.
struct placement {
  int32_t left, top;
  OVRect clip;  // {left, top, right, bottom}; the whole area when right is 0
};

struct place_case {
  const char* name;
  int32_t width, height;         // the window's first size
  placement first;               // where the area lies when the window opens
  int32_t resized_w, resized_h;  // the size the engine's window takes afterwards; 0 for none
  placement later;               // where the area lies after the resize, or when moved
  bool moved_after_current;      // the area moves after the last make-current
};

void PrintTo(const place_case& c, std::ostream* out) { *out << c.name; }

// The frame drawn: blue, red top and bottom rows, green left and right columns.
uint32_t Pattern(int32_t h, int32_t v, int32_t width, int32_t height) {
  if (h == 0 || h == width - 1) return kGreen;
  if (v == 0 || v == height - 1) return kRed;
  return kBlue;
}

class PluginPicturePlace : public ogltest::OglTest, public testing::WithParamInterface<place_case> {
 protected:
  PluginPicturePlace() { host_ = &plugin_window_; }
  void SetUp() override {
    OglTest::SetUp();
    g_IsPlugin = true;
  }
  void TearDown() override {
    OglTest::TearDown();
    g_IsPlugin = false;
    g_Rect = g_RectClip = {};
    g_Port = {};
  }

  // What the browser's window record gives: the port's offsets and the plug-in's rectangles.
  void Place(const placement& at, int32_t width, int32_t height) {
    port_.portx = -at.left;
    port_.porty = -at.top;
    g_Rect = {at.left, at.top, at.left + width, at.top + height};
    g_RectClip = at.clip.right == 0 ? g_Rect : at.clip;
    g_Port = port_;  // the browser hands over the changed record
  }

  void Draw_pattern() {
    const int32_t w = current_window_ptr->width, h = current_window_ptr->height;
    backend.Set_color(0, 0, 1);
    backend.Clear_window();
    backend.Set_color(1, 0, 0);
    backend.Draw_line(0, 0, w - 1, 0);
    backend.Draw_line(0, h - 1, w - 1, h - 1);
    backend.Set_color(0, 1, 0);
    backend.Draw_line(0, 0, 0, h - 1);
    backend.Draw_line(w - 1, 0, w - 1, h - 1);
    Show_video_window();
  }

  // Every port pixel: the frame's where the frame, the port and the clip rectangle meet, else the port's own.
  void Expect_port_shows_frame(const placement& at, int32_t width, int32_t height) {
    const OVRect clip = at.clip.right == 0 ? OVRect{at.left, at.top, at.left + width, at.top + height} : at.clip;
    int wrong = 0, framed = 0;
    for (int32_t y = 0; y < kPortHeight; y++)
      for (int32_t x = 0; x < kPortWidth; x++) {
        const int32_t h = x - at.left, v = y - at.top;
        const bool in_frame = h >= 0 && h < width && v >= 0 && v < height;
        const bool shown = in_frame && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        const uint32_t expected = shown ? Pattern(h, v, width, height) : kPortBackground;
        // A corner is where a row and a column meet: the rasteriser's rule for line ends gives it either.
        const bool corner = shown && (h == 0 || h == width - 1) && (v == 0 || v == height - 1);
        framed += shown;
        const uint32_t got = pixels_[size_t(y) * kPortWidth + size_t(x)];
        if (got != expected && !(corner && got == kRed) && wrong++ < 6)
          ADD_FAILURE() << "port (" << x << ", " << y << "): " << std::hex << got << ", expected " << expected;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(framed, 0);
  }

  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t(kPortWidth) * kPortHeight, kPortBackground);
  NPPort port_ = {pixels_.data(), kPortWidth, kPortHeight, 0, 0};
  OVPluginWindow plugin_window_;
};

TEST_P(PluginPicturePlace, ThePortShowsTheWholeFrameAtTheAreaWithinItsClip) {
  const place_case& c = GetParam();
  g_h_size = c.width;  // the host window's size is fixed from the first one
  g_v_size = c.height;
  Place(c.first, c.width, c.height);
  Open_cleared("ogl", c.width, c.height);
  ASSERT_TRUE(current_window_ptr);
  int32_t width = c.width, height = c.height;
  placement at = c.first;
  if (c.resized_w != 0) {
    width = c.resized_w;
    height = c.resized_h;
    at = c.later;
    Place(at, width, height);
    Resize_video_window(width, height, width / 2, height / 2);
  }
  if (c.moved_after_current) {
    Draw_pattern();
    at = c.later;
    Place(at, width, height);
    std::fill(pixels_.begin(), pixels_.end(), kPortBackground);
  }
  Draw_pattern();
  Expect_port_shows_frame(at, width, height);
}

const placement kOrigin = {0, 0, {}};
const placement kOffset = {9, 7, {}};

INSTANTIATE_TEST_SUITE_P(
    Places, PluginPicturePlace,
    testing::Values(place_case{"FirstSize", 40, 30, kOrigin, 0, 0, {}, false},
                    place_case{"ResizedSmaller", 40, 30, kOrigin, 28, 20, kOrigin, false},
                    place_case{"ResizedLarger", 40, 30, kOrigin, 52, 44, kOrigin, false},
                    place_case{"Offset", 40, 30, kOffset, 0, 0, {}, false},
                    place_case{"OffsetAndResizedLarger", 40, 30, kOffset, 52, 44, {20, 3, {}}, false},
                    place_case{"OffsetAndClipped", 40, 30, {9, 7, {15, 10, 40, 30}}, 0, 0, {}, false},
                    place_case{"PartlyScrolledOutOfThePort", 40, 30, {-6, -4, {0, 0, 34, 26}}, 0, 0, {}, false},
                    place_case{"ScrolledAfterMakeCurrent", 40, 30, {9, 7, {9, 20, 49, 37}}, 0, 0, {3, 12, {}},
                               true}),
    [](const testing::TestParamInfo<place_case>& info) { return std::string(info.param.name); });

// The plug-in resizes the engine's window from the browser's thread (between frames, holding the engine
// lock), once or twice, while the context stays current on the engine's thread, which draws the next frame
// at the last size.
TEST_F(PluginPicturePlace, AResizeFromTheBrowserThreadReachesTheNextFrame) {
  const std::vector<std::vector<pixel_type>> cases = {{{28, 20}}, {{52, 44}}, {{28, 20}, {52, 44}}};
  for (const std::vector<pixel_type>& sizes : cases) {
    const pixel_type last = sizes.back();
    SCOPED_TRACE(testing::Message() << sizes.size() << " resizes to " << last.h << " x " << last.v);
    Restart();
    std::fill(pixels_.begin(), pixels_.end(), kPortBackground);
    g_h_size = 40;
    g_v_size = 30;
    Place(kOffset, 40, 30);
    Open_cleared("ogl", 40, 30);
    Draw_pattern();
    Place(kOffset, last.h, last.v);
    std::thread([&] {
      for (const pixel_type size : sizes) Resize_video_window(size.h, size.v, size.h / 2, size.v / 2);
    }).join();
    std::fill(pixels_.begin(), pixels_.end(), kPortBackground);
    Draw_pattern();
    Expect_port_shows_frame(kOffset, last.h, last.v);
  }
}

}  // namespace
