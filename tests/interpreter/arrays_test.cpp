// Arrays at run time: layout, creation with its limits, element access, dimension limits and strings.
#include "interpreter/arrays.h"

#include <string>

#include "array_nodes.h"
#include "interpreter/handles.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"
#include "tree_builder.h"

namespace {

using runtimetest::Ending;
using runtimetest::Expect_applet_error;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// Checks how arrays lie in handles and what stops the run when they are made or used wrongly.
// Entries count from 1 and begin with three header entries per dimension, the last two being its
// min and max. The first of the three holds the number of the first element entry for the
// outermost dimension, and for the others the count of elements from that dimension inward.
// Creation writes this header and element access relies on it, so a layout change affects both.
// The Eval_new tests pop their arrays off the operand stack and then hold the reference.
class ArraysTest : public RuntimeTest {
 protected:
  int32_t Header(int32_t h, long entry) { return Get_handle_heap_index(h, entry); }

  // What an element access prints and reports when it stops the run.
  runtimetest::Outcome Deref_outcome(int32_t h, array_index_list_type* subscripts) {
    return Outcome_of([&] { Deref_array(h, subscripts, 1); });
  }

  Array_nodes nodes_;
};

TEST_F(ArraysTest, TheHeaderDescribesEveryDimension) {
  int32_t h = New_array(nodes_.Bounds({{1, 3}, {0, 4}}), 1);
  EXPECT_EQ(Get_handle_size(h), 21);
  // Elements start at entry 7, and a row has 5 of them. Subscripts 2, 3 therefore give 7 + (2 - 1)
  // * 5 + (3 - 0) = 15, and a subscript left out counts as the start of its dimension.
  int32_t expected[] = {7, 1, 3, 5, 0, 4};
  for (long entry = 1; entry <= 6; entry++) EXPECT_EQ(Header(h, entry), expected[entry - 1]) << entry;
  EXPECT_EQ(Deref_array(h, nodes_.Indices(2, {2, 3}), 1), 15);
  EXPECT_EQ(Deref_array(h, nodes_.Indices(2, {1, 0}), 1), 7);
  EXPECT_EQ(Deref_array(h, nodes_.Indices(2, {3, 4}), 1), 21);
  EXPECT_EQ(Deref_array(h, nodes_.Indices(2, {2}), 1), 12);  // the first entry of row 2
}

TEST_F(ArraysTest, ThreeDimensionsOfWideElements) {
  int32_t h = New_array(nodes_.Bounds({{1, 2}, {1, 3}, {1, 4}}), 2);
  // Nine header entries come before 2 * 3 * 4 = 24 elements of two entries. Entry 4 holds 3 * 4 =
  // 12, the elements passed by one step of the first subscript. Such counts are in elements, not
  // entries, so the element size is multiplied in only when the entry number is worked out.
  EXPECT_EQ(Get_handle_size(h), 9 + 2 * 24);
  EXPECT_EQ(Header(h, 1), 10);
  EXPECT_EQ(Header(h, 4), 12);
  EXPECT_EQ(Header(h, 7), 4);
  EXPECT_EQ(Deref_array(h, nodes_.Indices(3, {2, 3, 4}), 2), 10 + 2 * (12 + 2 * 4 + 3));
  EXPECT_EQ(Array_min(h, 2), 1);
  EXPECT_EQ(Array_max(h, 1), 3);
  EXPECT_EQ(Array_num(h, 2), 4);
}

TEST_F(ArraysTest, RowArraysAndTheirBoundsCheck) {
  int32_t h = New_row_array(1, 2, 3);  // a vector array
  EXPECT_EQ(Get_handle_size(h), 9);
  EXPECT_EQ(Header(h, 1), 4);
  EXPECT_EQ(Deref_row_array(h, 2, 3), 7);
  runtimetest::Outcome outcome = Outcome_of([&] { Deref_row_array(h, 3, 3); });
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(outcome.output,
            "Cannot access element 3\nof an array with min = 1, max = 2.\nStopped!\nArray index out of range.\n");
  Expect_applet_error([] { Deref_row_array(0, 1, 1); }, "Tried to use a object with value \"none\".");
}

TEST_F(ArraysTest, EmptyAndNegativeCountsGiveNil) {
  EXPECT_EQ(New_row_array(1, 0, 1), 0);
  // One empty dimension makes the whole count 0, so the result is nil however large the other
  // dimension is.
  EXPECT_EQ(New_array(nodes_.Bounds({{1, 1000000}, {5, 4}}), 1), 0);
  EXPECT_EQ(New_array(nodes_.Bounds({}), 1), 0);
  EXPECT_EQ(New_array(nullptr, 1), 0);
  Expect_applet_error([] { New_row_array(1, -1, 1); }, "Invalid array bounds.");
  // The count is 2 * -1 = -2, and a negative product is refused where a zero one gives nil.
  Expect_applet_error([this] { New_array(nodes_.Bounds({{1, 2}, {3, 1}}), 1); }, "Invalid array bounds.");
  EXPECT_EQ(MaxHandles, 64);
  EXPECT_EQ(FirstFreeHandle, 1);  // nothing was allocated
}

TEST_F(ArraysTest, CountsBeyondAHandleStopTheRun) {
  Expect_applet_error([] { New_row_array(1, INT32_MAX, 1); }, "Array too large.");
  // This range holds 2^32 elements, a count that would wrap to 0 in 32 bits and pass for an empty
  // array.
  Expect_applet_error([] { New_row_array(INT32_MIN, INT32_MAX, 1); }, "Array too large.");
  Expect_applet_error([this] { New_array(nodes_.Bounds({{1, 2000}, {1, 2000}, {1, 2000}}), 3); },
                      "Array too large.");
  // 65536 to the fourth power is 2^64, which wraps to 0 even in 64 bits. The limit has to be
  // applied while the product is built up, or this array would come out as nil.
  Expect_applet_error([this] { New_array(nodes_.Bounds({{1, 65536}, {1, 65536}, {1, 65536}, {1, 65536}}), 1); },
                      "Array too large.");
}

TEST_F(ArraysTest, TwoNegativeSizesMakeOneElementThatNoSubscriptReaches) {
  // Each dimension counts -1, and -1 * -1 = 1, so the array gets 6 header entries and one element.
  // No subscript is both at least 3 and at most 1, so each access stops at the first dimension.
  int32_t h = New_array(nodes_.Bounds({{3, 1}, {7, 5}}), 1);
  ASSERT_NE(h, 0);
  EXPECT_EQ(Get_handle_size(h), 7);
  for (int32_t i : {1, 2, 3}) {
    runtimetest::Outcome outcome = Deref_outcome(h, nodes_.Indices(2, {i, 5}));
    EXPECT_EQ(outcome.ending, Ending::applet_error);
    EXPECT_EQ(outcome.output, "Cannot access element " + std::to_string(i) +
                                  "\nof an array with min = 3, max = 1.\nStopped!\nArray index out of range.\n");
  }
}

TEST_F(ArraysTest, SubscriptsOutOfRangeAndNilArraysStopTheRun) {
  int32_t h = New_array(nodes_.Bounds({{1, 10}}), 1);
  runtimetest::Outcome outcome = Deref_outcome(h, nodes_.Indices(1, {0}));
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(outcome.output,
            "Cannot access element 0\nof an array with min = 1, max = 10.\nStopped!\nArray index out of range.\n");
  Expect_applet_error([this] { Deref_array(0, nodes_.Indices(1, {1}), 1); }, "Cannot dereference a nil array.");
  // Wide elements cannot move an entry number beyond 32 bits.
  Expect_applet_error([&] { Deref_array(h, nodes_.Indices(1, {10}), INT32_MAX); }, "Array index out of range.");
}

// A handle whose first entries are not a one-dimensional header is read entry by entry, which reports it.
TEST_F(ArraysTest, AHandleWithoutAHeaderIsReported) {
  // Entry 3, where the max belongs, lies outside this handle. In the second handle the header
  // entries exist but hold integers instead of heap indexes, so a different error is reported.
  int32_t short_handle = New_handle(2);
  Set_handle_heap_index(short_handle, 1, 3);
  Set_handle_heap_index(short_handle, 2, 1);
  Expect_applet_error([&] { Deref_array(short_handle, nodes_.Indices(1, {1}), 1); },
                      "Tried to get data outside of a handle's valid range.");
  int32_t integers = New_handle(4);
  for (long entry = 1; entry <= 3; entry++) Set_handle_integer(integers, entry, 1);
  runtimetest::Expect_internal_error([&] { Deref_array(integers, nodes_.Indices(1, {1}), 1); },
                                     "Cannot access uninitialized heap index element.");
}

TEST_F(ArraysTest, TheNilArrayHasNoElements) {
  EXPECT_EQ(Array_num(0, 0), 0);
  // Nil has no header to read, so even dimension 3 gives the empty range 1 to 0.
  EXPECT_EQ(Array_min(0, 3), 1);
  EXPECT_EQ(Array_max(0, 0), 0);
  long min = 0, max = 0;
  Get_array_limits(0, 0, &min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 0);
}

TEST_F(ArraysTest, StringsAreCharElements) {
  std::string text = "unchanged";
  Get_string(&text, 0);
  EXPECT_EQ(text, "");
  Expect_applet_error([] { Set_string(0, ""); }, "Tried to use a object with value \"none\".");
  int32_t h = New_row_array(1, 5, 1);
  Set_string(h, "hello");
  Get_string(&text, h);
  EXPECT_EQ(text, "hello");
  Set_string(h, "HE");
  Get_string(&text, h);
  EXPECT_EQ(text, "HEllo");  // the elements after the text stay
  Expect_applet_error([&] { Set_string(h, "too long"); }, "Tried to set data outside of a handle's valid range.");
  int32_t partial = New_row_array(1, 3, 1);
  // Only the first of three characters is set, so reading the whole string fails on an unset
  // element.
  Set_handle_char(partial, 4, 'x');
  Expect_applet_error([&] { Get_string(&text, partial); }, "Cannot access uninitialized char element.");
}

TEST_F(ArraysTest, NewArraysArePushedWithTheirElementsSetUp) {
  Eval_new_integer_row_array(1, 2);
  int32_t numbers = Pop_handle_operand();
  EXPECT_EQ(Handle_ref_count(numbers), 1);
  // Integer elements stay unset until assigned, so the first one, entry 4 at index 3 of data,
  // still has error_kind. The code, reference, array and struct elements below start out as null,
  // 0 or nil instead.
  EXPECT_EQ(handles[numbers].data[3].kind, error_kind);
  Eval_new_code_row_array(1, 2);
  int32_t codes = Pop_handle_operand();
  EXPECT_EQ(Get_handle_size(codes), 7);
  for (long e : {4, 6}) {
    EXPECT_EQ(Get_handle_code(codes, e), nullptr);
    EXPECT_EQ(Get_handle_stack_index(codes, e + 1), 0);
  }
  Eval_new_reference_array(nodes_.Bounds({{0, 1}, {0, 1}}));
  int32_t references = Pop_handle_operand();
  for (long e = 7; e <= 10; e++) EXPECT_EQ(Get_handle_stack_index(references, e), 0);
  Eval_new_array_row_array(1, 2, nullptr);
  int32_t arrays = Pop_handle_operand();
  EXPECT_EQ(Get_handle_handle(arrays, 5), 0);
  Eval_new_struct_array(nodes_.Bounds({{1, 1}}), nullptr);
  EXPECT_EQ(Get_handle_memref(Peek_handle_operand(), 4), 0);
  Pop_handle_operand();
  Eval_new_vector_row_array(1, 0);
  EXPECT_EQ(Pop_handle_operand(), 0);
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(ArraysTest, EachElementEvaluatesItsOwnExpression) {
  int32_t shared = New_handle(1);
  Eval_new_array_array(nodes_.Bounds({{1, 3}}), nodes_.Base(shared));
  int32_t outer = Pop_handle_operand();
  EXPECT_EQ(Handle_ref_count(shared), 4);  // one reference per element
  for (long e = 4; e <= 6; e++) EXPECT_EQ(Get_handle_handle(outer, e), shared);

  TreeBuilder builder;
  builder.Begin_class("point");
  type_type* point = builder.End_class();
  // make is evaluated anew for each element, so the two entries hold different objects, where
  // nodes_.Base above gave one shared handle.
  expr_type* make = nodes_.Expr(struct_new);
  make->new_struct.type = point;
  Eval_new_struct_row_array(1, 2, make);
  int32_t objects = Pop_handle_operand();
  int32_t first = Get_handle_memref(objects, 4), second = Get_handle_memref(objects, 5);
  EXPECT_NE(first, second);
  EXPECT_EQ(Get_memref_type(first, 1), point);
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(ArraysTest, StaticStructElementsLieInlineAndAreInitialisedInPlace) {
  TreeBuilder builder;
  builder.Begin_class("pair");
  type_type* pair = builder.End_class();
  pair->is_static = true;
  // Each element takes data_size entries inside the array itself, so the types stand at 4 and 4 +
  // 3 = 7, and the handle has 3 + 2 * 3 = 9 entries. A size of 0 is refused as a bounds error.
  pair->data_size = 3;
  Eval_new_static_struct_row_array(1, 2, pair, nullptr);
  int32_t h = Pop_handle_operand();
  EXPECT_EQ(Get_handle_size(h), 3 + 6);
  EXPECT_EQ(Get_handle_type(h, 4), pair);
  EXPECT_EQ(Get_handle_type(h, 7), pair);
  pair->data_size = 0;
  Expect_applet_error([&] { Eval_new_static_struct_row_array(1, 2, pair, nullptr); }, "Invalid array bounds.");
}

TEST_F(ArraysTest, AnEmptyElementListGivesNilWithoutFilling) {
  Eval_integer_expr_array(nodes_.Bounds({{1, 0}}), nodes_.Expr(integer_lit));
  EXPECT_EQ(Pop_handle_operand(), 0);
}

TEST_F(ArraysTest, LimitsOfAnExpressionReleaseTheHandleTheyEvaluate) {
  int32_t h = New_array(nodes_.Bounds({{2, 5}, {-1, 1}}), 1);
  expr_type* base = nodes_.Base(h);
  EXPECT_EQ(Eval_array_min(base, 0), 2);
  EXPECT_EQ(Eval_array_max(base, 1), 1);
  EXPECT_EQ(Eval_array_num(base, 1), 3);
  long min = 0, max = 0;
  Eval_array_limits(base, 0, &min, &max);
  EXPECT_EQ(min, 2);
  EXPECT_EQ(max, 5);
  // A row of a two-dimensional array stands for the array, one dimension on.
  expr_type* row = nodes_.Expr(integer_array_deref);
  row->array_deref.array = base;
  // Only one of two subscripts is given, so dimension 0 of the row is dimension 1 of the array, -1
  // to 1, and its min is -1.
  row->array_deref.indices = nodes_.Indices(2, {3});
  EXPECT_EQ(Eval_array_min(row, 0), -1);
  EXPECT_EQ(Eval_array_num(nodes_.Expr(nil_array), 0), 0);
  EXPECT_EQ(Handle_ref_count(h), 1);
}

}  // namespace
