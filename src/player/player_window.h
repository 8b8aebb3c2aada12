// The player's window: an SDL window of the host, the engine thread started for it, and the turning of its
// window events into focus changes and resizes. Host thread only, but for the SDL window's engine side.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_window.h"
#include "player/engine_arguments.h"
#include "player/engine_thread.h"

class OVSdlDeviceHost;

class TWindow {
 public:
  // Makes the SDL window, hidden (a start-up error when SDL cannot make it). SDL's video runs.
  TWindow() = default;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Handles a window event other than the close: focus gained and lost go to the engine (the keys held
  // are let go when the focus leaves), a new size is noted and, in the window the engine draws into,
  // posted to the engine; the rest needs nothing. The close is the application's (it may end the process).
  void HandleEvent(const SDL_WindowEvent& event, OVSdlDeviceHost& devices);

  // The SDL id of the window, which events name.
  uint32_t GetEventTarget() const { return host_.Window_id(); }

  // Shows the window at once, for a window that no engine shows.
  void Show() { host_.Show_now(); }

  // The host window the engine draws into.
  OVSdlWindow& Host() { return host_; }

  // Starts the engine on the words (the windowRef line first); false when no thread could be made.
  bool Start_engine(std::vector<std::string> words, EngineMain engine_main);

  // Whether an engine thread was started for the window and has not been joined.
  bool Has_engine() const { return engine_.ended_fd >= 0; }

  // Waits up to timeout_ms (-1: for ever) for the engine thread to end and joins it; true when it has
  // ended, or when there was none.
  bool Join_engine(int timeout_ms);

  // The eventfd that becomes readable when the engine thread ends; -1 without one.
  int Engine_ended_fd() const { return engine_.ended_fd; }

 private:
  OVSdlWindow host_;                             // the SDL window
  std::unique_ptr<EngineArguments> arguments_;   // the engine's arguments, as long as it runs
  EngineThread engine_ = {{}, 0, nullptr, -1, nullptr, false};  // its thread; ended_fd -1: none
};
