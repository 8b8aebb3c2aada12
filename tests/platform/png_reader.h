// Tests read PNG frames back through an independent reader (read_png.py, Python with zlib) run by a shell.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pngtest {

// How a shell command ended and what it printed on standard output.
struct outcome_type {
  int status;       // exit status, -1 when it did not exit
  std::string out;  // standard output
};

inline outcome_type Run_command(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int raw = pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// The reader's output for a PNG file: "width height", then the pixels "x,y ..." given as RRGGBB on one line,
// or without pixels every row on a line of its own.
inline std::string Read_png(const std::string& path, const std::string& pixels = "") {
  return Run_command("python3 '" OV_SOURCE_DIR "/tests/platform/read_png.py' '" + path + "' " + pixels).out;
}

}  // namespace pngtest
