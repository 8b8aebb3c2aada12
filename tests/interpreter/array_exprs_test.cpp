// Array and struct expressions, bounds and subranges, as far as they stand on the runtime alone.
#include "interpreter/array_exprs.h"

#include "array_nodes.h"
#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"
#include "tree_builder.h"

namespace {

using runtimetest::Expect_applet_error;
using runtimetest::Expect_bad_case;
using runtimetest::Expect_internal_error;
using runtimetest::RuntimeTest;

// Builds expression nodes by hand, evaluates them and checks the handles, memrefs and bounds that
// result. Array_value and Struct_value run an evaluator and take its result off the operand stack,
// so the caller then holds the reference that was pushed. Reference counts show who else holds an
// array: a new handle starts at 1, and evaluating an expression for it adds 1 until that reference
// is released. The later tests work on bounds and subranges, which are changed in place, so the
// order of calls within a test matters.
class ArrayExprsTest : public RuntimeTest {
 protected:
  int32_t Array_value(expr_type* e) {
    Eval_array(e);
    return Pop_handle_operand();
  }

  int32_t Struct_value(expr_type* e) {
    Eval_struct(e);
    return Pop_memref_operand();
  }

  // An object of a class, its type in field 1.
  int32_t Object(type_type* type) {
    int32_t m = New_memref(1);
    Set_memref_type(m, 1, type);
    return m;
  }

  expr_type* Dim(expr_kind_type kind, std::initializer_list<std::pair<int32_t, int32_t>> bounds) {
    expr_type* e = nodes_.Expr(kind);
    e->array_dim.bounds = nodes_.Bounds(bounds);
    return e;
  }

  Array_nodes nodes_;
  TreeBuilder builder_;
};

TEST_F(ArrayExprsTest, ArrayExpressionsThatNeedNoEvaluatorPushTheirHandle) {
  EXPECT_EQ(Array_value(nodes_.Expr(nil_array)), 0);
  int32_t h = New_handle(1);
  EXPECT_EQ(Array_value(nodes_.Base(h)), h);
  EXPECT_EQ(Handle_ref_count(h), 2);  // the pushed handle owns a new reference
  expr_type* item = nodes_.Expr(element_expr);
  item->item.element = nodes_.Base(h);
  EXPECT_EQ(Array_value(item), h);
  EXPECT_EQ(Handle_ref_count(h), 3);
  Expect_bad_case([this] { Eval_array(nodes_.Expr(integer_lit)); });
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(ArrayExprsTest, DimensioningMakesArraysOfEveryElementType) {
  int32_t numbers = Array_value(Dim(double_array_dim, {{1, 3}}));
  EXPECT_EQ(Get_handle_size(numbers), 6);
  // Each dimension takes three header entries ahead of the elements, so two dimensions need 6, and
  // 2 * 2 vectors of three entries each add 12.
  int32_t vectors = Array_value(Dim(vector_array_dim, {{0, 1}, {1, 2}}));
  EXPECT_EQ(Get_handle_size(vectors), 6 + 12);
  int32_t procs = Array_value(Dim(proto_array_dim, {{1, 1}}));
  EXPECT_EQ(Get_handle_code(procs, 4), nullptr);
  EXPECT_EQ(Get_handle_stack_index(procs, 5), 0);
  expr_type* rows = Dim(array_array_dim, {{1, 2}});
  // The element expression is evaluated once for each row, so the two rows are separate arrays of
  // 4 integers; a single evaluation would put the same handle in entries 4 and 5.
  rows->array_dim.element_new_expr = Dim(integer_array_dim, {{1, 4}});
  int32_t outer = Array_value(rows);
  int32_t row1 = Get_handle_handle(outer, 4), row2 = Get_handle_handle(outer, 5);
  EXPECT_NE(row1, row2);
  EXPECT_EQ(Array_num(row2, 0), 4);
  EXPECT_EQ(Array_value(Dim(char_array_dim, {{1, 0}})), 0);
}

TEST_F(ArrayExprsTest, StructExpressionsThatNeedNoEvaluatorPushTheirMemref) {
  EXPECT_EQ(Struct_value(nodes_.Expr(nil_struct)), 0);
  builder_.Begin_class("shape");
  type_type* shape = builder_.End_class();
  int32_t m = Object(shape);
  // new_itself names only a type and finds its object through that type's base_expr, so the memref
  // has to be put there first.
  shape->base_expr->base.memref = m;
  expr_type* base = nodes_.Expr(struct_base);
  base->base.memref = m;
  EXPECT_EQ(Struct_value(base), m);
  expr_type* itself = nodes_.Expr(new_itself);
  itself->new_self_type = shape;
  EXPECT_EQ(Struct_value(itself), m);  // the type's own base expression
  type_type* colour = New_type(enum_type, nullptr);
  itself->new_self_type = colour;
  Expect_bad_case([&] { Eval_struct(itself); });
  Free_type(&colour);
  base->base.memref = 40;
  Expect_internal_error([&] { Eval_struct(base); }, "Tried to clone a free memref");
}

TEST_F(ArrayExprsTest, CastsCheckTheClassOfNonNilObjects) {
  decl_type* animal = builder_.Begin_class("animal");
  type_type* animal_type = builder_.End_class();
  builder_.Begin_class("dog", animal);
  type_type* dog = builder_.End_class();
  builder_.Begin_class("stone");
  type_type* stone = builder_.End_class();
  // The operand's memref is swapped under one cast node: nil passes without a class to check, a
  // dog passes because its class derives from animal, and a stone, which has no such parent, stops
  // the run. A passing cast gives back the same memref.
  expr_type* cast = nodes_.Expr(ptr_cast);
  cast->type_op.type = animal_type;
  expr_type* operand = nodes_.Expr(struct_base);
  cast->type_op.operand = operand;
  operand->base.memref = 0;
  EXPECT_EQ(Struct_value(cast), 0);
  operand->base.memref = Object(dog);
  EXPECT_EQ(Struct_value(cast), operand->base.memref);
  operand->base.memref = Object(stone);
  Expect_applet_error([&] { Eval_struct(cast); }, "Invalid type assignment.");
}

TEST_F(ArrayExprsTest, NewObjectsArePushedBeforeTheirFieldsAreInitialised) {
  builder_.Begin_class("node");
  type_type* node = builder_.End_class();
  node->data_size = 3;
  expr_type* make = nodes_.Expr(struct_new);
  make->new_struct.type = node;
  int32_t m = Struct_value(make);
  EXPECT_EQ(Get_memref_size(m), 3);
  EXPECT_EQ(Get_memref_type(m, 1), node);
  // A static struct is made at the address on the operand stack; nothing is pushed.
  node->is_static = true;
  int32_t storage = New_handle(3);
  // The address carries a handle reference of its own. Cloning raises the count to 2, so releasing
  // the popped address brings it back to 1; without the clone, that release would give up the
  // test's only reference.
  Push_addr_operand(Handle_addr_to_addr(Clone_handle(storage), 1));
  Eval_struct(make);
  EXPECT_EQ(Operand_stack_height(), 0);
  EXPECT_EQ(Get_handle_type(storage, 1), node);
  EXPECT_EQ(Handle_ref_count(storage), 1);  // the popped address was released
}

TEST_F(ArrayExprsTest, MissingBoundsComeFromTheArrayAndStartTheSubscript) {
  int32_t h = New_array(nodes_.Bounds({{1, 2}, {-3, 4}}), 1);
  array_bounds_list_type* list = nodes_.Bounds({{0, 0}});
  array_bounds_type* b = list->head;
  array_index_type open{};
  // b has no min or max expression, so its 0 to 0 is overwritten with the limits of the array's
  // second dimension. The subscript tied to it is set to the min, -3, which is also the return
  // value.
  b->index = &open;
  EXPECT_EQ(Eval_array_bounds_or_limits(b, nodes_.Base(h), 1), -3);
  EXPECT_EQ(b->max, 4);
  EXPECT_EQ(open.value, -3);
  EXPECT_EQ(Handle_ref_count(h), 1);
  Expect_internal_error([this, h] { Eval_array_bounds_or_limits(nullptr, nodes_.Base(h), 0); },
                        "nil array bounds");
  // Bounds without expressions keep what they hold when evaluated alone.
  Eval_array_bounds_list(list);
  EXPECT_EQ(b->min, -3);
}

TEST_F(ArrayExprsTest, ASourceSubrangeHoldsItsArrayUntilReleased) {
  int32_t h = New_array(nodes_.Bounds({{5, 9}}), 1);
  array_subrange_type* s = nodes_.Subrange();
  s->array_expr = nodes_.Base(h);
  s->base_expr = nodes_.Base(0);
  s->bounds = nodes_.Bounds({{0, 0}})->head;
  EXPECT_EQ(Eval_array_value_subrange(s), 5);
  EXPECT_EQ(s->bounds->max, 9);
  EXPECT_EQ(s->base_expr->base_array.handle, h);
  EXPECT_EQ(Handle_ref_count(h), 2);
  Free_array_value_subrange_handle(s);
  EXPECT_EQ(Handle_ref_count(h), 1);
  EXPECT_EQ(s->base_expr->base_array.handle, h);  // the field keeps the number
  EXPECT_EQ(Eval_subarray_subrange(s), h);
  EXPECT_EQ(Handle_ref_count(h), 2);
  Free_array_value_subrange_handle(s);
  // An inner subrange, without an array expression of its own, reads the base it is given.
  s->array_expr = nullptr;
  // This works because the release above left h's number in base_expr. Evaluating and releasing
  // again must balance, leaving the count at 1.
  EXPECT_EQ(Eval_array_value_subrange(s), 5);
  Free_array_value_subrange_handle(s);
  EXPECT_EQ(Handle_ref_count(h), 1);
  s->base_expr = nodes_.Expr(struct_base);
  Expect_bad_case([&] { Eval_array_value_subrange(s); });
}

TEST_F(ArrayExprsTest, ADestinationSubrangeReleasesTheAddressItKept) {
  int32_t h = New_handle(4);
  array_subrange_type* s = nodes_.Subrange();
  s->array_expr = nodes_.Expr(local_identifier);
  s->base_expr = nodes_.Base(h);
  // The count becomes 2 here, since nodes_.Base only stores the number h and takes no reference.
  // The release drops the address's reference and also clears the handle field to 0, unlike a
  // source subrange, which keeps its number.
  s->base_expr->base_array.addr = Handle_addr_to_addr(Clone_handle(h), 2);
  Free_array_subrange_handle(s);
  EXPECT_EQ(Handle_ref_count(h), 1);
  EXPECT_EQ(s->base_expr->base_array.handle, 0);
}

// A non-null marker only says that a bound has an expression; the min or max beside it counts as
// already evaluated. The source 3 to 7 spans 7 - 3 = 4, so a max of 10 alone gives min 10 - 4 = 6,
// and a min of -2 alone gives max -2 + 4 = 2. With neither, the source's bounds are copied; with
// both, the destination's stay, whatever their length.
TEST_F(ArrayExprsTest, TransferredBoundsKeepTheSourceLength) {
  expr_type* marker = nodes_.Expr(integer_lit);
  struct Case {
    bool min_expr, max_expr;
    int32_t min, max;
    int32_t expected_min, expected_max;
  } cases[] = {
      {false, false, 0, 0, 3, 7},
      {false, true, 0, 10, 6, 10},
      {true, false, -2, 0, -2, 2},
      {true, true, 1, 1, 1, 1},
  };
  array_bounds_type* source = nodes_.Bounds({{3, 7}})->head;
  for (const Case& c : cases) {
    array_bounds_type* destination = nodes_.Bounds({{c.min, c.max}})->head;
    destination->min_expr = c.min_expr ? marker : nullptr;
    destination->max_expr = c.max_expr ? marker : nullptr;
    Transfer_array_bounds(destination, source);
    EXPECT_EQ(destination->min, c.expected_min);
    EXPECT_EQ(destination->max, c.expected_max);
    destination->min_expr = destination->max_expr = nullptr;
  }
}

TEST_F(ArrayExprsTest, SubrangeBoundsContinueAlongTheSourceChain) {
  // The first two destination dimensions take 1 to 2 and 3 to 5 from first; its list then ends, so
  // the third moves on to the next expression and takes -1 to 6.
  expr_type* destination = Dim(integer_array_dim, {{0, 0}, {0, 0}, {0, 0}});
  expr_type* first = Dim(integer_array_dim, {{1, 2}, {3, 5}});
  expr_type* second = Dim(integer_array_dim, {{-1, 6}});
  first->next = second;
  Transfer_subrange_array_bounds(destination, first, first->array_dim.bounds->head);
  const array_bounds_type* b = destination->array_dim.bounds->head;
  EXPECT_EQ(b->min, 1);
  EXPECT_EQ(b->next->max, 5);
  EXPECT_EQ(b->next->next->min, -1);
  EXPECT_EQ(b->next->next->max, 6);
  first->next = nullptr;
  int32_t h = New_array(nodes_.Bounds({{1, 2}, {0, 9}}), 1);
  array_bounds_list_type* limits = nodes_.Bounds({{0, 0}, {0, 0}});
  Eval_array_subrange_limits(limits->head, nodes_.Base(h), 2, 0);
  EXPECT_EQ(limits->head->max, 2);
  EXPECT_EQ(limits->tail->max, 9);
  EXPECT_EQ(Handle_ref_count(h), 1);
}

}  // namespace
