// Integer functions run as kernels against the same calls walked plainly: the output, the statements counted
// for the event check, the checks made and the state a run leaves must all come out the same.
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

}  // namespace
