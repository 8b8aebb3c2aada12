// Loops run as kernels against the same loops walked plainly: the variables, the cached address, the current
// statement, the event checks and the errors must all come out the same.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "exec_test_support.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/runtime_error.h"
#include "program/stmts.h"

namespace {

using exectest::ExecTest;

int checks_made = 0;
void Count_check() { checks_made++; }

// What a run leaves behind.
struct run_state {
  std::vector<data_type> globals;
  addr_type cached;
  stmt_type* current;
  int32_t counter;
  int checks;
  runtimetest::Outcome outcome;
};

class LoopKernelsTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    i = b.Var(integer_decl);
    j = b.Var(integer_decl);
    n = b.Var(integer_decl);
    l = b.Var(long_decl);
    x = b.Var(scalar_decl);
    y = b.Var(scalar_decl);
    flag = b.Var(boolean_decl);
    s = b.Var(short_decl);
    unset = b.Var(scalar_decl);
    Open_globals();
  }

  // Every global but unset starts at a value of its kind.
  void Reset_globals() {
    for (decl_type* v : {i, j, n}) Set_global_integer(Index(v), 0);
    Set_global_long(Index(l), 1);
    Set_global_scalar(Index(x), 0.5f);
    Set_global_scalar(Index(y), 0.0f);
    Set_global_boolean(Index(flag), false);
    Set_global_short(Index(s), 0);
    Set_global_stack(Index(unset), Get_error_data());
  }

  // Runs the statements from fresh globals, counters and cache, with or without the direct evaluators.
  run_state Run_with(bool direct, const std::vector<stmt_type*>& stmts) {
    Reset_globals();
    Init_event_counter();
    event_check = Count_check;
    checks_made = 0;
    current_stmt_ptr = nullptr;
    Cache_stack_index(0);
    direct_evaluation = direct;
    run_state state;
    state.outcome = runtimetest::Outcome_of([&] {
      for (stmt_type* stmt : stmts) Interpret_stmt(stmt);
    });
    direct_evaluation = true;
    for (decl_type* v : {i, j, n, l, x, y, flag, s, unset}) {
      data_type d;
      Get_global_stack(&d, Index(v));
      state.globals.push_back(d);
    }
    state.cached = addr_cache;
    state.current = current_stmt_ptr;
    state.counter = event_counter;
    state.checks = checks_made;
    return state;
  }

  // Runs the statements both ways and expects the same state; gives the direct run's.
  run_state Expect_same_runs(const std::string& name, std::vector<stmt_type*> stmts) {
    for (stmt_type* stmt : stmts) b.Main({stmt});
    run_state direct = Run_with(true, stmts);
    run_state plain = Run_with(false, stmts);
    for (size_t g = 0; g < plain.globals.size(); g++) {
      EXPECT_EQ(direct.globals[g].kind, plain.globals[g].kind) << name << ", global " << g;
      EXPECT_EQ(0, std::memcmp(&direct.globals[g].value, &plain.globals[g].value, sizeof(data_value_type)))
          << name << ", global " << g;
    }
    EXPECT_EQ(direct.cached.kind, plain.cached.kind) << name;
    EXPECT_EQ(direct.cached.index, plain.cached.index) << name;
    EXPECT_EQ(direct.cached.offset, plain.cached.offset) << name;
    EXPECT_EQ(direct.current, plain.current) << name;
    EXPECT_EQ(direct.counter, plain.counter) << name;
    EXPECT_EQ(direct.checks, plain.checks) << name;
    EXPECT_EQ(direct.outcome.ending, plain.outcome.ending) << name;
    EXPECT_EQ(direct.outcome.message, plain.outcome.message) << name;
    EXPECT_EQ(direct.outcome.output, plain.outcome.output) << name;
    return direct;
  }

  expr_type* Bin(expr_kind_type kind, expr_type* left, expr_type* right) { return b.Binary(kind, left, right); }
  expr_type* Id(decl_type* v) { return b.Id(v); }
  expr_type* Int(int32_t k) { return b.Int(k); }
  expr_type* Real(float k) { return b.Scalar(k); }

  // A statement with a source position, so that it becomes the current one.
  stmt_type* Placed(stmt_type* stmt) {
    Set_stmt_info(stmt, New_stmt_info());
    return stmt;
  }

  decl_type *i, *j, *n, *l, *x, *y, *flag, *s, *unset;
};

// Each loop mixes the shapes a kernel takes; some hold statements that only the tree walk takes.
TEST_F(LoopKernelsTest, KernelsLeaveWhatThePlainWalkLeaves) {
  struct loop_case {
    const char* name;
    std::function<std::vector<stmt_type*>()> stmts;
  };
  const std::vector<loop_case> cases = {
      {"integer and long arithmetic that wraps, with quotients by -1",
       [&] {
         return std::vector<stmt_type*>{b.For(
             i, Int(1), Int(700),
             {Placed(b.Assign(n, Bin(integer_add, Bin(integer_multiply, Id(n), Int(7)), Id(i)))),
              b.Assign(j, Bin(integer_divide, Id(n), b.Unary(integer_negate, Int(1)))),
              b.Assign(j, Bin(integer_mod, Bin(integer_subtract, Id(j), Id(n)), Bin(integer_add, Id(i), Int(3)))),
              b.Assign(l, Bin(long_subtract, Bin(long_multiply, Id(l), b.Long(3)), b.Unary(long_negate, Id(l))))})};
       }},
      {"a while over scalars with and, or, not and an if",
       [&] {
         expr_type* more = Bin(integer_less_than, Id(i), Int(60));
         expr_type* small = b.Unary(not_op, Bin(scalar_greater_than, Id(x), Real(1.0e6f)));
         return std::vector<stmt_type*>{b.While(
             Bin(or_op, Bin(and_op, more, small), b.Bool(false)),
             {b.Assign(x, Bin(scalar_add, Bin(scalar_multiply, Id(x), Real(1.5f)),
                              b.Unary(integer_to_scalar, Id(i)))),
              Placed(b.If(Bin(scalar_greater_equal, Id(x), Real(100.0f)),
                          {b.Assign(y, Bin(scalar_subtract, Id(y), Bin(scalar_divide, Id(x), Real(3.0f))))},
                          {b.Assign(y, b.Unary(scalar_negate, Id(y)))})),
              b.Assign(i, Bin(integer_add, Id(i), Int(1)))})};
       }},
      {"nested loops, a boolean and an empty range",
       [&] {
         stmt_type* inner = b.For(j, Int(1), Id(i),
                                  {b.Assign(flag, Bin(integer_equal, Bin(integer_mod, Id(j), Int(3)), Int(0))),
                                   b.If(Id(flag), {b.Assign(n, Bin(integer_add, Id(n), Id(j)))})});
         stmt_type* empty = b.For(j, Int(5), Int(4), {b.Assign(n, Int(-1))});
         return std::vector<stmt_type*>{b.For(i, Int(1), Int(40), {inner, empty})};
       }},
      {"statements of the tree walk inside a kernel",
       [&] {
         stmt_type* loop = b.While(Bin(integer_less_than, Id(i), Int(300)), {});
         b.Set_body(loop, {b.Assign(s, Bin(short_add, Id(s), b.Short(2))),
                           b.Assign(i, Bin(integer_add, Id(i), b.Unary(short_to_integer, Id(s)))),
                           b.If(Bin(integer_greater_than, Id(i), Int(200)), {b.Break(loop)})});
         return std::vector<stmt_type*>{loop, b.Assign(n, Id(i))};
       }},
      {"a boolean assignment, whose last read stays cached",
       [&] {
         return std::vector<stmt_type*>{
             b.For(i, Int(1), Int(3), {b.Assign(n, Int(4)), b.Assign(flag, Bin(scalar_less_than, Id(y), Id(x)))})};
       }},
      {"an assignment that reads nothing, whose target stays cached",
       [&] { return std::vector<stmt_type*>{b.For(i, Int(1), Int(3), {b.Assign(y, Id(x)), b.Assign(n, Int(4))})}; }},
      {"an assignment whose last read is not its target",
       [&] {
         return std::vector<stmt_type*>{
             b.For(i, Int(1), Int(3), {b.Assign(n, Bin(integer_subtract, Id(j), Bin(integer_multiply, Id(i), Int(2))))})};
       }},
  };
  for (const loop_case& c : cases) Expect_same_runs(c.name, c.stmts());
  run_state wrapped = Expect_same_runs("wrap", {b.Assign(n, Int(2147483647)),
                                                b.For(i, Int(1), Int(2), {b.Assign(n, Bin(integer_add, Id(n), Int(1)))})});
  EXPECT_EQ(wrapped.globals[2].value.word, -2147483647);
}

// What stops a kernel stops it where the plain walk stops, with the same report.
// A pass over a body of no statements counts as one statement entered, so that an empty loop reaches the event
// check, and with it a stop, as a loop of statements does.
TEST_F(LoopKernelsTest, APassOverAnEmptyBodyCountsForTheEventCheck) {
  run_state state = Expect_same_runs("an empty for loop", {b.For(i, Int(1), Int(1023), {})});
  EXPECT_EQ(state.counter, 1 + 1 + 1023);
  EXPECT_EQ(state.checks, 2);  // the 511th and the 1023rd
}

TEST_F(LoopKernelsTest, KernelErrorsAreThePlainWalksErrors) {
  struct error_case {
    const char* name;
    std::function<stmt_type*()> body;
    const char* message;
  };
  const std::vector<error_case> cases = {
      {"an uninitialised left operand",
       [&] { return b.Assign(x, Bin(scalar_multiply, Id(unset), Id(x))); }, "Cannot access uninitialized scalar."},
      {"an uninitialised operand after an operand node",
       [&] { return b.Assign(x, Bin(scalar_add, Bin(scalar_multiply, Id(x), Id(x)), Id(unset))); },
       "Cannot access uninitialized scalar."},
      {"an uninitialised operand of a comparison",
       [&] { return b.If(Bin(scalar_less_than, Id(unset), Real(2.0f)), {}); }, "Cannot access uninitialized scalar."},
      {"an integer divisor of zero", [&] { return b.Assign(n, Bin(integer_mod, Id(i), Bin(integer_subtract, Id(i), Int(3)))); },
       "Cannot divide by zero."},
      {"a scalar divisor of zero",
       [&] { return b.Assign(y, Bin(scalar_divide, Real(1.0f), b.Unary(integer_to_scalar, Bin(integer_subtract, Id(i), Int(3))))); },
       "Cannot divide by zero."},
  };
  for (const error_case& c : cases) {
    stmt_type* body = Placed(c.body());
    run_state state = Expect_same_runs(c.name, {b.For(i, Int(1), Int(900), {b.Assign(j, Id(i)), body})});
    EXPECT_EQ(state.outcome.ending, runtimetest::Ending::applet_error) << c.name;
    EXPECT_EQ(state.outcome.message, c.message) << c.name;
    EXPECT_EQ(state.current, body) << c.name;
  }
}

// The most negative value divided and taken modulo -1 (a divisor the loop computes) and negated inside a
// kernel gives what the plain walk gives: the value itself, 0 and the value itself.
TEST_F(LoopKernelsTest, QuotientsByMinusOneOfTheMostNegativeValueWrap) {
  expr_type* minus_one = Bin(integer_subtract, Id(i), Int(2));
  expr_type* negated_one = b.Unary(integer_negate, Id(i));
  stmt_type* loop = b.For(i, Int(1), Int(1),
                          {b.Assign(j, Bin(integer_divide, Id(n), minus_one)),
                           b.Assign(j, Bin(integer_add, Id(j), Bin(integer_mod, Id(n), Id(i)))),
                           b.Assign(j, Bin(integer_add, Id(j), Bin(integer_mod, Id(n), negated_one))),
                           b.Assign(n, b.Unary(integer_negate, Id(n)))});
  run_state state = Expect_same_runs("the most negative value", {b.Assign(n, Int(INT32_MIN)), loop});
  EXPECT_EQ(state.outcome.ending, runtimetest::Ending::returned);
  EXPECT_EQ(state.globals[1].value.word, INT32_MIN);  // j
  EXPECT_EQ(state.globals[2].value.word, INT32_MIN);  // n
}

}  // namespace
