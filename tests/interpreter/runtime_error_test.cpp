// The run-time error report: the short form, the failing statement's position and the recent callers.
#include "interpreter/runtime_error.h"

#include <string>
#include <vector>

#include "program/decls.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "runtime_test_support.h"
#include "tree_builder.h"

namespace {

using runtimetest::Ending;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// Builds named codes in include files and statements with source lines, all owned by one tree.
class RuntimeErrorTest : public RuntimeTest {
 protected:
  // A statement at a source line, held in the body of the main program.
  stmt_type* Line(int32_t line) {
    stmt_type* stmt = New_stmt(null_stmt);
    stmt_info_type* info = New_stmt_info();
    info->line = line;
    Set_stmt_info(stmt, info);
    builder_.Main({stmt});
    return stmt;
  }

  // A verb named name, declared in an include file.
  code_type* Code(const char* name, const char* include) {
    decl_type* decl = builder_.Begin_code(verb, name);
    builder_.End_code();
    decl->decl_info->include_index = Add_include(include);
    return decl->code;
  }

  // The text a run-time error prints.
  std::string Report(const char* message) {
    runtimetest::Outcome outcome = Outcome_of([&] { Runtime_error(message); });
    EXPECT_EQ(outcome.ending, Ending::applet_error);
    return outcome.output;
  }

  // Records call number call_stack_height as made from a statement while code was running.
  void Call(stmt_type* from, code_type* code) {
    call_stack[call_stack_height % kCallStackSize] = {from, code};
    call_stack_height++;
  }

  TreeBuilder builder_;
};

TEST_F(RuntimeErrorTest, WithoutAPositionTheReportIsShort) {
  EXPECT_EQ(Report("Cannot divide by zero."), "Stopped!\nCannot divide by zero.\n");
  stmt_type* unmarked = New_stmt(null_stmt);
  builder_.Main({unmarked});
  current_stmt_ptr = unmarked;
  current_code_ptr = Code("f", "main.ov");
  Call(Line(3), nullptr);
  Call(Line(4), current_code_ptr);
  EXPECT_EQ(Report("Array index out of range."), "Stopped!\nArray index out of range.\n");
}

TEST_F(RuntimeErrorTest, AnErrorThreeCallsDeepListsTwoCallersInnermostFirst) {
  code_type* a = Code("A", "lib.ov");
  code_type* b = Code("B", "main.ov");
  code_type* c = Code("C", "main.ov");
  Call(Line(10), nullptr);  // main calls A
  Call(Line(20), a);        // A calls B
  Call(Line(30), b);        // B calls C
  current_code_ptr = c;
  current_stmt_ptr = Line(40);
  EXPECT_EQ(Report("Cannot divide by zero."),
            "Stopped!\n"
            "Error at line #40 of \"main.ov\" in \"C\"\n"
            "called from line #30 of \"main.ov\" in \"B\"\n"
            "called from line #20 of \"lib.ov\" in \"A\".\n"
            "Cannot divide by zero.\n");
  EXPECT_EQ(current_decl_ptr, c->decl);
}

TEST_F(RuntimeErrorTest, AtGlobalLevelTheLastDeclarationIsNamed) {
  decl_type* counter = builder_.Var(integer_decl, "counter");
  counter->decl_info->include_index = Add_include("main.ov");
  current_decl_ptr = counter;
  current_stmt_ptr = Line(5);
  EXPECT_EQ(Report("Stack overflow."),
            "Stopped!\nError at line #5 of \"main.ov\" in \"counter\".\nStack overflow.\n");
}

TEST_F(RuntimeErrorTest, MissingDebugRecordsLeaveOutTheirParts) {
  decl_type* unnamed = builder_.Var(integer_decl);
  current_decl_ptr = unnamed;
  current_stmt_ptr = Line(7);
  EXPECT_EQ(Report("x"), "Stopped!\nError at line #7.\nx\n");
  Set_decl_info(unnamed, New_decl_info());
  unnamed->decl_info->include_index = Add_include("a.ov");
  EXPECT_EQ(Report("x"), "Stopped!\nError at line #7 of \"a.ov\".\nx\n");
  // A caller whose statement has no line still names its code, on the line before.
  stmt_type* unmarked = New_stmt(null_stmt);
  builder_.Main({unmarked});
  Call(Line(1), nullptr);
  Call(unmarked, Code("g", "b.ov"));
  EXPECT_EQ(Report("x"), "Stopped!\nError at line #7 of \"a.ov\" of \"b.ov\" in \"g\".\nx\n");
}

TEST_F(RuntimeErrorTest, TwentyNestedCallsListFifteenCallersMostRecentFirst) {
  std::vector<code_type*> codes;
  for (int i = 0; i < 20; i++) codes.push_back(Code(("m" + std::to_string(i)).c_str(), "deep.ov"));
  for (int k = 0; k < 20; k++) Call(Line(100 + k), k == 0 ? nullptr : codes[size_t(k - 1)]);
  current_code_ptr = codes[19];
  current_stmt_ptr = Line(999);
  std::string expected = "Stopped!\nError at line #999 of \"deep.ov\" in \"m19\"";
  for (int k = 19; k >= 5; k--) {
    expected += "\ncalled from line #" + std::to_string(100 + k);
    expected += " of \"deep.ov\" in \"m" + std::to_string(k - 1) + "\"";
  }
  expected += ".\nNo more handles\n";
  EXPECT_EQ(Report("No more handles"), expected);
}

}  // namespace
