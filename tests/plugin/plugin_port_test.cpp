// The plug-in's window over the browser's port: the first pictures take the size of the plug-in's area,
// frames shown on the engine's thread and the splash painted on the download thread never touch a port
// record, or a port, that the browser has replaced, and a resize from the browser's thread never switches
// the window that the engine's picture opened, nor reaches a window that the engine is opening or closing,
// nor meets the natives that use the window between frames, or the engine's stop, in the middle of a change.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/scoped_env.h"
#include "../interpreter/runtime_test_support.h"
#include "browser_objects.h"
#include "display/plugin_rects.h"
#include "raytrace/unit_lists.h"
#include "render/video_settings.h"
#include "display/ogl_transport.h"
#include "display/video_windows.h"
#include "host/window_attributes.h"
#include "foundation/exit.h"
#include "host/host_window.h"
#include "interpreter/console.h"
#include "foundation/engine_lock.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/typed_access.h"
#include "natives/exec_native_collision.h"
#include "natives/exec_native_picking.h"
#include "natives/exec_native_render.h"
#include "natives/exec_native_system.h"
#include "natives/native_copies.h"
#include "platform/gl_layer.h"
#include "plugin/plugin_streams.h"
#include "plugin/plugin_splash.h"
#include "plugin/splash_text.h"
#include "plugin/plugin_window.h"
#include "foundation/stack_mutex.h"
#include "render/display_windows.h"
#include "render/lights.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/view_builder.h"

namespace {

// OpenGL pictures in an EGL pbuffer under Mesa's software renderer, while it lives.
struct Pbuffer_gl {
  ovtest::ScopedEnv no_display{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland{"WAYLAND_DISPLAY", nullptr};
#if defined(__SANITIZE_ADDRESS__)
  ovtest::ScopedEnv softpipe{"GALLIUM_DRIVER", "softpipe"};
#endif
};

class PluginPortTest : public plugintest::BrowserTest {
 protected:
  void TearDown() override {
    plugintest::BrowserTest::TearDown();
    g_h_size = g_v_size = 0;
  }

  // The engine's picture units on the renderer, as a run starts them, with OpenGL contexts failing or not.
  static void Start_picture_units(const char* renderer, bool contexts_fail) {
    Init_exit_handlers();
    Init_video_settings();
    IWindowAttributeManager::Reset();
    ResetInitVideo();
    OVGLContext::Set_failing(contexts_fail);
    g_strForcedRenderer = renderer;
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
  }

  // What a run's end leaves: no lights, view objects, windows or video state, and contexts that do not fail.
  static void End_picture_units() {
    Init_state_vars();
    Free_lights();
    Release_preview();
    Init_display();
    Cleanup_video(nullptr);
    ResetInitVideo();
    OVGLContext::Set_failing(false);
    IWindowAttributeManager::Reset();
    Init_exit_handlers();
    Init_video_settings();
  }

  // Whether the engine's loop against the browser's resizes goes on: 4000 rounds, then, since a busy host may keep
  // the browser's thread waiting, more until a resize has reached the window (for at most a minute).
  static bool More_rounds(int round, bool resized, std::chrono::steady_clock::time_point start) {
    if (round < 4000) return true;
    if (resized) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // g_Lock left free for the browser's turn
    return std::chrono::steady_clock::now() - start < std::chrono::minutes(1);
  }

  // The browser's thread: window records of changing sizes, one after another, until done.
  void Resize_until(const std::atomic<bool>& done) {
    for (uint32_t round = 0; !done; round++) {
      window_.width = 20 + round % 9;
      window_.height = 16 + round % 7;
      NPP_SetWindow(&instance_, &window_);
    }
  }

  // Opens a picture window on a playing instance and runs rounds of step on an engine thread, in a native's frame
  // of the given locals, while this thread resizes the window as the browser does; step gets a window object that
  // holds the window's id, and the round. Whether a resize reached the window.
  bool Run_against_resizes(long locals, const std::function<void(int32_t, int)>& step) {
    TearDown();
    SetUp();
    Play(24, 20);
    Start_picture_units("t3d", true);
    code_data_type picture = {};
    Open_picture_window(&picture);  // the window the browser's resizes reach
    if (picture.window_id == 0) {
      ADD_FAILURE() << "no picture window";
      return false;
    }
    runtimetest::Start_runtime();
    const int32_t window = New_memref(kWindowIdField);
    Set_memref_integer(window, kWindowIdField, picture.window_id);
    Push_stack(8);
    Push_stack_frame(Get_static_link());  // the native's locals
    Push_stack(locals);
    std::atomic<bool> done{false};
    bool resized = false;
    std::thread engine([&] {
      auto start = std::chrono::steady_clock::now();
      for (int round = 0; More_rounds(round, resized, start); round++) {
        step(window, round);
        OVStackMutex reading(g_Lock, true);
        resized = resized || window_size != pixel_type{24, 20};
      }
      done = true;
    });
    Resize_until(done);
    engine.join();
    Pop_stack_frame();
    runtimetest::Stop_runtime();
    Close_window(picture.window_id);
    End_picture_units();
    return resized;
  }

  // A playing instance whose first window record has the given size, at the port's top-left corner.
  void Play(uint32_t width, uint32_t height) {
    char type[] = "application/x-orvantium";
    char name[] = "appletsrc";
    char value[] = "a.ovvm";
    char* names[] = {name};
    char* values[] = {value};
    ASSERT_EQ(NPP_New(type, &instance_, 1, 1, names, values, nullptr), 0);
    port_ = {pixels_.data(), 64, 48, 0, 0};
    window_ = {&port_, 0, 0, width, height, {0, 0, int32_t(height), int32_t(width)}};
    ASSERT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  }

  // "project_ray" of a point of a coordinate kind (1 pixels, 2 normalised) in a native's frame: whether it gave
  // a ray through the current projection.
  static bool Projected_ray(vector_type point, int32_t kind) {
    Set_local_vector(1, point);
    Set_local_integer(4, kind);
    Eval_project_ray();
    const vector_type direction = Pop_vector_operand();
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    return std::isfinite(length) && length > 0.0f;
  }

  NPP_t instance_ = {};
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(64 * 48);
  NPPort port_ = {};
  NPWindow window_ = {};
};

// The engine sizes its first picture from the host window (-width/-height, else the applet's size): in the
// plug-in that window already has the area's size, so the first frames fill the area. An area of no size
// leaves the engine's own size, which a later window record corrects.
TEST_F(PluginPortTest, TheFirstPictureTakesTheSizeOfThePlugInsArea) {
  struct size_case {
    uint32_t area_w, area_h;     // the first window record's size
    int32_t option_w, option_h;  // -width and -height, 0 when not given
    pixel_type expected;
  };
  const size_case cases[] = {
      {40, 30, 0, 0, {40, 30}},
      {40, 30, 640, 480, {40, 30}},
      {0, 0, 0, 0, kDefaultHostWindowSize},
      {0, 0, 320, 200, {320, 200}},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area_w << " x " << c.area_h << ", options " << c.option_w);
    TearDown();
    SetUp();
    g_h_size = c.option_w;
    g_v_size = c.option_h;
    Play(c.area_w, c.area_h);
    ASSERT_NE(mainWindow.load(), nullptr);
    window_size = {0, 0};
    Get_rendering_window_data();  // what the engine's picture reads, on its first frame
    EXPECT_EQ(window_size, c.expected);
  }
}

// The browser changes its port record and its pixels on its own thread and announces the new record with
// NPP_SetWindow; once that returns it frees the old pixels. The engine meanwhile shows frames: none lands in
// freed pixels or reads the record while the browser writes it.
TEST_F(PluginPortTest, FramesShownWhileTheBrowserReplacesItsPortStayInTheCurrentPort) {
  constexpr int32_t kSide = 96;
  Play(kSide, kSide);
  OVHostWindow* host = mainWindow.load();
  ASSERT_NE(host, nullptr);
  auto pixels = std::make_unique<std::vector<uint32_t>>(size_t(kSide) * kSide, 0u);
  port_ = {pixels->data(), kSide, kSide, 0, 0};
  ASSERT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  const std::vector<uint32_t> frame(size_t(kSide) * kSide, 0x123456u);
  std::atomic<bool> done{false};
  std::thread engine([&] {
    while (!done) {
      OVStackMutex drawing(g_Lock, true);  // the engine shows each frame under its lock
      host->Present_frame(frame.data(), kSide, kSide, kSide);
    }
  });
  for (int round = 0; round < 2000; round++) {
    const int32_t width = kSide + round % 7, height = kSide + round % 5;
    auto fresh = std::make_unique<std::vector<uint32_t>>(size_t(width) * size_t(height), 0u);
    port_.pixels = fresh->data();
    port_.width = width;
    port_.height = height;
    port_.portx = -(round % 3);
    port_.porty = -(round % 2);
    window_.clipRect = {0, 0, height, width};
    EXPECT_EQ(NPP_SetWindow(&instance_, &window_), 0);
    pixels = std::move(fresh);  // the old pixels are freed
  }
  done = true;
  engine.join();
  host->Present_frame(frame.data(), kSide, kSide, kSide);
  const int32_t left = -port_.portx, top = -port_.porty;
  EXPECT_EQ((*pixels)[size_t(top) * size_t(port_.width) + size_t(left)], 0x123456u);
  const size_t bottom = size_t(top + kSide - 1), right = size_t(left + kSide - 1);
  EXPECT_EQ((*pixels)[bottom * size_t(port_.width) + right], 0x123456u);
  EXPECT_EQ((*pixels)[bottom * size_t(port_.width) + right + 1], 0u) << "nothing beyond the area";
}

// The download thread paints the splash (the finished one before the engine starts) while the browser
// replaces its port record and pixels as above: no paint lands in freed pixels or reads the record while the
// browser writes it, and the last paint fills the area of the current port, white around the picture.
TEST_F(PluginPortTest, TheSplashPaintedWhileTheBrowserReplacesItsPortStaysInTheCurrentPort) {
  constexpr int32_t kSide = 280;  // the picture fits with a white margin
  constexpr uint32_t kWhite = 0x00ffffffu;
  Play(kSide, kSide);
  g_totalAppletSize = 1000;
  g_currentAppletSize = 450;
  g_drawProgressText = true;
  auto pixels = std::make_unique<std::vector<uint32_t>>(size_t(kSide) * kSide, 0u);
  port_ = {pixels->data(), kSide, kSide, 0, 0};
  ASSERT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  std::atomic<bool> done{false};
  std::thread download([&] {
    while (!done) DrawLogo(false);
  });
  for (int round = 0; round < 600; round++) {
    const int32_t width = kSide + 1 + round % 7, height = kSide + 1 + round % 5;
    auto fresh = std::make_unique<std::vector<uint32_t>>(size_t(width) * size_t(height), 0u);
    port_.pixels = fresh->data();
    port_.width = width;
    port_.height = height;
    port_.portx = -(round % 2);
    port_.porty = -(round % 3);
    window_.clipRect = {0, 0, int32_t(height), int32_t(width)};
    EXPECT_EQ(NPP_SetWindow(&instance_, &window_), 0);
    pixels = std::move(fresh);  // the old pixels are freed
  }
  done = true;
  download.join();
  DrawLogo(false);
  const size_t left = size_t(-port_.portx), top = size_t(-port_.porty), width = size_t(port_.width);
  const size_t right = left + kSide - 1;
  EXPECT_EQ((*pixels)[top * width + left], kWhite);
  EXPECT_EQ((*pixels)[top * width + right], kWhite);
  EXPECT_EQ((*pixels)[top * width + right + 1], 0u) << "nothing beyond the area";
  if (Splash_text_glyphs("0").empty()) return;  // no face to draw the byte counts with
  int dark = 0;  // the byte counts, black on white, above the area's bottom edge and right of its left edge
  for (size_t y = top + kSide - 10 - kSplashFontPixels; y < top + kSide - 10; y++)
    for (size_t x = left + 10; x < left + 10 + 60; x++) dark += (*pixels)[y * width + x] != kWhite ? 1 : 0;
  EXPECT_GT(dark, 0);
}

// The engine opens (or selects) each picture's window, then draws the picture under g_Lock; the browser's
// thread resizes the current window whenever it gets g_Lock. The window current when the engine draws is
// always the one its picture opened.
TEST_F(PluginPortTest, ABrowserResizeNeverSwitchesTheWindowThatAPictureOpened) {
  Play(24, 20);
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  Start_picture_units("t3d", true);
  code_data_type pictures[2] = {};
  std::atomic<bool> done{false};
  int wrong = 0;
  bool resized = false;
  std::thread engine([&] {
    for (int frame = 0; frame < 3000 && wrong == 0; frame++) {
      for (code_data_type& picture : pictures) {
        Open_picture_window(&picture);
        OVStackMutex drawing(g_Lock, true);
        const display_window_type* current = Current_display_window();
        if (current == nullptr || current->id != picture.window_id) wrong++;
        resized = resized || (current != nullptr && current->size != pixel_type{24, 20});
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // the applet's own work between frames
    }
    done = true;
  });
  Resize_until(done);
  engine.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(resized) << "the browser's resizes reached the windows";
  for (const code_data_type& picture : pictures) {
    if (picture.window_id != 0) Close_window(picture.window_id);
  }
  End_picture_units();
}


// The engine opens and closes windows, the picture's under g_Lock, an applet's own window without it (the
// window natives run between frames), while the browser's thread resizes the current window whenever it gets
// g_Lock: the resize never reaches a window, or the OpenGL context, that an open is making or a close freeing.
TEST_F(PluginPortTest, ABrowserResizeNeverReachesAWindowInTheMiddleOfItsOpenOrClose) {
  struct opener_case {
    const char* name;
    int32_t (*open)();  // a new window of 24 x 20, current
  };
  const opener_case cases[] = {
      {"picture", [] {
         code_data_type picture = {};
         Open_picture_window(&picture);
         return picture.window_id;
       }},
      {"window native", [] { return Open_window("applet", {24, 20}, {12, 10}); }},
  };
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  Pbuffer_gl gl;
  for (const opener_case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Play(24, 20);
    Start_picture_units("ogl", false);
    constexpr int kRounds = 30;  // a run opens 64 windows at most
    std::atomic<bool> done{false};
    int with_context = 0;
    bool resized = false;
    std::thread engine([&] {
      for (int round = 0; round < kRounds; round++) {
        const int32_t id = c.open();
        {
          OVStackMutex drawing(g_Lock, true);
          with_context += Ogl_context_references() > 0 ? 1 : 0;
        }
        // Until a resize has been seen, the window stays open for the browser to resize it (a busy host may
        // give the browser's thread no turn between an open and its close).
        for (int look = 0; !resized && look < 500; look++) {
          {
            OVStackMutex drawing(g_Lock, true);
            const display_window_type* current = Current_display_window();
            resized = current != nullptr && current->size != pixel_type{24, 20};
          }
          if (!resized) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Close_window(id);  // the last window: its context goes with it
      }
      done = true;
    });
    Resize_until(done);
    engine.join();
    EXPECT_EQ(with_context, kRounds) << "every window drew through an OpenGL context";
    EXPECT_TRUE(resized) << "the browser's resizes reached the windows";
    End_picture_units();
  }
}

// The window natives select, clear, draw into and update an applet's window between frames, on the engine's
// thread, while the browser's thread resizes the current window whenever it gets g_Lock, reallocating its
// raster: no drawing lands in a raster the resize freed, nor meets the window's size in the middle of a change.
TEST_F(PluginPortTest, WindowNativesDrawingWhileTheBrowserResizesStayInTheCurrentRaster) {
  Play(24, 20);
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  Start_picture_units("t3d", true);
  code_data_type picture = {};
  Open_picture_window(&picture);  // the window the browser's resizes reach
  const int32_t id = picture.window_id;
  ASSERT_NE(id, 0);
  Set_raster_save_mode(save_raster);  // selecting the window gives it a raster
  std::atomic<bool> done{false};
  bool resized = false;
  int unclear = 0;
  std::thread engine([&] {
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; More_rounds(round, resized, start); round++) {  // each native selects its window first
      Set_window(id);
      Clear_window();
      unclear += Pixel_color({3, 3}) == white_color ? 0 : 1;  // nothing drawn since the clear
      Set_window(id);
      Draw_line({-4, -3}, {60, 50});
      Set_window(id);
      Draw_rect({1, 1}, {40, 30});
      Set_window(id);
      Update_window();
      OVStackMutex reading(g_Lock, true);
      resized = resized || window_size != pixel_type{24, 20};
    }
    done = true;
  });
  Resize_until(done);
  engine.join();
  EXPECT_EQ(unclear, 0);
  EXPECT_TRUE(resized) << "the browser's resizes reached the window";
  Close_window(id);
  Set_raster_save_mode(no_raster_save);
  End_picture_units();
}

// "window set_color" and "overlay_text" reach the backend between frames, on the engine's thread, while the
// browser's thread resizes the current window whenever it gets g_Lock, rewriting the backend's table and the
// current window's record: neither meets the table, nor the window's size, in the middle of a change.
TEST_F(PluginPortTest, NativesCallingTheBackendWhileTheBrowserResizesMeetNoTableInTheMiddleOfAChange) {
  struct native_case {
    const char* name;
    long locals;
    void (*set_locals)(int32_t window, int round);  // the parameters of one call
    void (*call)();
  };
  const native_case cases[] = {
      {"window set_color", 4,
       [](int32_t window, int round) {
         const float shade = float(round % 5) / 4.0f;
         Set_local_memref(1, window);
         Set_local_vector(2, {shade, 1.0f - shade, 0.5f});
       },
       Native_window_set_color},
      {"overlay_text", 18,
       [](int32_t, int round) {
         if (round == 0) {
           Set_local_handle(1, New_string("page"));
           Set_local_handle(5, New_string(""));
         }
         Set_local_vector(2, {float(round % 3) - 1.0f, 0.5f, 0.0f});
         for (long flag : {6, 7, 8, 15}) Set_local_boolean(flag, false);
         Set_local_integer(9, 12);
         Set_local_integer(10, 1);
         Set_local_integer(11, 1);
         Set_local_vector(12, {1, 1, 1});
         Set_local_vector(16, {0, 0, 0});
       },
       Exec_overlay_text},
  };
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  for (const native_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Run_against_resizes(c.locals, [&c](int32_t window, int round) {
      c.set_locals(window, round);
      c.call();
    })) << "the browser's resizes reached the window";
  }
}

// Engine code between frames maps points over the current window's size while the browser's thread resizes the
// window under g_Lock: it reads the size whole, as one of the sizes the window had, never in the middle of a
// change.
TEST_F(PluginPortTest, PointsMappedWhileTheBrowserResizesReadTheWindowSizeWhole) {
  struct reader_case {
    const char* name;
    bool (*read)();  // one mapping; false when its result is wrong
  };
  const reader_case cases[] = {
      {"screen point", [] {
         float x = 0.0f, y = 0.0f;  // the window's top-left corner is (-1, 1) at every size
         Raster_to_screen_point(&x, &y);
         return x == -1.0f && y == 1.0f;
       }},
      {"is_any_shape_touched", [] {
         Set_local_vector(1, {0.0f, 0.0f, 0.0f});  // the window's centre: nothing drawn there
         Eval_is_any_shape_touched();
         return !Pop_boolean_operand() && Get_local_scalar(4) == -1.0f;
       }},
      {"is_shape_touched", [] {
         Set_local_integer(1, 7);  // no picture registered the id
         Set_local_integer(2, 0);
         Eval_is_shape_touched();
         return !Pop_boolean_operand();
       }},
      {"project_ray of a pixel", [] { return Projected_ray({3.0f, 4.0f, 0.0f}, 1); }},
      {"project_ray of a normalised point", [] { return Projected_ray({0.5f, -0.5f, 0.0f}, 2); }},
      {"get_width", [] {
         Native_get_width();
         return Pop_integer_operand() > 0;
       }},
      {"get_height", [] {
         Native_get_height();
         return Pop_integer_operand() > 0;
       }},
  };
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  for (const reader_case& c : cases) {
    SCOPED_TRACE(c.name);
    int wrong = 0;
    EXPECT_TRUE(Run_against_resizes(4, [&c, &wrong](int32_t, int) { wrong += c.read() ? 0 : 1; }))
        << "the browser's resizes reached the window";
    EXPECT_EQ(wrong, 0);
  }
}

// An applet that ends by itself leaves the browser's window in place, so the browser's thread goes on resizing
// under g_Lock while the engine's stop destroys the OpenGL context: the stop, even with a window still open on
// the context, never frees the context while a resize is using it.
TEST_F(PluginPortTest, TheContextDestroyedAtAnAppletsOwnStopIsNeverInUseByAResize) {
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  Pbuffer_gl gl;
  Play(24, 20);
  Start_picture_units("ogl", false);
  std::atomic<bool> done{false};
  bool had_context = false, resized = false;
  int32_t id = 0;
  std::thread engine([&] {
    id = Open_window("applet", {24, 20}, {12, 10});
    for (int look = 0; !resized && look < 500; look++) {  // a resize has reached the window
      {
        OVStackMutex drawing(g_Lock, true);
        had_context = had_context || Ogl_context_references() > 0;
        const display_window_type* current = Current_display_window();
        resized = current != nullptr && current->size != pixel_type{24, 20};
      }
      if (!resized) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Destroy_ogl_context_at_stop();  // the window was never closed
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the browser resizes on
    done = true;
  });
  Resize_until(done);
  engine.join();
  EXPECT_TRUE(had_context) << "the window drew through an OpenGL context";
  EXPECT_TRUE(resized) << "the browser's resizes reached the window";
  EXPECT_EQ(Ogl_context_references(), 0);
  EXPECT_FALSE(Is_context_valid());
  if (id != 0) Close_window(id);
  End_picture_units();
}

}  // namespace
