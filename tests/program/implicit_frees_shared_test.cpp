// Implicit frees of a tree read from a program text whose nodes are named from more than one place: each
// block, case and code gets its frees once, however many paths lead to it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "asm_test_support.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/implicit_frees.h"
#include "program/stmts.h"

namespace {

int Length(const stmt_type* list) {
  int length = 0;
  for (; list; list = list->next) ++length;
  return length;
}

// Loops nested through labels: loop i's body is two labels of loop i - 1, the first written in full, the
// second a reference. The innermost loop declares an array. Statements are numbered in reading order.
struct Label_loops {
  int stmts = 0;
  int exprs = 0;
  std::string Loop(int level) {
    ++stmts;
    ++exprs;  // the condition
    if (level == 0) {
      return "wle tru ard 0 0 nil nil nil nil nil";
    }
    ++stmts;
    int inner = stmts + 1;
    std::string full = Loop(level - 1);
    ++stmts;
    return "wle tru nil lbl " + full + " lbl srf " + std::to_string(inner) + " nil";
  }
};

// Codes nested through declarations: code i declares two codes of level i - 1, the first written in full,
// the second a reference. The innermost code has an array parameter. Codes are numbered in reading order.
struct Nested_codes {
  int decls = 0;
  int codes = 0;
  std::string Code(int level) {
    ++codes;
    if (level == 0) {
      ++decls;
      return "pro 0 0 0 0 0 0 nil nil ard 0 0 nil nil nil nil nil nil nil nil nil";
    }
    ++decls;
    int inner = codes + 1;
    std::string full = Code(level - 1);
    ++decls;
    return "pro 0 0 0 0 0 0 nil nil nil nil nil nil cdd 1 0 nil nil " + full + " cdd 1 0 nil nil crf " +
           std::to_string(inner) + " nil nil";
  }
};

// A static procedure declaration whose body is the statements given.
std::string Method_with_body(const std::string& stmts) {
  return "cdd 1 0 nil nil pro 0 0 0 0 0 0 nil nil nil nil nil nil nil " + stmts + " nil";
}

class ImplicitFreesShared : public asmtest::AsmTest {};

TEST_F(ImplicitFreesShared, ABlockCaseOrCodeReachedOnManyPathsGetsItsFreesOnce) {
  constexpr int kLevels = 12;  // 4096 paths to the innermost node, or case constants of one value
  struct Case {
    const char* name;
    std::function<syntax_tree_type*()> read;
    std::function<const stmt_type*(syntax_tree_type*)> frees;  // the list that the innermost node's frees join
  };
  const Case cases[] = {
      {"a loop under two labels",
       [] {
         Label_loops loops;
         std::string body = loops.Loop(kLevels);
         std::string counts = "2 1 0 " + std::to_string(loops.stmts) + " 0 " + std::to_string(loops.exprs) +
                              " 0 0 0 0 0 0";
         return asmtest::Assemble_text(asmtest::Program(counts, "\nnil\n" + Method_with_body(body) + "\nnil\nnil"));
       },
       [](syntax_tree_type* tree) {
         const stmt_type* loop = tree->decls->code->body_stmts;
         while (loop->block.stmts && loop->block.stmts->kind == loop_label_stmt) loop = loop->block.stmts->jump.loop;
         return loop->block.stmts;
       }},
      {"a case value met again",
       [] {
         std::string body = "ccs cli 65";
         for (int i = 0; i < (1 << kLevels); ++i) body += " cse 5 nil nil";
         body += " cse 5 ard 0 0 nil nil nil nil nil nil nil nil";
         return asmtest::Assemble_text(
             asmtest::Program("2 1 0 1 0 1 0 0 0 0 0 0", "\nnil\n" + Method_with_body(body) + "\nnil\nnil"));
       },
       [](syntax_tree_type* tree) {
         return tree->decls->code->body_stmts->case_of.case_table->cases[5]->stmts;
       }},
      {"a code declared twice",
       [] {
         Nested_codes nested;
         std::string code = nested.Code(kLevels);
         ++nested.decls;
         std::string counts =
             std::to_string(nested.decls) + " " + std::to_string(nested.codes) + " 0 0 0 0 0 0 0 0 0 0";
         return asmtest::Assemble_text(asmtest::Program(counts, "\nnil\ncdd 1 0 nil nil " + code + "\nnil\nnil"));
       },
       [](syntax_tree_type* tree) {
         const code_type* code = tree->decls->code;
         while (code->local_decls) code = code->local_decls->code;
         return code->implicit_free_stmts;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    syntax_tree_type* tree = c.read();
    ASSERT_NE(tree, nullptr);
    Make_implicit_free_stmts(tree);
    EXPECT_EQ(Length(c.frees(tree)), 1);
    Free_implicit_free_stmts(tree);
    EXPECT_EQ(Length(c.frees(tree)), 0);
  }
}

}  // namespace
