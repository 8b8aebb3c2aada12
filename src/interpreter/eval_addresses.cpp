// The address, reference and procedure-value evaluators, and the kinds every typed evaluator shares.
#include <cstdint>

#include "foundation/errors.h"
#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/eval_shared.h"
#include "interpreter/expressions.h"
#include "interpreter/loads_stores.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "program/arrays.h"
#include "program/model_support.h"
#include "program/types.h"

namespace {

// The number of element types of the typed array families, from boolean to reference.
constexpr int32_t kElementTypes = reference_array_deref - boolean_array_deref + 1;
static_assert(reference_array_subrange - boolean_array_subrange + 1 == kElementTypes);

// The entries of one element by element type (static structs, 0 here, take their type's size).
constexpr int32_t kElementWidths[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 0, 2, 1};
static_assert(sizeof(kElementWidths) / sizeof(kElementWidths[0]) == kElementTypes);

// The entries of one element of element type t (0 for boolean .. 14 for reference).
int32_t Element_width(int32_t t, const type_type* element_type) {
  if (t != static_struct_array_deref - boolean_array_deref) return kElementWidths[t];
  if (!element_type) Bad_case(__FILE__, __LINE__);
  return element_type->data_size;
}

// Pushes the address of the element of an array expression that the subscripts name. The handle stays on
// the operand stack while the subscripts run, so that a collection they start still sees what it holds.
void Push_element_addr(expr_type* array, array_index_list_type* indices, int32_t width) {
  Eval_array(array);
  Eval_array_index_list(indices);
  int32_t h = Pop_handle_operand();  // its reference moves into the address pushed
  Push_addr_operand(Handle_addr_to_addr(h, Deref_array(h, indices, width)));
}

void Push_array_deref_addr(expr_type* e) {
  int32_t width = Element_width(e->kind - boolean_array_deref, e->array_deref.element_type);
  Push_element_addr(e->array_deref.array, e->array_deref.indices, width);
}

void Push_array_subrange_addr(expr_type* e) {
  int32_t width = Element_width(e->kind - boolean_array_subrange, e->subrange.element_type);
  Push_element_addr(e->subrange.array, e->subrange.indices, width);
}

// The field number that a field identifier gives.
int32_t Field_number(expr_type* field) {
  Eval_addr(field);
  return Pop_heap_index_operand();
}

// struct_deref and field_deref: the field of the struct or object that the expression gives.
void Push_field_addr(expr_type* e) {
  Eval_struct(e->access.struct_expr);
  int32_t n = Field_number(e->access.field);
  int32_t m = Pop_memref_operand();
  Push_addr_operand(Memref_addr_to_addr(m, n));
}

// struct_offset and field_offset: the entry of field n of a struct held at an address. The offset n - 1
// wraps at 32 bits as the address arithmetic does, so a corrupt field number cannot overflow.
void Push_offset_field_addr(expr_type* e, void (*eval_struct_addr)(expr_type*)) {
  eval_struct_addr(e->access.struct_expr);
  int32_t n = Field_number(e->access.field);
  Push_addr_operand(Get_offset_addr(Pop_addr_operand(), int32_t(uint32_t(n) - 1u)));
}

// A component of a vector held at an address.
void Push_component_addr(expr_type* vector, int32_t n) {
  Eval_addr(vector);
  Push_addr_operand(Get_offset_addr(Pop_addr_operand(), n));
}

// The base of a struct or class type, which a new_itself expression stands for.
expr_type* Type_base(const type_type* type) {
  if (type->kind != struct_type && type->kind != class_type) Bad_case(__FILE__, __LINE__);
  return type->base_expr;
}

// Whether an expression names a variable (its value is read through its address) in every typed evaluator.
bool Is_variable(expr_kind_type kind) {
  switch (kind) {
    case struct_deref:
    case struct_offset:
    case field_deref:
    case field_offset:
    case global_identifier:
    case local_identifier:
    case nested_identifier:
    case itself:
      return true;
    default:
      return false;
  }
}

const value_kinds_type kReferenceKinds = {Eval_reference, Load_addr_operand, reference_array_deref,
                                          reference_array_subrange};
const value_kinds_type kProtoKinds = {Eval_proto, Load_proto_operand, proto_array_deref, proto_array_subrange};

}  // namespace

void Eval_shared_kinds(expr_type* e, const value_kinds_type& kinds) {
  if (Is_variable(e->kind) || e->kind == kinds.element_kind || e->kind == kinds.subrange_kind) {
    Eval_addr(e);
    return kinds.load();
  }
  switch (e->kind) {
    case user_fn:
      return Interpret_call_value(e->call.method_call);
    case element_expr:
      return kinds.eval(e->item.element);
    case deref_op:
      Eval_reference(e->unary.operand);
      return kinds.load();
    default:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

int32_t Local_stack_index(int32_t l) {
  if (l < 1 || l > Stack_frame_height()) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to use local %ld outside of the current frame.", long(l));
  }
  return int32_t(Local_index_to_global(l));
}

int32_t Nested_stack_index(const expr_type* e) {
  const expr_type* local = e->nested_id.local;
  if (!local || local->kind != local_identifier) Bad_case(__FILE__, __LINE__);
  // A local of the caller, the most common argument, through a dynamic link in use; anything else (and a
  // link or local that the general resolution reports) takes that resolution.
  if (e->nested_id.dynamic_levels == 1 && e->nested_id.static_levels == 0) {
    long caller = stack[base_stack_index + 1].value.word;
    long entry = caller + long(local->local_offset) + 1;
    if (caller >= 1 && caller + 1 < top_stack_index && caller != base_stack_index && local->local_offset >= 1 &&
        entry < top_stack_index) {
      return int32_t(entry - 2);
    }
  }
  stack_addr_type a = {local->local_offset, e->nested_id.static_levels, e->nested_id.dynamic_levels};
  return int32_t(Stack_addr_to_index(a));
}

void Report_missing_operand() { Bad_case(__FILE__, __LINE__); }

void Check_divisor(bool is_zero) {
  if (is_zero) Runtime_error("Cannot divide by zero.");
}

void Eval_addr(expr_type* e) {
  Require_operand(e);
  if (e->kind >= boolean_array_deref && e->kind <= reference_array_deref) return Push_array_deref_addr(e);
  if (e->kind >= boolean_array_subrange && e->kind <= reference_array_subrange) {
    return Push_array_subrange_addr(e);
  }
  switch (e->kind) {
    case deref_op:
      return Eval_reference(e->unary.operand);
    case vector_x:
      return Push_component_addr(e->unary.operand, 0);
    case vector_y:
      return Push_component_addr(e->unary.operand, 1);
    case vector_z:
      return Push_component_addr(e->unary.operand, 2);
    case struct_deref:
    case field_deref:
      return Push_field_addr(e);
    case struct_offset:
      return Push_offset_field_addr(e, Eval_addr);
    case field_offset:
      return Push_offset_field_addr(e, Eval_reference);
    case global_identifier:
      return Push_stack_index_operand(e->global_index);
    case local_identifier:
      return Push_stack_index_operand(Local_stack_index(e->local_offset));
    case nested_identifier:
      return Push_stack_index_operand(Nested_stack_index(e));
    case field_identifier:
      return Push_heap_index_operand(e->field_index);
    case itself:
      return Push_addr_operand(Clone_addr(addr_cache));
    case user_fn:
      return Interpret_call_value(e->call.method_call);
    case element_expr:
      return Eval_addr(e->item.element);
    default:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

void Eval_reference(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case address_op:
      return Eval_addr(e->unary.operand);
    case array_base:  // the array as a whole: its handle's address, which owns the reference pushed
      Eval_array(e);
      return Push_addr_operand(Handle_to_addr(Pop_handle_operand()));
    case struct_base:
      Eval_struct(e);
      return Push_addr_operand(Memref_to_addr(Pop_memref_operand()));
    case static_struct_base:
      return Push_addr_operand(Clone_addr(e->static_base.addr));
    case new_itself:
      return Eval_reference(Type_base(e->new_self_type));
    case nil_reference:
      return Push_stack_index_operand(0);
    default:
      return Eval_shared_kinds(e, kReferenceKinds);
  }
}

void Eval_proto(expr_type* e) {
  Require_operand(e);
  if (e->kind == nil_proto) {
    Push_code_operand(nullptr);
    return Push_stack_index_operand(0);
  }
  Eval_shared_kinds(e, kProtoKinds);
}
