// Fuzzes the debug file reader over the tree of a fixed small applet, and the run-time error report that
// prints the records it makes. Each input is read twice: as the debug text itself, and as the stored bytes of
// a debug file beside the applet, opened as the engine's start-up opens it. A text that reads must read the
// same from its stored form, must be written back as a text that reads into the same records, and must give
// a report. A refusal ends the run through OVExit, which throws here; the input is then simply done.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../program_input.h"
#include "interpreter/runtime_error.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/compressed_stream.h"
#include "program/debug_file.h"
#include "program/disassembler.h"
#include "program/memory_files.h"
#include "program/stmts.h"

using namespace programfuzz;

namespace {

// Three declarations (a global, a function and its local), one code and six statements, with a call.
constexpr std::string_view kProgram =
    "Orvantium 0.99\nbgn 3 1 0 6 2 11 0 0 0 0 0 3\nnil\nind 1 0\ngid 1\nnil\ncdd 1 0\ngid 2\nnil\n"
    "fun 0 0 0 1 1 0\nnil\nnil\nind 0 0\nlid 1\nnil\nnil\nnil\nnil\nnil\nnil\nrti\niml\nlid 1\nili 2\nnil\nnil\n"
    "ina\ngid 1\nufn\nsms\ncrf 1\nnil\nnil\nina\nlid 1\nili 21\nnil\nnil\nnil\nnil\nbis\ninw\ngid 1\nbis\nnlw\n"
    "nil\nnil\nend\n";

const std::string& Applet_path() {
  static const std::string path = Scratch_folder() + "/input.ovvm";
  return path;
}

const std::string& Debug_path() {
  static const std::string path = Debug_file_path(Applet_path());
  return path;
}

// The tree of the fixed applet, read afresh for each reading of a debug file.
syntax_tree_type* s_Tree = nullptr;

void Read_program() {
  Set_memory_input(kProgram);
  Init_assembler();
  s_Tree = Assemble();
  Bytecode_Close_file();
}

// Reads a debug text into a fresh tree; false when it was refused.
bool Read_debug_text(std::string_view text) {
  Read_program();
  try {
    Set_memory_input(text);
    Assemble_debug();
  } catch (const Refused&) {
    Bytecode_Close_file();
    return false;
  }
  Bytecode_Close_file();
  return true;
}

// Reads stored bytes as the debug file beside the applet, as the engine's start-up does; false when they
// were refused (or could not be opened).
bool Read_debug_file(std::string_view stored) {
  Read_program();
  Write_scratch(Debug_path(), stored);
  Bytecode_Init_files(kBytecodeContainerFiles);
  bool read = false;
  try {
    if (Open_debug_file(Applet_path())) {
      Assemble_debug();
      read = true;
    }
  } catch (const Refused&) {
  }
  Bytecode_Close_file();
  return read;
}

// The debug text of the tree's records, by the numbers the tree writer gives (those of kProgram). The
// reader made every record on a node of the tree read, so the writer must take them all.
std::string Written_debug_text() {
  try {
    Clear_asm_numbers();
    if (Disassemble_text(s_Tree) != kProgram) std::abort();
    return Disassemble_debug_text();
  } catch (const Refused&) {
    std::abort();
  }
}

// The stored form of a text, as the debug file holds it.
std::string Stored_form(std::string_view text) {
  std::string stored;
  OVVMFILE* stream = Compress_Open_String(&stored, "w");
  if (!stream) std::abort();
  if (Compress_Write(stream, text.data(), unsigned(text.size())) != int(text.size())) std::abort();
  Compress_Close(stream);
  return stored;
}

// The run-time error report at the first statement with a record, inside the code, with two callers.
void Report_error() {
  Init_interpreter_position();
  for (int64_t n = 1; n <= Asm_block_read(asm_stmt_block) && !current_stmt_ptr; ++n) {
    if (Asm_stmt_at(n)->stmt_info) current_stmt_ptr = Asm_stmt_at(n);
  }
  if (!current_stmt_ptr) return;
  current_code_ptr = Asm_block_read(asm_code_block) > 0 ? Asm_code_at(1) : nullptr;
  call_stack[0] = {current_stmt_ptr, nullptr};
  call_stack[1] = {current_stmt_ptr, current_code_ptr};
  call_stack[2] = {current_stmt_ptr, current_code_ptr};
  call_stack_height = 3;
  try {
    Runtime_error("fuzz");
  } catch (const Refused&) {
  }
  Init_interpreter_position();
  Init_exit_handlers();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Start_program_fuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Read_debug_file(input);
  Init_exit_handlers();
  if (Read_debug_text(input)) {
    std::string written = Written_debug_text();
    Report_error();
    if (!Read_debug_file(Stored_form(input))) std::abort();
    if (Written_debug_text() != written) std::abort();
    if (!Read_debug_text(written)) std::abort();
    if (Written_debug_text() != written) std::abort();
  }
  Init_assembler();
  Init_compressed_streams();
  Init_memory_files();
  Init_exit_handlers();
  return 0;
}
