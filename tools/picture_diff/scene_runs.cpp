// Child processes for packing and playing, each with its output in a log file and a time limit.
#include "scene_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Turns a scene's text into one frame by running two programs in turn, a packer and then a player,
// and reading back the picture that the player leaves in the run's folder. Both go through one
// runner, which sends their output to a log, polls for their end and kills them at the time limit.
// Failures travel as text: an empty string means success, and the first one that isn't empty ends
// the drawing with the tail of that step's log.
extern char** environ;

namespace picture_diff {

namespace {

namespace fs = std::filesystem;

// The parent's environment without a display (so that every window is headless) and with the given
// variables set. Mesa draws without threads of its own, as several runs share the cores.
std::vector<std::string> Child_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  // The comparison takes in the '=', so a setting "A=1" drops "A=2" but keeps "AB=2". Each setting
  // must therefore contain an '='.
  auto overridden = [&settings](const std::string& entry) {
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) return true;
    for (const std::string& s : settings)
      if (entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; e++)
    if (!overridden(*e)) environment.push_back(*e);
  // The inherited entries of the same names are gone by now, so the child sees one value for each
  // name set here.
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// Keeps the last 2000 bytes, with "..." in front when something was cut off. A log that can't be
// opened gives an empty text.
std::string Tail_of_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  return s.size() > 2000 ? "..." + s.substr(s.size() - 2000) : s;
}

// Runs a program to its end or the time limit; "" when it exits with status 0, else what went wrong with
// the end of its output.
std::string Run(const std::vector<std::string>& command, const std::vector<std::string>& settings,
                const std::string& log, double timeout_seconds) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of descriptor 1: errors then share that open file and its position, so
  // the two streams don't overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv, envp;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The environment needs a name of its own, as envp only points into its strings and they must
  // live until the spawn.
  std::vector<std::string> environment = Child_environment(settings);
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  // The program is taken as a path, without a search through PATH. The error comes back as the
  // result, not in errno.
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return "cannot start " + command[0] + ": " + std::strerror(failed);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  int status = 0;
  // With WNOHANG the result is 0 as long as the child is running.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Waits for the killed child, so that it doesn't stay behind as a zombie.
      waitpid(pid, &status, 0);
      return command[0] + " took longer than " + std::to_string(int(timeout_seconds)) + " s\n" + Tail_of_file(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  std::string end = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status));
  return fs::path(command[0]).filename().string() + " ended with " + end + "\n" + Tail_of_file(log);
}

}  // namespace

drawing_type Draw(const run_settings_type& settings, const std::string& name, const std::string& text,
                  const std::string& renderer, int width, int height) {
  drawing_type drawing;
  fs::path folder = fs::path(settings.work_folder) / name;
  // Clears what an earlier run of the same name left, so that its frame can't pass for this one's.
  // Runs at the same time need different names.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // packer starts.
  std::ofstream(folder / "scene.txt") << text;
  std::string applet = (folder / "scene.ovvm").string();
  drawing.error = Run({settings.ovvm, "pack", (folder / "scene.txt").string(), "-o", applet}, {},
                      (folder / "pack.log").string(), settings.timeout_seconds);
  if (!drawing.error.empty()) return drawing;
  drawing.error = Run({settings.orvplay, applet, "-width", std::to_string(width), "-height", std::to_string(height),
                       "-frames", "1", "-renderer", renderer},
                      {"ORV_FRAME_DIR=" + folder.string(), "OV_NO_ALERTS=1", "LP_NUM_THREADS=0"},
                      (folder / "play.log").string(), settings.timeout_seconds);
  if (!drawing.error.empty()) return drawing;
  drawing.drawn = Read_frame((folder / "frame-00001.png").string(), &drawing.frame, &drawing.error);
  if (drawing.drawn && (drawing.frame.width != width || drawing.frame.height != height)) {
    drawing.drawn = false;
    drawing.error = "the frame is " + std::to_string(drawing.frame.width) + "x" + std::to_string(drawing.frame.height);
  }
  return drawing;
}

}  // namespace picture_diff
