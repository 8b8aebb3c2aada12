// Addresses of array elements whose subscripts run code: the array must stay reachable meanwhile.
#include <string>

#include "interpret_support.h"
#include "interpreter/direct_values.h"

namespace {

using runtimetest::Ending;
using runtimetest::InterpretTest;

class ElementAddresses : public InterpretTest {};

// An element of an array of objects whose subscript drops the array's last variable and collects garbage:
// the element's address holds the array, so the object in it must survive the collection.
TEST_F(ElementAddresses, AnObjectInAnArrayThatOnlyTheElementAddressHoldsSurvivesACollectionInTheSubscript) {
  decl_type* cell = b.Begin_class("cell");
  decl_type* tag = b.Field(integer_decl, "tag");
  b.End_class();
  decl_type* all = b.Var(array_decl, "all");
  decl_type* t = b.Var(struct_decl, "t");
  decl_type* drop = b.Begin_code(question, "drop");
  b.Body({b.Assign(all, b.Nil(nil_array)), New_stmt(renew_struct_stmt), b.Answer(integer_answer, b.Int(1))});
  b.End_code();
  b.Main({b.Dim(all, b.New_array(struct_array_dim, b.Bounds({{1, 1}}))), b.New(t, b.New_object(cell)),
          b.Assign(integer_assign, b.Field_of(b.Id(t), tag), b.Int(7)),
          b.Assign(struct_ptr_assign, b.Element(struct_array_deref, b.Id(all), {b.Int(1)}), b.Id(t)),
          b.Assign(t, b.Nil(nil_struct)),
          b.Write(integer_write, b.Field_of(b.Element(struct_array_deref, b.Id(all), {b.Fn(drop, {})}), tag))});
  for (bool direct : {true, false}) {
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::returned) << direct << ": " << outcome.output;
    EXPECT_EQ(outcome.output, "7") << direct;
  }
}

// Recursive questions whose answer is an element with a last subscript that calls the question again: the
// inner evaluation of the same element must not change the outer one's first subscript. With two subscripts,
// and with ten (more than are kept without an allocation).
TEST_F(ElementAddresses, ASubscriptThatEvaluatesTheSameElementAgainKeepsTheOuterSubscripts) {
  decl_type* narrow = b.Var(array_decl, "narrow");
  decl_type* wide = b.Var(array_decl, "wide");
  decl_type* i = b.Var(integer_decl, "i");
  decl_type* j = b.Var(integer_decl, "j");
  // f(n) = 1 for n <= 0, else the element [n, f(n - 1)] of the array, whose elements are row + column.
  auto make_question = [&](const char* name, decl_type* array, bool ten) {
    decl_type* f = b.Begin_code(question, name);
    decl_type* n = b.Param(integer_decl, "n");
    decl_type* less = b.Var(integer_decl, "less");
    expr_type* inner = b.Fn(f, {b.Arg(less)});
    expr_type* element =
        ten ? b.Element(integer_array_deref, b.Id(array),
                        {b.Id(n), b.Int(1), b.Int(1), b.Int(1), b.Int(1), b.Int(1), b.Int(1), b.Int(1), b.Int(1), inner})
            : b.Element(integer_array_deref, b.Id(array), {b.Id(n), inner});
    b.Body({b.If(b.Binary(integer_less_equal, b.Id(n), b.Int(0)), {b.Answer(integer_answer, b.Int(1))}),
            b.Assign(less, b.Binary(integer_subtract, b.Id(n), b.Int(1))), b.Answer(integer_answer, element)});
    b.End_code();
    return f;
  };
  decl_type* f_narrow = make_question("f_narrow", narrow, false);
  decl_type* f_wide = make_question("f_wide", wide, true);
  expr_type* sum = b.Binary(integer_add, b.Id(i), b.Id(j));
  b.Main({b.Dim(narrow, b.New_array(integer_array_dim, b.Bounds({{1, 2}, {1, 4}}))),
          b.Dim(wide, b.New_array(integer_array_dim, b.Bounds({{1, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
                                                                {1, 1}, {1, 1}, {1, 1}, {1, 4}}))),
          b.For(i, b.Int(1), b.Int(2),
                {b.For(j, b.Int(1), b.Int(4),
                       {b.Assign(integer_assign, b.Element(integer_array_deref, b.Id(narrow), {b.Id(i), b.Id(j)}), sum),
                        b.Assign(integer_assign,
                                 b.Element(integer_array_deref, b.Id(wide),
                                           {b.Id(i), b.Int(1), b.Int(1), b.Int(1), b.Int(1), b.Int(1), b.Int(1),
                                            b.Int(1), b.Int(1), b.Id(j)}),
                                 b.Binary(integer_add, b.Id(i), b.Id(j)))})}),
          b.Write(integer_write, b.Fn(f_narrow, {b.Int(2)})), b.Write(integer_write, b.Fn(f_wide, {b.Int(2)}))});
  // f(1) = [1, 1] = 2 and f(2) = [2, 2] = 4; [1, 2] = 3 if the inner call's row were taken.
  for (bool direct : {true, false}) {
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::returned) << direct << ": " << outcome.output;
    EXPECT_EQ(outcome.output, "44") << direct;
  }
}

}  // namespace
