// Fuzzes the applet container reader and the compressed-stream reader, and the tree reader behind them. A
// refusal ends the run through OVExit, which throws here; the input is then simply done.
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
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/compressed_stream.h"
#include "program/debug_file.h"
#include "program/disassembler.h"
#include "program/memory_files.h"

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
    Bytecode_Init_files(kBytecodeContainerFiles);
    if (Bytecode_Open_file(path.c_str())) {
      Init_assembler();
      Assemble();
    }
  } catch (const Refused&) {
  }
  Bytecode_Close_file();
}

// Makes text the tree reader's current input, as a memory file.
void Set_memory_input(const std::string& text) {
  Bytecode_Close_file();
  Init_memory_files();
  Bytecode_Init_files(0);
  OVVMFILE* file = Mem_open("fuzz-input", "wbToMem");
  Mem_write(file, text.data(), int(text.size()));
  Mem_close(file);
  if (!Bytecode_Open_file("fuzz-input")) std::abort();
}

// The bytes as a program text (what follows a NUL byte as its debug text); a tree that reads is written,
// and what is written must read back into a tree that writes the same text.
void Read_as_program_text(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t split = bytes.find('\0');
  try {
    Set_memory_input(bytes.substr(0, split));
    Init_assembler();
    syntax_tree_type* tree = Assemble();
    if (split != std::string::npos) {
      Set_memory_input(bytes.substr(split + 1));
      Assemble_debug();
    }
    Clear_asm_numbers();
    std::string text = Disassemble_text(tree);
    Set_memory_input(text);
    Init_assembler();
    tree = Assemble();
    Clear_asm_numbers();
    if (Disassemble_text(tree) != text) std::abort();
  } catch (const Refused&) {
  }
  Bytecode_Close_file();
  Init_memory_files();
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
  Read_as_program_text(data, size);
  Init_assembler();
  Init_compressed_streams();
  Init_applet_tags();
  Init_exit_handlers();
  return 0;
}
