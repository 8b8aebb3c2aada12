// The standalone player: on a display, the application with its windows, the one that plays, the File
// commands as keys (Ctrl+O open, Ctrl+N new, Ctrl+W close, Ctrl+Q quit), dropped files and the open
// dialog; without one, the headless player. Host thread only.
#pragma once

#include <SDL2/SDL_events.h>

#include <memory>
#include <string>
#include <vector>

#include "player/engine_thread.h"
#include "player/player_window.h"

class OVSdlDeviceHost;

// The word before the applet that starts the player with an empty window instead of an applet.
constexpr const char* kWindowWord = "--window";

// The File commands.
enum class file_command_type {
  new_window,  // an empty window
  open,        // the open dialog, then the chosen applet
  close,       // the window with the focus
  quit,        // stops the player; the process ends with 0
};

class CarbonApp {
 public:
  // SDL's video runs. engine_main is what each engine thread runs (null: OVXMain).
  explicit CarbonApp(OVSdlDeviceHost* devices, EngineMain engine_main = nullptr);
  CarbonApp(const CarbonApp&) = delete;
  CarbonApp& operator=(const CarbonApp&) = delete;

  // Handles one SDL event: engine requests, File keys, input, window events, drops and the quit.
  void Handle_event(const SDL_Event& event);

  // Carries out a File command; window is the one the command came from (may be null).
  void HandleCommand(file_command_type command, TWindow* window);

  // Makes an empty window and shows it (the New command).
  TWindow* New_window();

  // Opens each path in turn as an applet with no options: each stops the player of the one before, and the
  // last keeps playing. Prints the Orvantium3D "PATH" line for each.
  void OpenOrvantiumFile(const std::vector<std::string>& paths);

  // Plays the command line's applet (argv[1]) with the options and arguments after it.
  void Open_command_line(int argc, char** argv);

  // Stops the player (the host's stop) and waits for its engine thread: the process ends with status 0
  // when the engine has not ended 2 s later. Nothing without a player.
  void EndPlayer();

  // Closes a window: stops the player when it plays there, deletes the temporary sound files when no
  // engine runs any more, and drops the window. The close of the last window quits.
  void Close(TWindow* window);

  // The window that plays (the design's g_OnlyWnd), or null.
  TWindow* OnlyWnd() const { return player_; }

  // The number of windows.
  size_t Window_count() const { return windows_.size(); }

  // The exit status a quit asks for: -1 until a quit, then 0.
  int Quit_status() const { return quit_status_; }

 private:
  TWindow* Window_of(uint32_t window_id) const;
  TWindow* Add_window();
  void Drop_window(TWindow* window);
  void Start_player(std::vector<std::string> words, const std::string& path);
  bool Handle_file_key(const SDL_KeyboardEvent& key);

  OVSdlDeviceHost* devices_;                       // the keyboard, mouse and cursor
  EngineMain engine_main_;                         // what engine threads run
  std::vector<std::unique_ptr<TWindow>> windows_;  // every window, oldest first
  TWindow* player_ = nullptr;                      // the window that plays, one of windows_
  int quit_status_ = -1;                           // -1 until a quit
};

// orvplay: plays argv[1] with the arguments after it (argv[argc] is null), or with kWindowWord first starts
// with an empty window. With a display the application runs in windows; without one OVXMain runs on an
// engine thread with kProgramWord at position 0 while this thread waits, as the window closes do, for
// SIGINT, SIGTERM or the engine's end. Does not return: the process ends with the engine's OVExit status,
// 0 after a quit or the close of the last window, or 128 + the signal's number after a signal.
[[noreturn]] void Run_player(int argc, char** argv);
