// The software rasteriser at its edges: windows of one pixel and of odd sizes, resized windows, coordinates
// far outside the window or on the border of what a float holds, textures of odd sizes, spans given backwards,
// the pixels a clear has to erase, and the texture a window still holds when it closes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "display/video_windows.h"
#include "raster/mem_draw.h"
#include "raster/t3d_3d.h"
#include "raster/t3d_texture.h"
#include "render/z_texels.h"
#include "ref_counts.h"
#include "host/images.h"
#include "render/materials.h"
#include "z_feed.h"

namespace {

using t3dtest::list_form;
using t3dtest::pixel_set;

// Coordinates on and around the edges of small windows, far outside, and near the float limits.
const float kCoordinates[] = {0,    -0.25f, 0.5f,  1,      2.75f,   4.9f,     5,      5.25f, 1e9f,
                              3e9f, -3e9f,  1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e-30f, -1.5f, 2.5e9f};
const float kDepths[] = {2, 1e-30f, 1e30f, -2, 0.5f, 99};
const int kInts[] = {0, 1, -1, 2, 4, 5, 6, 7, 8, -8, 100, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 1 << 30};
const int kFewInts[] = {0, 1, 4, 5, INT_MAX, INT_MIN};

struct window_size {
  int32_t width, height;  // pixels
};
const window_size kSmallSizes[] = {{1, 1}, {5, 3}, {7, 1}, {1, 9}};

// The value at index i, counted round the table.
template <size_t N>
float Pick(const float (&values)[N], size_t i) {
  return values[i % N];
}

class T3dEdgesTest : public t3dtest::T3d3dTest, public testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    if (current_window_ptr) backend.Set_material(nullptr, false);
    T3d3dTest::TearDown();
  }

  // Opens a window of the size at the test's depth, closing the one before.
  void Reopen(window_size size) {
    if (int32_t id = Get_video_window()) Close_video_window(id);
    Open_3d(GetParam(), size.width, size.height);
  }

  // Selects a complete texture over the image, or none for null. The window lets go of the texture first:
  // selecting its current texture again would keep the filler of the image before.
  void Select(image_type* image) {
    backend.Set_material(nullptr, false);
    texture_.image = image;
    texture_.complete = true;
    material_.texture = &texture_;
    if (image) backend.Set_material(&material_, false);
  }

  // Fills triangles whose corners and texture coordinates run through every combination of kCoordinates.
  static void Fill_extreme_triangles(const list_form& form) {
    size_t n = 0;
    for (float a : kCoordinates) {
      for (float b : kCoordinates) {
        for (float c : kCoordinates) {
          n++;
          float d = Pick(kCoordinates, n * 7), e = Pick(kCoordinates, n * 11), z = Pick(kDepths, n);
          t3dtest::Pend_polygon(
              {{a, b, z, {1, 1, 1}, a, e}, {c, d, 2, {0, 1, 0}, b, c}, {e, a, z, {1, 0, 1}, d, 1}}, form);
          backend.Draw_3d_polygon();
        }
      }
    }
  }

  z_texture_type texture_;
  material_type material_ = {};
};

INSTANTIATE_TEST_SUITE_P(Depths, T3dEdgesTest, testing::Values(8, 16, 32));

// An edge from a whole y whose x changes by more than a float holds per scanline fills as usual: the far vertex
// is held a million pixels out and snapped onto y = 3, so that the edge lies along the first scanline.
TEST_P(T3dEdgesTest, AnEdgeTooFlatForAFiniteStepFillsAsUsual) {
  Reopen({16, 12});
  // Top to middle: dx 1e32 over dy 2.4e-7, a step beyond the float range.
  t3dtest::Pend_polygon({{0, 3, 2}, {1e32f, 3.0000002f, 2}, {0, 10, 2}});
  backend.Draw_3d_polygon();
  pixel_set drawn = Drawn(Value(0, 0, 0)), expected;
  for (int y = 2; y <= 8; y++) {
    for (int x = 0; x < 16; x++) expected.insert({x, y});
  }
  EXPECT_EQ(drawn, expected);
}

// Flat, colour-per-vertex, textured and alpha-tested fills of triangles with extreme corners and texture
// coordinates, on tiny windows and with textures of one texel, one row, one column, odd sizes and no
// pixels, write only inside the frame and depth buffers and read only inside the image.
TEST_P(T3dEdgesTest, ExtremeTrianglesOnTinyWindowsStayInTheBuffers) {
  image_type one(1, 1), row(7, 1), column(1, 7), odd(3, 5), empty(0, 0), holed(5, 3);
  uint8_t* alpha = holed.AddAlpha();
  for (int i = 0; i < 15; i++) alpha[i] = uint8_t(i * 17);
  for (window_size size : kSmallSizes) {
    Reopen(size);
    for (image_type* image : {static_cast<image_type*>(nullptr), &one, &row, &column, &odd, &empty, &holed}) {
      Select(image);
      for (bool per_vertex : {false, true}) {
        list_form form;
        form.per_vertex = per_vertex;
        form.textured = image != nullptr;
        Fill_extreme_triangles(form);
      }
    }
    Select(nullptr);
  }
  texture_.image = nullptr;
}

// Texel coordinates far outside the image, infinite or not a number pick a texel of the image.
TEST_P(T3dEdgesTest, TexelLookupsStayInOddSizedImages) {
  Reopen({4, 4});
  image_type image(3, 5);
  for (int i = 0; i < 15; i++) image.pixels[i * 3] = uint8_t(100 + i);
  Select(&image);
  const float coordinates[] = {0,     2,      2.49f, 2.5f,  4,      4.5f,     -0.49f,    -0.51f, 1e-40f,
                               -1e-40f, 3e9f, -3e9f, 1e38f, -1e38f, INFINITY, -INFINITY, NAN};
  for (float u : coordinates) {
    for (float v : coordinates) {
      unsigned char r, g, b, a;
      GetTransparentTexel_NearestWrap(u, v, &r, &g, &b, &a);
      EXPECT_TRUE(r >= 100 && r < 115) << u << "," << v;
      EXPECT_EQ(a, 255);
    }
  }
  texture_.image = nullptr;
}

// Lines with extreme ends and depths, flat and colour-per-vertex, on tiny windows.
TEST_P(T3dEdgesTest, ExtremeLinesOnTinyWindowsStayInTheBuffers) {
  for (window_size size : kSmallSizes) {
    Reopen(size);
    for (bool per_vertex : {false, true}) {
      list_form form;
      form.per_vertex = per_vertex;
      size_t n = 0;
      for (float a : kCoordinates) {
        for (float b : kCoordinates) {
          for (float c : kCoordinates) {
            n++;
            float d = Pick(kCoordinates, n * 7);
            t3dtest::Pend_line({{a, b, Pick(kDepths, n), {1, 0, 0}}, {c, d, Pick(kDepths, n / 6), {0, 1, 1}}}, form);
            backend.Draw_3d_line();
          }
        }
      }
    }
  }
}

// Every 2-D operation with extreme ints on tiny windows, then a clear and a show.
TEST_P(T3dEdgesTest, Extreme2dDrawingOnTinyWindowsStaysInTheFrame) {
  for (window_size size : kSmallSizes) {
    Reopen(size);
    for (int a : kInts) {
      for (int b : kInts) {
        for (int c : kInts) {
          for (int d : kFewInts) {
            backend.Set_color(0.3f, 0.6f, 0.9f);
            backend.Draw_line(a, b, c, d);
            backend.Draw_rect(a, b, c, d);
            backend.Draw_h_line(a, b, c);
            backend.Draw_span(a, b, c, 1, 0, 0.5f);
            backend.Draw_pixel(a, b);
            backend.Move_to(a, b);
            backend.Draw_to(c, d);
          }
        }
      }
    }
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    backend.Show_window();
    EXPECT_EQ(Drawn(Value(0, 0, 0)), pixel_set{}) << size.width << "x" << size.height;
  }
}

// The clipped memory drawing, plain and dithered, with extreme ints on tiny and odd-width windows.
TEST_P(T3dEdgesTest, ExtremeMemoryDrawingOnTinyWindowsStaysInTheFrame) {
  for (window_size size : kSmallSizes) {
    Reopen(size);
    for (bool dither : {false, true}) {
      current_window_ptr->dithering = dither;
      Init_mem_draw_functions();
      Set_mem_draw_functions(current_window_ptr, GetParam());
      for (int a : kInts) {
        for (int b : kInts) {
          for (int c : kInts) {
            for (int d : kFewInts) {
              gr_line(a, b, c, d, 0x336699);
              gr_rect(a, b, c, d, 0x123456);
              gr_hline(a, b, c, 0x654321);
              gr_span(a, b, c, 0xff00ff, 0x00ff00);
              gr_plot(a, b, 0xabcdef);
            }
          }
        }
      }
    }
  }
}

// A span given with its right end far left of its left end draws nothing.
TEST_P(T3dEdgesTest, ABackwardSpanDrawsNothing) {
  Reopen({8, 2});
  Init_mem_draw_functions();
  Set_mem_draw_functions(current_window_ptr, GetParam());
  gr_span(5, INT_MIN, 0, 0xffffff, 0xffffff);
  mem_span(7, INT_MIN + 1, 1, 0xffffff, 0xffffff);
  gr_span(3, 2, 0, 0xffffff, 0xffffff);
  EXPECT_EQ(Drawn(Value(0, 0, 0)), pixel_set{});
}

// Resizing the current window remakes its buffers: drawing over the whole new size and showing it stay in
// them, whether the window grows, shrinks to one pixel or takes odd sizes.
TEST_P(T3dEdgesTest, ResizedWindowsDrawAndShowTheirNewSize) {
  Reopen({8, 8});
  for (window_size size : {window_size{3, 5}, window_size{1, 1}, window_size{17, 9}, window_size{2, 1}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    Resize_video_window(size.width, size.height, 0, 0);
    backend_projection projection = {};
    projection.near = 1;
    projection.far = 100;
    backend.Set_3d_projection(projection);
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    float w = float(size.width), h = float(size.height);
    t3dtest::Pend_polygon({{0, 0, 2}, {w + 0.25f, 0, 2}, {w + 0.25f, h + 0.25f, 2}, {0, h + 0.25f, 2}});
    backend.Draw_3d_polygon();
    t3dtest::Pend_line({{0, 0, 1.5f}, {w, h, 1.5f}});
    backend.Draw_3d_line();
    backend.Set_color(1, 1, 1);
    backend.Draw_rect(0, 0, size.width, size.height);
    backend.Draw_line(0, 0, size.width, size.height);
    EXPECT_EQ(Pixel(size.width - 1, size.height - 1), Value(1, 1, 1));
    backend.Show_window();
    ASSERT_FALSE(recording_host_.frames.empty());
    EXPECT_EQ(recording_host_.frames.back().size(), size_t(size.width) * size_t(size.height));
    EXPECT_EQ(recording_host_.frames.back().back(), 0xffffffu);
    EXPECT_EQ(Depth_at(0, 0), Mapped(1.5f));
    EXPECT_LE(Depth_at(size.width - 1, size.height - 1), Mapped(2));
  }
}

// A clear in the colour of the last clear erases every line and triangle drawn since, their corners on or
// next to whole coordinates, where a line's rounded-up walk and its truncated counts part: the walk from
// (1, 4) to (5, 5) with counts 5 and 2 ends on (5, 6).
TEST_P(T3dEdgesTest, AClearInTheSameColourErasesEveryLineAndTriangleDrawnSince) {
  Reopen({9, 7});
  auto clear_all = [] {
    backend.Set_color(1, 1, 1);
    backend.Clear_window();  // a new colour clears the whole window
    Clear_black();
  };
  const std::vector<std::vector<t3dtest::screen_vertex>> lines = {
      {{5, 5, 2}, {0.99999994f, 3.0000002f, 2}}, {{0, 0.9f, 2}, {3, 1, 2}}, {{0.9f, 0, 2}, {1, 3, 2}}};
  for (const auto& ends : lines) {
    clear_all();
    t3dtest::Pend_line(ends);
    backend.Draw_3d_line();
    Clear_black();
    EXPECT_EQ(Drawn(Value(0, 0, 0)), pixel_set{}) << ends[0].x << "," << ends[0].y;
  }
  const float near_whole[] = {0, 0.5f, 1, 2.9999998f, 3, 3.0000002f, 4.5f, 5, 6.9999995f, 7, 8.25f, 9, 1e-7f};
  std::mt19937 random(9);
  std::uniform_int_distribution<size_t> pick(0, std::size(near_whole) - 1);
  std::uniform_real_distribution<float> depth(2, 50);
  auto vertex = [&] {
    float x = near_whole[pick(random)], y = near_whole[pick(random)];
    return t3dtest::screen_vertex{x, y, depth(random)};
  };
  for (int i = 0; i < 2000; i++) {
    clear_all();
    t3dtest::screen_vertex a = vertex(), b = vertex(), c = vertex();
    if (i % 2 == 0) {
      t3dtest::Pend_line({a, b});
      backend.Draw_3d_line();
    } else {
      t3dtest::Pend_polygon({a, b, c});
      backend.Draw_3d_polygon();
    }
    Clear_black();
    ASSERT_EQ(Drawn(Value(0, 0, 0)), pixel_set{})
        << a.x << "," << a.y << " " << b.x << "," << b.y << (i % 2 ? " triangle" : " line");
  }
}

// A window that closes lets go of its current texture, so that the texture's last other holder frees it.
TEST_P(T3dEdgesTest, AClosingWindowLetsGoOfItsTexture) {
  Reopen({4, 4});
  image_type image(2, 2);
  Select(&image);
  ASSERT_EQ(References(texture_), 2) << "its own and the window's";
  Close_video_window(Get_video_window());
  EXPECT_EQ(References(texture_), 1);
  texture_.image = nullptr;
}

}  // namespace
