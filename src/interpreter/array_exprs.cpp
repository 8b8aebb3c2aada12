// Array- and struct-valued expressions, bounds and subscripts, and subranges.
#include "interpreter/array_exprs.h"

#include <cstddef>
#include <cstdint>

#include "foundation/errors.h"
#include "interpreter/addresses.h"
#include "interpreter/arrays.h"
#include "interpreter/direct_values.h"
#include "interpreter/expressions.h"
#include "interpreter/handles.h"
#include "interpreter/interpret.h"
#include "interpreter/loads_stores.h"
#include "interpreter/memrefs.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/small_list.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "program/arrays.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/types.h"

namespace {

// Pushes a new array filled from an array expression's element list, by its element type.
void Eval_expr_array(expr_type* e) {
  // The kinds handled here are the ones Eval_array lets through by its range test. Each filler
  // leaves its new array on the operand stack, which is how Eval_array hands back its result.
  array_bounds_list_type* bounds = e->array_expr.bounds;
  expr_type* elements = e->array_expr.elements;
  switch (e->kind) {
    case boolean_array_expr: return Eval_boolean_expr_array(bounds, elements);
    case char_array_expr: return Eval_char_expr_array(bounds, elements);
    case byte_array_expr: return Eval_byte_expr_array(bounds, elements);
    case short_array_expr: return Eval_short_expr_array(bounds, elements);
    case integer_array_expr: return Eval_integer_expr_array(bounds, elements);
    case long_array_expr: return Eval_long_expr_array(bounds, elements);
    case scalar_array_expr: return Eval_scalar_expr_array(bounds, elements);
    case double_array_expr: return Eval_double_expr_array(bounds, elements);
    case complex_array_expr: return Eval_complex_expr_array(bounds, elements);
    case vector_array_expr: return Eval_vector_expr_array(bounds, elements);
    case array_array_expr: return Eval_array_expr_array(bounds, elements);
    case struct_array_expr: return Eval_struct_expr_array(bounds, elements);
    case static_struct_array_expr: return Eval_static_struct_expr_array(bounds, elements);
    case proto_array_expr: return Eval_code_expr_array(bounds, elements);
    case reference_array_expr: return Eval_reference_expr_array(bounds, elements);
    default: break;
  }
  Bad_case(__FILE__, __LINE__);
}

// Evaluates a dimensioning expression's bounds and pushes the new array, by its element type.
void Eval_array_dim(expr_type* e) {
  array_bounds_list_type* bounds = e->array_dim.bounds;
  // This must come first: the Eval_new functions are also called by array assignments with bounds
  // that were transferred rather than evaluated, so evaluating the bound expressions is left to
  // the caller.
  Eval_array_bounds_list(bounds);
  switch (e->kind) {
    case boolean_array_dim: return Eval_new_boolean_array(bounds);
    case char_array_dim: return Eval_new_char_array(bounds);
    case byte_array_dim: return Eval_new_byte_array(bounds);
    case short_array_dim: return Eval_new_short_array(bounds);
    case integer_array_dim: return Eval_new_integer_array(bounds);
    case long_array_dim: return Eval_new_long_array(bounds);
    case scalar_array_dim: return Eval_new_scalar_array(bounds);
    case double_array_dim: return Eval_new_double_array(bounds);
    case complex_array_dim: return Eval_new_complex_array(bounds);
    case vector_array_dim: return Eval_new_vector_array(bounds);
    case array_array_dim: return Eval_new_array_array(bounds, e->array_dim.element_new_expr);
    case struct_array_dim: return Eval_new_struct_array(bounds, e->array_dim.element_new_expr);
    case static_struct_array_dim:
      return Eval_new_static_struct_array(bounds, e->array_dim.element_type, e->array_dim.element_init_stmt);
    case proto_array_dim: return Eval_new_code_array(bounds);
    case reference_array_dim: return Eval_new_reference_array(bounds);
    default: break;
  }
  Bad_case(__FILE__, __LINE__);
}

// A cast: the object must be nil or of the target class.
void Eval_ptr_cast(expr_type* e) {
  // The number is popped only to be checked and goes back unchanged, so a cast creates no new
  // object. Nil passes a cast to whatever class; an object without a type is refused like one of a
  // wrong class.
  Eval_struct(e->type_op.operand);
  int32_t m = Pop_memref_operand();
  if (m != 0) {
    type_type* type = Get_memref_type(m, 1);
    if (!type || !Member_class(type, e->type_op.type)) Runtime_error("Invalid type assignment.");
  }
  Push_memref_operand(m);
}

// A new struct or object; a static one is initialised at the address popped from the operand stack.
void Eval_struct_new(expr_type* e) {
  type_type* type = e->new_struct.type;
  if (type->is_static) {
    // A static struct is built in place: the address must be on the operand stack before this
    // expression is evaluated, and nothing is pushed in exchange. Popping makes this code the
    // owner of the address, hence the Free_addr once the fields are set.
    addr_type a = Pop_addr_operand();
    Init_static_struct_fields(a, type, e->new_struct.init_stmt);
    Free_addr(&a);
  } else {
    int32_t m = New_memref(type->data_size);
    Push_memref_operand(m);  // before the fields, so that a collection meanwhile keeps it
    Init_struct_fields(m, type, e->new_struct.init_stmt);
  }
}

// The bounds list of an expression that has one: an element list, a dimensioning or a subrange.
array_bounds_list_type* Expr_bounds_list(const expr_type* e) {
  // The range tests here rely on the array kinds of each group standing together in the
  // enumeration, from boolean to reference. A new element kind has to be placed between those two
  // ends.
  if (e->kind >= boolean_array_expr && e->kind <= reference_array_expr) return e->array_expr.bounds;
  if (e->kind >= boolean_array_dim && e->kind <= reference_array_dim) return e->array_dim.bounds;
  if (e->kind >= boolean_array_subrange && e->kind <= reference_array_subrange) return e->subrange.bounds;
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

// The first dimension of the next expression of a chain, moving *e on; null at the chain's end.
array_bounds_type* Next_chain_bounds(expr_type** e) {
  *e = *e ? (*e)->next : nullptr;
  if (!*e) return nullptr;
  // An expression without a bounds list gives null just as the chain's end does, so callers stop
  // there and do not look at later expressions.
  array_bounds_list_type* list = Expr_bounds_list(*e);
  return list ? list->head : nullptr;
}

// The value of an integer expression, popped.
int32_t Integer_value(expr_type* e) {
  Eval_integer(e);
  return Pop_integer_operand();
}

// Values evaluated one after another, to be stored in the tree's nodes only once all are evaluated: a bound
// or subscript that evaluates the same nodes again (a recursive call) stores that evaluation's values in them
// meanwhile.
using pending_values = small_list<int32_t, 16>;

}  // namespace

// Leaves one handle on the operand stack for each expression it accepts. Element lists and
// dimensionings build a new array; locations are evaluated to an address and then loaded; a call
// leaves its own result; wrappers pass on to the element they hold at that moment.
void Eval_array(expr_type* e) {
  Require_operand(e);
  if (e->kind >= boolean_array_expr && e->kind <= reference_array_expr) return Eval_expr_array(e);
  if (e->kind >= boolean_array_dim && e->kind <= reference_array_dim) return Eval_array_dim(e);
  switch (e->kind) {
    case array_array_deref:
    case array_array_subrange:
    case struct_deref:
    case struct_offset:
    case field_deref:
    case field_offset:
    case global_identifier:
    case local_identifier:
    case nested_identifier:
    case itself:
      Eval_addr(e);
      return Load_handle_operand();
    case deref_op:
      Eval_reference(e->unary.operand);
      return Load_handle_operand();
    case user_fn:
      return Interpret_call_value(e->call.method_call);
    case element_expr:
      return Eval_array(e->item.element);
    case array_base:
      // The operand is a clone because whoever pops it releases it, as
      // Free_array_value_subrange_handle does; the base's handle must outlive that.
      return Push_handle_operand(Clone_handle(e->base_array.handle));
    case nil_array:
      return Push_handle_operand(0);
    default:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// The struct counterpart of Eval_array, leaving a memref. The exception is struct_new of a static
// type, which consumes an address and pushes nothing.
void Eval_struct(expr_type* e) {
  Require_operand(e);
  // Gets the first chance at the expression; the switch runs only when it answers false, having
  // pushed nothing.
  if (Push_struct_element(e)) return;
  switch (e->kind) {
    case struct_array_deref:
    case struct_array_subrange:
    case struct_deref:
    case struct_offset:
    case field_deref:
    case field_offset:
    case global_identifier:
    case local_identifier:
    case nested_identifier:
    case itself:
      Eval_addr(e);
      return Load_memref_operand();
    case deref_op:
      Eval_reference(e->unary.operand);
      return Load_memref_operand();
    case ptr_cast:
      return Eval_ptr_cast(e);
    case user_fn:
      return Interpret_call_value(e->call.method_call);
    case element_expr:
      return Eval_struct(e->item.element);
    case struct_new:
      return Eval_struct_new(e);
    case struct_base:
      return Push_memref_operand(Clone_memref(e->base.memref));
    case new_itself:
      // Other kinds of type have no base expression to evaluate here and fall through to Bad_case.
      if (e->new_self_type->kind == struct_type || e->new_self_type->kind == class_type) {
        return Eval_struct(e->new_self_type->base_expr);
      }
      break;
    case nil_struct:
      return Push_memref_operand(0);
    default:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

void Eval_array_bounds(array_bounds_type* b) {
  // Both values are held in locals until both are known. If evaluating the maximum runs this same
  // node again through a recursive call, that run overwrites b->min, and storing early would pair
  // its minimum with this run's maximum.
  int32_t min = b->min_expr ? Integer_value(b->min_expr) : b->min;
  int32_t max = b->max_expr ? Integer_value(b->max_expr) : b->max;
  b->min = min;
  b->max = max;
}

void Eval_array_bounds_list(array_bounds_list_type* l) {
  array_bounds_type* head = l ? l->head : nullptr;
  // A single dimension needs no pending list, as Eval_array_bounds already delays its own stores.
  if (!head || !head->next) {
    if (head) Eval_array_bounds(head);
    return;
  }
  pending_values values;
  for (array_bounds_type* b = head; b; b = b->next) {
    // A bound without an expression is added too, so that each dimension takes exactly two places.
    // For two dimensions 1..3 and 0..4 the list is 1, 3, 0, 4, and the second dimension reads
    // places 2 and 3.
    values.Add(b->min_expr ? Integer_value(b->min_expr) : b->min);
    values.Add(b->max_expr ? Integer_value(b->max_expr) : b->max);
  }
  size_t i = 0;
  for (array_bounds_type* b = head; b; b = b->next, i += 2) {
    b->min = values[i];
    b->max = values[i + 1];
  }
}

int32_t Eval_array_index(array_index_type* i) {
  // Without an expression the value already in the node stands.
  if (i->expr) i->value = Integer_value(i->expr);
  return i->value;
}

void Eval_array_index_list(array_index_list_type* l) {
  array_index_type* head = l ? l->head : nullptr;
  if (!head || !head->next) {
    if (head) Eval_array_index(head);
    return;
  }
  pending_values values;
  for (array_index_type* i = head; i; i = i->next) {
    // Only subscripts with an expression are added, and the storing loop tests the same condition,
    // so the two stay in step. With an expression in the first and third subscripts, the list
    // holds two values, and the third subscript takes values[1].
    if (i->expr) values.Add(Integer_value(i->expr));
  }
  size_t taken = 0;
  for (array_index_type* i = head; i; i = i->next) {
    if (i->expr) i->value = values[taken++];
  }
}

// Fills in a dimension's range, with missing ends taken from dimension k of the array behind base.
// The subrange evaluators therefore store the base's handle before calling this. The result is the
// minimum.
int32_t Eval_array_bounds_or_limits(array_bounds_type* b, expr_type* base, int32_t k) {
  if (!b) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "nil array bounds");
    return 0;
  }
  if (b->min_expr || b->max_expr) {
    Eval_array_bounds(b);
    // Only the end that was left out comes from the array: for an array 1..10, a subrange with
    // just the minimum 3 becomes 3..10. This follows Eval_array_bounds, which leaves the old value
    // in an end without an expression.
    if (!b->min_expr) b->min = Eval_array_min(base, k);
    if (!b->max_expr) b->max = Eval_array_max(base, k);
  } else {
    long min = 0;
    long max = 0;
    Eval_array_limits(base, k, &min, &max);
    b->min = int32_t(min);
    b->max = int32_t(max);
  }
  // The running index starts at the first element, whatever it held from an earlier pass.
  if (b->index) b->index->value = b->min;
  return b->min;
}

expr_type* Subrange_base(const array_subrange_type* s) {
  if (!s->base_expr || s->base_expr->kind != array_base) Bad_case(__FILE__, __LINE__);
  return s->base_expr;
}

// For a destination, which needs an address to write through. The base owns the address, while the
// handle is merely read through it and carries no reference of its own. Without array_expr the
// base keeps what an earlier evaluation stored, and only the bounds are worked out.
int32_t Eval_array_subrange(array_subrange_type* s) {
  expr_type* base = Subrange_base(s);
  if (s->array_expr) {
    Eval_addr(s->array_expr);
    base->base_array.addr = Pop_addr_operand();
    base->base_array.handle = Get_addr_handle(base->base_array.addr);
  }
  return Eval_array_bounds_or_limits(s->bounds, base, s->dimension);
}

// For a source, which is only read: the base takes over the handle popped from the operand stack,
// to be released by Free_array_value_subrange_handle. The base's address is left alone.
int32_t Eval_array_value_subrange(array_subrange_type* s) {
  expr_type* base = Subrange_base(s);
  if (s->array_expr) {
    Eval_array(s->array_expr);
    base->base_array.handle = Pop_handle_operand();
  }
  return Eval_array_bounds_or_limits(s->bounds, base, s->dimension);
}

// Like Eval_array_value_subrange, but leaves the bounds unevaluated and answers the handle instead
// of the minimum.
int32_t Eval_subarray_subrange(array_subrange_type* s) {
  expr_type* base = Subrange_base(s);
  if (s->array_expr) {
    Eval_array(s->array_expr);
    base->base_array.handle = Pop_handle_operand();
  }
  return base->base_array.handle;
}

// Copies plain values and takes no references, so a saved state does not keep an array alive by
// itself. Absent bounds or index are recorded as 0, and Restore_subrange_state skips them.
subrange_state_type Subrange_state(const array_subrange_type* s) {
  const expr_type* base = Subrange_base(s);
  const array_bounds_type* b = s->bounds;
  return {base->base_array.addr, base->base_array.handle, b ? b->min : 0, b ? b->max : 0,
          b && b->index ? b->index->value : 0};
}

// Overwrites the address and handle without releasing them, so an activation must free its own
// first, as the array assignments do before they restore.
void Restore_subrange_state(array_subrange_type* s, const subrange_state_type& state) {
  expr_type* base = Subrange_base(s);
  base->base_array.addr = state.addr;
  base->base_array.handle = state.handle;
  array_bounds_type* b = s->bounds;
  if (!b) return;
  b->min = state.min;
  b->max = state.max;
  if (b->index) b->index->value = state.index;
}

void Free_array_subrange_handle(array_subrange_type* s) {
  if (!s->array_expr) return;
  expr_type* base = Subrange_base(s);
  Free_addr(&base->base_array.addr);
  // Cleared rather than released, since the reference belonged to the address freed above.
  base->base_array.handle = 0;
}

void Free_array_value_subrange_handle(array_subrange_type* s) {
  if (!s->array_expr) return;
  int32_t handle = Subrange_base(s)->base_array.handle;
  // A nil source has no reference to drop.
  if (handle != 0) Free_handle(&handle);
}

void Transfer_array_bounds(array_bounds_type* destination, array_bounds_type* source) {
  // This is one less than the number of elements. From a source 1..5 it is 4, so a destination
  // with a fixed maximum of 10 becomes 6..10, and one with a fixed minimum of 0 becomes 0..4. An
  // empty source 1..0 gives -1, and a minimum of 5 then yields the empty 5..4. With both ends
  // fixed nothing changes, and a differing length is left for the caller to detect.
  int64_t length = int64_t(source->max) - source->min;  // bounds wrap at 32 bits, never overflow
  if (!destination->min_expr && !destination->max_expr) {
    destination->min = source->min;
    destination->max = source->max;
  } else if (!destination->min_expr) {
    destination->min = int32_t(destination->max - length);
  } else if (!destination->max_expr) {
    destination->max = int32_t(destination->min + length);
  }
}

void Transfer_subrange_array_bounds(expr_type* destination, expr_type* source, array_bounds_type* first) {
  array_bounds_list_type* list = Expr_bounds_list(destination);
  array_bounds_type* from = first;
  for (array_bounds_type* to = list ? list->head : nullptr; to; to = to->next) {
    // first covers the source's own dimensions; once they run out, the next expression in the
    // chain supplies more. If the chain ends early, the remaining destination dimensions keep
    // their bounds.
    if (!from) from = Next_chain_bounds(&source);
    if (!from) return;
    Transfer_array_bounds(to, from);
    from = from->next;
  }
}

void Eval_array_subrange_limits(array_bounds_type* first, expr_type* e, int32_t count, int32_t k) {
  array_bounds_type* b = first;
  for (int32_t i = 0; i < count; i++, k++) {
    // k numbers dimensions within the current expression, so it restarts when the chain moves on.
    // With count 3, k 0 and two dimensions in first, the calls use dimensions 0 and 1 of e, then 0
    // of the next expression. The loop ends early if the chain does.
    if (!b) {
      b = Next_chain_bounds(&e);
      k = 0;
    }
    if (!b) return;
    Eval_array_bounds_or_limits(b, e, k);
    b = b->next;
  }
}
