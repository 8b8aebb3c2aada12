// The operand stack on which every evaluation leaves its result and every consumer takes it.
//
// Entry 0 is a bottom marker of kind error that is never popped. A complex number is two scalars (real
// below imaginary), a vector or colour three (x or the first component lowest), a procedure value a code
// with its static link (a stack index) above it. An address is one operand (stack or heap index) or two
// (element or field index below, handle or memref on top). A handle operand owns one reference to its
// handle; memref operands own nothing.
#pragma once

#include <complex>
#include <cstdint>

#include "foundation/vector.h"
#include "interpreter/data.h"
#include "program/addrs.h"

// The array of operand_stack_size entries.
extern data_type* operand_stack_base_ptr;

// The number of entries: 1024.
extern long operand_stack_size;

// The entry pushed last; the bottom marker when the stack is empty.
extern data_type* operand_stack_top_ptr;

// The last stack, handle or memref address pushed as an operand; the itself expression reads it.
extern addr_type addr_cache;

// Makes stack index s the cached address, as Push_stack_index_operand(s) does.
inline void Cache_stack_index(int32_t s) { addr_cache = addr_type{stack_addr, s, 0}; }

// Frees any previous array, makes an empty stack of 1024 entries and clears the cached address.
void Init_operand_stacks();

// Frees the array.
void Free_operand_stacks();

// Marks for the collector every handle and memref operand, bottom marker to top.
void Touch_operand_stacks();

// The number of operands above the bottom marker.
inline long Operand_stack_height() { return operand_stack_top_ptr - operand_stack_base_ptr; }

// Pops the operands above height, releasing the handles among them but nil (a memref operand owns nothing):
// what a call made as a statement leaves, the answer of a question that no expression takes.
void Drop_operands_from(long height);
inline void Drop_operands_above(long height) {
  if (Operand_stack_height() > height) Drop_operands_from(height);
}

// Ends the run as a pop of the empty stack does (internal error 10, "Operand stack underflow.").
[[noreturn]] void Report_operand_stack_underflow();

// Typed pushes: each writes its kind and the part of the value the kind uses. A push beyond the array
// stops the run with "Operand stack overflow.".
void Push_boolean_operand(bool value);
void Push_char_operand(char value);
void Push_byte_operand(unsigned char value);
void Push_short_operand(int32_t value);
void Push_integer_operand(int32_t value);
void Push_long_operand(int32_t value);
void Push_scalar_operand(float value);
void Push_double_operand(double value);
void Push_heap_index_operand(int32_t index);
void Push_handle_operand(int32_t handle);
void Push_memref_operand(int32_t memref);
void Push_type_operand(type_type* type);
void Push_code_operand(code_type* code);

// Pushes a stack index and makes it the cached stack address.
void Push_stack_index_operand(int32_t index);

// Typed pops and peeks: they read the top operand's value whatever its kind, except that the type and code
// readers give null for an operand of another kind. Popping the bottom marker is internal error 10.
bool Pop_boolean_operand();
char Pop_char_operand();
unsigned char Pop_byte_operand();
int32_t Pop_short_operand();
int32_t Pop_integer_operand();
int32_t Pop_long_operand();
float Pop_scalar_operand();
double Pop_double_operand();
int32_t Pop_stack_index_operand();
int32_t Pop_heap_index_operand();
int32_t Pop_handle_operand();
int32_t Pop_memref_operand();
type_type* Pop_type_operand();
code_type* Pop_code_operand();

bool Peek_boolean_operand();
char Peek_char_operand();
unsigned char Peek_byte_operand();
int32_t Peek_short_operand();
int32_t Peek_integer_operand();
int32_t Peek_long_operand();
float Peek_scalar_operand();
double Peek_double_operand();
int32_t Peek_stack_index_operand();
int32_t Peek_heap_index_operand();
int32_t Peek_handle_operand();
int32_t Peek_memref_operand();
type_type* Peek_type_operand();
code_type* Peek_code_operand();

// Composite values: pushed first part first, popped last part first.
void Push_complex_operand(const std::complex<float>& value);
std::complex<float> Pop_complex_operand();
void Push_vector_operand(vector_type value);
vector_type Pop_vector_operand();
void Push_color_operand(color_type value);
color_type Pop_color_operand();

// Pushes an address as one or two operands and caches stack, handle and memref addresses; another kind is
// error type 9 "Internal Error: unknown addr kind: %d\n".
void Push_addr_operand(addr_type a);

// Pops an address pushed by Push_addr_operand; a top operand of another kind is error type 17.
addr_type Pop_addr_operand();
