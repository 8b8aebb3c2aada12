// The typed reading and writing shared by every kind of location: data-stack entries, handle entries,
// memref fields, addresses and native parameters. Used by the typed access modules only.
//
// A location type L supplies `data_type Read() const`, `void Write(data_type) const`, `L Next() const` (the
// location after it) and `static constexpr access_column kColumn` (which messages its readers report).
// A reader checks the kind of the record it reads; a writer stores a record of its kind.
#pragma once

#include <complex>
#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "interpreter/arrays.h"
#include "interpreter/data.h"
#include "interpreter/data_stack.h"
#include "program/addrs.h"
#include "program/model_support.h"

// The value types whose readers report a wrong kind, in the order of the message table.
enum access_type : int32_t {
  boolean_access = 0,      // boolean records
  char_access = 1,         // char records
  byte_access = 2,         // byte records
  short_access = 3,        // short records
  integer_access = 4,      // integer records
  long_access = 5,         // long records
  scalar_access = 6,       // scalar records, and the parts of complex, vector and colour values
  double_access = 7,       // double records
  handle_access = 8,       // handle records, and the arrays of strings
  heap_index_access = 9,   // heap-index records
  stack_index_access = 10, // stack-index records
  memref_access = 11,      // memref records
  reference_access = 12,   // code and type records
  addr_access = 13,        // stored addresses
};
constexpr int kAccessTypes = 14;

// The columns of the message table: where the record was read.
enum access_column : int32_t {
  stack_column = 0,      // an entry named by a stack address, or any record read through an address
  local_column = 1,      // a local of the current frame
  global_column = 2,     // an entry named by a stack index
  handle_column = 3,     // an entry of a handle
  memref_column = 4,     // a field of a memref
  parameter_column = 5,  // a native's parameter
};
constexpr int kAccessColumns = 6;

// Reports a record of the wrong kind: boolean to double through Runtime_error except at memref fields,
// everything else as internal error 10. Ends the run.
void Report_wrong_kind(access_type type, access_column column);

// A local of the current frame, reported with the messages of a column (locals or native parameters).
template <access_column Column>
struct Frame_local_location {
  long l;  // the local's number
  static constexpr access_column kColumn = Column;
  data_type Read() const {
    data_type data;
    Get_local_stack(&data, l);
    return data;
  }
  void Write(data_type data) const { Set_local_stack(l, data); }
  Frame_local_location Next() const { return {l + 1}; }
};

// The record at a location, which must be of the given kind.
template <class L>
data_type Read_kind(const L& location, data_kind_type kind, access_type type) {
  data_type data = location.Read();
  if (data.kind != kind) Report_wrong_kind(type, L::kColumn);
  return data;
}

template <class L>
bool Read_boolean(const L& l) { return Read_kind(l, boolean_kind, boolean_access).value.low_byte != 0; }
template <class L>
char Read_char(const L& l) { return char(Read_kind(l, char_kind, char_access).value.low_byte); }
template <class L>
unsigned char Read_byte(const L& l) { return Read_kind(l, byte_kind, byte_access).value.low_byte; }
template <class L>
int32_t Read_short(const L& l) { return Read_kind(l, short_kind, short_access).value.word; }
template <class L>
int32_t Read_integer(const L& l) { return Read_kind(l, integer_kind, integer_access).value.word; }
template <class L>
int32_t Read_long(const L& l) { return Read_kind(l, long_kind, long_access).value.word; }
template <class L>
float Read_scalar(const L& l) { return Read_kind(l, scalar_kind, scalar_access).value.scalar; }
template <class L>
double Read_double(const L& l) { return Read_kind(l, double_kind, double_access).value.real; }
template <class L>
int32_t Read_handle(const L& l) { return Read_kind(l, handle_kind, handle_access).value.word; }
template <class L>
int32_t Read_heap_index(const L& l) { return Read_kind(l, heap_index_kind, heap_index_access).value.word; }
template <class L>
int32_t Read_stack_index(const L& l) { return Read_kind(l, stack_index_kind, stack_index_access).value.word; }
template <class L>
int32_t Read_memref(const L& l) { return Read_kind(l, memref_kind, memref_access).value.word; }
template <class L>
code_type* Read_code(const L& l) { return Read_kind(l, code_kind, reference_access).value.code; }
template <class L>
type_type* Read_type(const L& l) { return Read_kind(l, type_kind, reference_access).value.type; }

template <class L>
std::complex<float> Read_complex(const L& l) {
  float real = Read_scalar(l);
  return {real, Read_scalar(l.Next())};
}

template <class L>
vector_type Read_vector(const L& l) {
  vector_type v;
  v.x = Read_scalar(l);
  v.y = Read_scalar(l.Next());
  v.z = Read_scalar(l.Next().Next());
  return v;
}

template <class L>
color_type Read_color(const L& l) {
  color_type c;
  c.red = Read_scalar(l);
  c.green = Read_scalar(l.Next());
  c.blue = Read_scalar(l.Next().Next());
  return c;
}

// The text of the char array whose handle the location holds.
template <class L>
void Read_string(std::string* out, const L& l) {
  Get_string(out, Read_handle(l));
}

// A stored address: a stack index alone, or a handle or memref followed by the element or field index.
template <class L>
addr_type Read_addr(const L& l) {
  data_type data = l.Read();
  addr_kind_type kind = heap_addr;
  if (!Addr_kind_of_record(data.kind, &kind) || kind == heap_addr) {
    Report_wrong_kind(addr_access, L::kColumn);
    return Stack_index_to_addr(0);
  }
  addr_type a = {kind, data.value.word, 0};
  if (kind != stack_addr) a.offset = Read_heap_index(l.Next());
  return a;
}

template <class L> void Write_boolean(const L& l, bool v) { l.Write(Boolean_to_data(v)); }
template <class L> void Write_char(const L& l, char v) { l.Write(Char_to_data(v)); }
template <class L> void Write_byte(const L& l, unsigned char v) { l.Write(Byte_to_data(v)); }
template <class L> void Write_short(const L& l, int32_t v) { l.Write(Short_to_data(v)); }
template <class L> void Write_integer(const L& l, int32_t v) { l.Write(Integer_to_data(v)); }
template <class L> void Write_long(const L& l, int32_t v) { l.Write(Long_to_data(v)); }
template <class L> void Write_scalar(const L& l, float v) { l.Write(Scalar_to_data(v)); }
template <class L> void Write_double(const L& l, double v) { l.Write(Double_to_data(v)); }
template <class L> void Write_handle(const L& l, int32_t v) { l.Write(Handle_to_data(v)); }
template <class L> void Write_heap_index(const L& l, int32_t v) { l.Write(Heap_index_to_data(v)); }
template <class L> void Write_stack_index(const L& l, int32_t v) { l.Write(Stack_index_to_data(v)); }
template <class L> void Write_memref(const L& l, int32_t v) { l.Write(Memref_to_data(v)); }
template <class L> void Write_code(const L& l, code_type* v) { l.Write(Code_to_data(v)); }
template <class L> void Write_type(const L& l, type_type* v) { l.Write(Type_to_data(v)); }
template <class L> void Write_error(const L& l) { l.Write(Get_error_data()); }

template <class L>
void Write_complex(const L& l, const std::complex<float>& v) {
  Write_scalar(l, v.real());
  Write_scalar(l.Next(), v.imag());
}

template <class L>
void Write_vector(const L& l, vector_type v) {
  Write_scalar(l, v.x);
  Write_scalar(l.Next(), v.y);
  Write_scalar(l.Next().Next(), v.z);
}

template <class L>
void Write_color(const L& l, color_type v) {
  Write_scalar(l, v.red);
  Write_scalar(l.Next(), v.green);
  Write_scalar(l.Next().Next(), v.blue);
}

// Writes text into the char array whose handle the location holds.
template <class L>
void Write_string(const L& l, const char* text) {
  Set_string(Read_handle(l), text);
}

// Stores an address as one record, or as a handle or memref record with the index after it.
template <class L>
void Write_addr(const L& l, addr_type v) {
  switch (v.kind) {
    case stack_addr:
      l.Write(Stack_index_to_data(v.index));
      return;
    case heap_addr:
      l.Write(Heap_index_to_data(v.index));
      return;
    case handle_addr:
      l.Write(Handle_to_data(v.index));
      l.Next().Write(Heap_index_to_data(v.offset));
      return;
    case memref_addr:
      l.Write(Memref_to_data(v.index));
      l.Next().Write(Heap_index_to_data(v.offset));
      return;
  }
  Bad_case(__FILE__, __LINE__);
}
