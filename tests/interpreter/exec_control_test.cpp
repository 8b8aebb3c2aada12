// Statement execution: conditions, case tables, loops with break and continue, returns, answers, exit, and
// the event check's cadence.
#include <utility>
#include <vector>

#include "exec_test_support.h"
#include "interpreter/direct_values.h"
#include "interpreter/runtime_error.h"
#include "program/stmts.h"

namespace {

using exectest::ExecTest;

// Builds small statement trees by hand, runs them through the interpreter and reads the outcome
// back from integer globals. A test declares its globals, opens the global frame, links statements
// with the builder and hands them to Run, which also gives them to the program to free, so a
// statement belongs in one Run only. Breaks, continues and returns travel through shared
// interpreter flags, and a return flag set by one Run is still set in the next one of the same
// test. The amounts added to the globals are chosen so that a wrong path gives a different total.
class ExecControlTest : public ExecTest {
 protected:
  // n := n + k
  stmt_type* Add(decl_type* n, int32_t k) { return b.Assign(n, b.Binary(integer_add, b.Id(n), b.Int(k))); }

  // n = k
  expr_type* Is(decl_type* n, int32_t k) { return b.Binary(integer_equal, b.Id(n), b.Int(k)); }

  int32_t Value(decl_type* n) { return Get_global_integer(Index(n)); }

  // Integer globals set to 0, with the global frame opened.
  std::vector<decl_type*> Integers(int count) {
    std::vector<decl_type*> vars;
    for (int i = 0; i < count; i++) vars.push_back(b.Var(integer_decl));
    // The frame takes its size from the program's data at this moment, so the variables must be
    // declared before it and the zeroes written after it. A global declared later would have no
    // slot.
    Open_globals();
    for (decl_type* v : vars) Set_global_integer(Index(v), 0);
    return vars;
  }

  // A case statement whose table holds the given values.
  stmt_type* Case(stmt_kind_type kind, expr_type* selector, std::vector<std::pair<int, stmt_type*>> cases,
                  stmt_type* otherwise) {
    stmt_type* stmt = New_stmt(kind);
    stmt->case_of.selector = selector;
    stmt->case_of.case_table = New_switch_array();
    // The body may be the head of a linked list. With no pairs the table stays empty, and a null
    // otherwise then leaves the statement with nothing to run.
    for (auto [value, body] : cases) {
      switch_case_type* entry = New_switch_case();
      entry->stmts = body;
      stmt->case_of.case_table->cases[value] = entry;
    }
    stmt->case_of.else_stmts = otherwise;
    return stmt;
  }
};

TEST_F(ExecControlTest, IfRunsOneBranch) {
  auto v = Integers(1);
  // Each branch adds its own amount, so the total names the branches that ran: 1 from the first
  // then, 1000 from the second else. The third has no else and adds nothing.
  Run({b.If(b.Bool(true), {Add(v[0], 1)}, {Add(v[0], 10)}), b.If(b.Bool(false), {Add(v[0], 100)}, {Add(v[0], 1000)}),
       b.If(b.Bool(false), {Add(v[0], 5)})});
  EXPECT_EQ(Value(v[0]), 1001);
}

TEST_F(ExecControlTest, WhileRunsWhileItsConditionHolds) {
  auto v = Integers(2);
  decl_type *n = v[0], *passes = v[1];
  // The second global counts passes apart from the tested variable. The condition is tested before
  // each pass, so n goes from 0 to 5 in five passes and the loop that is false from the start adds
  // none of its 100.
  Run({b.While(b.Binary(integer_less_than, b.Id(n), b.Int(5)), {Add(n, 1), Add(passes, 1)}),
       b.While(b.Bool(false), {Add(passes, 100)})});
  EXPECT_EQ(Value(n), 5);
  EXPECT_EQ(Value(passes), 5);
}

TEST_F(ExecControlTest, ForLeavesItsCounterAtTheLastValueAndEvaluatesItsRangeOnce) {
  auto v = Integers(4);
  decl_type *i = v[0], *sum = v[1], *last = v[2], *empty = v[3];
  Set_global_integer(Index(last), 3);
  Set_global_integer(Index(empty), 99);
  // Each pass raises the limit variable by 10, from 3 to 13, 23 and 33. A loop that read it again
  // would run past 3; the sum 1 + 2 + 3 = 6 shows that the limit was taken once, before the first
  // pass.
  Run({b.For(i, b.Int(1), b.Id(last), {b.Assign(sum, b.Binary(integer_add, b.Id(sum), b.Id(i))),
                                        Add(last, 10)})});
  EXPECT_EQ(Value(sum), 6);
  EXPECT_EQ(Value(i), 3);
  Run({b.For(empty, b.Int(1), b.Int(0), {Add(sum, 100)})});
  EXPECT_EQ(Value(empty), 99);  // an empty range leaves the counter unwritten
  EXPECT_EQ(Value(sum), 6);
  Set_global_integer(Index(sum), 0);
  Run({b.For(i, b.Int(1), b.Int(3), {b.Assign(i, b.Int(10)), Add(sum, 1)})});
  EXPECT_EQ(Value(sum), 3);  // the body's writes to the counter do not change the passes
  Set_global_integer(Index(sum), 0);
  // The last value is the largest int, so stepping the counter before testing for the end would
  // overflow. Two passes must run and the counter must stay at INT_MAX.
  Run({b.For(i, b.Int(INT_MAX - 1), b.Int(INT_MAX), {Add(sum, 1)})});
  EXPECT_EQ(Value(sum), 2);
  EXPECT_EQ(Value(i), INT_MAX);
}

TEST_F(ExecControlTest, BreakAndContinueNameTheirLoop) {
  auto v = Integers(2);
  decl_type *i = v[0], *sum = v[1];
  // The loop is made without a body because the break and continue inside it point at the loop
  // statement itself; the body is attached once that pointer exists.
  stmt_type* loop = b.For(i, b.Int(1), b.Int(5));
  b.Set_body(loop, {b.If(Is(i, 2), {b.Continue(loop)}), b.If(Is(i, 4), {b.Break(loop)}),
                    b.Assign(sum, b.Binary(integer_add, b.Id(sum), b.Id(i)))});
  Run({loop});
  // Pass 2 is left by the continue before the addition and pass 4 by the break, so only 1 and 3
  // are added and 5 is not reached.
  EXPECT_EQ(Value(sum), 1 + 3);
  EXPECT_EQ(Value(i), 4);
  // Both flags must be down once the named loop has dealt with the jump, or it would carry on into
  // the statements that follow the loop.
  EXPECT_FALSE(breaking_out);
  EXPECT_FALSE(continuing_on);
}

TEST_F(ExecControlTest, ABreakNamingTheOuterLoopEndsBoth) {
  auto v = Integers(4);
  decl_type *i = v[0], *j = v[1], *inner_passes = v[2], *after = v[3];
  stmt_type* outer = b.For(i, b.Int(1), b.Int(3));
  stmt_type* inner = b.While(b.Bool(true));
  // The first inner pass makes j 1 and counts itself. The second makes j 2 and breaks before the
  // count, so inner_passes stays 1. The jump also skips the addition to after in the outer body,
  // and only the 100 behind the outer loop arrives.
  b.Set_body(inner, {Add(j, 1), b.If(Is(j, 2), {b.Break(outer)}), Add(inner_passes, 1)});
  b.Set_body(outer, {inner, Add(after, 1)});
  Run({outer, Add(after, 100)});
  EXPECT_EQ(Value(i), 1);
  EXPECT_EQ(Value(j), 2);
  EXPECT_EQ(Value(inner_passes), 1);
  EXPECT_EQ(Value(after), 100);
  EXPECT_FALSE(breaking_out);
}

// The inner loops end at once: an endless inner while does not spin, and an inner for does not go on
// writing its counter.
TEST_F(ExecControlTest, AContinueNamingTheOuterLoopEndsTheInnerLoops) {
  auto v = Integers(5);
  decl_type *i = v[0], *j = v[1], *inner_passes = v[2], *after = v[3], *k = v[4];
  stmt_type* outer = b.For(i, b.Int(1), b.Int(3));
  stmt_type* spinning = b.While(b.Bool(true));
  // Each of the three outer passes enters the endless while once, adds 1 and leaves by the
  // continue, which gives 3. The 100 behind the continue and the outer body's addition to after
  // are both skipped.
  b.Set_body(spinning, {Add(inner_passes, 1), b.Continue(outer), Add(inner_passes, 100)});
  b.Set_body(outer, {spinning, Add(after, 1)});
  Run({outer});
  EXPECT_EQ(Value(inner_passes), 3);
  EXPECT_EQ(Value(after), 0);
  EXPECT_EQ(Value(i), 3);
  stmt_type* outer2 = b.For(k, b.Int(1), b.Int(2));
  stmt_type* counting = b.For(j, b.Int(1), b.Int(5));
  b.Set_body(counting, {b.If(Is(j, 2), {b.Continue(outer2)})});
  b.Set_body(outer2, {counting});
  Run({outer2});
  EXPECT_EQ(Value(k), 2);
  // The inner loop could count to 5, but in both outer passes it is left when j is 2, and j must
  // keep that value.
  EXPECT_EQ(Value(j), 2);
  EXPECT_FALSE(continuing_on);
}

TEST_F(ExecControlTest, ALabelledLoopRunsItsLoop) {
  auto v = Integers(1);
  stmt_type* loop = b.While(b.Bool(true));
  b.Set_body(loop, {Add(v[0], 1), b.If(Is(v[0], 3), {b.Break(loop)})});
  stmt_type* label = New_stmt(loop_label_stmt);
  // The label only points at the loop, and the break names the loop, not the label. Running the
  // label alone must run the loop, which ends when the global reaches 3.
  label->jump.loop = loop;
  Run({label});
  EXPECT_EQ(Value(v[0]), 3);
}

TEST_F(ExecControlTest, CaseTablesTakeTheElseBranchOutsideTheirValues) {
  auto v = Integers(1);
  decl_type* taken = v[0];
  // Builds a new case statement for every call, since Run gives the statements to the program.
  auto run_char = [&](char selector) {
    Run({Case(case_char_stmt, b.Char(selector), {{'a', b.Assign(taken, b.Int(1))}, {'b', b.Assign(taken, b.Int(2))}},
              b.Assign(taken, b.Int(-1)))});
    return Value(taken);
  };
  EXPECT_EQ(run_char('b'), 2);
  EXPECT_EQ(run_char('a'), 1);
  EXPECT_EQ(run_char('c'), -1);
  // This is byte 251, and the next one is 233. Where char is signed both are negative, so as plain
  // indexes they would fall before the start of the table.
  EXPECT_EQ(run_char(char(-5)), -1);  // a char above 127 without an entry
  EXPECT_EQ(run_char(char(0xE9)), -1);
  auto run_enum = [&](int32_t selector) {
    // 7 is neither a case's result nor the else's -1, so a run in which no branch was taken would
    // show.
    Set_global_integer(Index(taken), 7);
    // 0 and 256 have the same low byte, as do 1 and 257. A selector cut down to a byte would
    // answer 10 for 256.
    Run({Case(case_enum_stmt, b.Int(selector), {{0, b.Assign(taken, b.Int(10))}, {256, b.Assign(taken, b.Int(20))}},
              b.Assign(taken, b.Int(-1)))});
    return Value(taken);
  };
  EXPECT_EQ(run_enum(0), 10);
  EXPECT_EQ(run_enum(256), 20);
  EXPECT_EQ(run_enum(1), -1);
  EXPECT_EQ(run_enum(257), -1);
  EXPECT_EQ(run_enum(-1), -1);
  EXPECT_EQ(run_enum(INT_MIN), -1);
  Run({Case(case_enum_stmt, b.Int(3), {}, nullptr)});  // no case and no else: nothing runs
}

// A char selector indexes the table by its byte, so the labels of chars 128 to 255 are reached too.
TEST_F(ExecControlTest, CharCaseLabelsCoverEveryByte) {
  auto v = Integers(1);
  decl_type* taken = v[0];
  // 256 lies beyond the range of a byte, so no char can select it, and its entry must not take the
  // place of label 0, whose low byte is the same.
  const std::vector<int> labels = {0, 'a', 127, 128, 0xE9, 255, 256};
  auto run_char = [&](int code) {
    Set_global_integer(Index(taken), 7);
    std::vector<std::pair<int, stmt_type*>> cases;
    for (int label : labels) cases.push_back({label, b.Assign(taken, b.Int(label))});
    Run({Case(case_char_stmt, b.Char(char(code)), cases, b.Assign(taken, b.Int(-1)))});
    return Value(taken);
  };
  for (int label : {0, int('a'), 127, 128, 0xE9, 255}) EXPECT_EQ(run_char(label), label) << "char " << label;
  // These codes lie right beside labels, so a lookup that is off by one would find an entry
  // instead of the else.
  for (int code : {1, int('b'), 129, 0xE8, 254}) EXPECT_EQ(run_char(code), -1) << "char " << code;
}

TEST_F(ExecControlTest, AReturnSkipsTheRestButNotTheImplicitFrees) {
  decl_type* x = b.Var(integer_decl, "x");
  decl_type* a = b.Var(array_decl, "a");
  Open_globals();
  int32_t h = Integer_array(1, {1, 2});
  Set_global_handle(Index(a), h);
  stmt_type* free_a = New_stmt(implicit_free_array_stmt);
  free_a->implicit_free.var_expr = a->data.var_expr;
  stmt_type* loop = b.While(b.Bool(true), {b.Assign(x, b.Int(1)), b.Return(), b.Assign(x, b.Int(2))});
  // The return leaves the endless loop with x at 1, and the assignment of 3 is skipped. The free
  // behind it still runs, clears the variable and drops the array's only reference, so a return
  // does not leak the array.
  Run({loop, b.Assign(x, b.Int(3)), free_a});
  EXPECT_TRUE(returning_from);
  EXPECT_EQ(Get_global_integer(Index(x)), 1);
  EXPECT_EQ(Get_global_handle(Index(a)), 0);
  EXPECT_EQ(Handle_ref_count(h), 0);
  Run({b.Assign(x, b.Int(4))});
  EXPECT_EQ(Get_global_integer(Index(x)), 1);  // still returning
  stmt_type* after = b.Assign(x, b.Int(5));
  // Main only puts the statement into the program, to be freed with it. It is then run through
  // Interpret_return_stmts, which executes it although the return flag is set; the same assignment
  // through Run would be skipped, as the one above was.
  b.Main({after});
  Interpret_return_stmts(after);
  EXPECT_EQ(Get_global_integer(Index(x)), 5);
  EXPECT_TRUE(returning_from);  // put back as it was
}

TEST_F(ExecControlTest, AnswersLeaveTheirValueAndEndTheBody) {
  auto v = Integers(1);
  Run({b.Answer(integer_answer, b.Int(5)), Add(v[0], 1)});
  EXPECT_TRUE(returning_from);
  EXPECT_EQ(Value(v[0]), 0);
  // The value stays on the operand stack for whoever asked for it, and the addition behind the
  // answer does not run.
  EXPECT_EQ(Operand_stack_height(), 1);
  EXPECT_EQ(Pop_integer_operand(), 5);
  // The flag has to be lowered by hand between runs, or the next answer would be skipped as a
  // statement after a return.
  returning_from = false;
  Run({b.Answer(vector_answer, b.Vector(1, 2, 3))});
  EXPECT_EQ(Pop_vector_operand(), (vector_type{1, 2, 3}));
  returning_from = false;
  Run({b.Answer(proto_answer, b.Nil(nil_proto))});
  // The vector was popped, so the stack was empty before this run: a proto answer, even nil, takes
  // two entries.
  EXPECT_EQ(Operand_stack_height(), 2);
  returning_from = false;
  Run({b.Answer(array_ptr_answer, b.New_array(integer_array_dim, b.Bounds({{1, 2}})))});
  int32_t h = Peek_handle_operand();
  EXPECT_EQ(Handle_ref_count(h), 1);  // the answer's reference, for the caller
}

TEST_F(ExecControlTest, ExitEndsTheRunWithStatusMinusOne) {
  auto v = Integers(1);
  // Exit_status hands back the status the run ended with and lets the test go on, so the global
  // can be checked to be untouched by the addition behind the exit.
  EXPECT_EQ(ovtest::Exit_status([&] { Run({b.Exit(), Add(v[0], 1)}); }), -1);
  EXPECT_EQ(Value(v[0]), 0);
}

TEST_F(ExecControlTest, WithRunsItsBlock) {
  auto v = Integers(1);
  stmt_type* with = New_stmt(with_stmt);
  with->block.stmts = TreeBuilder::Link({Add(v[0], 2), Add(v[0], 3)});
  Run({with});
  EXPECT_EQ(Value(v[0]), 5);
}

TEST_F(ExecControlTest, AStatementWithASourcePositionBecomesTheCurrentOne) {
  stmt_type* placed = New_stmt(null_stmt);
  Set_stmt_info(placed, New_stmt_info());
  stmt_type* unplaced = New_stmt(null_stmt);
  Run({placed, unplaced});
  // The statement without a position ran last, yet the pointer must still name the one that has a
  // position.
  EXPECT_EQ(current_stmt_ptr, placed);
}

TEST_F(ExecControlTest, KindsWithoutExecutionAreImpossibleCases) {
  for (stmt_kind_type kind : {subarray_assign, subarray_expr_assign}) {
    stmt_type* stmt = New_stmt(kind);
    // The statement is given to the program for freeing but run directly, so that the lambda holds
    // nothing but the failing call.
    b.Main({stmt});
    runtimetest::Expect_bad_case([&] { Interpret_stmt(stmt); });
  }
  stmt_type* refused = New_stmt(null_stmt);
  b.Main({refused});
  for (int kind : {49, 50, 92}) {
    refused->kind = stmt_kind_type(kind);
    runtimetest::Expect_bad_case([&] { Interpret_stmt(refused); });
  }
  // The program still holds this statement and frees it later, so it gets back the kind it was
  // made with.
  refused->kind = null_stmt;
}

// The statement walk's event checks, counted through the test hook instead of made.
int checks_made = 0;
// The hook is a plain function without arguments, so its count has to live outside the test.
void Count_check() { checks_made++; }

// Events are checked at the 511th statement and then at every 512th.
TEST_F(ExecControlTest, EventsAreCheckedAtThe511thStatementThenEvery512th) {
  // The positions below hold only if no statement ran since SetUp reset the event counter. The
  // helper returns the running total of checks, not those of its last call.
  checks_made = 0;
  event_check = Count_check;
  stmt_type* nothing = New_stmt(null_stmt);
  b.Main({nothing});
  auto checks_after = [&](int count) {
    for (int n = 0; n < count; n++) Interpret_stmt(nothing);
    return checks_made;
  };
  EXPECT_EQ(checks_after(509), 0);
  EXPECT_EQ(checks_after(1), 0);  // the 510th
  EXPECT_EQ(checks_after(1), 1);  // the 511th
  EXPECT_EQ(checks_after(1), 1);  // the 512th
  EXPECT_EQ(checks_after(510), 1);  // up to the 1022nd
  EXPECT_EQ(checks_after(1), 2);  // the 1023rd
}

// Every statement entered counts, also those that the direct evaluators run, so a loop of assignments makes
// the same checks at the same statements with and without them.
TEST_F(ExecControlTest, DirectStatementsCountForTheEventCheck) {
  auto v = Integers(3);
  stmt_type* loop = b.For(v[0], b.Int(1), b.Int(700),
                          {Add(v[1], 1), b.Assign(v[2], b.Binary(integer_multiply, b.Id(v[1]), b.Int(2)))});
  b.Main({loop});
  for (bool direct : {true, false}) {
    // Both rounds must start from the same count, or the second would make its checks at other
    // statements.
    Init_event_counter();
    checks_made = 0;
    event_check = Count_check;
    direct_evaluation = direct;
    Interpret_stmt(loop);
    // The loop and its 1400 body statements make 1401 entries, and the counter stands one ahead of
    // them. That is why a check falls at the 511th, when it reaches 512, and the next after the
    // 1023rd would be the 1535th.
    EXPECT_EQ(event_counter, 1 + 1 + 2 * 700) << direct;
    EXPECT_EQ(checks_made, 2) << direct;  // the 511th and the 1023rd
  }
  direct_evaluation = true;
  // The globals are not reset between the rounds, so the first variable reaches 1400 and its
  // double is 2800.
  EXPECT_EQ(Value(v[2]), 2 * 2 * 700);
}

}  // namespace
