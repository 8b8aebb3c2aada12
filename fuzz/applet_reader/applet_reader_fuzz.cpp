// Fuzzes the applet container reader and the compressed-stream reader, and the tree reader behind them,
// with a debug file beside the applet when the input holds one after kDebugFileMarker. A refusal ends the
// run through OVExit, which throws here; the input is then simply done.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../program_input.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/compressed_stream.h"
#include "program/debug_file.h"
#include "program/disassembler.h"
#include "program/memory_files.h"

using namespace programfuzz;

namespace {

const std::string& Scratch_file() {
  static const std::string path = Scratch_folder() + "/input.ovvm";
  return path;
}

// Splits an input into the applet file and the debug file beside it (stored bytes, as on disk).
constexpr std::string_view kDebugFileMarker = "\n--ovdb--\n";

// Writes the applet, and the debug file when the input has one (else removes the last input's).
void Write_applet_files(std::string_view input) {
  size_t marker = input.find(kDebugFileMarker);
  std::string debug_path = Debug_file_path(Scratch_file());
  Write_scratch(Scratch_file(), input.substr(0, marker));
  if (marker == std::string_view::npos) {
    std::remove(debug_path.c_str());
  } else {
    Write_scratch(debug_path, input.substr(marker + kDebugFileMarker.size()));
  }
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

// Reads the applet as the engine's start-up does, with the debug file beside it when there is one.
void Read_as_applet(const uint8_t* data, size_t size) {
  Write_applet_files(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& path = Scratch_file();
  try {
    OVVMFILE* stream = Open_ovvm_for_reading(path.c_str(), path.c_str(), "rb", false, nullptr);
    if (stream) Drain(stream);
    Bytecode_Init_files(kBytecodeContainerFiles);
    if (Bytecode_Open_file(path.c_str())) {
      Init_assembler();
      Assemble();
      Bytecode_Close_file();
      if (Debug_Open_File(Debug_file_path(path).c_str())) Assemble_debug();
    }
  } catch (const Refused&) {
  }
  Bytecode_Close_file();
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
  Start_program_fuzzing();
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
