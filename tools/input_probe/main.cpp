// input_probe: opens the SDL window through a video window, then at each frame end (every 20 ms) prints the
// events the queues hand out and each change of Key_down(1000). Prints "ready" once the window is on
// screen. Reads commands on standard input: "repeat NAME" pushes a key repeat of the SDL key NAME through
// the layer's test hook; "quit" or the end of input ends the probe, as does closing the window.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <SDL2/SDL.h>

#include "display/install_display.h"
#include "display/video_windows.h"
#include "foundation/exit.h"
#include "host/device_layer.h"
#include "host/event_queues.h"
#include "host/frame_tracking.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_events.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"
#include "raster/t3d_backend.h"

namespace {

constexpr std::chrono::milliseconds kFrame{20};
constexpr int32_t kPumpMs = 10;

void Print_key() {
  bool shift, option, control;
  int32_t key = Get_key(&shift, &option, &control);
  std::printf("key %d shift %d option %d control %d\n", key, shift, option, control);
}

void Print_click() {
  OVMouseAction action;
  int32_t button;
  float x, y;
  bool shift, option, control, caps_lock;
  Get_click(0, &action, &button, &x, &y, &shift, &option, &control, &caps_lock);
  std::printf("click action %d button %d x %g y %g shift %d\n", action, button, double(x), double(y), shift);
}

void Print_wheel() {
  bool shift, option, control;
  std::printf("wheel %g\n", double(Get_wheel(&shift, &option, &control)));
}

// The engine thread: a video window, then frame after frame until the host stops it.
void Run_engine() {
  Init_devices();
  Init_video();
  Set_video_window(Open_video_window("input_probe", kDefaultHostWindowSize.h, kDefaultHostWindowSize.v, 0, 0));
  std::printf("ready\n");
  bool shift_down = false;
  while (mainWindow.load()) {
    End_frame();
    for (int32_t kind; (kind = Get_next_event_kind()) != 0;) {
      if (kind == 1) Print_key();
      else if (kind == 2) Print_click();
      else Print_wheel();
    }
    if (Key_down(1000) != shift_down) {
      shift_down = !shift_down;
      std::printf("shift-down %d\n", shift_down);
    }
    std::this_thread::sleep_for(kFrame);
  }
}

// Serves one line of standard input when one waits; false at "quit" or the end of input.
bool Serve_command(const OVSdlWindow& window) {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return true;
  std::string command, name;
  if (!(std::cin >> command) || command == "quit") return false;
  if (command == "repeat" && std::cin >> name) Push_key_repeat(window, SDL_GetScancodeFromName(name.c_str()));
  return true;
}

}  // namespace

int main() {
  Install_t3d_rasterizer();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Install_display();
  if (!Start_sdl_video()) {
    std::fprintf(stderr, "input_probe: no display\n");
    return 2;
  }
  OVSdlWindow window;
  OVSdlDeviceHost devices;
  Set_device_host(&devices);
  mainWindow = &window;
  std::thread engine(Run_engine);
  while (Pump_sdl_events(window, devices, kPumpMs) && Serve_command(window)) {
  }
  mainWindow = nullptr;
  engine.join();
  OVExit(0);
}
