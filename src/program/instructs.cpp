// Console instruction nodes, their names and kind sets.
#include "program/instructs.h"

#include <iterator>

#include "program/model_support.h"

// Creates, copies, counts and frees the nodes that each describe one console read or write, and
// maps a kind to its printed name. Init_instructs fills the three kind sets and zeroes the shared
// counter, so it must run before the sets are consulted and before the first node is made. New,
// copy and free pass that same counter to common helpers, and the list functions work by applying
// the single-node functions to each node.
OVBitSet output_instruct_set;
OVBitSet input_instruct_set;
OVBitSet io_instruct_set;

namespace {

int32_t s_InstructCount = 0;  // instructions alive

// Indexed by kind, so the order must follow the enumeration: entry 11 is write_newline and entry
// 12 boolean_read. The assertion below checks the number of names, not their order.
const char* const kInstructNames[] = {
    "boolean_write", "char_write",   "byte_write",   "integer_write",     "short_write",    "long_write",
    "scalar_write",  "double_write", "complex_write", "vector_write",     "string_write_inst", "write_newline",
    "boolean_read",  "char_read",    "byte_read",    "integer_read",      "short_read",     "long_read",
    "scalar_read",   "double_read",  "complex_read", "vector_read",       "string_read_inst", "read_newline",
};
static_assert(std::size(kInstructNames) == kInstructKinds, "one name per instruction kind");

bool Valid_instruct_kind(instruct_kind_type kind) { return kind >= 0 && kind < kInstructKinds; }

}  // namespace

void Init_instructs() {
  output_instruct_set.Init();
  // Both ends belong to the range, giving kinds 0 to 11; a kind added outside its half would land
  // in the wrong set.
  Add_range(&output_instruct_set, boolean_write, write_newline);
  input_instruct_set.Init();
  Add_range(&input_instruct_set, boolean_read, read_newline);
  io_instruct_set.Init();
  Add_range(&io_instruct_set, boolean_write, read_newline);
  s_InstructCount = 0;
}

instruct_type* New_instruct(instruct_kind_type kind) {
  if (!Valid_instruct_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  auto* instruct = New_counted<instruct_type>(&s_InstructCount);
  Init_instruct(instruct, kind);
  return instruct;
}

void Init_instruct(instruct_type* instruct, instruct_kind_type kind) {
  if (!Valid_instruct_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  Clear_record(instruct);
  instruct->kind = kind;
}

instruct_type* Copy_instruct(const instruct_type* instruct) { return Copy_counted(instruct, &s_InstructCount); }

instruct_type* Copy_instructs(const instruct_type* list) { return Copy_list(list, Copy_instruct); }

void Free_instruct(instruct_type** instruct) { Free_counted(instruct, &s_InstructCount); }

void Free_instructs(instruct_type** list) { Free_list(list, Free_instruct); }

int32_t Instruct_count() { return s_InstructCount; }

void Write_instruct_kind(instruct_kind_type kind) { Write_kind_name(kInstructNames, kInstructKinds, kind); }

const char* Instruct_kind_name(instruct_kind_type kind) { return kind >= 0 && kind < kInstructKinds ? kInstructNames[kind] : nullptr; }
