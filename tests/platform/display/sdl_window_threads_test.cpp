// The SDL window shared by the engine thread and the host thread: the size asked while the engine fixes it,
// frames handed over while the host draws them and the window changes size, and the host's wake-ups while
// it is not pumping.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/host_window.h"
#include "ov_test.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"

namespace {

class SdlWindowThreadsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(Start_sdl_video()) << "no display"; }
  void SetUp() override {
    window_ = std::make_unique<OVSdlWindow>();
    mainWindow = window_.get();
  }
  void TearDown() override {
    mainWindow = nullptr;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // Runs work on an engine thread while this thread, the host, calls serve until the work is done.
  template <typename Work, typename Serve>
  static void On_engine_thread(Work work, Serve serve) {
    std::atomic<bool> done{false};
    std::thread engine([&] {
      work();
      done = true;
    });
    while (!done) serve();
    engine.join();
  }

  // The window surface's pixel at x, y as 0x00RRGGBB.
  uint32_t Pixel(int x, int y) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_->Sdl_window());
    uint32_t value = static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    uint8_t r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  }

  std::unique_ptr<OVSdlWindow> window_;
};

// The host asks the window's size on every size event, also while the engine thread fixes it.
TEST_F(SdlWindowThreadsTest, TheHostAsksTheSizeWhileTheEngineFixesIt) {
  std::vector<pixel_type> seen;
  On_engine_thread(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the engine loads its applet first
        window_->Fix_size(300, 200);
      },
      [&] {
        seen.push_back(window_->Window_size());
        window_->Serve_requests();
      });
  for (const pixel_type& size : seen)
    EXPECT_TRUE((size == pixel_type{0, 0}) || (size == pixel_type{300, 200})) << size.h << "x" << size.v;
  EXPECT_EQ(window_->Window_size(), (pixel_type{300, 200}));
}

// Frames of any size (one pixel, odd widths with a wider stride, larger than the window) reach the window
// whole while the host draws them and the window's size changes, down to one pixel.
TEST_F(SdlWindowThreadsTest, FramesOfAnySizeAreDrawnWhileTheWindowChangesSize) {
  window_->Show_now();
  struct {
    int32_t width, height, stride;
  } frames[] = {{1, 1, 1}, {3, 5, 7}, {641, 3, 645}, {2000, 1500, 2000}, {5, 2, 5}};
  std::vector<uint32_t> pixels(size_t(2000) * 1500);
  const pixel_type sizes[] = {{1, 1}, {3, 7}, {641, 481}, {2, 1}, {5, 2}};
  On_engine_thread(
      [&] {
        for (int round = 0; round < 12; round++) {
          std::fill(pixels.begin(), pixels.end(), uint32_t(round + 1) * 0x010203u);
          for (const auto& frame : frames)
            window_->Present_frame(pixels.data(), frame.width, frame.height, frame.stride);
        }
      },
      [&, turn = 0]() mutable {
        const pixel_type& size = sizes[turn++ % 5];
        SDL_SetWindowSize(window_->Sdl_window(), size.h, size.v);
        window_->Note_size(size.h, size.v);
        window_->Serve_requests();
      });
  SDL_SetWindowSize(window_->Sdl_window(), 5, 2);
  window_->Serve_requests();  // the last frame, if the host had not drawn it yet
  const uint32_t last[] = {0x414243, 0xc3c4c5};
  window_->Present_frame(last, 1, 2, 1);
  window_->Serve_requests();
  EXPECT_EQ(Pixel(0, 0), 0x414243u);
  EXPECT_EQ(Pixel(0, 1), 0xc3c4c5u);
}

// While the host is busy elsewhere (a dialog, a message box) the engine goes on showing frames; its
// wake-ups must not fill SDL's event queue and crowd out the user's input.
TEST_F(SdlWindowThreadsTest, WakeUpsWhileTheHostDoesNotPumpLeaveRoomForInput) {
  const uint32_t pixel[] = {0x123456};
  for (int frame = 0; frame < 70000; frame++) window_->Present_frame(pixel, 1, 1, 1);
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  EXPECT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
  EXPECT_LE(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, Sdl_request_event(), Sdl_request_event()), 1);
}

}  // namespace
