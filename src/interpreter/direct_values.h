// Direct evaluation: the hottest expression shapes (literals, char, integer, long and scalar variables of
// the data stack, their arithmetic and comparisons, integer and char elements of array variables with
// plain subscripts, and integer and long function calls, whose answer is popped) computed into C++ values
// instead of through the operand stack.
//
// Each Value_ function gives the value that the typed evaluator of the same type would push, with the same
// errors in the same order: operands are evaluated left to right, a variable read stores its address in
// addr_cache as its push would, and a variable whose record is not of the type is read through the general
// path, which reports it. Any other shape goes to the typed evaluator and its value is popped. The values
// are plain numbers, never handles or memrefs, so nothing the collector must see is held outside a stack.
#pragma once

#include <cstdint>

#include "interpreter/data.h"
#include "interpreter/data_stack.h"
#include "interpreter/eval_shared.h"
#include "interpreter/operand_stack.h"
#include "program/exprs.h"
#include "program/forward.h"

// Whether the typed evaluators and the simple statements take the direct shapes (the default). Tests clear
// it to run the plain tree walk and compare the two.
extern bool direct_evaluation;

// Whether an expression kind is one that the direct evaluator of its type computes itself.
bool Is_direct_char(const expr_type* e);
bool Is_direct_integer(const expr_type* e);
bool Is_direct_long(const expr_type* e);
bool Is_direct_scalar(const expr_type* e);
bool Is_direct_boolean(const expr_type* e);

// The value of an expression of each type: the direct shapes when direct_evaluation is set, else the
// typed evaluator's value popped.
char Value_char(expr_type* e);
int32_t Value_integer(expr_type* e);
int32_t Value_long(expr_type* e);
float Value_scalar(expr_type* e);
bool Value_boolean(expr_type* e);

// Whether an expression is plain: literals, data-stack variables, integer and char elements of array
// variables with plain subscripts, and the integer, long, scalar and boolean operators over plain operands.
// A plain expression calls nothing and stores nothing.
bool Is_plain(const expr_type* e);

// An assignment of a plain value to an element of an integer (kind integer) or char (kind char) array
// variable whose subscripts are plain: the element is reached as Eval_addr reaches it, then the value
// evaluated and stored. False, with nothing done, for any other assignment.
bool Assign_element(expr_type* target, expr_type* value, data_kind_type kind);

// A struct pointer element of an array variable with plain subscripts, reached as Eval_addr reaches it and
// its memref cloned and pushed as Load_memref_operand pushes it. False, with nothing done, for any other
// expression.
bool Push_struct_element(expr_type* e);

// The same element's memref, cloned, given in *memref instead of pushed.
bool Struct_element(expr_type* e, int32_t* memref);

// The memref that a struct pointer element of an array holds, cloned as Load_memref_operand clones it.
int32_t Element_memref(addr_type element);

// Whether an expression (null is none) is a variable of the data stack: a global, a local of the current frame or of
// another frame (a nested identifier).
static_assert(local_identifier == global_identifier + 1 && nested_identifier == global_identifier + 2);
inline bool Is_stack_variable(const expr_type* e) {
  return e && e->kind >= global_identifier && e->kind <= nested_identifier;
}

// The address of an assignable expression as Eval_addr pushes it and Pop_addr_operand takes it back; a
// variable of the data stack is named without the operand stack when direct_evaluation is set.
addr_type Variable_addr(expr_type* e);

// The stack index of a nested identifier's variable, cached in addr_cache.
int32_t Nested_variable_index(const expr_type* e);

// The stack index of a global or of a local of the current frame; false, with nothing done, for any other
// expression and for a local outside the frame.
inline bool Frame_variable_index(const expr_type* e, int32_t* s) {
  if (e->kind == global_identifier) {
    *s = e->global_index;
    return true;
  }
  if (e->kind != local_identifier) return false;
  int32_t l = e->local_offset;
  if (l < 1 || l > top_stack_index - base_stack_index - 2) return false;
  *s = int32_t(base_stack_index + l - 1);
  return true;
}

// The stack index of local l of the current frame; Local_stack_index reports a local outside the frame.
inline int32_t Local_index(int32_t l) {
  if (l >= 1 && l <= top_stack_index - base_stack_index - 2) return int32_t(base_stack_index + l - 1);
  return Local_stack_index(l);
}

// The stack index of a data-stack variable, cached in addr_cache as its address push would.
inline int32_t Stack_variable_index(const expr_type* e) {
  if (e->kind == nested_identifier) return Nested_variable_index(e);
  int32_t s = e->kind == global_identifier ? e->global_index : Local_index(e->local_offset);
  Cache_stack_index(s);
  return s;
}

// Writes the record of stack index s, as Set_global_stack does (which reports an index outside the stack).
inline void Store_stack_record(int32_t s, data_type data) {
  if (s >= 1 && long(s) + 2 < top_stack_index) {
    stack[s + 2] = data;
  } else {
    Set_global_stack(s, data);
  }
}
