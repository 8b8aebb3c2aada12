// The SDL window layer on a display: the show that the engine thread asks for, the GL window it gives, the
// frames and cursors the host applies, and the events it turns into input.
#include <SDL2/SDL.h>

#include <atomic>
#include <thread>

#include "host/device_layer.h"
#include "host/event_queues.h"
#include "host/host_inbox.h"
#include "ov_test.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_events.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"

namespace {

// The test thread plays the host: it owns the window and pumps its events, while work that belongs
// to the engine runs on a second thread through On_engine_thread. Each test gets a fresh window
// and device host, and the inbox and event queues are initialized again before it starts.
class SdlWindowTest : public ::testing::Test {
 protected:
  // Video starts once, before the first fixture object exists, because window_ is a member and is
  // constructed ahead of SetUp.
  static void SetUpTestSuite() { ASSERT_TRUE(Start_sdl_video()) << "no display"; }

  void SetUp() override {
    mainWindow = &window_;
    Init_host_inbox();
    Init_event_queues();
  }

  // TearDown runs before the members are destroyed, so the global never points at a dead window.
  void TearDown() override { mainWindow = nullptr; }

  // Runs work on an engine thread while this thread pumps the window's events.
  template <typename Work>
  void On_engine_thread(Work work) {
    // The engine's call may wait for the host to act, so joining at once could deadlock. This
    // thread pumps until the flag is set and only then joins; the flag is atomic because both
    // threads touch it.
    std::atomic<bool> done{false};
    std::thread engine([&] {
      work();
      done = true;
    });
    while (!done) Pump_sdl_events(window_, devices_, 10);
    engine.join();
  }

  // Handles every event waiting.
  void Pump() {
    while (SDL_PollEvent(nullptr)) Pump_sdl_events(window_, devices_, 0);
  }

  // The next key the engine reads once the frame has ended, as "code shift".
  static std::string Next_key_after_frame_end() {
    // The order matters: input is delivered, the frame is ended, and only then is a key read. With
    // no key waiting the result is "0 0".
    Deliver_host_events();
    End_frame_events();
    bool shift, option, control;
    int32_t key = Get_key(&shift, &option, &control);
    return std::to_string(key) + " " + std::to_string(shift);
  }

  OVSdlWindow window_;
  OVSdlDeviceHost devices_;
};

SDL_Event Key_event(uint32_t type, SDL_Scancode scancode, uint16_t modifiers, uint8_t repeat) {
  SDL_Event event = {};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  return event;
}

// The position is fixed at 7, 9, which the button test reads back.
SDL_Event Button_event(uint32_t type, uint8_t button) {
  SDL_Event event = {};
  event.type = type;
  event.button.button = button;
  event.button.x = 7;
  event.button.y = 9;
  return event;
}

SDL_Event Window_event(uint8_t kind) {
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  return event;
}

TEST_F(SdlWindowTest, TheWindowWaitsHiddenThenShowsAtTheFixedSizeOnTheEnginesRequest) {
  ASSERT_NE(window_.Sdl_window(), nullptr);
  uint32_t flags = SDL_GetWindowFlags(window_.Sdl_window());
  EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
  EXPECT_FALSE(flags & SDL_WINDOW_SHOWN);
  On_engine_thread([&] { window_.Fix_size(300, 200); });
  EXPECT_TRUE(SDL_GetWindowFlags(window_.Sdl_window()) & SDL_WINDOW_SHOWN);
  int width, height;
  SDL_GetWindowSize(window_.Sdl_window(), &width, &height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(window_.Window_size().h, 300);
  EXPECT_EQ(window_.Window_size().v, 200);
  // If this call waited for another show, the flag would never be set and the test would hang.
  On_engine_thread([&] { window_.Show(); });  // a second show returns at once
}

TEST_F(SdlWindowTest, AShowReturnsOnceTheHostHasStopped) {
  mainWindow = nullptr;
  // Called directly on the test thread, with nobody pumping: a null mainWindow has to be enough
  // for Show to return, and the window stays hidden.
  window_.Show();
  EXPECT_FALSE(SDL_GetWindowFlags(window_.Sdl_window()) & SDL_WINDOW_SHOWN);
}

TEST_F(SdlWindowTest, AGlContextOnTheWindowHasDoubleBufferDepthAndStencil) {
  SDL_GLContext context = SDL_GL_CreateContext(window_.Sdl_window());
  ASSERT_NE(context, nullptr) << SDL_GetError();
  int double_buffer = 0, depth = 0, stencil = 0;
  // SDL answers these queries from the current context, so they come before the context is
  // deleted.
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffer);
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  SDL_GL_DeleteContext(context);
  EXPECT_EQ(double_buffer, 1);
  EXPECT_GE(depth, 16);
  EXPECT_GE(stencil, 2);
}

TEST_F(SdlWindowTest, AFrameIsDrawnIntoTheWindow) {
  On_engine_thread([&] { window_.Fix_size(4, 2); });
  // The stride counts pixels, not bytes: row 1 starts at index 6, and the last two entries of each
  // row are padding. Pixel (1, 1) is index 1 * 6 + 1 = 7, or 0x654321; stepping by the width of 4
  // would read index 5, a 0.
  const uint32_t pixels[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0, 0,  // stride 6
                             0x123456, 0x654321, 0x000000, 0x808080, 0, 0};
  window_.Present_frame(pixels, 4, 2, 6);
  Pump();
  SDL_Surface* surface = SDL_GetWindowSurface(window_.Sdl_window());
  ASSERT_NE(surface, nullptr);
  auto pixel = [&](int x, int y) {
    // The surface's pitch is in bytes, hence the division by 4 for 32-bit pixels. SDL_GetRGB then
    // undoes the surface's own channel order.
    uint32_t value = static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    uint8_t r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  };
  EXPECT_EQ(pixel(0, 0), 0xff0000u);
  EXPECT_EQ(pixel(2, 0), 0x0000ffu);
  EXPECT_EQ(pixel(1, 1), 0x654321u);
}

TEST_F(SdlWindowTest, TheHostAppliesTheWantedCursor) {
  devices_.ShowCursor();
  // Both requests come before the pump, so the later one must win.
  devices_.HideCursor();
  Pump();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "shape 8 hides the cursor";
  SDL_Cursor* arrow = SDL_GetCursor();
  devices_.ShowCursor();
  devices_.SetThemeCursor(6);
  Pump();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_NE(SDL_GetCursor(), arrow) << "shape 6 is the I-beam";
}

TEST_F(SdlWindowTest, KeyDownsAndRepeatsGiveKeysAndKeyUpsNone) {
  Handle_sdl_event(Key_event(SDL_KEYDOWN, SDL_SCANCODE_E, KMOD_LSHIFT, 0), window_, devices_);
  EXPECT_EQ(Next_key_after_frame_end(), "5 1");
  Handle_sdl_event(Key_event(SDL_KEYDOWN, SDL_SCANCODE_E, KMOD_NONE, 1), window_, devices_);
  EXPECT_EQ(Next_key_after_frame_end(), "5 0");
  Handle_sdl_event(Key_event(SDL_KEYUP, SDL_SCANCODE_E, KMOD_NONE, 0), window_, devices_);
  // The key-up and the lone GUI key are handled before a single read, so a key from either would
  // show up in it.
  Handle_sdl_event(Key_event(SDL_KEYDOWN, SDL_SCANCODE_LGUI, KMOD_LGUI, 0), window_, devices_);
  EXPECT_EQ(Next_key_after_frame_end(), "0 0");
}

TEST_F(SdlWindowTest, ButtonsOneToThreeAreHeldAndAFourthIsIgnored) {
  // The button states are global and outlast a test, so they are cleared first.
  for (auto& held : s_bButton) held = false;
  Handle_sdl_event(Button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), window_, devices_);
  EXPECT_TRUE(s_bButton[1]);
  // SDL numbers this button 4. The middle button, 2, sits at index 1, so the check looks at the
  // other two entries for a wrongly mapped press.
  Handle_sdl_event(Button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), window_, devices_);
  EXPECT_FALSE(s_bButton[0] || s_bButton[2]);
  Handle_sdl_event(Button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), window_, devices_);
  EXPECT_FALSE(s_bButton[1]);
  int32_t x, y;
  devices_.GetMouse(&x, &y);
  // Both coordinates in one number: 7 * 100 + 9 = 709.
  EXPECT_EQ(x * 100 + y, 709);
}

TEST_F(SdlWindowTest, FocusIsRegisteredAndItsLossLetsTheKeysUp) {
  Handle_sdl_event(Window_event(SDL_WINDOWEVENT_FOCUS_GAINED), window_, devices_);
  Handle_sdl_event(Key_event(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, 0), window_, devices_);
  Set_device_host(&devices_);
  Grab_physical_keyboard();
  EXPECT_TRUE(Is_physical_key_down(1000));
  // No key-up is sent for the right shift, so the loss of focus alone has to release it.
  Handle_sdl_event(Window_event(SDL_WINDOWEVENT_FOCUS_LOST), window_, devices_);
  Handle_sdl_event(Window_event(SDL_WINDOWEVENT_FOCUS_GAINED), window_, devices_);
  Grab_physical_keyboard();
  EXPECT_FALSE(Is_physical_key_down(1000)) << "a key released elsewhere is not left down";
  // The global host pointer is cleared while devices_ is still alive.
  Set_device_host(nullptr);
}

TEST_F(SdlWindowTest, ClosingTheWindowEndsThePump) {
  EXPECT_TRUE(Handle_sdl_event(Window_event(SDL_WINDOWEVENT_MOVED), window_, devices_));
  EXPECT_FALSE(Handle_sdl_event(Window_event(SDL_WINDOWEVENT_CLOSE), window_, devices_));
}

TEST_F(SdlWindowTest, TheWindowsPumpFreesADroppedFilesPath) {
  // Events left from creating the window are drained first, so that handling them cannot shift the
  // allocation count taken next.
  Pump();
  int outstanding = SDL_GetNumAllocations();
  Push_file_drop(window_, "/tmp/dropped.ovvm");
  Pump();
  EXPECT_EQ(SDL_GetNumAllocations(), outstanding);
}

}  // namespace
