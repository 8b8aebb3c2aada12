// The host window on a display: an SDL window made, shown, resized and pumped on the host thread. The engine
// thread asks for a show or a frame through requests that the host loop serves.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_window.h"

class OVSdlWindow : public OVHostWindow {
 public:
  // Host thread, once SDL's video runs: makes the SDL window, hidden, at the default size. Ends the run with
  // a start-up error when SDL cannot make it.
  OVSdlWindow();
  ~OVSdlWindow() override;
  OVSdlWindow(const OVSdlWindow&) = delete;
  OVSdlWindow& operator=(const OVSdlWindow&) = delete;

  void Show() override;
  SDL_Window* Sdl_window() const override { return window_; }
  pixel_type Window_size() const override;
  pixel_type Screen_size() const override { return screen_size_; }
  // Hands a copy of the frame to the host, which draws it into the window; also writes it into the frame
  // folder (ORV_FRAME_DIR) as a headless window does. Does not wait.
  void Present_frame(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) override;

  // The SDL id of the window, to match events with.
  uint32_t Window_id() const { return window_id_; }

  // Host thread: shows the window at once at the size it has; for a window that no engine draws into.
  void Show_now();

  // Host thread: serves the pending show and frame.
  void Serve_requests();
  // Host thread: notes the size the window has now.
  void Note_size(int32_t width, int32_t height);

 private:
  void Serve_show();
  void Serve_frame();

  SDL_Window* window_ = nullptr;
  uint32_t window_id_ = 0;
  pixel_type screen_size_ = kHeadlessScreenSize;
  std::string frame_dir_;  // ORV_FRAME_DIR, or empty

  mutable std::mutex lock_;           // guards what follows
  std::condition_variable shown_;     // notified when a show has been served
  pixel_type window_size_ = {0, 0};   // as the host last saw it
  pixel_type fixed_size_ = {0, 0};    // the size the engine fixed, noted when it asks for the show
  bool show_wanted_ = false;          // a show waits for the host
  bool is_shown_ = false;             // the window is on screen at its fixed size
  std::vector<uint32_t> frame_;       // the latest frame not yet drawn, 0x00RRGGBB
  pixel_type frame_size_ = {0, 0};    // its size; 0 x 0 when none waits
};
