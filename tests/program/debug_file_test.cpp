// The debug file: include names, declaration records and statement records read into the tree just read,
// and written back from its debug records.
#include <gtest/gtest.h>

#include "asm_test_support.h"
#include "program/assembler_tokens.h"
#include "program/decls.h"
#include "program/debug_file.h"
#include "program/disassembler.h"
#include "program/stmts.h"

namespace {

using asmtest::Invalid;

// Twelve null declarations and two null statements.
const char* const kProgram =
    "Orvantium 0.99\nbgn 12 0 0 2 0 0 0 0 0 0 0 0\nnil\nnld nld nld nld nld nld nld nld nld nld nld nld nil"
    "\nnop\nnop\nnil\nend\n";

class DebugFile : public asmtest::AsmTest {
 protected:
  void SetUp() override { tree_ = asmtest::Assemble_text(kProgram); }

  // Reads a debug text into the tree.
  void Read(const std::string& text) {
    asmtest::Set_input(text);
    Assemble_debug();
    Bytecode_Close_file();
  }

  decl_type* Decl(int number) {
    decl_type* decl = tree_->decls;
    for (int i = 1; i < number; ++i) decl = decl->next;
    return decl;
  }

  syntax_tree_type* tree_ = nullptr;
};

TEST_F(DebugFile, ThreeZeroCountsMakeNoRecords) {
  Read("0\n0\n0\n");
  EXPECT_EQ(Get_includes(), 0);
  EXPECT_EQ(Decl_info_count(), 0);
  EXPECT_EQ(Stmt_info_count(), 0);
}

TEST_F(DebugFile, ADeclarationRecordGivesLineIncludeAndName) {
  Read("1\n\"main.src\"\n1\n12 40 1 \"count\"\n0\n");
  decl_info_type* info = Get_decl_info(Decl(12));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->position, 40);
  EXPECT_EQ(info->include_index, 1);
  EXPECT_EQ(info->decl, Decl(12));
  std::string name;
  Get_decl_attributes_name(&name, Get_decl_attributes(Decl(12)));
  EXPECT_EQ(name, "count");
  Get_include(&name, 1);
  EXPECT_EQ(name, "main.src");
  EXPECT_EQ(Get_decl_info(Decl(11)), nullptr);
}

TEST_F(DebugFile, ARecordWithTheBlankAndNoNameHasNoAttributes) {
  Read("0\n1\n12 40 1 \n0\n");
  ASSERT_NE(Get_decl_info(Decl(12)), nullptr);
  EXPECT_EQ(Get_decl_attributes(Decl(12)), nullptr);
}

TEST_F(DebugFile, StatementRecordsGiveLines) {
  Read("0\n0\n2\n2 17\n1 3\n");
  EXPECT_EQ(tree_->stmts->stmt_info->line, 3);
  EXPECT_EQ(tree_->stmts->next->stmt_info->line, 17);
  EXPECT_EQ(tree_->stmts->next->stmt_info->stmt, tree_->stmts->next);
}

TEST_F(DebugFile, IncludeNamesMayHoldAnyByteButAQuote) {
  Read("2\n\"a b\"\n\"\x01\xff\"\n0\n0\n");
  std::string name;
  Get_include(&name, 2);
  EXPECT_EQ(name, "\x01\xff");
}

TEST_F(DebugFile, FaultsAreInvalid) {
  const char* texts[] = {
      "0\n1\n12 40 1\n0\n",           // no blank before the optional name
      "1\n  \"main.src\"\n0\n0\n",    // blanks before an include name after its line break
      "1\nmain.src\n0\n0\n",          // an include name without quotes
      "0\n1\n13 40 1 \n0\n",          // a declaration number above the count
      "0\n1\n0 40 1 \n0\n",           // a declaration number of 0
      "0\n0\n1\n3 1\n",               // a statement number above the count
      "0\n0\n1\n1 1",                 // the last line number cut by the end
      "0\n1\n12 40 1 \"count\n0\n",   // a name cut by the end
      "0 0 0\n",                      // counts that do not start their lines
      "5\n\"a\"\n",                   // fewer includes than counted
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Invalid([this, text] { Read(text); }));
  }
}

// n lines of the same quoted name (or of n different names of the same length), as include records.
std::string Include_lines(int n, const std::string& name, bool distinct) {
  std::string text = std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) {
    std::string numbered = std::to_string(1000 + i);
    text += "\"" + (distinct ? name.substr(numbered.size()) + numbered : name) + "\"\n";
  }
  return text + "0\n0\n";
}

TEST_F(DebugFile, ARepeatedIncludeNameGetsANumberOfItsOwnAndCountsOnce) {
  const std::string name(1000, 'n');
  const int64_t limit = 64 << 10;  // far below 200 copies of the name, far above one copy and 200 numbers
  Set_asm_memory_limit(limit);
  Read(Include_lines(200, name, false));
  ASSERT_EQ(Get_includes(), 200);
  std::string read;
  Get_include(&read, 200);
  EXPECT_EQ(read, name);
  EXPECT_TRUE(Invalid([this, &name] { Read(Include_lines(200, name, true)); })) << "distinct names count each";
  Set_asm_memory_limit(kMaxAsmMemory);
}

// n copies of a record line.
std::string Lines(int n, const std::string& line) {
  std::string text;
  for (int i = 0; i < n; ++i) text += line;
  return text;
}

TEST_F(DebugFile, RecordsCountAgainstTheMemoryLimitEvenWhenTheyReplaceEarlierOnes) {
  struct Case {
    const char* what;
    std::string text;  // valid: it reads under the full limit
  };
  const Case cases[] = {
      {"includes", Include_lines(3000, "", false)},
      {"declaration records", "0\n3000\n" + Lines(3000, "1 1 1 \n") + "0\n"},
      {"named declaration records", "0\n100\n" + Lines(100, "1 1 1 \"" + std::string(100, 'x') + "\"\n") + "0\n"},
      {"statement records", "0\n0\n3000\n" + Lines(3000, "1 1\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set_asm_memory_limit(kMaxAsmMemory);
    Read(c.text);
    Set_asm_memory_limit(16 << 10);
    EXPECT_TRUE(Invalid([this, &c] { Read(c.text); }));
  }
  Set_asm_memory_limit(kMaxAsmMemory);
}

TEST_F(DebugFile, ALaterRecordOfTheSameDeclarationReplacesTheFirst) {
  Read("0\n2\n3 1 1 \"first\"\n3 2 1 \"second\"\n0\n");
  EXPECT_EQ(Decl_info_count(), 1);
  EXPECT_EQ(Get_decl_info(Decl(3))->position, 2);
}

TEST_F(DebugFile, TheWriterWritesTheRecordsBack) {
  const std::string text = "2\n\"main.src\"\n\"lib.src\"\n3\n12 40 1 \"count\"\n2 41 2 \n5 7 1 \"x\"\n2\n2 17\n1 3\n";
  Read(text);
  Clear_asm_numbers();
  Disassemble_text(tree_);  // numbers the nodes as the file had them
  EXPECT_EQ(Disassemble_debug_text(), text);
}

TEST_F(DebugFile, TheWriterRefusesARecordOfANodeItDidNotNumber) {
  Read("0\n1\n1 1 1 \n0\n");
  Clear_asm_numbers();
  EXPECT_NE(modeltest::Error_text([] { Disassemble_debug_text(); }).find("Disassembly error."), std::string::npos);
}

TEST(DebugFilePath, ReplacesTheFirstOvvm) {
  EXPECT_EQ(Debug_file_path("/a/b.ovvm"), "/a/b.ovdb");
  EXPECT_EQ(Debug_file_path("x.ovvm.ovvm"), "x.ovdb.ovvm");
  EXPECT_EQ(Debug_file_path("plain"), "");
}

}  // namespace
