// Shared by the program reader fuzz targets: refusals thrown instead of ending the process, a scratch folder
// of the run's own (also HOME) for the files an input becomes, and memory files as the tree reader's input.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/errors.h"
#include "foundation/exit.h"
#include "program/bytecode_files.h"
#include "program/memory_files.h"

namespace programfuzz {

// Thrown in place of ending the process.
struct Refused {
  int status;  // the OVExit status
};

[[noreturn]] inline void Throw_refusal(int status) { throw Refused{status}; }

inline void Ignore_alert(const char* /*title*/, const char* /*text*/) {}

inline const std::string& Scratch_folder() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path() / "program-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    setenv("HOME", pattern.c_str(), 1);
    return pattern;
  }();
  return folder;
}

inline void Remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(Scratch_folder(), ignored);
}

// Refusals throw, alerts are dropped and the scratch folder goes at exit.
inline void Start_program_fuzzing() {
  Set_exit_hook(Throw_refusal);
  Set_alert_sink(Ignore_alert);
  Scratch_folder();
  std::atexit(Remove_scratch_folder);
}

inline void Write_scratch(const std::string& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Makes text the tree reader's current input, as a memory file.
inline void Set_memory_input(std::string_view text) {
  Bytecode_Close_file();
  Init_memory_files();
  Bytecode_Init_files(0);
  OVVMFILE* file = Mem_open("fuzz-input", "wbToMem");
  Mem_write(file, text.data(), int(text.size()));
  Mem_close(file);
  if (!Bytecode_Open_file("fuzz-input")) std::abort();
}

}  // namespace programfuzz
