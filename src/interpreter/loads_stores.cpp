// Loads and stores through addresses popped from the operand stack.
#include "interpreter/loads_stores.h"

#include "interpreter/addresses.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"

namespace {

// Pops an address, pushes what read finds there, releases the address.
template <class T, class Push>
void Load(T (*read)(addr_type), Push push) {
  // The address is released last because it may carry a reference to the array or record being
  // read. Freeing it before the read could destroy the value that is about to be pushed.
  addr_type a = Pop_addr_operand();
  push(read(a));
  Free_addr(&a);
}

// Pops a value and then an address, writes the value, releases the address.
template <class T, class Write>
void Store(T (*pop)(), Write write) {
  // The pops mirror the push order: the address went on first, so it comes off second.
  T value = pop();
  addr_type a = Pop_addr_operand();
  write(a, value);
  Free_addr(&a);
}

// A load leaves the record in place and puts a second copy on the operand stack, so the copy needs
// a reference of its own. These readers add it before Load frees the popped address.
int32_t Get_cloned_handle(addr_type a) { return Clone_handle(Get_addr_handle(a)); }
int32_t Get_cloned_memref(addr_type a) { return Clone_memref(Get_addr_memref(a)); }
addr_type Get_cloned_addr(addr_type a) { return Clone_addr(Get_addr_addr(a)); }

// The target's previous handle is released before the new one, whose reference moves in, is stored.
void Set_handle_releasing(addr_type a, int32_t handle) {
  // Storing a variable's handle back into itself works because the load has already added a
  // reference: a count of 1 becomes 2 at the load, 1 at this release, and the rewritten record
  // owns that one. Handle 0 has nothing to release.
  int32_t old = Get_addr_handle(a);
  if (old != 0) Free_handle(&old);
  Set_addr_handle(a, handle);
}

void Set_memref_releasing(addr_type a, int32_t memref) {
  int32_t old = Get_addr_memref(a);
  Free_memref(&old);
  Set_addr_memref(a, memref);
}

}  // namespace

void Load_boolean_operand() { Load(Get_addr_boolean, Push_boolean_operand); }
void Load_char_operand() { Load(Get_addr_char, Push_char_operand); }
void Load_byte_operand() { Load(Get_addr_byte, Push_byte_operand); }
void Load_short_operand() { Load(Get_addr_short, Push_short_operand); }
void Load_integer_operand() { Load(Get_addr_integer, Push_integer_operand); }
void Load_long_operand() { Load(Get_addr_long, Push_long_operand); }
void Load_scalar_operand() { Load(Get_addr_scalar, Push_scalar_operand); }
void Load_double_operand() { Load(Get_addr_double, Push_double_operand); }
void Load_complex_operand() { Load(Get_addr_complex, Push_complex_operand); }
void Load_vector_operand() { Load(Get_addr_vector, Push_vector_operand); }
// Handles, memrefs and addresses go through the cloning readers; the plain values around them,
// code pointers included, are pushed as read.
void Load_handle_operand() { Load(Get_cloned_handle, Push_handle_operand); }
void Load_memref_operand() { Load(Get_cloned_memref, Push_memref_operand); }
void Load_code_operand() { Load(Get_addr_code, Push_code_operand); }
void Load_addr_operand() { Load(Get_cloned_addr, Push_addr_operand); }

// A procedure value spans two entries, so the Load template does not fit. The address must stay
// held until the second entry, at offset 1, has been read.
void Load_proto_operand() {
  addr_type a = Pop_addr_operand();
  Push_code_operand(Get_addr_code(a));
  Push_stack_index_operand(Get_addr_stack_index(Get_offset_addr(a, 1)));
  Free_addr(&a);
}

void Store_boolean_operand() { Store(Pop_boolean_operand, Set_addr_boolean); }
void Store_char_operand() { Store(Pop_char_operand, Set_addr_char); }
void Store_byte_operand() { Store(Pop_byte_operand, Set_addr_byte); }
void Store_short_operand() { Store(Pop_short_operand, Set_addr_short); }
void Store_integer_operand() { Store(Pop_integer_operand, Set_addr_integer); }
void Store_long_operand() { Store(Pop_long_operand, Set_addr_long); }
void Store_scalar_operand() { Store(Pop_scalar_operand, Set_addr_scalar); }
void Store_double_operand() { Store(Pop_double_operand, Set_addr_double); }
void Store_complex_operand() { Store(Pop_complex_operand, Set_addr_complex); }
void Store_vector_operand() { Store(Pop_vector_operand, Set_addr_vector); }
void Store_handle_operand() { Store(Pop_handle_operand, Set_handle_releasing); }
void Store_memref_operand() { Store(Pop_memref_operand, Set_memref_releasing); }
void Store_code_operand() { Store(Pop_code_operand, Set_addr_code); }
// Both pops yield addresses: the first is the value, whose reference passes to the target, and
// only the second, the target's own address, is freed.
void Store_addr_operand() { Store(Pop_addr_operand, Replace_addr_addr); }
void Store_addr_element_operand() { Store(Pop_addr_operand, Replace_addr_element); }

// Undoes Load_proto_operand's pushes in reverse: with address, code and link stacked in that
// order, the link comes off first.
void Store_proto_operand() {
  int32_t static_link = Pop_stack_index_operand();
  code_type* code = Pop_code_operand();
  addr_type a = Pop_addr_operand();
  Set_addr_code(a, code);
  Set_addr_stack_index(Get_offset_addr(a, 1), static_link);
  Free_addr(&a);
}
