// Helpers for the tree reader's tests: text read in place of an applet's input, and the invalid-data check.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "model_test_support.h"
#include "ov_test.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/assembler_tokens.h"
#include "program/bytecode_files.h"
#include "program/memory_files.h"
#include "program/syntax_trees.h"

namespace asmtest {

// Whether a body ended the run with the reader's invalid-data report (error type 9, status -1).
inline bool Invalid(const std::function<void()>& body) {
  ovtest::Clear_alerts();
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  if (report.status != -1 || ovtest::Alerts().empty()) return false;
  const std::string& text = ovtest::Alerts().back().text;
  return text.find("because an application error has occured") != std::string::npos &&
         text.find(kAsmInvalidDataText) != std::string::npos;
}

// Makes text the current input of the reader, as a memory file.
inline void Set_input(const std::string& text) {
  static int serial = 0;
  std::string name = "asm-input-" + std::to_string(++serial);
  Bytecode_Close_file();  // an input left open by a read that ended the run
  Bytecode_Init_files(0);
  OVVMFILE* file = Mem_open(name.c_str(), "wbToMem");
  Mem_write(file, text.data(), int(text.size()));
  Mem_close(file);
  ASSERT_TRUE(Bytecode_Open_file(name.c_str()));
}

// Reads a whole program text through Assemble, as the player reads an applet's input.
inline syntax_tree_type* Assemble_text(const std::string& text) {
  Set_input(text);
  Init_assembler();
  syntax_tree_type* tree = Assemble();
  Bytecode_Close_file();
  return tree;
}

// Starts the reader on a text fragment with a fresh model: the node blocks are made with the given counts
// (declarations, codes, types, statements, expressions, bounds, bounds lists, indices, index lists, subranges).
struct Counts {
  int64_t decls = 0, codes = 0, types = 0, stmts = 0, exprs = 0;
  int64_t bounds = 0, bounds_lists = 0, indices = 0, index_lists = 0, subranges = 0;
};

inline void Start_fragment(const std::string& text, const Counts& counts) {
  Init_assembler();
  Init_syntax_trees();
  Load_asm_text(text);
  Make_new_asm_decls(counts.decls);
  Make_new_asm_codes(counts.codes);
  Make_new_asm_types(counts.types);
  Make_new_asm_stmts(counts.stmts);
  Make_new_asm_exprs(counts.exprs);
  Make_new_asm_array_bounds(counts.bounds);
  Make_new_asm_array_bounds_lists(counts.bounds_lists);
  Make_new_asm_array_indices(counts.indices);
  Make_new_asm_array_index_lists(counts.index_lists);
  Make_new_asm_array_subranges(counts.subranges);
}

// Generous counts for fragments whose nodes are not counted one by one.
inline Counts Plenty() {
  Counts counts;
  counts.decls = counts.codes = counts.types = counts.stmts = counts.exprs = 64;
  counts.bounds = counts.bounds_lists = counts.indices = counts.index_lists = counts.subranges = 64;
  return counts;
}

// A whole program text around a root's fields: the header, counts, data size and the three lists.
inline std::string Program(const std::string& counts, const std::string& body) {
  return "Orvantium 0.99\nbgn " + counts + body + "\nend\n";
}

// The reader's state is released at the end of every test, so that each starts clean.
class AsmTest : public testing::Test {
 protected:
  void TearDown() override {
    Init_assembler();
    Bytecode_Close_file();
  }
};

}  // namespace asmtest
