// What the applet writer writes reads back as it was: header requirements through the header line, and trees
// through the tree reader; what the writer cannot put in a form the reader takes is refused, not written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm_test_support.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/disassembler.h"

namespace {

// ---- header requirements ----

struct RequirementCase {
  const char* name;
  long version;
  const char* item;  // how the item is written
  long run;          // the interpreter requirement, set as a re-signed file keeps its own
};

TEST(AppletWriterHeader, RequirementsReadBackFromTheHeaderLine) {
  const RequirementCase cases[] = {
      {"audio", 3, "req=audio:3", 13},
      {"a=b", 2, "req=a=b:2", 13},
      {"net lib", 2, "req=\"net lib:2\"", 13},
      {"tab\tname", 7, "req=\"tab\tname:7\"", 10},
      {"", 4, "req=:4", 0},
  };
  for (const RequirementCase& one : cases) {
    AppletHeaderTags tags;
    tags.AddReq(one.name, one.version);
    tags.SetReq(g_ovvm_def_comp_id, one.run);
    std::string text = tags.Write();
    EXPECT_NE(text.find(one.item), std::string::npos) << text;
    bool unsupported = true;
    Requirement run;
    std::vector<Requirement> requirements;
    ASSERT_TRUE(ReadOVVMPrereqs(unsupported, "Orvantium3D: 2 13 0 " + text, nullptr, &run, &requirements, nullptr));
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(run, Requirement(g_ovvm_def_comp_id, one.run)) << text;
    std::vector<Requirement> expected;
    for (const auto& [name, version] : tags.Requirements()) {
      if (name != g_ovvm_def_comp_id) expected.push_back({name, version});
    }
    expected.push_back(run);
    EXPECT_EQ(requirements, expected) << text;
  }
}

// ---- trees ----

class AppletWriterTree : public asmtest::AsmTest {};

struct TreeCase {
  const char* what;
  const char* body;  // the counts and the root's fields
  bool written;      // whether the writer can write it in a form the reader takes
};

// Class B (type 1) has parent C (type 2), read in full in B's parent field; a member of C names class A (type 3)
// before A is declared, and A's parent is B.
constexpr const char* kClassBelowItsOpenParent =
    "3 0 3 0 0 0 0 0 0 0 0 0\nnil"
    "\ntyd\ncls 0 0 0\ncls 0 0 0\nnil\nnil\nssd 0 0\nnil\nnil\ntrf 3\nnil\nnil"
    "\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil"
    "\ntyd\ncls 0 0 0\ntrf 1\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil";

// Class A (type 1) has parent B (type 2), read in full in A's parent field; a member of A names A.
constexpr const char* kClassAfterItsParent =
    "2 0 2 0 0 0 0 0 0 0 0 0\nnil"
    "\ntyd\ncls 0 0 0\ncls 0 0 0\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil"
    "\nnil\nssd 0 0\nnil\nnil\ntrf 1\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil";

// Class X (type 1) has parent P (type 2), read in full in X's parent field; a member of P names method M of X
// (code 1, dynamic) before M is read in full among X's members.
constexpr const char* kMethodBelowItsOpenClass =
    "3 1 2 0 0 0 0 0 0 0 0 0\nnil"
    "\ntyd\ncls 0 0 0\ncls 0 0 0\nnil\nnil\ncdd 0 0\nnil\nnil\ncrf 1\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil"
    "\nnil\ncdd 0 0\nnil\nnil\npro 1 2 0 0 0 1\ntrf 1\nnil\nnil\nnil\nnil\nnil\nnil"
    "\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil";

// A case statement whose value 1 comes twice: the reader keeps the later case, and so must the text written.
constexpr const char* kRepeatedCaseValue =
    "0 0 0 4 0 0 0 0 0 0 0 0\nnil\nnil\nccs\nnil\ncse 1 nil\nrtn\nnil\ncse 2 nil\nrtn\nnil\ncse 1 nil\nrtn\nnil"
    "\nnil\nnil\nnil\nnil";

bool Disassembly_error(const std::function<void()>& body) {
  return modeltest::Error_text(body).find("Disassembly error.") != std::string::npos;
}

TEST_F(AppletWriterTree, WhatTheReaderTookIsWrittenReadablyOrRefused) {
  const TreeCase cases[] = {
      {"class met inside its open parent", kClassBelowItsOpenParent, false},
      {"method met inside its open class's parent", kMethodBelowItsOpenClass, false},
      {"class after its parent", kClassAfterItsParent, true},
      {"repeated case value", kRepeatedCaseValue, true},
  };
  for (const TreeCase& one : cases) {
    syntax_tree_type* tree = asmtest::Assemble_text(asmtest::Program(one.body, ""));
    Clear_asm_numbers();
    if (!one.written) {
      EXPECT_TRUE(Disassembly_error([tree] { Disassemble_text(tree); })) << one.what;
      continue;
    }
    std::string first = Disassemble_text(tree);
    syntax_tree_type* again = asmtest::Assemble_text(first);
    Clear_asm_numbers();
    EXPECT_EQ(Disassemble_text(again), first) << one.what;
  }
}

TEST_F(AppletWriterTree, ARepeatedCaseValueKeepsItsLaterCase) {
  syntax_tree_type* tree = asmtest::Assemble_text(asmtest::Program(kRepeatedCaseValue, ""));
  stmt_type* later = tree->stmts->case_of.case_table->cases[1]->stmts;
  Clear_asm_numbers();
  std::string text = Disassemble_text(tree);
  EXPECT_NE(text.find("\ncse 1\nnil\nnil\ncse 2\nnil\nrtn\nnil\ncse 1\nnil\nrtn"), std::string::npos) << text;
  EXPECT_EQ(later->asm_index, 3);  // written with the last constant of its value
}

}  // namespace
