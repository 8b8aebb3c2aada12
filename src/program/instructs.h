// Console instructions: the reads and writes of a built-in statement.
#pragma once

#include "program/bitset.h"
#include "program/forward.h"

// The kinds of instruction; part of the applet format. Integer comes before short in both halves.
enum instruct_kind_type : int32_t {
  boolean_write = 0,      // writes expr
  char_write = 1,         // writes expr
  byte_write = 2,         // writes expr
  integer_write = 3,      // writes expr
  short_write = 4,        // writes expr
  long_write = 5,         // writes expr
  scalar_write = 6,       // writes expr
  double_write = 7,       // writes expr
  complex_write = 8,      // writes expr
  vector_write = 9,       // writes expr
  string_write_inst = 10, // writes expr, a char array
  write_newline = 11,     // no expr
  boolean_read = 12,      // reads into expr
  char_read = 13,         // reads into expr
  byte_read = 14,         // reads into expr
  integer_read = 15,      // reads into expr
  short_read = 16,        // reads into expr
  long_read = 17,         // reads into expr
  scalar_read = 18,       // reads into expr
  double_read = 19,       // reads into expr
  complex_read = 20,      // reads into expr
  vector_read = 21,       // reads into expr
  string_read_inst = 22,  // reads into expr, a char array
  read_newline = 23,      // no expr
};
constexpr int kInstructKinds = 24;

// A console instruction.
struct instruct_type {
  instruct_type* next;       // the next instruction of a list
  instruct_kind_type kind;   // the kind
  expr_type* expr;           // a write's value or a read's target; null for the newline kinds
};

// Instruction kind sets, built by Init_instructs.
extern OVBitSet output_instruct_set;  // 0-11
extern OVBitSet input_instruct_set;   // 12-23
extern OVBitSet io_instruct_set;      // 0-23

// Builds the instruction kind sets and clears the instruction counter.
void Init_instructs();

// A new instruction of a kind.
instruct_type* New_instruct(instruct_kind_type kind);

// Sets the kind and clears next and expr; a kind outside 0-23 is error type 17.
void Init_instruct(instruct_type* instruct, instruct_kind_type kind);

// A copy with next cleared (expr shared), or copies of a list.
instruct_type* Copy_instruct(const instruct_type* instruct);
instruct_type* Copy_instructs(const instruct_type* list);

// Frees one instruction, or every one of a list, and clears the caller's pointer.
void Free_instruct(instruct_type** instruct);
void Free_instructs(instruct_type** list);

// The number of instructions alive.
int32_t Instruct_count();

// Prints the kind's name; another value is error type 17.
void Write_instruct_kind(instruct_kind_type kind);

// The kind's name as Write_instruct_kind prints it; null for a value outside the enumeration.
const char* Instruct_kind_name(instruct_kind_type kind);
