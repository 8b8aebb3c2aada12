// Whole-array assignments from arrays and from array expressions, dimension by dimension.
//
// The subranges of a statement (nodes of the syntax tree) carry, between their evaluation and their release,
// the destination's address and handle and the source's handle. An assignment evaluates every level once
// before it starts, so that a nil destination can be created with the source's bounds; a level is evaluated
// again for every further element of the level above it, after the evaluation before it is released. A call
// inside an assignment that runs the same statement again (a recursion) puts back, as it ends, what the
// enclosing run of the statement left in its subranges.
#include "interpreter/array_assignments.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "foundation/console.h"
#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/expressions.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/small_list.h"
#include "interpreter/statements.h"
#include "program/arrays.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/stmts.h"

namespace {

bool Is_subarray(const stmt_type* s) { return s && s->kind == subarray_assign; }
bool Is_subarray_expr(const stmt_type* s) { return s && s->kind == subarray_expr_assign; }

// Prints both ranges and stops the run when a destination and a source differ in length.
void Check_lengths(const array_bounds_type* destination, const array_bounds_type* source) {
  if (int64_t(destination->min) + source->max == int64_t(destination->max) + source->min) return;
  OVPrintf("Cannot assign an array[%d..%d]", source->min, source->max);
  OVPrintf(" to an array[%d..%d].\n", destination->min, destination->max);
  Runtime_error("Cannot assign arrays of differing sizes.");
}

// The running index of a subrange's dimension.
void Start_running_index(array_subrange_type* s) {
  if (s->bounds->index) s->bounds->index->value = s->bounds->min;
}

void Advance_running_index(array_subrange_type* s) {
  if (s->bounds->index) s->bounds->index->value = int32_t(int64_t(s->bounds->index->value) + 1);
}

int64_t Length(const array_bounds_type* b) { return int64_t(b->max) - b->min + 1; }

// Pushes a new array of the statement's element type for the destination's bounds.
void Push_new_destination(stmt_type* stmt) {
  array_bounds_list_type* bounds = stmt->array_assign.new_bounds;
  switch (stmt->kind) {
    case boolean_array_assign:
    case boolean_array_expr_assign: return Eval_new_boolean_array(bounds);
    case char_array_assign:
    case char_array_expr_assign: return Eval_new_char_array(bounds);
    case byte_array_assign:
    case byte_array_expr_assign: return Eval_new_byte_array(bounds);
    case short_array_assign:
    case short_array_expr_assign: return Eval_new_short_array(bounds);
    case integer_array_assign:
    case integer_array_expr_assign: return Eval_new_integer_array(bounds);
    case long_array_assign:
    case long_array_expr_assign: return Eval_new_long_array(bounds);
    case scalar_array_assign:
    case scalar_array_expr_assign: return Eval_new_scalar_array(bounds);
    case double_array_assign:
    case double_array_expr_assign: return Eval_new_double_array(bounds);
    case complex_array_assign:
    case complex_array_expr_assign: return Eval_new_complex_array(bounds);
    case vector_array_assign:
    case vector_array_expr_assign: return Eval_new_vector_array(bounds);
    case array_array_assign:
    case array_array_expr_assign: return Eval_new_array_array(bounds, nullptr);
    case struct_array_assign:
    case struct_array_expr_assign: return Eval_new_struct_array(bounds, stmt->array_assign.element_struct_expr);
    case static_struct_array_assign:
    case static_struct_array_expr_assign:
      return Eval_new_static_struct_array(bounds, stmt->array_assign.element_type, nullptr);
    case proto_array_assign:
    case proto_array_expr_assign: return Eval_new_code_array(bounds);
    case reference_array_assign:
    case reference_array_expr_assign: return Eval_new_reference_array(bounds);
    default: break;
  }
  Bad_case(__FILE__, __LINE__);
}

// Creates the array of a nil destination (its bounds already transferred) and stores it in the
// destination variable, which owns its reference; the destination subrange records the handle.
void Create_destination(stmt_type* stmt) {
  Push_new_destination(stmt);
  int32_t h = Pop_handle_operand();
  expr_type* base = Subrange_base(stmt->array_assign.lhs_subrange);
  Set_addr_handle(base->base_array.addr, h);
  base->base_array.handle = h;
}

bool Destination_is_nil(const stmt_type* stmt) {
  return Subrange_base(stmt->array_assign.lhs_subrange)->base_array.handle == 0;
}

// What a running assignment holds through a subrange base: a destination's address, or a source's handle.
// The values are kept here, since the base node holds those of the innermost activation of its statement.
struct held_base_type {
  const expr_type* base;  // the array_base node
  bool is_source;         // it owns handle; else addr names the destination
  int32_t handle;         // a source's handle
  addr_type addr;         // a destination's address
};

// The bases the running assignments hold, innermost last: a collection marks what they hold, since nothing
// else may reach it (a source that a function answered, an object holding the destination).
std::vector<held_base_type> s_held_bases;

void Hold_base(const array_subrange_type* s, bool is_source) {
  if (!s->array_expr) return;
  const expr_type* base = Subrange_base(s);
  s_held_bases.push_back({base, is_source, base->base_array.handle, base->base_array.addr});
}

void Release_base(const array_subrange_type* s) {
  if (!s->array_expr) return;
  const expr_type* base = Subrange_base(s);
  for (auto it = s_held_bases.rbegin(); it != s_held_bases.rend(); ++it) {
    if (it->base == base) {
      s_held_bases.erase(std::next(it).base());
      return;
    }
  }
}

// The subranges of an assignment's levels with the states that an enclosing activation of the same statement
// left in them, put back when this activation ends.
class enclosing_states {
 public:
  void Save(array_subrange_type* s) {
    Require_operand(s);
    states_.Add({s, Subrange_state(s)});
  }

  void Restore() {
    for (size_t i = states_.Size(); i-- > 0;) Restore_subrange_state(states_[i].subrange, states_[i].state);
  }

 private:
  struct saved_state {
    array_subrange_type* subrange;  // a subrange of the statement
    subrange_state_type state;      // what it held on entry
  };
  small_list<saved_state, 4> states_;
};

void Eval_destination(array_subrange_type* lhs) {
  Eval_array_subrange(lhs);
  Hold_base(lhs, false);
}

void Free_destination(array_subrange_type* lhs) {
  Release_base(lhs);
  Free_array_subrange_handle(lhs);
}

// One level of an array assignment: its destination and its source.
void Eval_level(array_subrange_type* lhs, array_subrange_type* rhs) {
  Require_operand(lhs);
  Require_operand(rhs);
  Eval_destination(lhs);
  Eval_array_value_subrange(rhs);
  Hold_base(rhs, true);
}

void Free_level(array_subrange_type* lhs, array_subrange_type* rhs) {
  Free_destination(lhs);
  Release_base(rhs);
  Free_array_value_subrange_handle(rhs);
}

// fresh: the levels below were evaluated before the assignment started and not used yet.
void Assign_dimension(array_subrange_type* lhs, array_subrange_type* rhs, stmt_type* inner, bool fresh) {
  Check_lengths(lhs->bounds, rhs->bounds);
  Start_running_index(lhs);
  Start_running_index(rhs);
  int64_t count = Length(lhs->bounds);
  for (int64_t j = 0; j < count; j++) {
    if (Is_subarray(inner)) {
      bool first_use = fresh && j == 0;
      array_subrange_type* inner_lhs = inner->subarray.lhs_subrange;
      array_subrange_type* inner_rhs = inner->subarray.rhs_subrange;
      if (!first_use) {
        Free_level(inner_lhs, inner_rhs);
        Eval_level(inner_lhs, inner_rhs);
      }
      Assign_dimension(inner_lhs, inner_rhs, inner->subarray.inner_stmt, first_use);
    } else {
      Interpret_stmt(inner);
    }
    Advance_running_index(lhs);
    Advance_running_index(rhs);
  }
}

// An element target that a running array-expression assignment has bound to one of its elements, and the
// expression it held before.
struct bound_target_type {
  const expr_type* target;  // the element_expr node
  expr_type* held;          // what it held before
};

// The targets the running array-expression assignments have bound, innermost last: the same statement run
// again by a call inside an element (a recursion) finds its element list where the outermost run bound it.
std::vector<bound_target_type> s_bound_targets;

// What an element wrapper holds for an assignment that starts: the expression it held before the outermost
// running assignment bound it, or its element.
expr_type* Unbound_element(const expr_type* wrapper) {
  for (const bound_target_type& bound : s_bound_targets) {
    if (bound.target == wrapper) return bound.held;
  }
  return wrapper->item.element;
}

// An array expression given through element wrappers: the element list they hold.
expr_type* Walked_array(expr_type* e) {
  while (e && e->kind == element_expr) e = Unbound_element(e);
  if (!e || e->kind < boolean_array_expr || e->kind > reference_array_expr || !e->array_expr.bounds) {
    Bad_case(__FILE__, __LINE__);
  }
  return e;
}

// The destination of a nil array-expression assignment takes, level by level, the expression's bounds.
void Transfer_expr_bounds(stmt_type* stmt, const expr_type* array_expression) {
  array_bounds_type* source = array_expression->array_expr.bounds->head;
  Transfer_array_bounds(stmt->array_assign.lhs_subrange->bounds, source);
  for (stmt_type* s = stmt->array_assign.element_stmt; Is_subarray_expr(s); s = s->subarray.inner_stmt) {
    source = source ? source->next : nullptr;
    if (!source) Bad_case(__FILE__, __LINE__);
    Transfer_array_bounds(s->subarray.lhs_subrange->bounds, source);
  }
}

// Runs the element assignment once per element, each bound in turn into the element target.
void Assign_elements(array_subrange_type* lhs, expr_type* first, expr_type* target, stmt_type* inner) {
  if (!target || target->kind != element_expr) Bad_case(__FILE__, __LINE__);
  expr_type* held = target->item.element;
  s_bound_targets.push_back({target, held});
  for (expr_type* e = first; e; e = e->next) {
    target->item.element = e;
    Interpret_stmt(inner);
    Advance_running_index(lhs);
  }
  s_bound_targets.pop_back();
  target->item.element = held;
}

}  // namespace

void Touch_held_array_bases() {
  for (const held_base_type& held : s_held_bases) {
    if (held.is_source) {
      Touch_handle(held.handle);
    } else if (held.addr.kind == handle_addr) {
      Touch_handle(held.addr.index);
    } else if (held.addr.kind == memref_addr) {
      Touch_memref(held.addr.index);
    }
  }
}

void Release_held_array_bases() {
  s_held_bases.clear();
  s_bound_targets.clear();
}

void Exec_array_assign(stmt_type* stmt) {
  array_assign_operands_type& assign = stmt->array_assign;
  enclosing_states enclosing;
  enclosing.Save(assign.lhs_subrange);
  enclosing.Save(assign.rhs_subrange);
  for (stmt_type* s = assign.element_stmt; Is_subarray(s); s = s->subarray.inner_stmt) {
    enclosing.Save(s->subarray.lhs_subrange);
    enclosing.Save(s->subarray.rhs_subrange);
  }
  Eval_level(assign.lhs_subrange, assign.rhs_subrange);
  for (stmt_type* s = assign.element_stmt; Is_subarray(s); s = s->subarray.inner_stmt) {
    Eval_level(s->subarray.lhs_subrange, s->subarray.rhs_subrange);
  }
  if (Destination_is_nil(stmt)) {
    Transfer_array_bounds(assign.lhs_subrange->bounds, assign.rhs_subrange->bounds);
    for (stmt_type* s = assign.element_stmt; Is_subarray(s); s = s->subarray.inner_stmt) {
      Transfer_array_bounds(s->subarray.lhs_subrange->bounds, s->subarray.rhs_subrange->bounds);
    }
    Create_destination(stmt);
  }
  Assign_dimension(assign.lhs_subrange, assign.rhs_subrange, assign.element_stmt, true);
  Free_level(assign.lhs_subrange, assign.rhs_subrange);
  for (stmt_type* s = assign.element_stmt; Is_subarray(s); s = s->subarray.inner_stmt) {
    Free_level(s->subarray.lhs_subrange, s->subarray.rhs_subrange);
  }
  enclosing.Restore();
}

void Exec_subarray_assign(array_subrange_type* lhs, array_subrange_type* rhs, stmt_type* inner) {
  Assign_dimension(lhs, rhs, inner, false);
}

void Exec_array_expr_assign(stmt_type* stmt, expr_type* array_expression) {
  array_assign_operands_type& assign = stmt->array_assign;
  expr_type* list = Walked_array(array_expression);
  enclosing_states enclosing;
  enclosing.Save(assign.lhs_subrange);
  for (stmt_type* s = assign.element_stmt; Is_subarray_expr(s); s = s->subarray.inner_stmt) {
    enclosing.Save(s->subarray.lhs_subrange);
  }
  Eval_destination(assign.lhs_subrange);
  for (stmt_type* s = assign.element_stmt; Is_subarray_expr(s); s = s->subarray.inner_stmt) {
    Eval_destination(s->subarray.lhs_subrange);
  }
  if (Destination_is_nil(stmt)) {
    Transfer_expr_bounds(stmt, list);
    Create_destination(stmt);
  }
  Exec_subarray_expr_assign(assign.lhs_subrange, list->array_expr.bounds->head, list->array_expr.elements,
                            assign.rhs_array, assign.element_stmt);
  Free_destination(assign.lhs_subrange);
  for (stmt_type* s = assign.element_stmt; Is_subarray_expr(s); s = s->subarray.inner_stmt) {
    Free_destination(s->subarray.lhs_subrange);
  }
  enclosing.Restore();
}

void Exec_subarray_expr_assign(array_subrange_type* lhs, array_bounds_type* bounds, expr_type* first,
                               expr_type* target, stmt_type* inner) {
  if (!bounds || !inner) Bad_case(__FILE__, __LINE__);
  Check_lengths(lhs->bounds, bounds);
  Start_running_index(lhs);
  if (!Is_subarray_expr(inner) && !array_expr_assign_stmt_set.In(inner->kind)) {
    return Assign_elements(lhs, first, target, inner);
  }
  for (expr_type* e = first; e; e = e->next) {
    if (Is_subarray_expr(inner)) {
      if (e->kind != subarray_expr) Bad_case(__FILE__, __LINE__);
      Exec_subarray_expr_assign(inner->subarray.lhs_subrange, e->subarray.row_bounds, e->subarray.elements,
                                inner->subarray.rhs_array, inner->subarray.inner_stmt);
    } else {
      Exec_array_expr_assign(inner, e);
    }
    Advance_running_index(lhs);
  }
}
