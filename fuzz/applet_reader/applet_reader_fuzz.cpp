// Fuzzes the applet container reader and the compressed-stream reader. A refusal ends the run through
// OVExit, which throws here; the input is then simply done.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/errors.h"
#include "foundation/exit.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"

namespace {

// Thrown in place of ending the process.
struct Refused {
  int status;  // the OVExit status
};

[[noreturn]] void Throw_refusal(int status) { throw Refused{status}; }

void Ignore_alert(const char* /*title*/, const char* /*text*/) {}

// A folder of the run's own: HOME, and the place where each input is written.
const std::string& Scratch_folder() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path() / "applet-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    setenv("HOME", pattern.c_str(), 1);
    return pattern;
  }();
  return folder;
}

const std::string& Scratch_file() {
  static const std::string path = Scratch_folder() + "/input.ovvm";
  return path;
}

void Remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(Scratch_folder(), ignored);
}

void Drain(OVVMFILE* stream) {
  char buffer[4096];
  while (Compress_Read(stream, buffer, sizeof buffer) > 0) {
  }
  Compress_Close(stream);
}

void Read_as_stream(const uint8_t* data, size_t size) {
  OVVMFILE* stream = Compress_Open_String(new std::string(reinterpret_cast<const char*>(data), size), "rb");
  if (stream) Drain(stream);
}

void Read_as_applet(const uint8_t* data, size_t size) {
  const std::string& path = Scratch_file();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    OVVMFILE* stream = Open_ovvm_for_reading(path.c_str(), path.c_str(), "rb", false, nullptr);
    if (stream) Drain(stream);
  } catch (const Refused&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Set_exit_hook(Throw_refusal);
  Set_alert_sink(Ignore_alert);
  Scratch_file();
  std::atexit(Remove_scratch_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Read_as_stream(data, size);
  Read_as_applet(data, size);
  Init_compressed_streams();
  Init_applet_tags();
  Init_exit_handlers();
  return 0;
}
