// Integer functions run as kernels against the same calls walked plainly: the output, the statements counted
// for the event check, the checks made and the state a run leaves must all come out the same.
#include <cstdint>
#include <vector>

#include "interpret_support.h"
#include "interpreter/direct_values.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"

namespace {

using runtimetest::InterpretTest;

int checks_made = 0;
void Count_check() { checks_made++; }

// What a run leaves behind.
struct run_state {
  std::string output;
  int32_t counter;
  int checks;
  addr_type cached;
  int32_t calls_open;
};

class FunctionKernelsTest : public InterpretTest {
 protected:
  void TearDown() override {
    direct_evaluation = true;
    Init_event_counter();
    InterpretTest::TearDown();
  }

  // Runs the program from a fresh counter, with or without the direct evaluators (and so the kernels).
  run_state Run_with(bool direct) {
    Init_event_counter();
    event_check = Count_check;
    checks_made = 0;
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    return {outcome.output + outcome.message, event_counter, checks_made, addr_cache, call_stack_height};
  }

  void Expect_same_runs() {
    run_state plain = Run_with(false);
    run_state kernel = Run_with(true);
    EXPECT_EQ(kernel.output, plain.output);
    EXPECT_EQ(kernel.counter, plain.counter);
    EXPECT_EQ(kernel.checks, plain.checks);
    EXPECT_GT(plain.checks, 0);
    EXPECT_EQ(kernel.cached.kind, plain.cached.kind);
    EXPECT_EQ(kernel.cached.index, plain.cached.index);
    EXPECT_EQ(kernel.calls_open, plain.calls_open);
  }
};

// A recursive question that counts its calls in a global, called inside expressions and conditions, from a
// loop and from the main statements: every statement of every call is counted once.
TEST_F(FunctionKernelsTest, RecursiveCallsCountEveryStatementAsThePlainWalk) {
  decl_type* calls = b.Var(integer_decl, "calls");
  calls->data.init_stmt = b.Assign(calls, b.Int(0));
  decl_type* fib = b.Begin_code(question, "fib");
  decl_type* n = b.Param(integer_decl, "n");
  b.Body({b.Assign(calls, b.Binary(integer_add, b.Id(calls), b.Int(1))),
          b.If(b.Binary(integer_less_than, b.Id(n), b.Int(2)), {b.Answer(integer_answer, b.Id(n))}),
          b.Answer(integer_answer, b.Binary(integer_add, b.Fn(fib, {b.Binary(integer_subtract, b.Arg(n), b.Int(1))}),
                                            b.Fn(fib, {b.Binary(integer_subtract, b.Arg(n), b.Int(2))})))});
  b.End_code();
  decl_type* i = b.Var(integer_decl, "i");
  decl_type* sum = b.Var(integer_decl, "sum");
  b.Main({b.Assign(sum, b.Int(0)),
          b.For(i, b.Int(1), b.Int(9),
                {b.If(b.Binary(integer_greater_than, b.Fn(fib, {b.Id(i)}), b.Int(10)),
                      {b.Assign(sum, b.Binary(integer_add, b.Id(sum), b.Fn(fib, {b.Id(i)})))})}),
          b.Write(integer_write, b.Id(sum)), b.Write_string(" "), b.Write(integer_write, b.Id(calls))});
  Expect_same_runs();
}

// An error deep in the recursion leaves the same message and the same open calls.
TEST_F(FunctionKernelsTest, AnErrorInsideAKernelStopsAsThePlainWalk) {
  decl_type* down = b.Begin_code(question, "down");
  decl_type* n = b.Param(integer_decl, "n");
  b.Body({b.Answer(integer_answer,
                   b.Binary(integer_add, b.Binary(integer_divide, b.Int(100), b.Id(n)),
                            b.Fn(down, {b.Binary(integer_subtract, b.Arg(n), b.Int(1))})))});
  b.End_code();
  b.Main({b.Write(integer_write, b.Fn(down, {b.Int(700)}))});
  Expect_same_runs();
}

// A global whose stack index lies at the top of the 32-bit range, as a damaged applet may give it, is
// reported outside the stack as the plain walk reports it.
TEST_F(FunctionKernelsTest, AGlobalAtTheTopOfTheIndexRangeStopsAsThePlainWalk) {
  decl_type* g = b.Var(integer_decl, "g");
  decl_type* read = b.Begin_code(question, "read");
  expr_type* far = b.Id(g);
  far->global_index = INT32_MAX - 1;
  b.Body({b.Answer(integer_answer, b.Binary(integer_add, far, b.Int(1)))});
  b.End_code();
  b.Main({b.Write(integer_write, b.Binary(integer_add, b.Fn(read, {}), b.Int(0)))});  // the call as an operand
  for (bool direct : {false, true}) {
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, runtimetest::Ending::internal_error) << direct;
    EXPECT_EQ(outcome.message, "Tried to use stack index 2147483646 outside of the stack.") << direct;
  }
}

// The arithmetic of a kernel wraps at 32 bits as the plain walk does, with its operands in parameters so that
// nothing is folded: the most negative value negated, divided and taken modulo -1, and sums and products
// past the limits.
TEST_F(FunctionKernelsTest, ArithmeticAtTheLimitsWrapsAsThePlainWalk) {
  const expr_kind_type ops[] = {integer_add, integer_subtract, integer_multiply, integer_divide, integer_mod};
  std::vector<decl_type*> fns;
  for (expr_kind_type op : ops) {
    decl_type* fn = b.Begin_code(question);
    decl_type* l = b.Param(integer_decl);
    decl_type* r = b.Param(integer_decl);
    b.Body({b.Answer(integer_answer, b.Binary(op, b.Id(l), b.Id(r)))});
    b.End_code();
    fns.push_back(fn);
  }
  decl_type* negate = b.Begin_code(question);
  decl_type* v = b.Param(integer_decl);
  b.Body({b.Answer(integer_answer, b.Unary(integer_negate, b.Id(v)))});
  b.End_code();
  const int32_t pairs[][2] = {{INT32_MIN, -1}, {INT32_MAX, 1}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}};
  for (const auto& pair : pairs) {
    for (decl_type* fn : fns) {
      // each call as an operand, so that it runs through its kernel
      expr_type* call = b.Fn(fn, {b.Int(pair[0]), b.Int(pair[1])});
      b.Main({b.Write(integer_write, b.Binary(integer_add, call, b.Int(0))), b.Write_string(" ")});
    }
    b.Main({b.Write(integer_write, b.Binary(integer_add, b.Fn(negate, {b.Int(pair[0])}), b.Int(0))),
            b.Write_string(" ")});
  }
  run_state plain = Run_with(false);
  run_state kernel = Run_with(true);
  EXPECT_EQ(kernel.output, plain.output);
  EXPECT_EQ(plain.output,
            "2147483647 -2147483647 -2147483648 -2147483648 0 -2147483648 "
            "-2147483648 2147483646 2147483647 2147483647 0 -2147483647 "
            "0 0 0 1 0 -2147483648 "
            "-1 -1 -2147483648 0 2147483647 -2147483647 ");
}

}  // namespace
