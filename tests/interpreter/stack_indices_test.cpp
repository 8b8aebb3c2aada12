// Variables whose stack index lies at the top of the 32-bit range, as a damaged applet may give them: every
// fast path (direct reads, direct stores, loop kernels, the plain for loop) reports the index as the general
// path does, and none of them computes past the index's range.
#include <climits>
#include <functional>
#include <string>

#include "exec_test_support.h"
#include "interpreter/direct_values.h"

namespace {

using exectest::ExecTest;

class StackIndicesTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    i = b.Var(integer_decl);
    x = b.Var(scalar_decl);
    far_integer = b.Var(integer_decl);
    far_scalar = b.Var(scalar_decl);
    Open_globals();
  }

  // A global read or named at stack index s.
  expr_type* At(decl_type* v, int32_t s) {
    expr_type* e = b.Id(v);
    e->global_index = s;
    return e;
  }

  decl_type *i, *x, *far_integer, *far_scalar;
};

TEST_F(StackIndicesTest, IndicesAtTheTopOfTheRangeAreReportedOutsideTheStack) {
  struct index_case {
    const char* name;
    std::function<void(int32_t s)> body;
  };
  const index_case cases[] = {
      {"an integer read", [&](int32_t s) { Integer(At(far_integer, s)); }},
      {"an integer operand", [&](int32_t s) { Integer(b.Binary(integer_add, At(far_integer, s), b.Int(1))); }},
      {"a scalar operand", [&](int32_t s) { Scalar(b.Binary(scalar_add, At(far_scalar, s), b.Scalar(1))); }},
      {"an integer comparison", [&](int32_t s) { Boolean(b.Binary(integer_less_than, At(far_integer, s), b.Int(1))); }},
      {"an integer store", [&](int32_t s) { Run({b.Assign(integer_assign, At(far_integer, s), b.Int(1))}); }},
      {"a for counter",
       [&](int32_t s) {
         far_integer->data.var_expr->global_index = s;
         Run({b.For(far_integer, b.Int(1), b.Int(2), {b.Assign(i, b.Int(1))})});
       }},
      {"a loop kernel operand",
       [&](int32_t s) {
         Run({b.While(b.Binary(integer_less_than, b.Id(i), b.Int(3)),
                      {b.Assign(i, b.Binary(integer_add, b.Id(i), b.Int(1))),
                       b.Assign(x, b.Binary(scalar_add, At(far_scalar, s), b.Scalar(1)))})});
       }},
      {"a loop kernel target",
       [&](int32_t s) {
         Run({b.While(b.Binary(integer_less_than, b.Id(i), b.Int(3)),
                      {b.Assign(i, b.Binary(integer_add, b.Id(i), b.Int(1))),
                       b.Assign(integer_assign, At(far_integer, s), b.Id(i))})});
       }},
  };
  for (int32_t s : {INT32_MAX, INT32_MAX - 1}) {
    std::string message = "Tried to use stack index " + std::to_string(s) + " outside of the stack.";
    for (bool direct : {true, false}) {
      for (const index_case& c : cases) {
        Set_global_integer(Index(i), 0);
        direct_evaluation = direct;
        runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { c.body(s); });
        direct_evaluation = true;
        EXPECT_EQ(outcome.ending, runtimetest::Ending::internal_error) << c.name << ", " << s << ", " << direct;
        EXPECT_EQ(outcome.message, message) << c.name << ", " << s << ", " << direct;
      }
    }
  }
}

}  // namespace
