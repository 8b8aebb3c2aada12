// Typed data records: every value a running applet holds is a kind and an eight-byte value.
#pragma once

#include <cstdint>

#include "program/forward.h"

// The kinds of data record. The value bytes a kind does not use carry no meaning.
enum data_kind_type : int32_t {
  error_kind = 0,        // uninitialised: the value holds nothing
  boolean_kind = 1,      // the low byte, 0 or 1
  char_kind = 2,         // the low byte, a signed 8-bit character
  byte_kind = 3,         // the low byte, unsigned
  short_kind = 4,        // a 32-bit signed word (not cut to 16 bits)
  integer_kind = 5,      // a 32-bit signed word
  long_kind = 6,         // a 32-bit signed word: the language's long wraps at 32 bits
  scalar_kind = 7,       // a 32-bit float
  double_kind = 8,       // a 64-bit double
  stack_index_kind = 9,  // a 32-bit data-stack index, or an entry number in a frame link
  heap_index_kind = 10,  // a 32-bit element or field index, or a word of an array header
  handle_kind = 11,      // a 32-bit handle number; 0 is the nil array
  memref_kind = 12,      // a 32-bit memref number; 0 is the nil struct or object
  type_kind = 13,        // a type_type pointer
  code_kind = 14,        // a code_type pointer; null is the nil procedure
};
constexpr int kDataKinds = 15;

// The value of a record; which member is meaningful depends on the kind.
union data_value_type {
  uint8_t low_byte;   // boolean, byte; char read as signed
  int32_t word;       // short, integer, long, stack index, heap index, handle, memref
  float scalar;       // scalar
  double real;        // double
  type_type* type;    // type
  code_type* code;    // code
  uint64_t bits;      // all eight bytes
};

// One record: copied whole, never packed.
struct data_type {
  data_kind_type kind;      // what the value holds
  data_value_type value;    // eight bytes
};
static_assert(sizeof(data_value_type) == 8 && sizeof(data_type) == 16);

// A record of a kind with every value byte cleared.
inline data_type New_data(data_kind_type kind) {
  data_type data{};
  data.kind = kind;
  return data;
}

// Records of a kind holding a low byte or a word, the other value bytes cleared.
inline data_type Byte_data(data_kind_type kind, uint8_t value) {
  data_type data = New_data(kind);
  data.value.low_byte = value;
  return data;
}

inline data_type Word_data(data_kind_type kind, int32_t value) {
  data_type data = New_data(kind);
  data.value.word = value;
  return data;
}

// A record of kind error.
inline data_type Get_error_data() { return New_data(error_kind); }

// Records of each kind holding the argument (the value bytes the kind does not use are zero).
inline data_type Boolean_to_data(bool value) { return Byte_data(boolean_kind, value ? 1 : 0); }
inline data_type Char_to_data(char value) { return Byte_data(char_kind, static_cast<uint8_t>(value)); }
inline data_type Byte_to_data(unsigned char value) { return Byte_data(byte_kind, value); }
inline data_type Short_to_data(int32_t value) { return Word_data(short_kind, value); }
inline data_type Integer_to_data(int32_t value) { return Word_data(integer_kind, value); }
inline data_type Long_to_data(int32_t value) { return Word_data(long_kind, value); }
inline data_type Stack_index_to_data(int32_t index) { return Word_data(stack_index_kind, index); }
inline data_type Heap_index_to_data(int32_t index) { return Word_data(heap_index_kind, index); }
inline data_type Handle_to_data(int32_t handle) { return Word_data(handle_kind, handle); }
inline data_type Memref_to_data(int32_t memref) { return Word_data(memref_kind, memref); }

inline data_type Scalar_to_data(float value) {
  data_type data = New_data(scalar_kind);
  data.value.scalar = value;
  return data;
}

data_type Double_to_data(double value);
data_type Type_to_data(type_type* type);
data_type Code_to_data(code_type* code);

// The kind of address whose first record (on the operand stack or stored) is of this kind: stack index,
// heap index, handle or memref; false for any other kind.
bool Addr_kind_of_record(data_kind_type kind, addr_kind_type* addr_kind);

// Whether two records are equal: different kinds are unequal, NaNs equal nothing, type and code records
// compare whole pointers. A record of kind error is internal error 10; a kind outside 0-14 is error 17.
bool Equal_data(data_type a, data_type b);
