// Typed data records: constructors and comparison.
#include "interpreter/data.h"

#include "foundation/errors.h"
#include "program/addrs.h"
#include "program/model_support.h"

// Makes the records for doubles, types and codes, compares two records and tells which kinds begin
// an address. Each maker starts from New_data, which clears the value bytes, then fills one union
// member; the kind decides which member is read later.
data_type Double_to_data(double value) {
  data_type data = New_data(double_kind);
  data.value.real = value;
  return data;
}

data_type Type_to_data(type_type* type) {
  data_type data = New_data(type_kind);
  data.value.type = type;
  return data;
}

data_type Code_to_data(code_type* code) {
  data_type data = New_data(code_kind);
  data.value.code = code;
  return data;
}

bool Equal_data(data_type a, data_type b) {
  if (a.kind == error_kind || b.kind == error_kind) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot compare uninitialized data.");
    return false;
  }
  // The kinds must match before the switch, which reads both unions through the member that a's
  // kind selects: a short 5 and an integer 5 are unequal.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case boolean_kind:
    case char_kind:
    case byte_kind:
      return a.value.low_byte == b.value.low_byte;
    case short_kind:
    case integer_kind:
    case long_kind:
    case stack_index_kind:
    case heap_index_kind:
    case handle_kind:
    case memref_kind:
      // Only the word counts, so two dynamic-link records with the same base compare equal even
      // when the frame numbers in their upper halves differ.
      return a.value.word == b.value.word;
    case scalar_kind:
      return a.value.scalar == b.value.scalar;
    case double_kind:
      return a.value.real == b.value.real;
    case type_kind:
      return a.value.type == b.value.type;
    case code_kind:
      return a.value.code == b.value.code;
    case error_kind:
      break;
  }
  Bad_case(__FILE__, __LINE__);
  return false;
}

bool Addr_kind_of_record(data_kind_type kind, addr_kind_type* addr_kind) {
  switch (kind) {
    case stack_index_kind:
      *addr_kind = stack_addr;
      return true;
    case heap_index_kind:
      *addr_kind = heap_addr;
      return true;
    case handle_kind:
      *addr_kind = handle_addr;
      return true;
    case memref_kind:
      *addr_kind = memref_addr;
      return true;
    case error_kind:
    case boolean_kind:
    case char_kind:
    case byte_kind:
    case short_kind:
    case integer_kind:
    case long_kind:
    case scalar_kind:
    case double_kind:
    case type_kind:
    case code_kind:
      // addr_kind is left unwritten here, so a caller may read it only after true.
      return false;
  }
  return false;
}
