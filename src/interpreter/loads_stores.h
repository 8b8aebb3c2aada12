// Loads and stores: the two operations from which every variable read and assignment is built.
//
// A load pops an address and pushes the value found there; a store pops a value (pushed last, so on top)
// and an address, and writes the value there. Both release the popped address. Loading a handle adds a
// reference; storing a handle releases the target's previous handle and moves the operand's reference
// into the target. Storing an address releases the reference of the address the target held before.
#pragma once

// Loads. A procedure value is pushed as its code with the static link on top.
void Load_boolean_operand();
void Load_char_operand();
void Load_byte_operand();
void Load_short_operand();
void Load_integer_operand();
void Load_long_operand();
void Load_scalar_operand();
void Load_double_operand();
void Load_complex_operand();
void Load_vector_operand();
void Load_handle_operand();
void Load_memref_operand();
void Load_code_operand();
void Load_proto_operand();
void Load_addr_operand();

// Stores. A procedure value is stored as its code with the static link in the entry after it.
void Store_boolean_operand();
void Store_char_operand();
void Store_byte_operand();
void Store_short_operand();
void Store_integer_operand();
void Store_long_operand();
void Store_scalar_operand();
void Store_double_operand();
void Store_complex_operand();
void Store_vector_operand();
void Store_handle_operand();
void Store_memref_operand();
void Store_code_operand();
void Store_proto_operand();
void Store_addr_operand();

// Store_addr_operand into an element of an array of references, which holds one record: the address of an
// array element or of a field, which takes two, stops the run.
void Store_addr_element_operand();
