// Statements and expressions together with method calls, in whole programs: arguments over the caller's
// variables, nested procedures, short-circuit logic around calls, and returns out of loops.
#include "exec_test_support.h"
#include "interpret_support.h"
#include "interpreter/operand_stack.h"

namespace {

using runtimetest::InterpretTest;

class ExecCalls : public InterpretTest {
 protected:
  // A verb that writes its integer parameter and a blank.
  decl_type* Show() {
    decl_type* show = b.Begin_code(verb, "show");
    decl_type* x = b.Param(integer_decl, "x");
    b.Body({b.Write(integer_write, b.Id(x)), b.Write_string(" ")});
    b.End_code();
    return show;
  }
};

// Arguments are evaluated in the callee's frame: the caller's locals are one dynamic link away.
TEST_F(ExecCalls, ArgumentsAreExpressionsOverTheCallersLocals) {
  decl_type* show = Show();
  decl_type* outer = b.Begin_code(verb, "outer");
  decl_type* p = b.Var(integer_decl, "p");
  decl_type* q = b.Var(integer_decl, "q");
  b.Body({b.Assign(p, b.Int(5)), b.Assign(q, b.Int(7)),
          b.Call(show, {b.Binary(integer_add, b.Binary(integer_multiply, b.Arg(p), b.Arg(q)), b.Arg(p))}),
          b.Call(show, {b.Arg(q)})});
  b.End_code();
  b.Main({b.Call(outer, {})});
  EXPECT_EQ(Output(), "40 7 ");
}

// A procedure declared inside another reads the enclosing procedure's locals through its static link, and
// the arguments of a call to it reach the caller's frame through the callee's dynamic link first.
TEST_F(ExecCalls, NestedProceduresReachEnclosingLocalsThroughTheirStaticLinks) {
  decl_type* outer = b.Begin_code(verb, "outer");
  decl_type* v = b.Var(integer_decl, "v");
  decl_type* inner = b.Begin_code(verb, "inner");
  decl_type* k = b.Param(integer_decl, "k");
  b.Body({b.Write(integer_write, b.Binary(integer_add, b.Id(v), b.Id(k))), b.Write_string(" ")});
  b.End_code();
  decl_type* relay = b.Begin_code(verb, "relay");
  decl_type* w = b.Param(integer_decl, "w");
  b.Body({b.Call(inner, {b.Binary(integer_add, b.Binary(integer_multiply, b.Arg(w), b.Int(10)), b.Arg(v))})});
  b.End_code();
  b.Body({b.Assign(v, b.Int(3)), b.Call(inner, {b.Arg(v)}), b.Call(relay, {b.Int(2)})});
  b.End_code();
  b.Main({b.Call(outer, {})});
  EXPECT_EQ(Output(), "6 26 ");  // v + v, then v + (w * 10 + v): v seen from relay's arguments too
}

// Each activation of a recursive question passes its own local to the next one.
TEST_F(ExecCalls, ARecursiveQuestionPassesItsOwnLocal) {
  decl_type* fact = b.Begin_code(question, "fact");
  decl_type* n = b.Param(integer_decl, "n");
  decl_type* less = b.Var(integer_decl, "less");
  b.Body({b.If(b.Binary(integer_less_equal, b.Id(n), b.Int(1)), {b.Answer(integer_answer, b.Int(1))}),
          b.Assign(less, b.Binary(integer_subtract, b.Id(n), b.Int(1))),
          b.Answer(integer_answer, b.Binary(integer_multiply, b.Id(n), b.Fn(fact, {b.Arg(less)})))});
  b.End_code();
  b.Main({b.Write(integer_write, b.Fn(fact, {b.Int(6)}))});
  EXPECT_EQ(Output(), "720");
}

TEST_F(ExecCalls, AndAndOrCallTheirRightOperandOnlyWhenItDecides) {
  decl_type* g = b.Var(integer_decl, "g");
  g->data.init_stmt = b.Assign(g, b.Int(0));
  decl_type* bump = b.Begin_code(question, "bump");
  b.Body({b.Assign(g, b.Binary(integer_add, b.Id(g), b.Int(1))), b.Answer(boolean_answer, b.Bool(true))});
  b.End_code();
  auto show_g = [&] { return b.Write(integer_write, b.Id(g)); };
  b.Main({b.If(b.Binary(and_op, b.Bool(false), b.Fn(bump, {})), {}), show_g(),
          b.If(b.Binary(or_op, b.Bool(true), b.Fn(bump, {})), {}), show_g(),
          b.If(b.Binary(and_if_op, b.Bool(false), b.Fn(bump, {})), {}), show_g(),
          b.If(b.Binary(and_op, b.Bool(true), b.Fn(bump, {})), {}), show_g()});
  EXPECT_EQ(Output(), "0012");
  EXPECT_EQ(Operand_stack_height(), 0);
}

// The return ends the loop and the callee's body; the callee's local array is still released, and the
// caller goes on.
TEST_F(ExecCalls, AReturnInsideALoopStillReleasesTheMethodsLocals) {
  decl_type* work = b.Begin_code(verb, "work");
  decl_type* local = b.Var(array_decl, "local");
  decl_type* i = b.Var(integer_decl, "i");
  b.Body({b.Dim(local, b.New_array(integer_array_dim, b.Bounds({{1, 3}}))),
          b.For(i, b.Int(1), b.Int(10), {b.Write(integer_write, b.Id(i)),
                                         b.If(b.Binary(integer_equal, b.Id(i), b.Int(3)), {b.Return()})}),
          b.Write_string("not reached")});
  b.End_code();
  b.Main({b.Call(work, {}), b.Write_string(" after")});
  EXPECT_EQ(Output(), "123 after");
  EXPECT_EQ(runtimetest::Handles_in_use(), 0);
}

}  // namespace
