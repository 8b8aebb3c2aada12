// Trees read from program text and run: what a run adds to a tree (implicit frees, copiers) goes with the
// tree when it is released and is not added again by a second run; a damaged tree whose nodes lack operands
// their kinds must have ends the run as an impossible case rather than crashing.
#include <string>

#include "asm_test_support.h"
#include "interpret_support.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// A struct type (its copier), and a verb with an array parameter (a free in its implicit_free_stmts) whose
// body is an if with a struct local in its empty then branch (a free appended there); the main statements
// call the verb and write 7.
const char kProgram[] = R"(Orvantium 0.99
bgn 5 1 1 5 2 10 0 0 0 0 0 2
nil
tyd str 0 1 sbs trf 1
  ind 0 0 fdr erf 1 fid 1 nil
  nil
cdd 1 0 gid 1 nil
  pro 0 0 0 2 1 0 nil
    nil
    ard 0 0 lid 1 nil nil nil
    nil nil nil
    nil
    ift tru
      std 0 0 lid 2 nil nil nil
      nil
      nil nil
    nil
nil
sms crf 1 nil nil
  apa lid 1 nla nil
  nil nil nil
bis inw ili 7
bis nlw nil
nil
end
)";

class LoadedTree : public runtimetest::RuntimeTest {
 protected:
  void TearDown() override {
    mainWindow = nullptr;
    Release_assembled_tree();
    RuntimeTest::TearDown();
  }

  syntax_tree_type* Load(const std::string& text = kProgram) {
    mainWindow = &window_;
    return asmtest::Assemble_text(text);
  }

  static runtimetest::Outcome Outcome(syntax_tree_type* tree) {
    return runtimetest::Outcome_of([tree] { Interpret(tree, 0, nullptr, 0x8000); });
  }

  static std::string Run(syntax_tree_type* tree) {
    runtimetest::Outcome outcome = Outcome(tree);
    EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.message;
    return outcome.output;
  }

  OVHostWindow window_{true};                     // the host window of the run
  ovtest::TempDir home_;                          // an empty home folder: no settings
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
};

TEST_F(LoadedTree, ReleasingTheTreeFreesTheStatementsItsRunAdded) {
  syntax_tree_type* tree = Load();
  const int32_t stmts = Stmt_count();
  const int32_t exprs = Expr_count();
  EXPECT_EQ(Run(tree), "7\n");
  const type_type* type = tree->decls->type;
  const code_type* verb = tree->decls->next->code;
  ASSERT_NE(type->copier, nullptr);
  ASSERT_NE(verb->implicit_free_stmts, nullptr);
  ASSERT_NE(verb->body_stmts->if_else.then_stmts, nullptr);
  EXPECT_EQ(verb->body_stmts->if_else.then_stmts->kind, implicit_free_struct_stmt);
  EXPECT_EQ(Stmt_count(), stmts + 2 + 2) << "two frees, the copier and its field assignment";

  Release_assembled_tree();
  EXPECT_EQ(Stmt_count(), stmts);
  EXPECT_EQ(Expr_count(), exprs);
}

TEST_F(LoadedTree, ASecondRunOfTheTreeAddsNoSecondSetOfFrees) {
  syntax_tree_type* tree = Load();
  EXPECT_EQ(Run(tree), "7\n");
  const int32_t stmts = Stmt_count();
  EXPECT_EQ(Run(tree), "7\n");
  EXPECT_EQ(Stmt_count(), stmts);
  const code_type* verb = tree->decls->next->code;
  ASSERT_NE(verb->implicit_free_stmts, nullptr);
  EXPECT_EQ(verb->implicit_free_stmts->next, nullptr);
  ASSERT_NE(verb->body_stmts->if_else.then_stmts, nullptr);
  EXPECT_EQ(verb->body_stmts->if_else.then_stmts->next, nullptr);
}

TEST_F(LoadedTree, AReleasedTreeCanBeRunAgainAfterItIsReadAgain) {
  EXPECT_EQ(Run(Load()), "7\n");
  Release_assembled_tree();
  EXPECT_EQ(Run(Load()), "7\n");
}

// A program of one main statement over globals 1 (an integer) and 2 (a struct); the header's counts of
// declarations, statements, instructions and expressions are enough for any statement below.
std::string Damaged(const std::string& stmt) {
  return "Orvantium 0.99\nbgn 2 0 0 8 4 12 0 0 0 0 0 2\nnil\nind 0 0 gid 1 nil\nstd 0 0 gid 2 nil nil\nnil\n" + stmt +
         "\nnil\nend\n";
}

TEST_F(LoadedTree, AnOperandMissingFromADamagedTreeIsAnImpossibleCase) {
  const char* const statements[] = {
      "ina nil ili 1",                    // an assignment's target
      "ina gid 1 nil",                    // its value
      "ina gid 1 iad ili 1 nil",          // an operator's operand
      "bis nil",                          // a console statement's instruction
      "bis inw nil",                      // the value it writes
      "bis blw not nil",                  // a boolean operand
      "ift nil nil nil nil nil",          // a condition
      "rti nil",                          // an answer's value
      "sms nil nil nil nil nil nil nil",  // the code a call names
      "for nil ili 1 ili 2 nil nil",      // a loop's counter
      "rnw gid 2 nil",                    // the creation of a renewed object
      "apa gid 2 nil",                    // an array value
      "spa gid 2 nil",                    // a struct value
  };
  for (const char* stmt : statements) {
    runtimetest::Outcome outcome = Outcome(Load(Damaged(stmt)));
    EXPECT_EQ(outcome.ending, runtimetest::Ending::bad_case) << stmt << ": " << outcome.output;
  }
}

}  // namespace
