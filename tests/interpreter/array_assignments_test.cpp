// Whole-array assignments from arrays and from array expressions, struct assignments through copiers, and
// the fillers of new arrays from element lists.
#include <string>

#include "exec_test_support.h"
#include "interpreter/addresses.h"
#include "interpreter/array_assignments.h"
#include "interpreter/array_exprs.h"
#include "interpreter/arrays.h"
#include "interpreter/memrefs.h"
#include "interpreter/new_arrays.h"

namespace {

using exectest::ExecTest;
using runtimetest::Ending;
using runtimetest::Expect_applet_error;

// The trees are linked by hand, and sharing nodes is what makes them work: a level, its bounds and
// the element statement point to the same base and open subscript. When the assignment binds a
// base or moves a subscript, the element expressions see it without being told.
class ArrayAssignmentsTest : public ExecTest {
 protected:
  // One dimension walked by an assignment, with its open subscript: the first level names the array, a
  // further level of the same array shares the first level's base.
  static array_subrange_type* Subrange(expr_type* array, expr_type* base, int32_t dimension) {
    array_subrange_type* s = New_array_subrange();
    s->array_expr = array;
    s->base_expr = base;
    s->bounds = New_array_bounds();
    s->dimension = dimension;
    // The open subscript and its bounds point at each other. The bounds lead Element_at to the
    // subscript, and the subscript leads back to the range it runs over.
    array_index_type* open = New_array_index();
    open->bounds = s->bounds;
    s->bounds->index = open;
    return s;
  }

  // The element of a base that the open subscripts of the levels name.
  static expr_type* Element_at(expr_kind_type kind, expr_type* base, std::initializer_list<array_subrange_type*> levels) {
    expr_type* e = New_expr(kind);
    e->array_deref.indices = New_array_index_list(int32_t(levels.size()));
    // The levels' own subscript nodes go into the list, not copies, so the element named changes
    // as the loops advance. The order must be outermost level first, to match the dimensions.
    for (array_subrange_type* s : levels) Add_array_index(e->array_deref.indices, s->bounds->index);
    e->array_deref.array = base;
    return e;
  }

  // The levels' bounds nodes are shared here too. An assignment uses this list to create the
  // destination when it is nil, so it needs one entry for each dimension of the new array,
  // outermost first.
  static array_bounds_list_type* Bounds_of(std::initializer_list<array_subrange_type*> levels) {
    array_bounds_list_type* list = New_array_bounds_list();
    for (array_subrange_type* s : levels) Add_array_bounds(list, s->bounds);
    return list;
  }

  // to := from for one-dimensional integer arrays.
  stmt_type* Integer_array_assign(expr_type* to, expr_type* from) {
    // Each side has a base of its own, since the element statement reads through one while it
    // writes through the other.
    expr_type* to_base = New_expr(array_base);
    expr_type* from_base = New_expr(array_base);
    array_subrange_type* lhs = Subrange(to, to_base, 0);
    array_subrange_type* rhs = Subrange(from, from_base, 0);
    stmt_type* stmt = New_stmt(integer_array_assign);
    stmt->array_assign.lhs_subrange = lhs;
    stmt->array_assign.rhs_subrange = rhs;
    // The list names the destination's level. For a nil destination those bounds are taken from
    // the source, so a source of -1..1 creates an array of -1..1.
    stmt->array_assign.new_bounds = Bounds_of({lhs});
    stmt->array_assign.element_stmt = b.Assign(integer_assign, Element_at(integer_array_deref, to_base, {lhs}),
                                               Element_at(integer_array_deref, from_base, {rhs}));
    return stmt;
  }

  // to := from for two-dimensional integer arrays.
  stmt_type* Integer_matrix_assign(decl_type* to, decl_type* from) {
    expr_type* to_base = New_expr(array_base);
    expr_type* from_base = New_expr(array_base);
    array_subrange_type* lhs0 = Subrange(b.Id(to), to_base, 0);
    // The inner level names no array, because a matrix is one array with two dimensions: it reuses
    // the base bound by the outer level and only walks dimension 1.
    array_subrange_type* lhs1 = Subrange(nullptr, to_base, 1);
    array_subrange_type* rhs0 = Subrange(b.Id(from), from_base, 0);
    array_subrange_type* rhs1 = Subrange(nullptr, from_base, 1);
    stmt_type* rows = New_stmt(subarray_assign);
    rows->subarray.lhs_subrange = lhs1;
    rows->subarray.rhs_subrange = rhs1;
    // The row statement is the element statement of the outer level, and this assignment is the
    // innermost step. It lists both levels on each side, so it names one element for the current
    // row and column.
    rows->subarray.inner_stmt = b.Assign(integer_assign, Element_at(integer_array_deref, to_base, {lhs0, lhs1}),
                                         Element_at(integer_array_deref, from_base, {rhs0, rhs1}));
    stmt_type* stmt = New_stmt(integer_array_assign);
    stmt->array_assign.lhs_subrange = lhs0;
    stmt->array_assign.rhs_subrange = rhs0;
    stmt->array_assign.new_bounds = Bounds_of({lhs0, lhs1});
    stmt->array_assign.element_stmt = rows;
    return stmt;
  }

  // An element target holding an array expression, as a statement's rhs_array.
  static expr_type* Target(expr_type* held) {
    // The target is a movable slot. While the assignment runs it holds the current element of the
    // list, and afterwards the list itself again, so the same statement can be run more than once.
    expr_type* e = New_expr(element_expr);
    e->item.element = held;
    return e;
  }

  // to := literal for a one-dimensional integer array (a null literal: each row of an outer literal).
  stmt_type* Integer_literal_assign(expr_type* to, expr_type* literal) {
    expr_type* base = New_expr(array_base);
    array_subrange_type* lhs = Subrange(to, base, 0);
    // One target node serves twice: as the statement's right side, where the list is found, and as
    // the value of the element assignment, where the current element is read. Two separate nodes
    // would leave the element assignment without a value.
    expr_type* target = Target(literal);
    stmt_type* stmt = New_stmt(integer_array_expr_assign);
    stmt->array_assign.lhs_subrange = lhs;
    stmt->array_assign.rhs_array = target;
    stmt->array_assign.new_bounds = Bounds_of({lhs});
    stmt->array_assign.element_stmt =
        b.Assign(integer_assign, Element_at(integer_array_deref, base, {lhs}), target);
    return stmt;
  }

  // An integer literal of rows: bounds 1..rows and 1..columns, each row a subarray expression.
  expr_type* Integer_rows(std::initializer_list<std::initializer_list<int32_t>> rows) {
    // The column count comes from the first row, so the list must not be empty and the rows should
    // be of one length.
    int32_t columns = int32_t(rows.begin()->size());
    expr_type* literal = New_expr(integer_array_expr);
    literal->array_expr.bounds = b.Bounds({{1, int32_t(rows.size())}, {1, columns}});
    // The tail points at the link to fill next, so rows are appended in source order with no
    // special case for the first one. The elements inside a row are linked the same way.
    expr_type** tail = &literal->array_expr.elements;
    for (auto row : rows) {
      expr_type* sub = New_expr(subarray_expr);
      // The rows share the second bounds node of the literal. For {1, 2, 3} and {4, 5, 6} the
      // outer bounds are 1..2 and each row points at the same 1..3.
      sub->subarray.row_bounds = literal->array_expr.bounds->head->next;
      expr_type** element = &sub->subarray.elements;
      for (int32_t v : row) {
        *element = b.Int(v);
        element = &(*element)->next;
      }
      *tail = sub;
      tail = &sub->next;
    }
    return literal;
  }

  // The integer entries of a handle from entry first on.
  static std::vector<int32_t> Entries(int32_t h, long first) {
    // Entries are read straight through to the end of the handle, with no regard to dimensions.
    // The caller passes the first element's entry, which is 4 for one dimension and 7 for two,
    // because each dimension adds three entries to the header.
    std::vector<int32_t> values;
    for (long entry = first; entry <= Get_handle_size(h); entry++) values.push_back(Get_handle_integer(h, entry));
    return values;
  }


  // The reference pushed by the evaluation passes to the caller, who may store it in a global
  // without a clone.
  int32_t Array_value(expr_type* e) {
    Eval_array(Keep(e));
    return Pop_handle_operand();
  }
};

TEST_F(ArrayAssignmentsTest, AnArrayIsCopiedIntoOneOfTheSameLength) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* c = b.Var(array_decl, "c");
  Open_globals();
  int32_t from = Integer_array(1, {10, 20, 30});
  // The destination runs over 5..7 and the source over 1..3. Only the lengths have to agree, and
  // the elements are paired by position.
  int32_t to = Integer_array(5, {0, 0, 0});
  Set_global_handle(Index(a), from);
  Set_global_handle(Index(c), to);
  Run({Integer_array_assign(b.Id(c), b.Id(a))});
  EXPECT_EQ(Integer_elements(to), (std::vector<int32_t>{10, 20, 30}));
  // The same handle must still be in place: the copy writes into the existing array and does not
  // replace it. Counts of 1 on both sides show that the references taken while the bases were
  // bound have been given back.
  EXPECT_EQ(Get_global_handle(Index(c)), to);
  EXPECT_EQ(Handle_ref_count(from), 1);
  EXPECT_EQ(Handle_ref_count(to), 1);
}

TEST_F(ArrayAssignmentsTest, ArraysOfDifferentLengthsAreRefusedWithBothRanges) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* c = b.Var(array_decl, "c");
  Open_globals();
  Set_global_handle(Index(a), Integer_array(1, {1, 2, 3}));
  // The bounds 0..3 make four elements against three in the source. The lower bounds differ as
  // well, but that alone would be allowed.
  Set_global_handle(Index(c), Integer_array(0, {0, 0, 0, 0}));
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Run({Integer_array_assign(b.Id(c), b.Id(a))}); });
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(outcome.message, "Cannot assign arrays of differing sizes.");
  // Searching backwards from position 0 finds the text only at the very start, so this checks that
  // the line with the two ranges is printed before other output.
  EXPECT_EQ(outcome.output.rfind("Cannot assign an array[1..3] to an array[0..3].\n", 0), 0u) << outcome.output;
}

TEST_F(ArrayAssignmentsTest, ANilDestinationIsCreatedWithTheSourcesBounds) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* d = b.Var(array_decl, "d");
  Open_globals();
  int32_t from = Integer_array(-1, {4, 5, 6});
  Set_global_handle(Index(a), from);
  Set_global_handle(Index(d), 0);
  Run({Integer_array_assign(b.Id(d), b.Id(a))});
  int32_t made = Get_global_handle(Index(d));
  ASSERT_NE(made, 0);
  // A nil destination gets an array of its own. Sharing the source's handle would let later writes
  // to one variable show up in the other.
  EXPECT_NE(made, from);
  EXPECT_EQ(Array_min(made, 0), -1);
  EXPECT_EQ(Array_max(made, 0), 1);
  EXPECT_EQ(Integer_elements(made), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(Handle_ref_count(made), 1);
  EXPECT_EQ(Handle_ref_count(from), 1);
  // The global is cleared first, and then the reference it held is released, so that no global
  // keeps the number of a freed array. Destination d still has three elements, so a nil source
  // with length 0 does not match and is refused; it does not empty d.
  Set_global_handle(Index(a), 0);
  Free_handle(&from);
  Expect_applet_error([&] { Run({Integer_array_assign(b.Id(d), b.Id(a))}); },  // a nil source: 1..0
                      "Cannot assign arrays of differing sizes.");
}

TEST_F(ArrayAssignmentsTest, AMatrixIsCopiedRowByRowIntoANewArray) {
  decl_type* m = b.Var(array_decl, "m");
  decl_type* d = b.Var(array_decl, "d");
  Open_globals();
  int32_t from = Array_value(b.New_array(integer_array_dim, b.Bounds({{1, 2}, {0, 2}})));
  // Two dimensions give a header of six entries, so the 2 by 3 elements lie in entries 7 to 12,
  // row after row. Each is set to ten times its entry number, which makes a misplaced element easy
  // to spot.
  for (long entry = 7; entry <= 12; entry++) Set_handle_integer(from, entry, int32_t(entry * 10));
  Set_global_handle(Index(m), from);
  Set_global_handle(Index(d), 0);
  Run({Integer_matrix_assign(d, m)});
  int32_t made = Get_global_handle(Index(d));
  EXPECT_EQ(Array_min(made, 1), 0);
  EXPECT_EQ(Array_max(made, 1), 2);
  EXPECT_EQ(Entries(made, 7), (std::vector<int32_t>{70, 80, 90, 100, 110, 120}));
  // The source and the new array are the only handles left, so the copy leaves no temporary array
  // behind.
  EXPECT_EQ(Live_handles(), 2);
}

// The inner level names the current row of each array: it is evaluated again for every row, and each
// evaluation is released.
TEST_F(ArrayAssignmentsTest, ArraysOfArraysAreCopiedRowByRow) {
  decl_type* from = b.Var(array_decl, "from");
  decl_type* to = b.Var(array_decl, "to");
  Open_globals();
  int32_t rows[2][2];
  for (int32_t side = 0; side < 2; side++) {
    // The outer array has bounds 1..2 and so keeps its row handles in entries 4 and 5.
    Eval_new_array_row_array(1, 2, nullptr);
    int32_t outer = Pop_handle_operand();
    for (int32_t r = 0; r < 2; r++) {
      // The source rows are {1, 2} and {11, 12}, and the destination rows are zeros of the same
      // length. Storing a row in the outer array moves its only reference there, so the numbers
      // kept in rows are borrowed.
      rows[side][r] = side == 0 ? Integer_array(1, {r * 10 + 1, r * 10 + 2}) : Integer_array(1, {0, 0});
      Set_handle_handle(outer, 4 + r, rows[side][r]);
    }
    Set_global_handle(Index(side == 0 ? from : to), outer);
  }
  expr_type* to_base = New_expr(array_base);
  expr_type* from_base = New_expr(array_base);
  // Rows are arrays in their own right here, so each side needs a second base to hold the current
  // row while the first goes on holding the outer array.
  expr_type* to_row_base = New_expr(array_base);
  expr_type* from_row_base = New_expr(array_base);
  array_subrange_type* lhs0 = Subrange(b.Id(to), to_base, 0);
  array_subrange_type* rhs0 = Subrange(b.Id(from), from_base, 0);
  // The inner level has an array expression and walks dimension 0, because each row is a
  // one-dimensional array. In a matrix the inner level has no array expression and walks dimension
  // 1 of the shared base.
  array_subrange_type* lhs1 = Subrange(Element_at(array_array_deref, to_base, {lhs0}), to_row_base, 0);
  array_subrange_type* rhs1 = Subrange(Element_at(array_array_deref, from_base, {rhs0}), from_row_base, 0);
  stmt_type* each_row = New_stmt(subarray_assign);
  each_row->subarray.lhs_subrange = lhs1;
  each_row->subarray.rhs_subrange = rhs1;
  each_row->subarray.inner_stmt = b.Assign(integer_assign, Element_at(integer_array_deref, to_row_base, {lhs1}),
                                           Element_at(integer_array_deref, from_row_base, {rhs1}));
  stmt_type* stmt = New_stmt(array_array_assign);
  stmt->array_assign.lhs_subrange = lhs0;
  stmt->array_assign.rhs_subrange = rhs0;
  stmt->array_assign.new_bounds = Bounds_of({lhs0});
  stmt->array_assign.element_stmt = each_row;
  Run({stmt});
  EXPECT_EQ(Integer_elements(rows[1][0]), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Integer_elements(rows[1][1]), (std::vector<int32_t>{11, 12}));
  for (int32_t side = 0; side < 2; side++) {
    EXPECT_EQ(Handle_ref_count(Get_global_handle(Index(side == 0 ? from : to))), 1);
    // A count of 2 on a row would mean its evaluation was not released when the outer loop moved
    // on, and a count of 0 that it was released twice.
    for (int32_t r = 0; r < 2; r++) EXPECT_EQ(Handle_ref_count(rows[side][r]), 1) << side << r;
  }
}

TEST_F(ArrayAssignmentsTest, AnArrayExpressionIsAssignedElementByElement) {
  decl_type* d = b.Var(array_decl, "d");
  decl_type* e = b.Var(array_decl, "e");
  decl_type* f = b.Var(array_decl, "f");
  Open_globals();
  Set_global_handle(Index(d), 0);
  // The three destinations cover the three outcomes: d is nil and gets created, e has the right
  // length with other bounds and is filled in place, and f has two elements for a list of three
  // and is refused.
  int32_t existing = Integer_array(0, {0, 0, 0});
  Set_global_handle(Index(e), existing);
  Set_global_handle(Index(f), Integer_array(1, {0, 0}));
  expr_type* literal = b.Array_of(integer_array_expr, {b.Int(7), b.Int(8), b.Int(9)});
  stmt_type* into_nil = Integer_literal_assign(b.Id(d), literal);
  Run({into_nil});
  int32_t made = Get_global_handle(Index(d));
  EXPECT_EQ(Integer_elements(made), (std::vector<int32_t>{7, 8, 9}));
  // The new array takes the bounds of the list, which start at 1.
  EXPECT_EQ(Array_min(made, 0), 1);
  EXPECT_EQ(into_nil->array_assign.rhs_array->item.element, literal);  // the target holds the list again
  Run({Integer_literal_assign(b.Id(e), b.Array_of(integer_array_expr, {b.Int(1), b.Int(2), b.Int(3)}))});
  EXPECT_EQ(Integer_elements(existing), (std::vector<int32_t>{1, 2, 3}));
  runtimetest::Outcome outcome = runtimetest::Outcome_of(
      [&] { Run({Integer_literal_assign(b.Id(f), b.Array_of(integer_array_expr, {b.Int(1), b.Int(2), b.Int(3)}))}); });
  EXPECT_EQ(outcome.message, "Cannot assign arrays of differing sizes.");
  EXPECT_EQ(outcome.output.rfind("Cannot assign an array[1..3] to an array[1..2].\n", 0), 0u) << outcome.output;
}

TEST_F(ArrayAssignmentsTest, ANestedArrayExpressionFillsRows) {
  decl_type* d = b.Var(array_decl, "d");
  Open_globals();
  Set_global_handle(Index(d), 0);
  expr_type* literal = Integer_rows({{1, 2, 3}, {4, 5, 6}});
  expr_type* base = New_expr(array_base);
  array_subrange_type* lhs0 = Subrange(b.Id(d), base, 0);
  // The literal is assigned to a true matrix, so the inner level shares the base and walks
  // dimension 1, as in the copy of one matrix to another.
  array_subrange_type* lhs1 = Subrange(nullptr, base, 1);
  // The inner target starts empty, since its row is not known when the tree is built: it is given
  // each row of the literal as the outer loop reaches it. The innermost assignment reads from this
  // target and not from the outer one.
  expr_type* row_target = Target(nullptr);
  stmt_type* rows = New_stmt(subarray_expr_assign);
  rows->subarray.lhs_subrange = lhs1;
  rows->subarray.rhs_array = row_target;
  rows->subarray.inner_stmt = b.Assign(integer_assign, Element_at(integer_array_deref, base, {lhs0, lhs1}), row_target);
  stmt_type* stmt = New_stmt(integer_array_expr_assign);
  stmt->array_assign.lhs_subrange = lhs0;
  stmt->array_assign.rhs_array = Target(literal);
  // Both levels are listed, so the array created for the nil destination has two dimensions from
  // the start, 1..2 and 1..3.
  stmt->array_assign.new_bounds = Bounds_of({lhs0, lhs1});
  stmt->array_assign.element_stmt = rows;
  Run({stmt});
  int32_t made = Get_global_handle(Index(d));
  EXPECT_EQ(Array_num(made, 0), 2);
  EXPECT_EQ(Array_num(made, 1), 3);
  EXPECT_EQ(Entries(made, 7), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // This literal is evaluated as a value and not assigned, so it goes through the filler of new
  // arrays. With three rows of two columns it must still store its elements in row order in
  // entries 7 to 12.
  int32_t evaluated = Array_value(Integer_rows({{1, 2}, {3, 4}, {5, 6}}));  // the filler recurses into rows
  EXPECT_EQ(Entries(evaluated, 7), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// Each row of an array of arrays is an array-expression assignment of its own, into the element of the
// outer array that the outer running index names.
TEST_F(ArrayAssignmentsTest, AnArrayOfArrayExpressionsCreatesEachRow) {
  decl_type* d = b.Var(array_decl, "d");
  Open_globals();
  Set_global_handle(Index(d), 0);
  expr_type* outer_base = New_expr(array_base);
  array_subrange_type* outer = Subrange(b.Id(d), outer_base, 0);
  // The destination of the inner assignment is the outer array's element at the running subscript,
  // and its list is left null until the outer loop supplies one. Since each row is a separate
  // assignment, each nil row is created with bounds of its own, which is why rows of 2 and 3
  // elements can stand together.
  stmt_type* row_assign = Integer_literal_assign(Element_at(array_array_deref, outer_base, {outer}), nullptr);
  expr_type* literal = b.Array_of(array_array_expr, {b.Array_of(integer_array_expr, {b.Int(1), b.Int(2)}),
                                                      b.Array_of(integer_array_expr, {b.Int(3), b.Int(4), b.Int(5)})});
  stmt_type* stmt = New_stmt(array_array_expr_assign);
  stmt->array_assign.lhs_subrange = outer;
  stmt->array_assign.rhs_array = Target(literal);
  stmt->array_assign.new_bounds = Bounds_of({outer});
  stmt->array_assign.element_stmt = row_assign;
  Run({stmt});
  int32_t made = Get_global_handle(Index(d));
  EXPECT_EQ(Array_num(made, 0), 2);
  EXPECT_EQ(Integer_elements(Get_handle_handle(made, 4)), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Integer_elements(Get_handle_handle(made, 5)), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(Handle_ref_count(made), 1);
  EXPECT_EQ(Handle_ref_count(Get_handle_handle(made, 4)), 1);
  // One outer array and two rows make three handles, so no evaluated copy of a row is left over.
  EXPECT_EQ(Live_handles(), 3);
}

class StructAssignmentsTest : public ArrayAssignmentsTest {
 protected:
  // A copier over two bases of a kind, its field statements given.
  static stmt_type* Copier(expr_kind_type base_kind, stmt_type* parent, stmt_type* fields) {
    // The bases belong to the copier, and its field statements must refer to exactly these two
    // nodes, since they are what gets bound to the two instances. Callers with fields therefore
    // create the copier first and attach the statements afterwards.
    stmt_type* copier = New_stmt(struct_base_assign);
    copier->base_assign.lhs = New_expr(base_kind);
    copier->base_assign.rhs = New_expr(base_kind);
    copier->base_assign.parent_copier = parent;
    copier->base_assign.field_stmts = fields;
    return copier;
  }

  // Field n of the instance bound to a base.
  static expr_type* Field_at(expr_kind_type kind, expr_type* base, int32_t n) {
    // The field node is made directly with its index and no declaration, so n must be the position
    // that the kind of access expects.
    expr_type* e = New_expr(kind);
    e->access.struct_expr = base;
    e->access.field = New_expr(field_identifier);
    e->access.field->field_index = n;
    return e;
  }

  // The copy of integer field n between a copier's bases.
  stmt_type* Copy_field(stmt_type* copier, expr_kind_type kind, int32_t n) {
    return b.Assign(integer_assign, Field_at(kind, copier->base_assign.lhs, n),
                    Field_at(kind, copier->base_assign.rhs, n));
  }

  // The statement carries only the type. The copier is found through struct_type, so it has to be
  // attached to the type before the statement runs.
  stmt_type* Struct_assign(expr_type* lhs, expr_type* rhs, type_type* type) {
    stmt_type* stmt = New_stmt(struct_assign);
    stmt->struct_copy.lhs = lhs;
    stmt->struct_copy.rhs = rhs;
    stmt->struct_copy.struct_type = type;
    return stmt;
  }
};

TEST_F(StructAssignmentsTest, AnObjectIsCopiedParentFieldsFirst) {
  decl_type* parent = b.Begin_class("P");
  b.Field(integer_decl, "x");
  b.End_class();
  decl_type* child = b.Begin_class("C", parent);
  b.Field(integer_decl, "y");
  b.End_class();
  decl_type* o1 = b.Var(struct_decl, "o1");
  decl_type* o2 = b.Var(struct_decl, "o2");
  decl_type* none = b.Var(struct_decl, "none");
  decl_type* trace = b.Var(integer_decl, "trace");
  Open_globals();
  // Each step appends a digit to trace, which turns the order of execution into a number: from 0,
  // step 1 gives 1 and step 2 gives 1 * 10 + 2 = 12. Running the child's fields first would give
  // 21.
  auto step = [&](int32_t k) {
    return b.Assign(trace, b.Binary(integer_add, b.Binary(integer_multiply, b.Id(trace), b.Int(10)), b.Int(k)));
  };
  stmt_type* parent_copier = Copier(struct_base, nullptr, nullptr);
  parent_copier->base_assign.field_stmts = TreeBuilder::Link({Copy_field(parent_copier, field_deref, 2), step(1)});
  parent->type->copier = parent_copier;
  // The child's copier leads to the parent's and lists only its own field. The parent's copier has
  // separate bases, which must be bound to the same two objects for field 2 to be copied.
  stmt_type* child_copier = Copier(struct_base, parent_copier, nullptr);
  child_copier->base_assign.field_stmts = TreeBuilder::Link({Copy_field(child_copier, field_deref, 3), step(2)});
  child->type->copier = child_copier;
  int32_t m1 = Object(child->type);
  int32_t m2 = Object(child->type);
  Set_memref_integer(m1, 2, 0);
  Set_memref_integer(m1, 3, 0);
  Set_memref_integer(m2, 2, 5);
  Set_memref_integer(m2, 3, 6);
  Set_global_memref(Index(o1), m1);
  Set_global_memref(Index(o2), m2);
  Set_global_memref(Index(none), 0);
  Set_global_integer(Index(trace), 0);
  Run({Struct_assign(b.Id(o1), b.Id(o2), child->type)});
  EXPECT_EQ(Get_memref_integer(m1, 2), 5);
  EXPECT_EQ(Get_memref_integer(m1, 3), 6);
  EXPECT_EQ(Get_global_integer(Index(trace)), 12);
  EXPECT_EQ(child_copier->base_assign.lhs->base.memref, 0);  // the bases are released
  EXPECT_EQ(child_copier->base_assign.rhs->base.memref, 0);
  // A nil object on the left is an error, not a request to create one as with arrays: the copy
  // needs an existing instance to write into.
  Expect_applet_error([&] { Run({Struct_assign(b.Id(none), b.Id(o2), child->type)}); },
                      "Cannot assign a nil struct or object.");
}

TEST_F(StructAssignmentsTest, AStaticStructIsCopiedBetweenItsEntries) {
  decl_type* s1 = b.Var(integer_decl, "s1");
  // This variable only reserves the global after s1, so that the two together form a struct of two
  // entries held directly in globals. The second variable after s2 does the same.
  b.Var(integer_decl, "s1_second");
  decl_type* s2 = b.Var(integer_decl, "s2");
  b.Var(integer_decl, "s2_second");
  Open_globals();
  // The type is put together by hand with just what the copy needs: it is marked static, is two
  // entries wide and has a copier. No memrefs are involved, so the bases are bound to places on
  // the stack.
  type_type* type = New_type(struct_type, nullptr);
  type->is_static = true;
  type->data_size = 2;
  stmt_type* copier = Copier(static_struct_base, nullptr, nullptr);
  // Offsets count from 1: offset 1 is the struct's first entry, the global of the variable itself,
  // and offset 2 the one after it. So 3 and 4 move from the entries of s2 to those of s1.
  copier->base_assign.field_stmts =
      TreeBuilder::Link({Copy_field(copier, field_offset, 1), Copy_field(copier, field_offset, 2)});
  type->copier = copier;
  Set_global_integer(Index(s1), 0);
  Set_global_integer(Index(s1) + 1, 0);
  Set_global_integer(Index(s2), 3);
  Set_global_integer(Index(s2) + 1, 4);
  Run({Struct_assign(b.Id(s1), b.Id(s2), type)});
  EXPECT_EQ(Get_global_integer(Index(s1)), 3);
  EXPECT_EQ(Get_global_integer(Index(s1) + 1), 4);
}

// Elements begin at entry 4 and advance by the width of their type, so the second element shows
// whether the filler steps correctly: it is at entry 5 for one entry, 6 for two and 7 for three.
TEST_F(ArrayAssignmentsTest, FillersStoreEachElementAtItsWidth) {
  decl_type* p = b.Begin_code(verb, "p");
  b.End_code();
  decl_type* g = b.Var(integer_decl, "g");
  decl_type* v = b.Var(code_decl, "v");
  decl_type* a = b.Var(array_decl, "a");
  Open_globals();
  Set_global_code(Index(v), p->code);
  // A variable that holds a procedure has its static link in the global after the code, so both
  // are set before the list reads them.
  Set_global_stack_index(Index(v) + 1, 7);
  Set_global_handle(Index(a), Integer_array(1, {1}));
  int32_t procs = Array_value(b.Array_of(proto_array_expr, {b.Id(v), b.Nil(nil_proto)}));
  EXPECT_EQ(Get_handle_code(procs, 4), p->code);
  EXPECT_EQ(Get_handle_stack_index(procs, 5), 7);
  // A nil procedure still fills both of its entries, with a null code and a link of 0; leaving the
  // second one unset would make a later read of it fail.
  EXPECT_EQ(Get_handle_code(procs, 6), nullptr);
  EXPECT_EQ(Get_handle_stack_index(procs, 7), 0);
  int32_t complexes = Array_value(b.Array_of(complex_array_expr, {b.Complex(1, 2), b.Complex(3, 4)}));
  EXPECT_EQ(Get_handle_complex(complexes, 6), std::complex<float>(3, 4));
  int32_t vectors = Array_value(b.Array_of(vector_array_expr, {b.Vector(1, 2, 3), b.Vector(4, 5, 6)}));
  EXPECT_EQ(Get_handle_vector(vectors, 7), (vector_type{4, 5, 6}));
  int32_t text = Array_value(b.String("hi"));
  std::string read;
  Get_string(&read, text);
  EXPECT_EQ(read, "hi");
  // An element of this array is a single entry holding a stack index, with 0 for nil. Three header
  // entries and two elements give the size of 5 checked below.
  int32_t refs = Array_value(b.Array_of(reference_array_expr, {b.Unary(address_op, b.Id(g)), b.Nil(nil_reference)}));
  EXPECT_EQ(Get_handle_stack_index(refs, 4), Index(g));
  EXPECT_EQ(Get_handle_stack_index(refs, 5), 0);
  EXPECT_EQ(Get_handle_size(refs), 5);
  // One entry has no room for both a handle and an element number, so the address of an array
  // element must be refused and not cut down to an index.
  Expect_applet_error(
      [&] {
        Array_value(b.Array_of(reference_array_expr,
                               {b.Unary(address_op, b.Element(integer_array_deref, b.Id(a), {b.Int(1)})), b.Nil(nil_reference)}));
      },
      "Cannot store the address of an array element or a field in an array of references.");
  int32_t rows = Array_value(b.Array_of(array_array_expr, {b.Array_of(integer_array_expr, {b.Int(1)}), b.Nil(nil_array)}));
  EXPECT_EQ(Integer_elements(Get_handle_handle(rows, 4)), (std::vector<int32_t>{1}));
  // A nil row is stored as handle 0 and is not replaced by an empty array, so code that walks the
  // rows has to expect it.
  EXPECT_EQ(Get_handle_handle(rows, 5), 0);
  // The remaining kinds take one entry each, so a list with a single value is enough: it must be
  // found at entry 4 under its own type, since the typed readers refuse an entry of another kind.
  EXPECT_TRUE(Get_handle_boolean(Array_value(b.Array_of(boolean_array_expr, {b.Bool(true)})), 4));
  EXPECT_EQ(Get_handle_byte(Array_value(b.Array_of(byte_array_expr, {b.Byte(200)})), 4), 200);
  EXPECT_EQ(Get_handle_short(Array_value(b.Array_of(short_array_expr, {b.Short(-2)})), 4), -2);
  EXPECT_EQ(Get_handle_long(Array_value(b.Array_of(long_array_expr, {b.Long(-3)})), 4), -3);
  EXPECT_EQ(Get_handle_scalar(Array_value(b.Array_of(scalar_array_expr, {b.Scalar(0.5f)})), 4), 0.5f);
  EXPECT_EQ(Get_handle_double(Array_value(b.Array_of(double_array_expr, {b.Double(0.25)})), 4), 0.25);
}

}  // namespace
