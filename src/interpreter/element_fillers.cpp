// The fillers of new arrays from element lists: each element is evaluated, popped and stored at the
// running entry index, which advances by the element's width; a nested row is filled in place.
#include <cstdint>

#include "interpreter/addresses.h"
#include "interpreter/array_assignments.h"
#include "interpreter/array_exprs.h"
#include "interpreter/expressions.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "program/exprs.h"

namespace {

using store_element_type = void (*)(expr_type* element, int32_t handle, long index);

// Walks the element list in order. Every level of nesting advances the same index through the
// pointer, so rows land one after another: the rows (a, b) and (c, d) of width 1 starting at entry
// 1 fill entries 1, 2, 3 and 4. A null list stores nothing and leaves the index where it was.
void Fill(expr_type* elements, int32_t handle, long* index, int32_t width, store_element_type store) {
  for (expr_type* e = elements; e; e = e->next) {
    if (e->kind == subarray_expr) {
      // The row adds no width of its own, because the recursive call has already moved the index
      // past everything it stored.
      Fill(e->subarray.elements, handle, index, width, store);
      continue;
    }
    // The store gets the index by value, and the index moves only once the store has returned.
    store(e, handle, *index);
    *index += width;
  }
}

// Evaluates one element with Eval, pops it with Pop and stores it with Set.
template <void (*Eval)(expr_type*), auto Pop, auto Set>
void Store_element(expr_type* element, int32_t handle, long index) {
  // Whatever the element runs is finished before Set touches the array. Pop must read the operand
  // type that Eval pushes, so the three template arguments have to be chosen together.
  Eval(element);
  Set(handle, index, Pop());
}

// A procedure value: its code, and its static link in the entry after it.
void Store_code_element(expr_type* element, int32_t handle, long index) {
  // Eval_proto leaves the code below the static link, so the link has to come off first. A nil
  // procedure value stores a null code and a link of 0.
  Eval_proto(element);
  int32_t static_link = Pop_stack_index_operand();
  Set_handle_code(handle, index, Pop_code_operand());
  Set_handle_stack_index(handle, index + 1, static_link);
}

// Only an address that takes one record fits a reference element.
void Store_reference_element(expr_type* element, int32_t handle, long index) {
  Eval_reference(element);
  addr_type a = Pop_addr_operand();
  // The check comes before the store, so an address is examined before it goes into the array.
  Check_reference_element(a);
  Set_handle_addr(handle, index, a);
}

}  // namespace

// On return the index stands just past the last entry written: three booleans stored from entry 5
// leave it at 8.
void Set_boolean_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_boolean, Pop_boolean_operand, Set_handle_boolean>);
}
void Set_char_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_char, Pop_char_operand, Set_handle_char>);
}
void Set_byte_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_byte, Pop_byte_operand, Set_handle_byte>);
}
void Set_short_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_short, Pop_short_operand, Set_handle_short>);
}
void Set_integer_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_integer, Pop_integer_operand, Set_handle_integer>);
}
void Set_long_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_long, Pop_long_operand, Set_handle_long>);
}
void Set_scalar_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_scalar, Pop_scalar_operand, Set_handle_scalar>);
}
void Set_double_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_double, Pop_double_operand, Set_handle_double>);
}
// A complex number takes two entries, so elements stored from entry 1 start at 1, 3 and 5.
void Set_complex_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 2, Store_element<Eval_complex, Pop_complex_operand, Set_handle_complex>);
}
// A vector takes three entries, so elements stored from entry 1 start at 1, 4 and 7.
void Set_vector_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 3, Store_element<Eval_vector, Pop_vector_operand, Set_handle_vector>);
}
// Each element is an array value kept as a handle in one entry. A subarray_expr never reaches this
// store, since Fill spreads its elements over the array being filled.
void Set_array_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_array, Pop_handle_operand, Set_handle_handle>);
}
void Set_struct_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_struct, Pop_memref_operand, Set_handle_memref>);
}
void Set_static_struct_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_element<Eval_struct, Pop_memref_operand, Set_handle_memref>);
}
// The width of 2 must match the two entries that Store_code_element writes; with 1, the next
// element's code would overwrite this element's static link.
void Set_code_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 2, Store_code_element);
}
void Set_reference_elements(expr_type* elements, int32_t h, long* index) {
  Fill(elements, h, index, 1, Store_reference_element);
}
