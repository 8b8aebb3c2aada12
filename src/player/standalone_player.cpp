// The standalone player's host thread. SIGINT and SIGTERM are blocked in every thread and read from a
// signal descriptor here, so that the engine thread and the threads it starts never take them. Only one
// engine runs at a time: before the next one starts, the host stops the running one and joins its thread.
#include "player/standalone_player.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "display/install_display.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "host/host_inbox.h"
#include "host/host_stop.h"
#include "host/script_messages.h"
#include "host/sound_output.h"
#include "host/temporary_files.h"
#include "natives/install_natives.h"
#include "platform/headless_window.h"
#include "platform/sdl_device_host.h"
#include "platform/sdl_events.h"
#include "platform/sdl_video.h"
#include "player/engine_arguments.h"
#include "player/open_dialog.h"
#include "player/player_stop.h"

namespace {

// How long the host waits for SDL's events (headless: for the signals) between two looks at the signals, the
// engine's end and the script requests.
constexpr int32_t kPumpMs = 10;

// The descriptor of the stop signals, once the player has made it; -1 before.
int s_StopSignalFd = -1;

// The application the host thread serves (null before there is one), and that thread.
CarbonApp* s_App = nullptr;
pthread_t s_HostThread;

// Whether the descriptor can be read now (a negative one never).
bool Readable(int fd) {
  if (fd < 0) return false;
  pollfd look = {fd, POLLIN, 0};
  return poll(&look, 1, 0) > 0;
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

// The number of the stop signal read, or 0 when none waits.
int Read_stop_signal(int signal_fd) {
  if (!Readable(signal_fd)) return 0;
  signalfd_siginfo info;
  if (read(signal_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return int(info.ssi_signo);
}

// Stops the engine with the status the process will end with, waits for its thread up to the grace time,
// and ends the process.
[[noreturn]] void Stop_and_exit(int status, TWindow* player) {
  Stop_player(status);
  if (player && !player->Join_engine(kStopGraceMs)) Player_exit(Player_stop_status());
  OVExit(Player_stop_status());
}

// A lost display ends the player as a closed window does: on the host thread the engine has the grace time to
// end; on any other thread, or when the end itself finds the display lost again, the process ends at once.
void End_on_display_lost() {
  static std::atomic<bool> s_Ending{false};
  bool first = !s_Ending.exchange(true);
  if (first && s_App && pthread_equal(pthread_self(), s_HostThread)) Stop_and_exit(0, s_App->OnlyWnd());
  Stop_player(0);
  Player_exit(0);
}

// The applet's requests to run scripts on a page: there is no page, so they are dropped, under the list's own
// lock, which ExeScript takes on the engine thread whether it draws or not.
void Drop_script_requests() {
  std::lock_guard<std::mutex> hold(g_ScriptCodeLock);
  g_ScriptCodeList.clear();
}

// Serves the application until a quit, a stop signal or the end of its engine, then ends the process.
[[noreturn]] void Run_application(CarbonApp& app, int signal_fd) {
  for (;;) {
    Drop_script_requests();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPumpMs)) {
      do app.Handle_event(event);
      while (app.Quit_status() < 0 && SDL_PollEvent(&event));
    }
    if (app.Quit_status() >= 0) Stop_and_exit(app.Quit_status(), app.OnlyWnd());
    if (int signal_number = Read_stop_signal(signal_fd)) Stop_and_exit(128 + signal_number, app.OnlyWnd());
    TWindow* player = app.OnlyWnd();
    if (player && Readable(player->Engine_ended_fd())) {  // ended without OVExit: nothing more to play
      player->Join_engine(-1);
      OVExit(0);
    }
  }
}

// Without a display: waits until the engine thread ends or a stop signal arrives, dropping script requests.
[[noreturn]] void Run_headless(int signal_fd, int argc, char** argv) {
  OVHeadlessWindow window;
  mainWindow = &window;
  EngineArguments arguments(Command_line_words(argc, argv));
  EngineThread engine = {{}, arguments.Count(), arguments.Vector(), -1, nullptr, false};
  if (!Start_engine_thread(&engine)) {
    OVError(kErrStartup, 0, __FILE__, __LINE__, "The engine thread could not be started.\n");
  }
  pollfd waits[2] = {{signal_fd, POLLIN, 0}, {engine.ended_fd, POLLIN, 0}};
  int ready;
  do {
    Drop_script_requests();
    ready = poll(waits, 2, kPumpMs);
  } while (ready == 0 || (ready < 0 && errno == EINTR));
  int signal_number = waits[1].revents != 0 || ready < 0 ? 0 : Read_stop_signal(signal_fd);
  if (signal_number == 0) {
    Join_engine_thread(&engine, -1);
    OVExit(0);
  }
  Stop_player(128 + signal_number);
  if (Join_engine_thread(&engine, kStopGraceMs)) OVExit(Player_stop_status());
  Player_exit(Player_stop_status());
}

// The File command of a key, when it is one: Ctrl with O, N, W or Q.
std::optional<file_command_type> File_command_of(const SDL_Keysym& key) {
  if (!(key.mod & KMOD_CTRL)) return std::nullopt;
  switch (key.sym) {
    case SDLK_n: return file_command_type::new_window;
    case SDLK_o: return file_command_type::open;
    case SDLK_w: return file_command_type::close;
    case SDLK_q: return file_command_type::quit;
    default: return std::nullopt;
  }
}

}  // namespace

CarbonApp::CarbonApp(OVSdlDeviceHost* devices, EngineMain engine_main)
    : devices_(devices), engine_main_(engine_main) {}

void CarbonApp::Handle_event(const SDL_Event& event) {
  if (event.type == Sdl_request_event()) {
    for (const std::unique_ptr<TWindow>& window : windows_) window->Host().Serve_requests();
    devices_->Apply_cursor();
    return;
  }
  if (event.type == SDL_KEYDOWN && Handle_file_key(event.key)) return;
  if (Handle_input_event(event, *devices_)) return;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (TWindow* window = Window_of(event.window.windowID)) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close(window);
        else window->HandleEvent(event.window, *devices_);
      }
      return;
    case SDL_DROPFILE:
      OpenOrvantiumFile({event.drop.file});
      SDL_free(event.drop.file);
      return;
    case SDL_DROPTEXT: SDL_free(event.drop.file); return;
    case SDL_QUIT: quit_status_ = 0; return;
    default: return;
  }
}

void CarbonApp::HandleCommand(file_command_type command, TWindow* window) {
  switch (command) {
    case file_command_type::new_window: New_window(); return;
    case file_command_type::open: {
      // The dialog runs GTK's loop: meanwhile script requests are dropped, and a stop signal closes it.
      auto serve = [] {
        Drop_script_requests();
        return !Readable(s_StopSignalFd);
      };
      if (std::optional<std::string> path = Choose_applet_file(serve)) OpenOrvantiumFile({*path});
      return;
    }
    case file_command_type::close:
      if (window) Close(window);
      return;
    case file_command_type::quit: quit_status_ = 0; return;
  }
}

TWindow* CarbonApp::New_window() {
  TWindow* window = Add_window();
  window->Show();
  return window;
}

void CarbonApp::OpenOrvantiumFile(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) Start_player(Applet_words(path), path);
}

void CarbonApp::Open_command_line(int argc, char** argv) {
  Start_player(Command_line_words(argc, argv), argc > 1 ? argv[1] : "");
}

void CarbonApp::EndPlayer() {
  if (!player_) return;
  OVHostStop();
  if (!player_->Join_engine(kStopGraceMs)) Player_exit(0);  // only one engine may run
  player_ = nullptr;
}

void CarbonApp::Close(TWindow* window) {
  if (window == player_) EndPlayer();
  if (!player_) Delete_temporary_files(&g_tmpSoundList);  // no engine uses them any more
  Drop_window(window);
  if (windows_.empty()) quit_status_ = 0;
}

TWindow* CarbonApp::Window_of(uint32_t window_id) const {
  for (const std::unique_ptr<TWindow>& window : windows_)
    if (window->GetEventTarget() == window_id) return window.get();
  return nullptr;
}

TWindow* CarbonApp::Add_window() {
  windows_.push_back(std::make_unique<TWindow>());
  return windows_.back().get();
}

void CarbonApp::Drop_window(TWindow* window) {
  auto same = [window](const std::unique_ptr<TWindow>& entry) { return entry.get() == window; };
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), same), windows_.end());
}

void CarbonApp::Start_player(std::vector<std::string> words, const std::string& path) {
  std::printf("%s\n", Command_line_text(path).c_str());
  if (TWindow* previous = player_) {
    EndPlayer();
    Drop_window(previous);
  }
  player_ = Add_window();
  mainWindow = &player_->Host();
  std::printf("\n\n#### mainWindow = %" PRIxPTR " ##### \n", reinterpret_cast<uintptr_t>(mainWindow.load()));
  std::fflush(stdout);
  Init_host_inbox();  // what was typed while no engine ran goes to none
  if (!player_->Start_engine(std::move(words), engine_main_)) player_->Show();  // an empty player window
}

bool CarbonApp::Handle_file_key(const SDL_KeyboardEvent& key) {
  std::optional<file_command_type> command = File_command_of(key.keysym);
  if (!command) return false;
  if (!key.repeat) HandleCommand(*command, Window_of(key.windowID));
  return true;
}

void Run_player(int argc, char** argv) {
  Install_natives();
  Install_display();
  Set_exit_hook(Player_exit);
  s_HostThread = pthread_self();
  Set_display_lost_handler(End_on_display_lost);
  int signal_fd = Stop_signal_descriptor();
  s_StopSignalFd = signal_fd;
  bool window_only = argc > 1 && std::strcmp(argv[1], kWindowWord) == 0;
  if (window_only) {  // the word is the front end's: the engine never sees it
    argv++;
    argc--;
  }
  if ((argc < 2 && !window_only) || !Start_sdl_video()) Run_headless(signal_fd, argc, argv);
  OVSdlDeviceHost devices;
  Set_device_host(&devices);
  CarbonApp app(&devices);
  s_App = &app;
  if (window_only) app.New_window();
  else app.Open_command_line(argc, argv);
  Run_application(app, signal_fd);
}
