// The standalone player's host thread. SIGINT and SIGTERM are blocked in every thread and read from a
// signal descriptor here, so that the engine thread and the threads it starts never take them; the host
// thread waits on that descriptor and on the engine thread's end together, and with a display pumps the
// SDL window's events between the looks.
#include "player/standalone_player.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/errors.h"
#include "foundation/exit.h"
#include "platform/headless_window.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_events.h"
#include "platform/sdl_video.h"
#include "platform/sdl_window.h"
#include "player/engine_thread.h"
#include "player/player_stop.h"

namespace {

// How long the host waits for SDL's events between two looks at the signals and the engine's end.
constexpr int32_t kPumpMs = 10;

// The host window: on a display the SDL window and its input, else the headless window.
struct host_screen_type {
  std::unique_ptr<OVSdlWindow> window;       // null when headless
  std::unique_ptr<OVSdlDeviceHost> devices;  // null when headless
  std::unique_ptr<OVHeadlessWindow> headless;

  OVHostWindow* Host() const { return window ? static_cast<OVHostWindow*>(window.get()) : headless.get(); }
};

// The SDL window when SDL's video starts, else the headless window.
host_screen_type Make_host_screen() {
  host_screen_type screen;
  if (!Start_sdl_video()) {
    screen.headless = std::make_unique<OVHeadlessWindow>();
    return screen;
  }
  screen.window = std::make_unique<OVSdlWindow>();
  screen.devices = std::make_unique<OVSdlDeviceHost>();
  Set_device_host(screen.devices.get());
  return screen;
}

// Blocks SIGINT and SIGTERM for this thread and the threads it starts; a descriptor that reads them.
int Stop_signal_descriptor() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signalfd(-1, &signals, SFD_CLOEXEC);
}

// Waits until the engine thread ends (-1), a stop signal arrives (its number) or the user closes the SDL
// window (0), pumping that window's events meanwhile. Without a signal descriptor (negative) poll skips its
// entry.
int Wait_for_end_or_signal(int signal_fd, int ended_fd, const host_screen_type& screen) {
  OVSdlWindow* window = screen.window.get();
  pollfd waits[2] = {{signal_fd, POLLIN, 0}, {ended_fd, POLLIN, 0}};
  for (;;) {
    if (window && !Pump_sdl_events(*window, *screen.devices, kPumpMs)) return 0;
    int ready = poll(waits, 2, window ? 0 : -1);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (waits[1].revents != 0 || ready < 0) return -1;
    signalfd_siginfo info;
    if (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) return int(info.ssi_signo);
  }
}

// The engine's arguments: the program word, then the player's own arguments after its name.
std::vector<char*> Engine_arguments(int argc, char** argv, char* program_word) {
  std::vector<char*> arguments = {program_word};
  for (int i = 1; i < argc; i++) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace

void Run_player(int argc, char** argv) {
  Set_exit_hook(Player_exit);
  int signal_fd = Stop_signal_descriptor();
  host_screen_type screen = Make_host_screen();
  mainWindow = screen.Host();
  std::vector<char> program_word(kProgramWord, kProgramWord + std::strlen(kProgramWord) + 1);
  std::vector<char*> arguments = Engine_arguments(argc, argv, program_word.data());
  EngineThread engine = {};
  engine.argc = static_cast<int>(arguments.size()) - 1;
  engine.argv = arguments.data();
  if (!Start_engine_thread(&engine)) {
    OVError(kErrStartup, 0, __FILE__, __LINE__, "The engine thread could not be started.\n");
  }
  int signal_number = Wait_for_end_or_signal(signal_fd, engine.ended_fd, screen);
  if (signal_number < 0) {
    Join_engine_thread(&engine, -1);
    OVExit(0);
  }
  Stop_player(signal_number > 0 ? 128 + signal_number : 0);
  if (Join_engine_thread(&engine, kStopGraceMs)) OVExit(Player_stop_status());
  Player_exit(Player_stop_status());
}
