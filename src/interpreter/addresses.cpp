// Access through addresses: raw records, typed readers and writers, and address references.
#include "interpreter/addresses.h"

#include "foundation/errors.h"
#include "interpreter/data_stack.h"
#include "interpreter/handles.h"
#include "interpreter/location_access.h"
#include "interpreter/memrefs.h"
#include "interpreter/runtime_error.h"
#include "program/model_support.h"

namespace {

// The location an address names; the next location is the address moved on by one entry.
struct Addr_location {
  addr_type a;  // the address
  // One column serves every kind of address, so the table's wording for elements and fields is not
  // used here: the stack entry for an integer is "Cannot access uninitialized integer.", whether
  // the address names a variable, an array element or a field.
  static constexpr access_column kColumn = stack_column;
  data_type Read() const { return Get_addr_data(a); }
  void Write(data_type data) const { Set_addr_data(a, data); }
  // Needed for values that take more than one entry, such as a handle address, which is stored as
  // the handle followed by the element index.
  Addr_location Next() const { return {Get_offset_addr(a, 1)}; }
};

}  // namespace

// Fetches the raw record without checking its kind; that is left to the typed readers. Index 0 is
// nil for stack, handle and memref addresses and is tested before the lookup, whatever the offset.
data_type Get_addr_data(addr_type a) {
  // The error record is what the caller gets if a report below comes back without a record having
  // been read.
  data_type data = Get_error_data();
  switch (a.kind) {
    case stack_addr:
      if (a.index == 0) Runtime_error("Cannot dereference a nil variable.");
      Get_global_stack(&data, a.index);
      return data;
    case heap_addr:
      OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot get data from heap index.");
      return data;
    case handle_addr:
      if (a.index == 0) Runtime_error("Cannot dereference a nil array.");
      Get_handle_data(a.index, a.offset, &data);
      return data;
    case memref_addr:
      if (a.index == 0) Runtime_error("Cannot dereference a nil struct or object.");
      return Get_memref_data(a.index, a.offset);
  }
  Bad_case(__FILE__, __LINE__);
  return data;
}

// The counterpart of Get_addr_data, with the same nil tests. It stores the record as given and
// does not release what was there; Replace_addr_addr does that for addresses.
void Set_addr_data(addr_type a, data_type data) {
  switch (a.kind) {
    case stack_addr:
      if (a.index == 0) Runtime_error("Cannot assign a nil variable.");
      Set_global_stack(a.index, data);
      return;
    case handle_addr:
      if (a.index == 0) Runtime_error("Cannot assign a nil array.");
      Set_handle_data(a.index, a.offset, &data);
      return;
    case memref_addr:
      if (a.index == 0) Runtime_error("Cannot assign a nil struct or object.");
      Set_memref_data(a.index, a.offset, data);
      return;
    case heap_addr:
      // A heap index cannot be assigned through, so it shares the report for an unknown kind. The
      // switch has no default, so a kind added later also ends there until it gets a case.
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// Takes a further reference on the array or memref that the address names and returns the address
// unchanged. Stack and heap addresses hold no reference, so there is nothing to take.
addr_type Clone_addr(addr_type a) {
  switch (a.kind) {
    case stack_addr:
    case heap_addr:
      return a;
    case handle_addr:
      Clone_handle(a.index);
      return a;
    case memref_addr:
      Clone_memref(a.index);
      return a;
  }
  Bad_case(__FILE__, __LINE__);
  return a;
}

// Gives back what Clone_addr took. It works on the caller's address because the release functions
// are handed a pointer to its index. Unlike Clone_addr, it does not accept a heap index.
void Free_addr(addr_type* a) {
  switch (a->kind) {
    case stack_addr:
      return;
    case handle_addr:
      // A nil address holds no reference, so there is nothing to release.
      if (a->index != 0) Free_handle(&a->index);
      return;
    case memref_addr:
      if (a->index != 0) Free_memref(&a->index);
      return;
    case heap_addr:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// The typed readers and writers below only wrap the address as a location; the shared Read_ and
// Write_ functions do the work through its Read, Write and Next.
bool Get_addr_boolean(addr_type a) { return Read_boolean(Addr_location{a}); }
char Get_addr_char(addr_type a) { return Read_char(Addr_location{a}); }
unsigned char Get_addr_byte(addr_type a) { return Read_byte(Addr_location{a}); }
int32_t Get_addr_short(addr_type a) { return Read_short(Addr_location{a}); }
int32_t Get_addr_integer(addr_type a) { return Read_integer(Addr_location{a}); }
int32_t Get_addr_long(addr_type a) { return Read_long(Addr_location{a}); }
float Get_addr_scalar(addr_type a) { return Read_scalar(Addr_location{a}); }
double Get_addr_double(addr_type a) { return Read_double(Addr_location{a}); }
std::complex<float> Get_addr_complex(addr_type a) { return Read_complex(Addr_location{a}); }
vector_type Get_addr_vector(addr_type a) { return Read_vector(Addr_location{a}); }
color_type Get_addr_color(addr_type a) { return Read_color(Addr_location{a}); }
int32_t Get_addr_handle(addr_type a) { return Read_handle(Addr_location{a}); }
int32_t Get_addr_heap_index(addr_type a) { return Read_heap_index(Addr_location{a}); }
addr_type Get_addr_addr(addr_type a) { return Read_addr(Addr_location{a}); }
int32_t Get_addr_stack_index(addr_type a) { return Read_stack_index(Addr_location{a}); }
int32_t Get_addr_memref(addr_type a) { return Read_memref(Addr_location{a}); }
code_type* Get_addr_code(addr_type a) { return Read_code(Addr_location{a}); }
type_type* Get_addr_type(addr_type a) { return Read_type(Addr_location{a}); }
void Get_addr_string(std::string* out, addr_type a) { Read_string(out, Addr_location{a}); }

void Set_addr_boolean(addr_type a, bool v) { Write_boolean(Addr_location{a}, v); }
void Set_addr_char(addr_type a, char v) { Write_char(Addr_location{a}, v); }
void Set_addr_byte(addr_type a, unsigned char v) { Write_byte(Addr_location{a}, v); }
void Set_addr_short(addr_type a, int32_t v) { Write_short(Addr_location{a}, v); }
void Set_addr_integer(addr_type a, int32_t v) { Write_integer(Addr_location{a}, v); }
void Set_addr_long(addr_type a, int32_t v) { Write_long(Addr_location{a}, v); }
void Set_addr_scalar(addr_type a, float v) { Write_scalar(Addr_location{a}, v); }
void Set_addr_double(addr_type a, double v) { Write_double(Addr_location{a}, v); }
void Set_addr_string(addr_type a, const char* v) { Write_string(Addr_location{a}, v); }
void Set_addr_stack_index(addr_type a, int32_t v) { Write_stack_index(Addr_location{a}, v); }
void Set_addr_heap_index(addr_type a, int32_t v) { Write_heap_index(Addr_location{a}, v); }
void Set_addr_handle(addr_type a, int32_t v) { Write_handle(Addr_location{a}, v); }
void Set_addr_memref(addr_type a, int32_t v) { Write_memref(Addr_location{a}, v); }
void Set_addr_code(addr_type a, code_type* v) { Write_code(Addr_location{a}, v); }
void Set_addr_type(addr_type a, type_type* v) { Write_type(Addr_location{a}, v); }
void Set_addr_error(addr_type a) { Write_error(Addr_location{a}); }
void Set_addr_addr(addr_type a, addr_type v) { Write_addr(Addr_location{a}, v); }
void Set_addr_complex(addr_type a, const std::complex<float>& v) { Write_complex(Addr_location{a}, v); }
void Set_addr_vector(addr_type a, vector_type v) { Write_vector(Addr_location{a}, v); }
void Set_addr_color(addr_type a, color_type v) { Write_color(Addr_location{a}, v); }

void Replace_addr_addr(addr_type a, addr_type v) {
  // A nil or heap-index target holds nothing to release; the store reports it as any store does.
  bool named = a.kind != heap_addr && a.index != 0;
  // The old record must be read before the store overwrites it. The error record stands in when
  // there is no target to read, and its kind makes the test below return early.
  data_type old = named ? Get_addr_data(a) : Get_error_data();
  // The store comes before the release, so the target no longer names the old handle when that is
  // freed. With handle 5 stored and an address on handle 7 coming in, the target names 7 before 5
  // is released.
  Set_addr_addr(a, v);
  // Only a stored handle address holds a reference; the element index after it holds none.
  if (old.kind != handle_kind || old.value.word == 0) return;
  // Free_handle takes a pointer to the handle, so it gets a local copy and the target's new
  // contents stay out of its reach.
  int32_t handle = old.value.word;
  Free_handle(&handle);
}

// Only stack and heap addresses pass. The test looks at the kind alone, so a nil handle or memref
// address is refused as well.
void Check_reference_element(addr_type v) {
  if (v.kind != handle_addr && v.kind != memref_addr) return;
  Runtime_error("Cannot store the address of an array element or a field in an array of references.");
}

void Replace_addr_element(addr_type a, addr_type v) {
  // Checked first, so that a refused address leaves the element and the reference it holds as they
  // were.
  Check_reference_element(v);
  Replace_addr_addr(a, v);
}
