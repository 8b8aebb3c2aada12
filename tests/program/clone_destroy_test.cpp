// Clone and destroy: every statement and expression kind cloned and destroyed with all its operands, node
// counts checked against the ownership of each operand; debug records, attributes and links of clones.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/hashtable.h"
#include "model_test_support.h"
#include "program/arrays.h"
#include "program/clone.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/destroy.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

// The number of records alive in every counted family.
using Counts = std::array<int32_t, 17>;

// The order is fixed: kExprInfo, kDeclAttributes and kExprAttributes index into it, so a family
// added in the middle shifts them. Switch tables, case constants, shader data and hashtable
// entries are not among the counts, so a balanced result says nothing about those.
Counts Count_all() {
  return {Expr_count(),          Expr_info_count(),         Stmt_count(),          Stmt_info_count(),
          Decl_count(),          Decl_info_count(),         Code_count(),          Type_count(),
          Instruct_count(),      Array_bounds_count(),      Array_bounds_list_count(), Array_index_count(),
          Array_index_list_count(), Array_subrange_count(), Decl_attributes_count(), Expr_attributes_count(),
          Stmt_attributes_count()};
}

// Which counts the attributes flag governs when statements carry no attributes: expression debug records,
// declaration attributes and expression attributes.
constexpr size_t kExprInfo = 1, kDeclAttributes = 14, kExprAttributes = 15;

// Computes a + b - c for each family. With b all zero it gives the difference between two counts,
// and with c all zero their sum, which are the two ways the round trip uses it.
Counts Plus(const Counts& a, const Counts& b, const Counts& c) {
  Counts sum;
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = a[i] + b[i] - c[i];
  return sum;
}

// Nodes that operands share: made before a count is taken, freed by the fixture.
struct Outside {
  expr_type* expr;                        // a shared expression
  // Serves as the struct operand of field_deref and field_offset, which borrow it, whereas
  // struct_deref and struct_offset own theirs.
  expr_type* base;                        // a type's base expression
  type_type* type;                        // a shared type
  array_bounds_type* bounds;              // a shared dimension
  array_bounds_list_type* bounds_list;    // shared bounds
  stmt_type* stmt;                        // a shared statement
  decl_type* decl;                        // a shared declaration
  code_type* code;                        // a shared code
};

// Builds nodes of every kind with every operand filled: owned operands with new nodes, shared ones with
// the outside nodes. The layouts are those of the statement and expression tables of the model.
class Nodes {
 public:
  explicit Nodes(const Outside& out) : out_(out) {}

  // Tests rely on the default of 7: the shader call test looks for it in a parameter after the
  // clone is gone.
  expr_type* Lit(int32_t value = 7) {
    expr_type* expr = New_expr(integer_lit);
    expr->integer_value = value;
    return expr;
  }

  expr_type* Lits() {
    expr_type* first = Lit(1);
    first->next = Lit(2);
    return first;
  }

  // A named integer declaration with a debug record, attributes, its identifier and an initialiser.
  decl_type* Decl() {
    decl_type* decl = New_decl(integer_decl);
    decl_attributes_type* attributes = New_decl_attributes(data_decl_attributes, nullptr, nullptr);
    // The entry carries the name and, as its integer value, the address of the attributes record
    // it belongs to.
    attributes->id = New_hashtable_entry("n", reinterpret_cast<intptr_t>(attributes));
    Set_decl_attributes(decl, attributes);
    decl->data.var_expr = New_expr(local_identifier);
    decl->data.init_stmt = Assign();
    return decl;
  }

  // The target, the value and the debug record are all new, so an assignment can fill any owned
  // statement operand without sharing anything.
  stmt_type* Assign() {
    stmt_type* stmt = New_stmt(integer_assign);
    stmt->assign.lhs = New_expr(local_identifier);
    stmt->assign.rhs = Lit();
    Set_stmt_info(stmt, New_stmt_info());
    return stmt;
  }

  stmt_type* Assigns() {
    stmt_type* first = Assign();
    first->next = Assign();
    return first;
  }

  // Two dimensions, each running from 1 to 3 with bound expressions of its own. The list owns the
  // dimensions and they own the expressions.
  array_bounds_list_type* Bounds_list() {
    array_bounds_list_type* list = New_array_bounds_list();
    for (int i = 0; i < 2; ++i) {
      array_bounds_type* bounds = New_array_bounds();
      bounds->min_expr = Lit(1);
      bounds->max_expr = Lit(3);
      Add_array_bounds(list, bounds);
    }
    return list;
  }

  // The first `open` indices get no expression. With open = 1, index 0 stays empty and index 1
  // gets the literal 1; with open = 0 they get the literals 0 and 1.
  array_index_list_type* Index_list(int open) {
    array_index_list_type* list = New_array_index_list(2);
    for (int i = 0; i < 2; ++i) {
      array_index_type* index = New_array_index();
      if (i >= open) index->expr = Lit(i);
      Add_array_index(list, index);
    }
    return list;
  }

  // Only array_expr belongs to the subrange. The base expression and the bounds are outside nodes,
  // so a clone must point at the same ones and a destroy must leave them alone.
  array_subrange_type* Subrange() {
    array_subrange_type* subrange = New_array_subrange();
    subrange->array_expr = New_expr(local_identifier);
    subrange->base_expr = out_.expr;
    subrange->bounds = out_.bounds;
    return subrange;
  }

  // Has no shader data of its own, which lets Fill_method use it for the shader statements without
  // recursing.
  stmt_type* Call() {
    stmt_type* stmt = New_stmt(static_method_stmt);
    stmt->method.code = out_.code;
    stmt->method.param_stmts = Assign();
    return stmt;
  }

  // The attributes go on the outermost expression only; operands made by Lit carry none. A literal
  // built here thus has one expression, one debug record and one attributes record, and a clone
  // without the flag adds just the expression.
  expr_type* Expr(expr_kind_type kind) {
    expr_type* expr = New_expr(kind);
    Fill_expr(expr, kind);
    Set_expr_attributes(expr, New_expr_attributes(value_attributes));
    return expr;
  }

  stmt_type* Stmt(stmt_kind_type kind) {
    stmt_type* stmt = New_stmt(kind);
    Fill_stmt(stmt, kind);
    Set_stmt_info(stmt, New_stmt_info());
    stmt->stmt_info->line = 12;
    return stmt;
  }

 private:
  // Kinds are sorted by ranges, so this depends on the order of the enumerators: a kind moved out
  // of its range would get the wrong operands. Whatever is not matched here passes to
  // Fill_array_expr and then to Fill_struct_expr, whose default leaves the node without operands.
  void Fill_expr(expr_type* e, int k) {
    if (k >= not_op && k <= num_fn) {
      e->unary.operand = Lit();
    } else if (k >= and_op && k <= struct_expr_not_equal) {
      e->binary.left = Lit();
      e->binary.right = Lit();
    } else if (k == ptr_cast || k == type_query) {
      e->type_op.type = out_.type;
      e->type_op.operand = Lit();
    } else if (k == complex_pair || k == vector_triplet) {
      e->tuple.first = Lit();
      e->tuple.second = Lit();
      if (k == vector_triplet) e->tuple.third = Lit();
    } else if (k == user_fn) {
      e->call.method_call = Call();
    } else if (k >= boolean_array_expr && k <= reference_array_expr) {
      e->array_expr.bounds = Bounds_list();
      e->array_expr.elements = Lits();
    } else if (k == subarray_expr) {
      // The row bounds are borrowed while the elements are owned, so one node tests both rules.
      e->subarray.row_bounds = out_.bounds;
      e->subarray.elements = Lits();
    } else if (k == element_expr) {
      e->item.element = Lit();
    } else {
      Fill_array_expr(e, k);
    }
  }

  void Fill_array_expr(expr_type* e, int k) {
    if (k >= boolean_array_dim && k <= reference_array_dim) {
      e->array_dim.bounds = Bounds_list();
      if (k == array_array_dim || k == struct_array_dim) e->array_dim.element_new_expr = Lit();
      if (k == static_struct_array_dim) {
        // For a static struct the element type is shared, but the statement that initialises an
        // element belongs to the expression.
        e->array_dim.element_type = out_.type;
        e->array_dim.element_init_stmt = Assign();
      }
    } else if (k >= boolean_array_deref && k <= reference_array_deref) {
      // Both indices are filled, since a dereference names one element and leaves no dimension
      // open.
      e->array_deref.indices = Index_list(0);
      e->array_deref.array = New_expr(local_identifier);
      e->array_deref.value_expr = out_.expr;
      if (k == static_struct_array_deref) e->array_deref.element_type = out_.type;
    } else if (k >= boolean_array_subrange && k <= reference_array_subrange) {
      // One index is left open so that the link below has something to pair with a dimension.
      e->subrange.indices = Index_list(1);
      e->subrange.bounds = Bounds_list();
      // Pairs the open index 0 with the first dimension, each pointing at the other. Such links
      // are not ownership: a clone has to redirect both to its own nodes, and a destroy must not
      // follow them to free a node twice.
      Link_array_bounds_index_list(e->subrange.bounds, e->subrange.indices);
      e->subrange.array = New_expr(local_identifier);
      e->subrange.value_expr = out_.expr;
      if (k == static_struct_array_subrange) e->subrange.element_type = out_.type;
    } else {
      Fill_struct_expr(e, k);
    }
  }

  void Fill_struct_expr(expr_type* e, int k) {
    switch (k) {
      case array_base: e->base_array.array = out_.expr; return;
      case struct_expr:
        // Has to agree with the number of expressions that Lits returns, which is two.
        e->struct_list.count = 2;
        e->struct_list.elements = Lits();
        return;
      case struct_new:
        e->new_struct.type = out_.type;
        e->new_struct.init_stmt = Assign();
        return;
      case struct_deref:
      case struct_offset:
        e->access.struct_expr = Lit();
        e->access.field = New_expr(field_identifier);
        return;
      case field_deref:
      case field_offset:
        // Borrowed, unlike the struct operand of struct_deref above. A destroy that treated the
        // two pairs of kinds alike would free the outside base expression.
        e->access.struct_expr = out_.base;
        e->access.field = New_expr(field_identifier);
        return;
      case struct_base: e->base.type = out_.type; return;
      case static_struct_base: e->static_base.type = out_.type; return;
      case nested_identifier: e->nested_id.local = New_expr(local_identifier); return;
      case new_itself: e->new_self_type = out_.type; return;
      case implicit_expr: e->referred_expr = out_.expr; return;
      default: return;  // identifiers, literals and the kinds without operands
    }
  }

  // Works by enumerator ranges like Fill_expr, so the order of the statement kinds matters here
  // too. Kinds that fit no range end in Fill_control, which handles them one by one.
  void Fill_stmt(stmt_type* s, int k) {
    if (k >= boolean_assign && k <= reference_assign) {
      s->assign.lhs = New_expr(local_identifier);
      s->assign.rhs = Lit();
      s->assign.level = 2;
    } else if ((k >= boolean_array_assign && k <= reference_array_assign) ||
               (k >= boolean_array_expr_assign && k <= reference_array_expr_assign)) {
      Fill_array_assign(s, k);
    } else if (k == subarray_assign || k == subarray_expr_assign) {
      s->subarray.lhs_subrange = Subrange();
      if (k == subarray_assign) s->subarray.rhs_subrange = Subrange();
      if (k == subarray_expr_assign) s->subarray.rhs_array = out_.expr;
      s->subarray.inner_stmt = Assign();
    } else if (k >= boolean_answer && k <= reference_answer) {
      s->answer.value = Lit();
    } else if (k >= dim_stmt && k <= renew_struct_stmt) {
      s->create.lhs = New_expr(local_identifier);
      s->create.rhs = Lit();
    } else if (k >= implicit_free_array_stmt && k <= implicit_free_reference_stmt) {
      // The statement frees what a variable holds at run time and only refers to the variable, so
      // the expression stays with its owner.
      s->implicit_free.var_expr = out_.expr;
    } else if (k >= static_method_stmt && k <= proto_method_stmt) {
      Fill_method(s);
    } else {
      Fill_control(s, k);
    }
  }

  void Fill_array_assign(stmt_type* s, int k) {
    array_assign_operands_type& op = s->array_assign;
    op.lhs_subrange = Subrange();
    // Only the two array ranges reach this point, so one comparison each is enough: the plain
    // kinds read from a second subrange, and the expression kinds from a shared array expression.
    if (k <= reference_array_assign) op.rhs_subrange = Subrange();
    if (k >= boolean_array_expr_assign) op.rhs_array = out_.expr;
    // Borrowed, so the clone must keep this very list and not copy its dimensions.
    op.new_bounds = out_.bounds_list;
    op.element_stmt = Assign();
    if (k == struct_array_assign || k == struct_array_expr_assign) op.element_struct_expr = Lit();
    if (k == static_struct_array_assign || k == static_struct_array_expr_assign) op.element_type = out_.type;
  }

  // Each method call kind gets the full set of operands, whether or not a real program would use
  // them together. Except for the code, all of it is owned, including the two nested calls in the
  // shader data.
  void Fill_method(stmt_type* s) {
    method_operands_type& op = s->method;
    op.code = out_.code;
    op.proto_expr = New_expr(local_identifier);
    op.receiver_stmts = Assign();
    op.param_stmts = Assigns();
    op.optional_param_stmts = Assign();
    op.return_stmts = Assign();
    op.after_stmts = Assign();
    op.shader_data = New_stmt_data();
    op.shader_data->shader_stmt = Call();
    op.shader_data->edge_shader_stmt = Call();
  }

  void Fill_case(stmt_type* s) {
    s->case_of.selector = Lit();
    s->case_of.case_table = New_switch_array();
    // The tail pointer starts at the list head and then moves to the next field of the entry just
    // added, so the first entry needs no special case and the order 0, 65 is kept.
    case_constant_type** tail = &s->case_of.case_constants;
    for (int32_t value : {0, 65}) {
      switch_case_type* entry = New_switch_case();
      entry->decls = Decl();
      entry->stmts = Assigns();
      // The table slot is the case value itself. Value 0 is used on purpose, since a walk that
      // began at slot 1 would lose that case and its statements.
      s->case_of.case_table->cases[value] = entry;
      *tail = New_case_constant();
      (*tail)->value = value;
      (*tail)->expr = Lit(value);
      tail = &(*tail)->next;
    }
    s->case_of.else_decls = Decl();
    s->case_of.else_stmts = Assign();
  }

  void Fill_control(stmt_type* s, int k) {
    switch (k) {
      case struct_assign:
        s->struct_copy.lhs = New_expr(local_identifier);
        s->struct_copy.rhs = New_expr(local_identifier);
        s->struct_copy.struct_type = out_.type;
        return;
      case struct_base_assign:
        s->base_assign.lhs = New_expr(struct_base);
        s->base_assign.rhs = New_expr(struct_base);
        // Shared, because the copier of the parent type belongs to that type; the statements that
        // copy the fields belong to this one.
        s->base_assign.parent_copier = out_.stmt;
        s->base_assign.field_stmts = Assigns();
        return;
      case if_then_else:
        s->if_else.condition = Lit();
        s->if_else.then_decls = Decl();
        s->if_else.then_stmts = Assigns();
        s->if_else.else_decls = Decl();
        s->if_else.else_stmts = Assign();
        return;
      case case_char_stmt:
      case case_enum_stmt: Fill_case(s); return;
      case while_loop:
      case with_stmt:
        s->block.condition = Lit();
        s->block.decls = Decl();
        s->block.stmts = Assigns();
        return;
      case for_loop:
        s->for_range.counter_decl = Decl();
        s->for_range.first_expr = Lit();
        s->for_range.last_expr = Lit();
        s->for_range.decls = Decl();
        s->for_range.stmts = Assigns();
        return;
      case for_each_stmt:
        s->for_each.counter_decl = Decl();
        s->for_each.element_expr = Lit();
        s->for_each.decls = Decl();
        s->for_each.stmts = Assign();
        return;
      case for_each_loop:
        s->each_loop.subrange = Subrange();
        s->each_loop.inner_stmt = Assign();
        return;
      case for_each_list:
        s->each_list.counter_decl = Decl();
        s->each_list.first_expr = Lit();
        s->each_list.next_expr = Lit();
        s->each_list.decls = Decl();
        s->each_list.stmts = Assign();
        return;
      case break_stmt:
      // A jump refers to a loop that encloses it or stands elsewhere, so it does not own the loop.
      case continue_stmt: s->jump.loop = out_.stmt; return;
      case loop_label_stmt:
        // The same field as for break and continue, but here the label owns its loop, so clone and
        // destroy have to go into it. A decision made by field and not by kind would be wrong for
        // one of them.
        s->jump.loop = New_stmt(while_loop);
        s->jump.loop->block.stmts = Assign();
        return;
      case implicit_free_params_stmt: s->free_params.decl = out_.decl; return;
      case built_in_stmt:
        // The instruction record and its expression are both owned by the statement, and both have
        // a counter.
        s->built_in.instruct = New_instruct(integer_write);
        s->built_in.instruct->expr = Lit();
        return;
      default: return;  // null_stmt, return_stmt, exit_stmt
    }
  }

  // Held by reference, so the builder must not outlive the nodes it was given; the fixture keeps
  // them in a member for the length of the test.
  const Outside& out_;
};

class CloneDestroy : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The values follow the field order of Outside. The first two have the same pointer type, so
    // swapping them would still compile.
    out_ = {New_expr(integer_lit), New_expr(struct_base), New_type(struct_type, nullptr), New_array_bounds(),
            New_array_bounds_list(), New_stmt(null_stmt), New_decl(integer_decl), New_code(verb, nullptr)};
  }

  // Each node is freed singly, without a walk through operands, because the outside nodes were
  // given none. A destroy that wrongly followed a shared operand would have freed one of them
  // already.
  void TearDown() override {
    Free_expr(&out_.expr);
    Free_expr(&out_.base);
    Free_type(&out_.type);
    Free_array_bounds(&out_.bounds);
    Free_array_bounds_list(&out_.bounds_list);
    Free_stmt(&out_.stmt);
    Free_decl(&out_.decl);
    Free_code(&out_.code);
  }

  // What a clone adds: all the source added, less what the attributes flag leaves out.
  static Counts Clone_adds(const Counts& before, const Counts& built, bool copy_attributes) {
    // Takes what building the source added, family by family. Without the flag, three families
    // drop to zero, while the debug records of statements and declarations are still expected to
    // be copied.
    Counts adds = Plus(built, Counts{}, before);
    if (!copy_attributes) adds[kExprInfo] = adds[kDeclAttributes] = adds[kExprAttributes] = 0;
    return adds;
  }

  // Builds a node, clones it, destroys the clone and then the node, checking the counts at each step.
  template <class T>
  void Check_round_trip(const std::string& what, T* (*build)(Nodes*, int), int kind,
                        T* (*clone)(const T*, bool), void (*destroy)(T**, bool)) {
    // Runs with the flag off and on, because it changes both what the clone owns and what
    // destroying it may free.
    for (bool attributes : {false, true}) {
      SCOPED_TRACE(what + (attributes ? " with attributes" : " without attributes"));
      Nodes nodes(out_);
      // Taken when the outside nodes already exist, so they cancel out of every difference below.
      const Counts before = Count_all();
      T* source = build(&nodes, kind);
      const Counts built = Count_all();
      T* copy = clone(source, attributes);
      ASSERT_NE(copy, source);
      // An exact match catches mistakes in both directions: a shared operand that was copied gives
      // too many records, and an owned operand that was merely pointed at gives too few.
      EXPECT_EQ(Count_all(), Plus(built, Clone_adds(before, built, attributes), Counts{}));
      // The clone is destroyed with the flag it was made with. Made without it, it shares the
      // declaration attributes of the source, and destroying it with the flag would free them too
      // early.
      destroy(&copy, attributes);
      EXPECT_EQ(copy, nullptr);
      EXPECT_EQ(Count_all(), built);
      // The source is destroyed with the flag in both rounds, because the builder always gave it
      // attributes of its own.
      destroy(&source, true);
      EXPECT_EQ(Count_all(), before);
    }
  }

  Outside out_;
};

// These take the kind as an int so that expressions and statements fit the same builder signature
// in Check_round_trip.
expr_type* Build_expr(Nodes* nodes, int kind) { return nodes->Expr(expr_kind_type(kind)); }
stmt_type* Build_stmt(Nodes* nodes, int kind) { return nodes->Stmt(stmt_kind_type(kind)); }

TEST_F(CloneDestroy, EveryExpressionKindClonesItsOwnedOperandsAndDestroysThemAgain) {
  for (int kind = 0; kind < kExprKinds; ++kind)
    Check_round_trip("expression kind " + std::to_string(kind), Build_expr, kind, Clone_expr, Destroy_expr);
}

TEST_F(CloneDestroy, EveryStatementKindClonesItsOwnedOperandsAndDestroysThemAgain) {
  for (int kind = 0; kind < kStmtKinds; ++kind) {
    // Clone and destroy refuse struct_expr_assign, as RefusedAndImpossibleKinds shows, so it and
    // its pointer variant have no round trip.
    if (kind == struct_expr_assign || kind == struct_expr_ptr_assign) continue;
    Check_round_trip("statement kind " + std::to_string(kind), Build_stmt, kind, Clone_stmt, Destroy_stmt);
  }
}

TEST_F(CloneDestroy, SharedOperandsOutsideTheCloneStayShared) {
  Nodes nodes(out_);
  // This kind holds both sorts of operand: value_expr and element_type come from outside, whereas
  // the array and the indices are its own.
  expr_type* deref = nodes.Expr(static_struct_array_deref);
  expr_type* copy = Clone_expr(deref, false);
  EXPECT_EQ(copy->array_deref.value_expr, out_.expr);
  EXPECT_EQ(copy->array_deref.element_type, out_.type);
  EXPECT_NE(copy->array_deref.array, deref->array_deref.array);
  EXPECT_NE(copy->array_deref.indices->head->expr, deref->array_deref.indices->head->expr);
  Destroy_expr(&copy, false);

  stmt_type* call = nodes.Stmt(static_method_stmt);
  stmt_type* call_copy = Clone_stmt(call, false);
  EXPECT_EQ(call_copy->method.code, out_.code);
  EXPECT_EQ(call_copy->next, nullptr);
  Destroy_stmt(&call_copy, false);
  Destroy_expr(&deref, true);
  Destroy_stmt(&call, true);
}

TEST_F(CloneDestroy, ShapeCallCloneHasShaderDataOfItsOwn) {
  Nodes nodes(out_);
  stmt_type* call = nodes.Stmt(static_method_stmt);
  stmt_type* shader = call->method.shader_data->shader_stmt;
  stmt_type* copy = Clone_stmt(call, false);
  ASSERT_NE(copy->method.shader_data, nullptr);
  EXPECT_NE(copy->method.shader_data, call->method.shader_data);
  EXPECT_NE(copy->method.shader_data->shader_stmt, shader);
  EXPECT_NE(copy->method.shader_data->edge_shader_stmt, call->method.shader_data->edge_shader_stmt);
  Destroy_stmt(&copy, false);
  // The clone is gone by now, so reading down to the literal 7 shows that its destruction did not
  // reach the shader calls of the source.
  EXPECT_EQ(call->method.shader_data->shader_stmt, shader);
  EXPECT_EQ(shader->kind, static_method_stmt);
  EXPECT_EQ(shader->method.param_stmts->assign.rhs->integer_value, 7);
  Destroy_stmt(&call, true);
}

TEST_F(CloneDestroy, LinksWithinTheClonedSubtreePointAtTheClones) {
  Nodes nodes(out_);
  // A subrange whose first index is open and linked to the first dimension.
  expr_type* subrange = nodes.Expr(integer_array_subrange);
  array_bounds_type* dimension = subrange->subrange.bounds->head;
  // Confirms that the builder made the link; without it the checks on the clone would compare
  // nothing useful.
  ASSERT_EQ(dimension->index, subrange->subrange.indices->head);
  expr_type* copy = Clone_expr(subrange, false);
  array_bounds_type* copied_dimension = copy->subrange.bounds->head;
  EXPECT_EQ(copied_dimension->index, copy->subrange.indices->head);
  EXPECT_EQ(copy->subrange.indices->head->bounds, copied_dimension);
  // The list has two dimensions, so the one before the tail must be the copied head; a prev
  // pointer left on the source would show here.
  EXPECT_EQ(copy->subrange.bounds->tail->prev, copied_dimension);
  // The source goes first on purpose: a link of the clone that still led into it would now lead to
  // a freed record.
  Destroy_expr(&subrange, true);
  // The clone's links survive the source.
  EXPECT_EQ(copied_dimension->index->bounds, copied_dimension);
  Destroy_expr(&copy, false);

  // A break names its loop: the clone of the loop's break names the clone of the loop.
  stmt_type* loop = New_stmt(while_loop);
  loop->block.stmts = New_stmt(break_stmt);
  // Forms a cycle from the loop to its body and back. The clone has to know its new loop when it
  // settles the break, or the copy would jump to the source.
  loop->block.stmts->jump.loop = loop;
  stmt_type* loop_copy = Clone_stmt(loop, false);
  EXPECT_EQ(loop_copy->block.stmts->jump.loop, loop_copy);
  Destroy_stmt(&loop, false);
  Destroy_stmt(&loop_copy, false);
}

TEST_F(CloneDestroy, DebugRecordsAreCopiedAsTheFlagSaysAndPointAtTheClone) {
  const int32_t attributes_before = Decl_attributes_count();
  // The attributes records are tracked by a global pointer to the last active one. Destroying both
  // declarations has to bring it back to this value, not merely restore the count.
  decl_attributes_type* last_before = last_active_decl_attributes_ptr;
  Nodes nodes(out_);
  decl_type* decl = nodes.Decl();
  // Decl leaves its identifier without attributes, so they are added here to let the expression
  // record differ between the two clones.
  Set_expr_attributes(decl->data.var_expr, New_expr_attributes(value_attributes));

  decl_type* plain = Clone_decl(decl, false);
  ASSERT_NE(plain->decl_info, nullptr);
  EXPECT_NE(plain->decl_info, decl->decl_info);
  EXPECT_EQ(plain->decl_info->decl, plain);
  EXPECT_EQ(plain->decl_info->attributes, decl->decl_info->attributes);  // shared without the flag
  // Sharing the record must not change its owner: it still names the source declaration, not the
  // plain clone.
  EXPECT_EQ(decl->decl_info->attributes->decl, decl);
  EXPECT_EQ(plain->data.var_expr->expr_info, nullptr);
  // Destroyed without the flag, since the attributes belong to the source, which is cloned again
  // below.
  Destroy_decl(&plain, false);

  decl_type* full = Clone_decl(decl, true);
  decl_attributes_type* attributes = full->decl_info->attributes;
  ASSERT_NE(attributes, decl->decl_info->attributes);
  // A copied record must point back at the copy. The same holds for the expression and statement
  // records checked further down.
  EXPECT_EQ(attributes->decl, full);
  std::string name;
  Get_decl_attributes_name(&name, attributes);
  EXPECT_EQ(name, "n");
  ASSERT_NE(full->data.var_expr->expr_info, nullptr);
  EXPECT_NE(full->data.var_expr->expr_info, decl->data.var_expr->expr_info);
  EXPECT_EQ(full->data.var_expr->expr_info->attributes->expr, full->data.var_expr);
  EXPECT_EQ(full->data.init_stmt->stmt_info->stmt, full->data.init_stmt);

  // Destroying the source leaves the clone's records intact, and the other way round.
  Destroy_decl(&decl, true);
  // Reads the name again after the source and its attributes are destroyed, so the name must hang
  // on the clone's own record.
  Get_decl_attributes_name(&name, full->decl_info->attributes);
  EXPECT_EQ(name, "n");
  Destroy_decl(&full, true);
  EXPECT_EQ(Decl_attributes_count(), attributes_before);
  EXPECT_EQ(last_active_decl_attributes_ptr, last_before);
}

TEST_F(CloneDestroy, StatementAttributesAreAlwaysCopied) {
  const int32_t before = Stmt_attributes_count();
  stmt_type* stmt = New_stmt(return_stmt);
  Set_stmt_attributes(stmt, New_stmt_attributes(nullptr));
  stmt_type* copy = Clone_stmt(stmt, false);
  ASSERT_NE(copy->stmt_info->attributes, stmt->stmt_info->attributes);
  EXPECT_EQ(copy->stmt_info->attributes->stmt, copy);
  // Two more than before, although the clone was made with the flag off: the flag does not govern
  // statement attributes, which is why the fixture's zeroed families do not include them.
  EXPECT_EQ(Stmt_attributes_count(), before + 2);
  Destroy_stmt(&copy, true);
  Destroy_stmt(&stmt, true);
  EXPECT_EQ(Stmt_attributes_count(), before);
}

TEST_F(CloneDestroy, StaticNativeDataDeclarationKeepsItsFlags) {
  decl_type* decl = New_decl(vector_decl);
  decl->data.is_static = true;
  decl->data.is_native = true;
  // The index and flags are set to values other than zero, so a clone that left these fields at
  // their initial state would fail.
  decl->data.native_index = 31;
  decl->data.var_expr = New_expr(global_identifier);
  decl->data.var_expr->global_index = 4;
  decl_type* copy = Clone_decl(decl, false);
  EXPECT_TRUE(copy->data.is_static);
  EXPECT_TRUE(copy->data.is_native);
  EXPECT_EQ(copy->data.native_index, 31);
  EXPECT_NE(copy->data.var_expr, decl->data.var_expr);
  EXPECT_EQ(copy->data.var_expr->global_index, 4);
  Destroy_decl(&copy, false);
  Destroy_decl(&decl, false);
}

// A class declaration with a method whose code has parameters, locals and a body; a struct declaration.
decl_type* Build_class(Nodes* nodes, int) {
  decl_type* decl = New_decl(type_decl);
  type_type* type = New_type(class_type, decl);
  type->base_expr = New_expr(struct_base);
  // The base expression names the type that owns it, a cycle that the clone must close on itself.
  type->base_expr->base.type = type;
  type->fields = nodes->Decl();
  decl_type* method = New_decl(code_decl);
  method->data.var_expr = New_expr(local_identifier);
  code_type* code = New_code(question, method);
  code->type = type;
  code->receiver_decls = nodes->Decl();
  code->param_decls = nodes->Decl();
  code->return_decls = nodes->Decl();
  code->local_decls = nodes->Decl();
  code->body_stmts = nodes->Assigns();
  code->implicit_free_stmts = New_stmt(implicit_free_array_stmt);
  // Refers to the parameter's own identifier and does not copy it, so the clone has to find the
  // matching parameter of its own code.
  code->implicit_free_stmts->implicit_free.var_expr = code->param_decls->data.var_expr;
  type->member_decls = method;
  // A second pointer to the code that the method declaration already owns. Copying or destroying
  // through both would double it or free it twice.
  type->constructor = code;
  type->static_stmts = nodes->Assign();
  return decl;
}

decl_type* Build_struct(Nodes* nodes, int) {
  decl_type* decl = New_decl(type_decl);
  type_type* type = New_type(struct_type, decl);
  type->base_expr = New_expr(struct_base);
  type->fields = nodes->Decl();
  // Decl already made a local identifier; it is freed before being replaced, or it would stay in
  // the counts after the declaration is gone.
  Free_expr(&type->fields->data.var_expr);
  type->fields->data.var_expr = New_expr(field_deref);
  // The field borrows the base expression of its type, just as the field_deref built by
  // Fill_struct_expr borrows an outside one.
  type->fields->data.var_expr->access.struct_expr = type->base_expr;
  type->fields->data.var_expr->access.field = New_expr(field_identifier);
  type->copier = nodes->Assign();
  return decl;
}

TEST_F(CloneDestroy, TypeAndCodeDeclarationsCloneWithTheirParts) {
  // The counts only show that the right number of nodes came and went; the checks after these two
  // calls show that the links inside the class lead to the right ones.
  Check_round_trip("class", Build_class, 0, Clone_decl, Destroy_decl);
  Check_round_trip("struct", Build_struct, 0, Clone_decl, Destroy_decl);

  Nodes nodes(out_);
  decl_type* decl = Build_class(&nodes, 0);
  decl_type* copy = Clone_decl(decl, false);
  type_type* type = copy->type;
  EXPECT_EQ(type->decl, copy);
  EXPECT_EQ(type->base_expr->base.type, type);
  code_type* code = type->member_decls->code;
  EXPECT_EQ(code->decl, type->member_decls);
  EXPECT_EQ(code->type, type);
  // The constructor and the member declaration must share one copied code, not two equal ones.
  EXPECT_EQ(type->constructor, code);
  EXPECT_EQ(code->implicit_free_stmts->implicit_free.var_expr, code->param_decls->data.var_expr);
  Destroy_decl(&decl, true);
  // The flag has to be off: this copy shared its declaration attributes with the source, and they
  // were freed along with it.
  Destroy_decl(&copy, false);
}

// An interface and a class implementing it, whose dispatch table holds its own method and one from outside.
TEST_F(CloneDestroy, ClassCloneNamesItsOwnInterfacesAndMethods) {
  Nodes nodes(out_);
  decl_type* list = New_decl(type_decl);
  type_type* interface = New_type(class_type, list);
  interface->class_kind = interface_class;
  // The interface and the class stand in one list so that a single Clone_decls covers both and can
  // redirect the reference from one to the other.
  list->next = Build_class(&nodes, 0);
  type_type* type = list->next->type;
  type->interfaces = New_type_ref(interface);
  type->interfaces->method_offset = 3;
  type->dispatch_table = New_dispatch_table();
  type->dispatch_table->count = 2;
  // Slot 0 holds a code inside the cloned list and slot 1 one outside it, so the clone must
  // replace the first and keep the second.
  type->dispatch_table->slots[0] = type->constructor;
  type->dispatch_table->slots[1] = out_.code;

  decl_type* copy = Clone_decls(list, false);
  Destroy_decls(&list, true);  // the clone must not reach into what is gone
  type_type* clone = copy->next->type;
  ASSERT_NE(clone->interfaces, nullptr);
  EXPECT_EQ(clone->interfaces->type, copy->type);
  EXPECT_EQ(clone->interfaces->method_offset, 3);
  EXPECT_EQ(clone->interfaces->next, nullptr);
  ASSERT_NE(clone->dispatch_table, nullptr);
  EXPECT_EQ(clone->dispatch_table->count, 2);
  EXPECT_EQ(clone->dispatch_table->slots[0], clone->member_decls->code);
  EXPECT_EQ(clone->dispatch_table->slots[1], out_.code) << "a method outside the clone stays shared";
  // Slots at or beyond the count of 2 stay null.
  EXPECT_EQ(clone->dispatch_table->slots[2], nullptr);
  Destroy_decls(&copy, false);
}

TEST_F(CloneDestroy, CaseStatementDestroysTheCaseOfValueZero) {
  Nodes nodes(out_);
  const Counts before = Count_all();
  stmt_type* stmt = nodes.Stmt(case_char_stmt);
  // Makes sure the slot in question is filled, since otherwise the balanced count below would
  // prove nothing.
  ASSERT_NE(stmt->case_of.case_table->cases[0], nullptr);
  Destroy_stmt(&stmt, true);
  EXPECT_EQ(Count_all(), before);
}

TEST_F(CloneDestroy, DestroyedExpressionIsReusedByTheNextNewExpr) {
  expr_type* expr = New_expr(vector_lit);
  expr->vector_value = {1, 2, 3};
  expr_type* node = expr;
  Destroy_expr(&expr, false);
  EXPECT_EQ(expr, nullptr);
  expr_type* next = New_expr(integer_lit);
  // The freed record is handed out first by the next New_expr of any kind, so a pointer kept after
  // a destroy may soon refer to a different expression.
  EXPECT_EQ(next, node);
  // The vector written above used the same record, so a zero here means that New_expr cleared it
  // before reuse.
  EXPECT_EQ(next->integer_value, 0);
  Free_expr(&next);
}

TEST_F(CloneDestroy, ListsCloneInOrderAndDestroyFromTheFront) {
  Nodes nodes(out_);
  expr_type* list = nodes.Lits();
  // Adds a third element, because with two a list that reversed or lost its middle would be harder
  // to tell apart.
  list->next->next = nodes.Lit(3);
  expr_type* copy = Clone_exprs(list, false);
  std::vector<int32_t> values;
  for (const expr_type* expr = copy; expr; expr = expr->next) values.push_back(expr->integer_value);
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3}));
  const int32_t alive = Expr_count();
  Destroy_exprs(&copy, false);
  EXPECT_EQ(copy, nullptr);
  // Just the three copies are gone; the source list is still alive and is destroyed separately.
  EXPECT_EQ(Expr_count(), alive - 3);
  Destroy_exprs(&list, false);
}

TEST_F(CloneDestroy, AbstractDestroyLeavesTheCallersPointer) {
  stmt_type* stmt = New_stmt(return_stmt);
  stmt_type* held = stmt;
  const int32_t alive = Stmt_count();
  Destroy_abstract_stmt(&held, false);
  // Only the pointer value is compared. The statement is already freed, so it must not be read
  // through either variable.
  EXPECT_EQ(held, stmt);
  EXPECT_EQ(Stmt_count(), alive - 1);
}

TEST_F(CloneDestroy, RefusedAndImpossibleKinds) {
  stmt_type* refused = New_stmt(return_stmt);
  refused->kind = struct_expr_assign;
  EXPECT_TRUE(Refused([&] { Clone_stmt(refused, false); }));
  EXPECT_TRUE(Refused([&] { Destroy_stmt(&refused, false); }));
  refused->kind = stmt_kind_type(92);
  EXPECT_TRUE(Refused([&] { Destroy_stmt(&refused, false); }));
  refused->kind = return_stmt;
  // The refused calls left the node alive, so the test frees it, under the kind it was made with.
  Free_stmt(&refused);

  expr_type* impossible = New_expr(itself);
  impossible->kind = expr_kind_type(236);
  EXPECT_TRUE(Refused([&] { Clone_expr(impossible, false); }));
  EXPECT_TRUE(Refused([&] { Destroy_expr(&impossible, false); }));
  impossible->kind = itself;
  Free_expr(&impossible);
}

TEST_F(CloneDestroy, NullGivesNullAndDestroysNothing) {
  const Counts before = Count_all();
  EXPECT_EQ(Clone_decl(nullptr, true), nullptr);
  EXPECT_EQ(Clone_stmts(nullptr, true), nullptr);
  EXPECT_EQ(Clone_array_subrange(nullptr, true), nullptr);
  expr_type* none = nullptr;
  // The argument is the address of a null pointer, which is how an empty operand field looks to
  // the destroy functions.
  Destroy_expr(&none, true);
  type_type* no_type = nullptr;
  Destroy_types(&no_type, true);
  EXPECT_EQ(Count_all(), before);
}

}  // namespace
