// The simple assignments: typed values, array and struct pointers, references and procedure values.
#include <cstdint>

#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/expressions.h"
#include "interpreter/loads_stores.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "program/codes.h"
#include "program/exprs.h"

namespace {

// The target's address, then the value, then the store, which pops both.
void Assign(expr_type* target, expr_type* value, void (*eval)(expr_type*), void (*store)()) {
  Eval_addr(target);
  eval(value);
  store();
}

// A value of a direct type stored straight into a variable of the data stack, which is named (and its
// address cached) before the value is evaluated, as the general path does. False for any other target, and
// for the nil variable, whose store the general path reports.
template <class T>
bool Assign_direct(expr_type* target, expr_type* value, T (*value_of)(expr_type*), data_type (*to_data)(T)) {
  if (!direct_evaluation || !Is_stack_variable(target)) return false;
  int32_t s = Stack_variable_index(target);
  if (s == 0) return false;
  Store_stack_record(s, to_data(value_of(value)));
  return true;
}

}  // namespace

void Exec_boolean_assign(expr_type* t, expr_type* v) {
  if (!Assign_direct(t, v, Value_boolean, Boolean_to_data)) Assign(t, v, Eval_boolean, Store_boolean_operand);
}
void Exec_char_assign(expr_type* t, expr_type* v) {
  if (!Assign_direct(t, v, Value_char, Char_to_data) && !Assign_element(t, v, char_kind)) {
    Assign(t, v, Eval_char, Store_char_operand);
  }
}
void Exec_byte_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_byte, Store_byte_operand); }
void Exec_short_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_short, Store_short_operand); }
void Exec_integer_assign(expr_type* t, expr_type* v) {
  if (!Assign_direct(t, v, Value_integer, Integer_to_data) && !Assign_element(t, v, integer_kind)) {
    Assign(t, v, Eval_integer, Store_integer_operand);
  }
}
void Exec_long_assign(expr_type* t, expr_type* v) {
  if (!Assign_direct(t, v, Value_long, Long_to_data)) Assign(t, v, Eval_long, Store_long_operand);
}
void Exec_scalar_assign(expr_type* t, expr_type* v) {
  if (!Assign_direct(t, v, Value_scalar, Scalar_to_data)) Assign(t, v, Eval_scalar, Store_scalar_operand);
}
void Exec_double_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_double, Store_double_operand); }
void Exec_complex_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_complex, Store_complex_operand); }
void Exec_vector_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_vector, Store_vector_operand); }
void Exec_array_ptr_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_array, Store_handle_operand); }
void Exec_struct_ptr_assign(expr_type* t, expr_type* v) { Assign(t, v, Eval_struct, Store_memref_operand); }

// The address stored before is released: its reference was the variable's own. An element of an array of
// references holds one record, so it takes only the addresses that fit one.
void Exec_reference_assign(expr_type* t, expr_type* v) {
  bool element = t->kind == reference_array_deref || t->kind == reference_array_subrange;
  Assign(t, v, Eval_reference, element ? Store_addr_element_operand : Store_addr_operand);
}

// The target's address stays on the operand stack while the value is evaluated: a collection that the value
// starts must keep the object that holds the target.
void Exec_proto_assign(expr_type* target, expr_type* value, int32_t scope_level) {
  Eval_addr(target);
  Eval_proto(value);
  int32_t static_link = Pop_stack_index_operand();
  code_type* code = Pop_code_operand();
  addr_type a = Pop_addr_operand();
  if (code && code->scope_level > scope_level) Runtime_error("Cannot assign a subprogram to an outer scope.");
  Set_addr_code(a, code);
  Set_addr_stack_index(Get_offset_addr(a, 1), static_link);
  Free_addr(&a);
}
