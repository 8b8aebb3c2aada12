// Statement execution of creation and release (dim, new, redim, renew, implicit frees) and of the for-each
// loops over arrays and over linked lists.
#include <vector>

#include "exec_test_support.h"
#include "interpreter/addresses.h"
#include "interpreter/arrays.h"
#include "interpreter/memrefs.h"

namespace {

using exectest::ExecTest;
using runtimetest::Expect_applet_error;

// Runs the statements that make, resize and release arrays and objects, and the loops that walk
// them, and then checks who still holds what. Tests put handles and object numbers straight into
// globals, so the one reference a new array starts with passes to the variable. After a run they
// compare reference counts, the number of live handles and the stored elements, which shows a
// missed release as well as a double one. Row arrays keep their first element at entry 4, and
// objects keep their type in field 1, so declared fields start at 2.
class ExecCreationTest : public ExecTest {
 protected:
  // A for-each loop over a one-dimensional array variable: the reference variable takes each element's
  // address in turn and the body runs.
  stmt_type* For_each(decl_type* array, decl_type* reference, Stmts body) {
    array_subrange_type* s = New_array_subrange();
    s->array_expr = b.Id(array);
    s->base_expr = New_expr(array_base);
    s->bounds = New_array_bounds();
    array_index_type* open = New_array_index();
    // The index and its bounds point at each other. The same index node goes into the element
    // expression below, which ties the element to the position of the loop.
    open->bounds = s->bounds;
    s->bounds->index = open;
    expr_type* element = New_expr(integer_array_deref);
    element->array_deref.indices = New_array_index_list(1);
    Add_array_index(element->array_deref.indices, open);
    // The element uses the very node that is the subrange's base, so it reads the array the loop
    // is walking and does not name the variable a second time.
    element->array_deref.array = s->base_expr;
    stmt_type* each = New_stmt(for_each_stmt);
    each->for_each.counter_decl = reference;
    each->for_each.element_expr = element;
    each->for_each.stmts = TreeBuilder::Link(body);
    // Two statements make up one loop: this outer one holds the subrange, the inner one the
    // reference variable, the element and the body. The outer one is returned, and it is the one a
    // break has to name.
    stmt_type* loop = New_stmt(for_each_loop);
    loop->each_loop.subrange = s;
    loop->each_loop.inner_stmt = each;
    return loop;
  }

  // The integer a reference variable refers to.
  expr_type* Referred(decl_type* reference) { return b.Unary(deref_op, b.Id(reference)); }

  // n := n + value
  stmt_type* Add(decl_type* n, expr_type* value) { return b.Assign(n, b.Binary(integer_add, b.Id(n), value)); }

  stmt_type* Implicit_free(stmt_kind_type kind, decl_type* variable) {
    stmt_type* stmt = New_stmt(kind);
    // The statement works on the variable's own expression; the kind passed in decides whether it
    // is released as an array, an object or a reference.
    stmt->implicit_free.var_expr = variable->data.var_expr;
    return stmt;
  }

  stmt_type* Create(stmt_kind_type kind, expr_type* lhs, expr_type* rhs) {
    stmt_type* stmt = New_stmt(kind);
    // Both sides may be null: a renew without a target and a value is the form that collects
    // garbage.
    stmt->create.lhs = lhs;
    stmt->create.rhs = rhs;
    return stmt;
  }

  expr_type* Integers_dim(int32_t min, int32_t max) {
    return b.New_array(integer_array_dim, b.Bounds({{min, max}}));
  }

  // An array of arrays whose every element is a new one-element integer array.
  expr_type* Arrays_dim(int32_t min, int32_t max) {
    expr_type* rows = b.New_array(array_array_dim, b.Bounds({{min, max}}));
    // This expression is evaluated for the elements, so a dim over 1 to 10 makes eleven arrays:
    // the outer one and ten of one integer each.
    rows->array_dim.element_new_expr = Integers_dim(1, 1);
    return rows;
  }
};

TEST_F(ExecCreationTest, ForEachVisitsEveryElementThroughItsReference) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* r = b.Var(reference_decl, "r");
  decl_type* sum = b.Var(integer_decl, "sum");
  Open_globals();
  int32_t h = Integer_array(1, {10, 20, 30});
  Set_global_handle(Index(a), h);
  // Index 0 is the nil reference, the same value that an implicit free leaves behind. The variable
  // needs it before the loop first binds it.
  Set_global_stack_index(Index(r), 0);
  Set_global_integer(Index(sum), 0);
  // The body reads the element and then writes twice its value through the same reference. The sum
  // is therefore 60 from the old values, while the array ends as 20, 40, 60.
  Run({For_each(a, r, {Add(sum, Referred(r)),
                       b.Assign(integer_assign, Referred(r), b.Binary(integer_multiply, Referred(r), b.Int(2)))})});
  EXPECT_EQ(Get_global_integer(Index(sum)), 60);
  EXPECT_EQ(Integer_elements(h), (std::vector<int32_t>{20, 40, 60}));
  EXPECT_EQ(Handle_ref_count(h), 2);  // the variable, and the reference still bound to the last element
  Run({Implicit_free(implicit_free_reference_stmt, r)});
  EXPECT_EQ(Handle_ref_count(h), 1);
  EXPECT_EQ(Get_global_stack_index(Index(r)), 0);
}

// The loop variable owns the element's reference, so an assignment over it releases that one reference once.
TEST_F(ExecCreationTest, AssigningTheLoopVariableReleasesTheElementOnce) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* r = b.Var(reference_decl, "r");
  decl_type* g = b.Var(integer_decl, "g");
  Open_globals();
  int32_t h = Integer_array(1, {1, 2, 3});
  Set_global_handle(Index(a), h);
  Set_global_stack_index(Index(r), 0);
  Set_global_integer(Index(g), 0);
  // Binding the variable to an element adds a reference to the array, and pointing it at g gives
  // that reference back, in each of the three passes. A missed release would leave the count above
  // 1 at the end, a double one below it.
  Run({For_each(a, r, {Add(g, Referred(r)), b.Assign(r, b.Unary(address_op, b.Id(g)))})});
  EXPECT_EQ(Get_global_integer(Index(g)), 6);
  EXPECT_EQ(Handle_ref_count(h), 1);
  EXPECT_EQ(Integer_elements(h), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ExecCreationTest, ForEachStopsAtABreakAndSkipsANilArray) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* none = b.Var(array_decl, "none");
  decl_type* r = b.Var(reference_decl, "r");
  decl_type* sum = b.Var(integer_decl, "sum");
  Open_globals();
  int32_t h = Integer_array(0, {10, 20, 30});
  Set_global_handle(Index(a), h);
  Set_global_handle(Index(none), 0);
  Set_global_stack_index(Index(r), 0);
  Set_global_integer(Index(sum), 0);
  stmt_type* loop = For_each(a, r, {});
  // The body is linked in only now because the break needs the finished outer loop to point at. It
  // goes to the inner statement, where For_each had put an empty list.
  loop->each_loop.inner_stmt->for_each.stmts = TreeBuilder::Link(
      {Add(sum, Referred(r)),
       b.If(b.Binary(integer_equal, Referred(r), b.Int(20)), {b.Break(loop)})});
  Run({loop, For_each(none, r, {Add(sum, b.Int(1000))})});
  // The break comes after 20 was added, so 10 + 20 = 30 and the third element is not visited. The
  // loop over the nil array would add 1000 if its body ran even once.
  EXPECT_EQ(Get_global_integer(Index(sum)), 30);
  EXPECT_FALSE(breaking_out);
  Run({Implicit_free(implicit_free_reference_stmt, r)});
  // Only the variable's own reference may be left: neither the early end of the loop nor the pass
  // over the nil array may lose or keep one.
  EXPECT_EQ(Handle_ref_count(h), 1);
}

TEST_F(ExecCreationTest, ForEachListWalksLinkedObjects) {
  b.Begin_class("Node");
  decl_type* next = b.Field(struct_decl, "next");
  decl_type* value = b.Field(integer_decl, "value");
  type_type* type = b.End_class();
  decl_type* head = b.Var(struct_decl, "head");
  decl_type* it = b.Var(struct_decl, "it");
  decl_type* sum = b.Var(integer_decl, "sum");
  Open_globals();
  int32_t following = 0;
  // The list is built from its tail: 3 is made first with a nil next, then 2 pointing to it, then
  // 1. The last object made is the head, so the walk meets 1, 2, 3.
  for (int32_t v : {3, 2, 1}) {
    int32_t m = Object(type);
    Set_memref_data(m, 2, Memref_to_data(following));
    Set_memref_integer(m, 3, v);
    following = m;
  }
  Set_global_memref(Index(head), following);
  Set_global_memref(Index(it), 0);
  Set_global_integer(Index(sum), 0);
  stmt_type* walk = New_stmt(for_each_list);
  walk->each_list.counter_decl = it;
  walk->each_list.first_expr = b.Id(head);
  walk->each_list.next_expr = b.Field_of(b.Id(it), next);
  // Multiplying by ten before adding makes the order visible as well as the values: 1, then 12,
  // then 123. A plain sum would be 6 in any order.
  walk->each_list.stmts = TreeBuilder::Link(
      {b.Assign(sum, b.Binary(integer_add, b.Binary(integer_multiply, b.Id(sum), b.Int(10)),
                              b.Field_of(b.Id(it), value)))});
  Run({walk});
  EXPECT_EQ(Get_global_integer(Index(sum)), 123);
  // The walk ends by taking the nil next of the last object, so the variable is nil afterwards and
  // does not hold on to that object.
  EXPECT_EQ(Get_global_memref(Index(it)), 0);
}

TEST_F(ExecCreationTest, DimAndNewFillOnlyNilVariables) {
  decl_type* cls = b.Begin_class("C");
  b.End_class();
  decl_type* a = b.Var(array_decl, "a");
  decl_type* o = b.Var(struct_decl, "o");
  Open_globals();
  Set_global_handle(Index(a), 0);
  Set_global_memref(Index(o), 0);
  Run({b.Dim(a, Integers_dim(1, 3)), b.New(o, b.New_object(cls))});
  int32_t h = Get_global_handle(Index(a));
  EXPECT_EQ(Array_num(h, 0), 3);
  // The new array starts with one reference and the variable takes it over; a second one would
  // keep the array alive after the variable is freed.
  EXPECT_EQ(Handle_ref_count(h), 1);
  int32_t m = Get_global_memref(Index(o));
  ASSERT_NE(m, 0);
  EXPECT_EQ(Get_memref_type(m, 1), cls->type);
  // Both variables are filled by now, so making them again must fail with the message for its
  // kind. Each attempt has a Run of its own because the error ends the list it occurs in.
  Expect_applet_error([&] { Run({b.Dim(a, Integers_dim(1, 2))}); }, "Arrays must be nil before dimensioning.");
  Expect_applet_error([&] { Run({b.New(o, b.New_object(cls))}); }, "Cannot new an object which is not nil.");
}

TEST_F(ExecCreationTest, RedimKeepsTheHandleAndTheElementsBothSizesHave) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* alias = b.Var(array_decl, "alias");
  decl_type* none = b.Var(array_decl, "none");
  Open_globals();
  int32_t h = Integer_array(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Set_global_handle(Index(a), h);
  // The clone adds a reference, so each variable owns one and the count is 2 throughout the
  // resizing below.
  Set_global_handle(Index(alias), Clone_handle(h));
  Set_global_handle(Index(none), 0);
  Run({Create(redim_stmt, b.Id(a), Integers_dim(1, 5))});
  // The handle must stay the same although the storage behind it changes, since other variables
  // hold that number and are not told of the resize.
  EXPECT_EQ(Get_global_handle(Index(a)), h);
  EXPECT_EQ(Integer_elements(h), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Array_num(Get_global_handle(Index(alias)), 0), 5);  // every holder sees the new storage
  Run({Create(redim_stmt, b.Id(a), Integers_dim(1, 10))});
  EXPECT_EQ(Array_num(h, 0), 10);
  // Entry 4 holds element 1, so entries 4 to 8 must hold 1 to 5. Those are all that survive: 6 to
  // 10 were cut off by the smaller size and do not come back with the larger one.
  for (long entry = 4; entry < 9; entry++) EXPECT_EQ(Get_handle_integer(h, entry), entry - 3);
  data_type fresh;
  // Entry 12 is element 9, which existed in the original array but was lost on the way through
  // five elements.
  Get_handle_data(h, 12, &fresh);
  EXPECT_EQ(fresh.kind, error_kind);  // the new array's own, uninitialised
  // Each redim evaluates a new array for its right side. Only one handle may be left, so none of
  // those may outlive its statement.
  EXPECT_EQ(Live_handles(), 1);
  EXPECT_EQ(Handle_ref_count(h), 2);
  Expect_applet_error([&] { Run({Create(redim_stmt, b.Id(none), Integers_dim(1, 2))}); },
                      "Cannot redimension a nil array.  Use 'dim' instead.");
  Run({Create(redim_stmt, b.Id(a), Integers_dim(1, 0))});  // no elements: the nil array
  EXPECT_EQ(Get_global_handle(Index(a)), 0);
  // The variable gave up its reference when it became nil. The alias still has its own, so the
  // original array lives on with a count of 1.
  EXPECT_EQ(Handle_ref_count(h), 1);
}

// The elements both sizes have move to the new storage; the new array's own elements in their places and
// the old elements the new size cuts off are released, each exactly once.
TEST_F(ExecCreationTest, RedimOfAnArrayOfArraysReleasesEveryElementOnce) {
  decl_type* a = b.Var(array_decl, "a");
  Open_globals();
  int32_t rows = New_row_array(1, 3, 1);
  std::vector<int32_t> elements;
  for (int32_t i = 0; i < 3; i++) {
    elements.push_back(Integer_array(1, {i}));
    // Each inner array passes its single reference to the outer one, in entries 4 to 6. No
    // variable holds them, so the outer array alone keeps them alive.
    Set_handle_handle(rows, 4 + i, elements.back());
  }
  Set_global_handle(Index(a), rows);
  // The right side comes with two inner arrays of its own, which must go when the kept elements
  // take their places. The third old element has no place in the new size and goes too, so the
  // outer array and two elements remain.
  Run({Create(redim_stmt, b.Id(a), Arrays_dim(1, 2))});
  EXPECT_EQ(Get_handle_handle(rows, 4), elements[0]);
  EXPECT_EQ(Get_handle_handle(rows, 5), elements[1]);
  // A size of 0 marks a handle that has been released.
  EXPECT_EQ(handles[elements[2]].size, 0);
  EXPECT_EQ(Live_handles(), 3);
  Run({Create(redim_stmt, b.Id(a), Arrays_dim(1, 4))});
  EXPECT_EQ(Get_handle_handle(rows, 4), elements[0]);
  EXPECT_EQ(Get_handle_handle(rows, 5), elements[1]);
  EXPECT_EQ(Handle_ref_count(elements[0]), 1);
  EXPECT_EQ(Live_handles(), 5);  // the array, the two it kept and two new ones
  // Freeing the outer array must release its four elements with it, since nothing else refers to
  // them.
  Run({Implicit_free(implicit_free_array_stmt, a)});
  EXPECT_EQ(Live_handles(), 0);
}

TEST_F(ExecCreationTest, AnArrayOfArraysMadeAndDroppedOverAndOverLeavesNothing) {
  decl_type* a = b.Var(array_decl, "a");
  Open_globals();
  Set_global_handle(Index(a), 0);
  for (int i = 0; i < 100; i++) Run({b.Dim(a, Arrays_dim(1, 10)), Implicit_free(implicit_free_array_stmt, a)});
  EXPECT_EQ(Live_handles(), 0);
  // The rounds make 1100 arrays in all, eleven at a time. The table can stay at 64 only if
  // released handles are used again.
  EXPECT_EQ(MaxHandles, 64);
}

TEST_F(ExecCreationTest, RenewResizesAnObjectAndWithoutATargetCollectsGarbage) {
  decl_type* small = b.Begin_class("Small");
  b.End_class();
  decl_type* large = b.Begin_class("Large");
  // The class declares no fields, so its size is set by hand to make it differ from the small one;
  // the renewed object must then report 3.
  b.End_class()->data_size = 3;  // room for two fields
  decl_type* o = b.Var(struct_decl, "o");
  decl_type* none = b.Var(struct_decl, "none");
  decl_type* flag = b.Var(integer_decl, "flag");
  Open_globals();
  int32_t m = Object(small->type);
  Set_global_memref(Index(o), m);
  Set_global_memref(Index(none), 0);
  Set_global_integer(Index(flag), 0);
  expr_type* renewal = b.New_object(large);
  // The initialisation belongs to the new expression, so the flag shows that a renewal runs it too
  // and does not merely change the size and the type.
  renewal->new_struct.init_stmt = b.Assign(flag, b.Int(1));
  Run({Create(renew_struct_stmt, b.Id(o), renewal)});
  // The object keeps its number while its size and type change, so whatever refers to it stays
  // valid.
  EXPECT_EQ(Get_global_memref(Index(o)), m);
  EXPECT_EQ(Get_memref_size(m), 3);
  EXPECT_EQ(Get_memref_type(m, 1), large->type);
  EXPECT_EQ(Get_global_integer(Index(flag)), 1);
  Expect_applet_error([&] { Run({Create(renew_struct_stmt, b.Id(none), b.New_object(large))}); },
                      "Cannot redimension a nil struct or object.");
  // No variable gets this object, so the collection must free it. The object in o can be reached
  // from a global and must come through with its size unchanged.
  int32_t garbage = Object(small->type);
  Run({Create(renew_struct_stmt, nullptr, nullptr)});
  EXPECT_EQ(memrefs[garbage].size, 0);
  EXPECT_EQ(Get_memref_size(m), 3);
}

// The fields are initialised again, so the arrays the old ones held, and the arrays of the element
// addresses they held, are released.
TEST_F(ExecCreationTest, RenewReleasesTheArraysTheOldFieldsHeld) {
  decl_type* holder = b.Begin_class("Holder");
  decl_type* rows = b.Field(array_decl, "rows");
  decl_type* element = b.Field(reference_decl, "element");
  type_type* type = b.End_class();
  decl_type* o = b.Var(struct_decl, "o");
  Open_globals();
  int32_t m = Object(type);
  int32_t held = Integer_array(1, {1});
  int32_t pointed = Integer_array(1, {2});
  Set_memref_handle(m, rows->data.var_expr->access.field->field_index, held);
  // The address points at the first element of the second array, and the array's only reference
  // goes with it. Releasing the address must therefore free the whole array.
  Set_memref_addr(m, element->data.var_expr->access.field->field_index, Handle_addr_to_addr(pointed, 4));
  Set_global_memref(Index(o), m);
  // The object is renewed as the class it already has, so the field indexes used to fill it are
  // still right for checking it afterwards.
  Run({Create(renew_struct_stmt, b.Id(o), b.New_object(holder))});
  EXPECT_EQ(Live_handles(), 0);
  EXPECT_EQ(Get_memref_handle(m, rows->data.var_expr->access.field->field_index), 0);
}

TEST_F(ExecCreationTest, ImplicitFreesReleaseAndClearTheirVariables) {
  decl_type* cls = b.Begin_class("C");
  b.End_class();
  decl_type* a = b.Var(array_decl, "a");
  decl_type* o = b.Var(struct_decl, "o");
  decl_type* r = b.Var(reference_decl, "r");
  decl_type* kept = b.Var(array_decl, "kept");
  Open_globals();
  int32_t h = Integer_array(1, {1});
  int32_t k = Integer_array(1, {1, 2});
  Set_global_handle(Index(a), h);
  Set_global_handle(Index(kept), k);
  int32_t m = Object(cls->type);
  Set_global_memref(Index(o), m);
  // The clone gives the address a reference of its own, which brings the array's count to 2.
  // Freeing the address must take back just that one and leave the array to the variable kept.
  Set_global_addr(Index(r), Handle_addr_to_addr(Clone_handle(k), 5));
  Run({Implicit_free(implicit_free_array_stmt, a), Implicit_free(implicit_free_struct_stmt, o),
       Implicit_free(implicit_free_reference_stmt, r)});
  EXPECT_EQ(Get_global_handle(Index(a)), 0);
  EXPECT_EQ(Handle_ref_count(h), 0);
  EXPECT_EQ(Get_global_memref(Index(o)), 0);
  EXPECT_EQ(Get_global_stack_index(Index(r)), 0);
  EXPECT_EQ(Handle_ref_count(k), 1);
  // The variable was cleared by the first free, so a second one finds nil and must not release the
  // old array again.
  Run({Implicit_free(implicit_free_array_stmt, a)});  // nil stays nil
  EXPECT_EQ(Get_global_handle(Index(a)), 0);
}

}  // namespace
