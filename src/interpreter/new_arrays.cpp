// The creation of arrays on the operand stack and the set-up of their elements.
#include "interpreter/new_arrays.h"

#include "interpreter/array_assignments.h"
#include "interpreter/array_exprs.h"
#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/interpret.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "program/addrs.h"
#include "program/types.h"

namespace {

// A new array on the operand stack, with where its elements lie.
struct new_array_type {
  int32_t handle;    // the handle; 0 for an array without elements
  int32_t first;     // the entry of the first element
  int32_t elements;  // the number of elements
  int32_t width;     // the entries of one element
};

// Describes the elements of a new handle (nil included) and pushes it.
new_array_type Push_array(int32_t h, int32_t w) {
  // The handle is pushed before any element is set, and for nil too, so each creation leaves one
  // operand. Element values evaluated later land above it and must be popped again.
  Push_handle_operand(h);
  // With no elements the loops over the array do nothing, and the heap index of a nil handle is
  // never asked for.
  if (h == 0) return {0, 0, 0, w};
  int32_t first = Get_handle_heap_index(h, 1);
  // The entries before first do not belong to elements and are taken off the size. With size 10,
  // first 5 and width 3 this gives (10 - 4) / 3 = 2 elements, beginning at entries 5 and 8.
  return {h, first, (Get_handle_size(h) - (first - 1)) / w, w};
}

// An element width that the creation can use; a struct type of no positive size cannot be laid out.
int32_t Checked_width(int32_t w) {
  // Push_array divides by the width, so 0 must be stopped here.
  if (w < 1) Runtime_error("Invalid array bounds.");
  return w;
}

new_array_type Push_new_array(array_bounds_list_type* bounds, int32_t w) {
  // The check runs while the arguments of New_array are evaluated, so a bad width ends the run
  // before an array is made or pushed.
  return Push_array(New_array(bounds, Checked_width(w)), w);
}

new_array_type Push_new_row_array(int32_t min, int32_t max, int32_t w) {
  // The same steps as Push_new_array, with the bounds given as two numbers instead of a list.
  return Push_array(New_row_array(min, max, Checked_width(w)), w);
}

// The entry at which element j (from 0) begins.
long Element_entry(const new_array_type& array, int32_t j) { return array.first + long(j) * array.width; }

// A procedure element is a pair of entries: the code, then a stack index. With first 5, element 0
// fills entries 5 and 6 and element 1 fills 7 and 8, which is why the arrays passed here are made
// with width 2.
void Set_nil_procedures(const new_array_type& array) {
  for (int32_t j = 0; j < array.elements; j++) {
    Set_handle_code(array.handle, Element_entry(array, j), nullptr);
    Set_handle_stack_index(array.handle, Element_entry(array, j) + 1, 0);
  }
}

// A reference element is a single entry, and stack index 0 marks it as nil.
void Set_nil_references(const new_array_type& array) {
  for (int32_t j = 0; j < array.elements; j++) {
    Set_handle_stack_index(array.handle, Element_entry(array, j), 0);
  }
}

// Each element the value of its own evaluation of element (popped and stored by the given functions), or
// nil without an element expression.
void Set_evaluated_elements(const new_array_type& array, expr_type* element, void (*eval)(expr_type*),
                            int32_t (*pop)(), void (*store)(int32_t h, long i, int32_t v)) {
  // The expression is evaluated anew in every round, so for three elements its side effects happen
  // three times, and a creating expression gives each element an array or struct of its own.
  for (int32_t j = 0; j < array.elements; j++) {
    int32_t value = 0;
    if (element) {
      eval(element);
      // Popping at once brings the array's own handle back to the top of the operand stack, where
      // it must be when the loop ends.
      value = pop();
    }
    // The store also runs without an element expression, writing 0 through the function for the
    // element's kind.
    store(array.handle, Element_entry(array, j), value);
  }
}

// The three functions must agree: Eval_array leaves a handle, which is popped as a handle and
// stored as one.
void Set_array_values(const new_array_type& array, expr_type* element) {
  Set_evaluated_elements(array, element, Eval_array, Pop_handle_operand, Set_handle_handle);
}

// As for arrays, but the values are memrefs, so the struct elements lie outside the array and take
// one entry each.
void Set_struct_values(const new_array_type& array, expr_type* element) {
  Set_evaluated_elements(array, element, Eval_struct, Pop_memref_operand, Set_handle_memref);
}

// Initialises each inline struct, then runs its initialiser.
void Init_static_structs(const new_array_type& array, type_type* type, stmt_type* init) {
  for (int32_t j = 0; j < array.elements; j++) {
    // These structs lie inside the array itself, so they are set up in place through an address
    // and nothing is stored afterwards. With first 3 and width 4, element 2 is initialised at
    // entry 3 + 2 * 4 = 11.
    Init_static_struct_fields(Handle_addr_to_addr(array.handle, int32_t(Element_entry(array, j))), type, init);
  }
}

}  // namespace

// For the plain value kinds the returned description is dropped: the pushed handle is the result,
// and the elements stay as New_array leaves them. Only the width differs from kind to kind.
void Eval_new_boolean_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_char_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_byte_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_short_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_integer_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_long_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_scalar_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_double_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 1); }
void Eval_new_complex_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 2); }
void Eval_new_vector_array(array_bounds_list_type* bounds) { Push_new_array(bounds, 3); }
// The width of 2 must match the pair of entries that Set_nil_procedures writes.
void Eval_new_code_array(array_bounds_list_type* bounds) { Set_nil_procedures(Push_new_array(bounds, 2)); }
void Eval_new_reference_array(array_bounds_list_type* bounds) {
  Set_nil_references(Push_new_array(bounds, 1));
}
void Eval_new_array_array(array_bounds_list_type* bounds, expr_type* element) {
  Set_array_values(Push_new_array(bounds, 1), element);
}
void Eval_new_struct_array(array_bounds_list_type* bounds, expr_type* element) {
  Set_struct_values(Push_new_array(bounds, 1), element);
}
void Eval_new_static_struct_array(array_bounds_list_type* bounds, type_type* type, stmt_type* init) {
  // The width is the struct's own size, known only from its type, so this is the creation that
  // depends on Checked_width to refuse a size below 1.
  Init_static_structs(Push_new_array(bounds, type->data_size), type, init);
}

void Eval_new_boolean_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_char_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_byte_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_short_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_integer_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_long_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_scalar_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_double_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 1); }
void Eval_new_complex_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 2); }
void Eval_new_vector_row_array(int32_t min, int32_t max) { Push_new_row_array(min, max, 3); }
void Eval_new_code_row_array(int32_t min, int32_t max) {
  // The filling step is shared with the form that takes a bounds list, since it needs only the
  // description of the array.
  Set_nil_procedures(Push_new_row_array(min, max, 2));
}
void Eval_new_reference_row_array(int32_t min, int32_t max) {
  Set_nil_references(Push_new_row_array(min, max, 1));
}
void Eval_new_array_row_array(int32_t min, int32_t max, expr_type* element) {
  Set_array_values(Push_new_row_array(min, max, 1), element);
}
void Eval_new_struct_row_array(int32_t min, int32_t max, expr_type* element) {
  Set_struct_values(Push_new_row_array(min, max, 1), element);
}
void Eval_new_static_struct_row_array(int32_t min, int32_t max, type_type* type, stmt_type* init) {
  // The type serves twice: its size spaces the elements, and its layout guides the set-up of each
  // one.
  Init_static_structs(Push_new_row_array(min, max, type->data_size), type, init);
}

namespace {

// Creates and pushes an array for bounds and fills it from an element list with a filler.
void Push_filled_array(array_bounds_list_type* bounds, int32_t w, expr_type* elements,
                       void (*fill)(expr_type* elements, int32_t handle, long* index)) {
  new_array_type array = Push_new_array(bounds, w);
  // For an array without elements the list is not evaluated at all, and the nil handle already
  // pushed is the result.
  if (array.handle == 0) return;
  // Filling starts at the first element's entry, past those that precede the elements. The filler
  // gets the index by pointer, so it can carry its position along as it works through the list.
  long index = array.first;
  fill(elements, array.handle, &index);
}

}  // namespace

// This and the functions below differ only in width and filler, and the two must fit together: the
// width given here is the number of entries the filler uses for one element.
void Eval_boolean_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_boolean_elements);
}
void Eval_char_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_char_elements);
}
void Eval_byte_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_byte_elements);
}
void Eval_short_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_short_elements);
}
void Eval_integer_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_integer_elements);
}
void Eval_long_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_long_elements);
}
void Eval_scalar_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_scalar_elements);
}
void Eval_double_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_double_elements);
}
// Two entries for each element, the same width as in Eval_new_complex_array, so that arrays made
// either way have the same layout.
void Eval_complex_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 2, elements, Set_complex_elements);
}
void Eval_vector_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 3, elements, Set_vector_elements);
}
void Eval_array_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_array_elements);
}
void Eval_struct_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_struct_elements);
}
void Eval_static_struct_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_static_struct_elements);
}
// Two entries again, for the code and its stack index; nil is not stored first, because the values
// come from the list.
void Eval_code_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 2, elements, Set_code_elements);
}
void Eval_reference_expr_array(array_bounds_list_type* bounds, expr_type* elements) {
  Push_filled_array(bounds, 1, elements, Set_reference_elements);
}
