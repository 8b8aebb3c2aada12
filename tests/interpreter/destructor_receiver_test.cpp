// A destructor that drops its own receiver and then starts a collection: the object it runs on must stay
// alive until the destructor returns, then be destroyed once.
#include <string>

#include "interpret_support.h"
#include "interpreter/direct_values.h"

namespace {

using runtimetest::Ending;
using runtimetest::InterpretTest;

using DestructorReceiver = InterpretTest;

// The destructor clears its receiver variable, the only holder of the object, and collects garbage, once
// (the flag stops a second destruction from doing it again). The object holds an array, which must be
// released exactly once.
TEST_F(DestructorReceiver, AnObjectWhoseDestructorDropsItsReceiverAndCollectsIsDestroyedOnce) {
  decl_type* armed = b.Var(boolean_decl, "armed");
  decl_type* t = b.Var(struct_decl, "t");
  decl_type* cell = b.Begin_class("cell");
  decl_type* tag = b.Field(integer_decl, "tag");
  decl_type* row = b.Field(array_decl, "row");
  decl_type* end = b.Begin_code(destructor, "end");
  b.Body({b.Write_string("end "), b.Write(integer_write, b.Id(tag)),
          b.If(b.Id(armed), {b.Assign(armed, b.Bool(false)), b.Assign(b.Self(), b.Nil(nil_struct)),
                             New_stmt(renew_struct_stmt)}),
          b.Write_string(" ")});
  b.End_code();
  b.End_class()->destructor = end->code;
  row->data.new_expr = b.New_array(integer_array_dim, b.Bounds({{1, 3}}));
  b.Main({b.Assign(armed, b.Bool(true)), b.New(t, b.New_object(cell)),
          b.Assign(integer_assign, b.Field_of(b.Id(t), tag), b.Int(7)), b.Assign(t, b.Nil(nil_struct)),
          New_stmt(renew_struct_stmt), b.Write_string("done")});
  for (bool direct : {true, false}) {  // the common statements in line, and the general path
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::returned) << direct << ": " << outcome.output << outcome.message;
    EXPECT_EQ(outcome.output, "end 7 done") << direct;
    EXPECT_EQ(runtimetest::Handles_in_use(), 0) << direct;
  }
}

}  // namespace
