// Typed access to data-stack entries, handle entries and memref fields, built on the shared location
// readers and writers.
#include "interpreter/typed_access.h"

#include "interpreter/data_stack.h"
#include "interpreter/handles.h"
#include "interpreter/location_access.h"
#include "interpreter/memrefs.h"

namespace {

// An entry named by a stack address. Composite values are not read here: they go through its stack index.
struct Stack_location {
  stack_addr_type a;  // the address
  // The column belongs to the location type, not to one access, so the shared reader and writer
  // templates can take it at compile time. It is also what makes an access through Stack_location
  // differ from one to the same entry through Global_location.
  static constexpr access_column kColumn = stack_column;
  // Hands back the whole record with its kind unchecked; the check belongs to the shared Read_
  // functions, which is why each typed getter goes through one of them instead of calling this
  // directly.
  data_type Read() const {
    data_type data;
    // Get_stack fills the record through its first pointer and takes the address through the
    // second. That second pointer is to this location's own const copy, so the caller's address
    // stays as it was.
    Get_stack(&data, &a);
    return data;
  }
  // There is no Next here, unlike in the index, handle and memref locations below, so a
  // Stack_location can serve only accesses that stay within one entry.
  void Write(data_type data) const { Set_stack(a, data); }
};

using Local_location = Frame_local_location<local_column>;

// The entry of a stack index.
struct Global_location {
  // Counts entries of the data stack directly, so neighbouring entries have neighbouring numbers,
  // and Next relies on this.
  long s;  // the stack index
  static constexpr access_column kColumn = global_column;
  data_type Read() const {
    data_type data;
    Get_global_stack(&data, s);
    return data;
  }
  // Replaces the whole record, kind and value together, so what the entry held before does not
  // limit what may be stored.
  void Write(data_type data) const { Set_global_stack(s, data); }
  // Gives a new location and leaves this one alone. Composite values are reached by such steps: a
  // vector at index 10 takes entries 10, 11 and 12, a complex value there only 10 and 11.
  Global_location Next() const { return {s + 1}; }
};

// An entry of a handle.
struct Handle_location {
  int32_t h;  // the handle
  // Next advances this number and keeps h, so a composite value lies wholly within one handle.
  long i;     // the entry
  static constexpr access_column kColumn = handle_column;
  data_type Read() const {
    data_type data;
    // The argument order differs from the stack readers: the handle and entry come first and the
    // record to fill comes last.
    Get_handle_data(h, i, &data);
    return data;
  }
  // Set_handle_data takes a pointer, and here it points to this function's own by-value parameter,
  // so it is good only for the length of the call.
  void Write(data_type data) const { Set_handle_data(h, i, &data); }
  // Stays in the same handle. A colour written at entry 4 therefore needs entries 4, 5 and 6 of h.
  Handle_location Next() const { return {h, i + 1}; }
};

// A field of a memref.
struct Memref_location {
  int32_t m;  // the memref
  // Counts from 1: Object_type in virtual_methods.h reads data[0] of a memref directly and falls
  // back on field 1 for the same record.
  long i;     // the field
  static constexpr access_column kColumn = memref_column;
  // The record comes back by value here, not through an output pointer as in the other locations;
  // this member hides the difference from the shared readers.
  data_type Read() const { return Get_memref_data(m, i); }
  void Write(data_type data) const { Set_memref_data(m, i, data); }
  // Moves on one field in the same memref: a vector at field 2 takes fields 2, 3 and 4.
  Memref_location Next() const { return {m, i + 1}; }
};

}  // namespace

// Every getter of a single record has this shape: it wraps its arguments in a temporary location
// and lets the shared reader fetch the record and check its kind. Nothing is kept between calls.
bool Get_stack_boolean(stack_addr_type a) { return Read_boolean(Stack_location{a}); }
char Get_stack_char(stack_addr_type a) { return Read_char(Stack_location{a}); }
unsigned char Get_stack_byte(stack_addr_type a) { return Read_byte(Stack_location{a}); }
// Short, integer and long values all travel as int32_t, so the compiler cannot catch a mix-up
// between these three getters. The function called decides which kind of record is expected.
int32_t Get_stack_short(stack_addr_type a) { return Read_short(Stack_location{a}); }
int32_t Get_stack_integer(stack_addr_type a) { return Read_integer(Stack_location{a}); }
int32_t Get_stack_long(stack_addr_type a) { return Read_long(Stack_location{a}); }
float Get_stack_scalar(stack_addr_type a) { return Read_scalar(Stack_location{a}); }
double Get_stack_double(stack_addr_type a) { return Read_double(Stack_location{a}); }
// The address is resolved to a stack index once and the global getter does the rest, because the
// second part lies in the next entry and Stack_location cannot step to it. A wrong kind is
// therefore reported with the global messages.
std::complex<float> Get_stack_complex(stack_addr_type a) {
  return Get_global_complex(Stack_addr_to_index(a));
}
// Takes the index route for the same reason as complex values: if the address resolves to index
// 20, the three parts come from entries 20, 21 and 22.
vector_type Get_stack_vector(stack_addr_type a) { return Get_global_vector(Stack_addr_to_index(a)); }
color_type Get_stack_color(stack_addr_type a) { return Get_global_color(Stack_addr_to_index(a)); }
// Returns the bare handle number without adding a reference, so a caller that stores it elsewhere
// must supply one. Handles, heap indices, stack indices and memrefs all share int32_t, and again
// only the choice of function keeps them apart.
int32_t Get_stack_handle(stack_addr_type a) { return Read_handle(Stack_location{a}); }
// The entry holds the handle of a char array, not the text itself, and the text is delivered
// through out.
void Get_stack_string(std::string* out, stack_addr_type a) { Read_string(out, Stack_location{a}); }
int32_t Get_stack_heap_index(stack_addr_type a) { return Read_heap_index(Stack_location{a}); }
int32_t Get_stack_stack_index(stack_addr_type a) { return Read_stack_index(Stack_location{a}); }
int32_t Get_stack_memref(stack_addr_type a) { return Read_memref(Stack_location{a}); }
code_type* Get_stack_code(stack_addr_type a) { return Read_code(Stack_location{a}); }
type_type* Get_stack_type(stack_addr_type a) { return Read_type(Stack_location{a}); }
// A handle or memref address is followed by a second record with its element or field index, so
// this read may have to step to the next entry and goes through the stack index like the
// composites.
addr_type Get_stack_addr(stack_addr_type a) { return Get_global_addr(Stack_addr_to_index(a)); }
// The single-record setters mirror the getters: the shared writer builds a record of its kind and
// passes it to the location's Write.
void Set_stack_boolean(stack_addr_type a, bool v) { Write_boolean(Stack_location{a}, v); }
void Set_stack_char(stack_addr_type a, char v) { Write_char(Stack_location{a}, v); }
void Set_stack_byte(stack_addr_type a, unsigned char v) { Write_byte(Stack_location{a}, v); }
void Set_stack_short(stack_addr_type a, int32_t v) { Write_short(Stack_location{a}, v); }
void Set_stack_integer(stack_addr_type a, int32_t v) { Write_integer(Stack_location{a}, v); }
void Set_stack_long(stack_addr_type a, int32_t v) { Write_long(Stack_location{a}, v); }
void Set_stack_scalar(stack_addr_type a, float v) { Write_scalar(Stack_location{a}, v); }
void Set_stack_double(stack_addr_type a, double v) { Write_double(Stack_location{a}, v); }
// Must resolve the address in the same way as Get_stack_complex, so that both parts land in the
// entries that the getter reads back.
void Set_stack_complex(stack_addr_type a, const std::complex<float>& v) {
  Set_global_complex(Stack_addr_to_index(a), v);
}
void Set_stack_vector(stack_addr_type a, vector_type v) { Set_global_vector(Stack_addr_to_index(a), v); }
void Set_stack_color(stack_addr_type a, color_type v) { Set_global_color(Stack_addr_to_index(a), v); }
void Set_stack_handle(stack_addr_type a, int32_t v) { Write_handle(Stack_location{a}, v); }
// Works on the char array whose handle the entry already holds, so that handle has to be stored
// before this is called.
void Set_stack_string(stack_addr_type a, const char* v) { Write_string(Stack_location{a}, v); }
void Set_stack_heap_index(stack_addr_type a, int32_t v) { Write_heap_index(Stack_location{a}, v); }
void Set_stack_stack_index(stack_addr_type a, int32_t v) { Write_stack_index(Stack_location{a}, v); }
void Set_stack_memref(stack_addr_type a, int32_t v) { Write_memref(Stack_location{a}, v); }
void Set_stack_code(stack_addr_type a, code_type* v) { Write_code(Stack_location{a}, v); }
void Set_stack_type(stack_addr_type a, type_type* v) { Write_type(Stack_location{a}, v); }
// Writes one record or two, depending on the address stored. For a handle or memref address the
// entry after the resolved one is overwritten too, so it must be set aside for this.
void Set_stack_addr(stack_addr_type a, addr_type v) { Set_global_addr(Stack_addr_to_index(a), v); }
// Takes no value, since the record only marks the entry as an error; there is no getter to match
// it.
void Set_stack_error(stack_addr_type a) { Write_error(Stack_location{a}); }

// The local group differs from the stack group only in its location type, Local_location, which
// finds local l through the current frame. The same l therefore names another entry once the
// current frame changes.
bool Get_local_boolean(long l) { return Read_boolean(Local_location{l}); }
char Get_local_char(long l) { return Read_char(Local_location{l}); }
unsigned char Get_local_byte(long l) { return Read_byte(Local_location{l}); }
int32_t Get_local_short(long l) { return Read_short(Local_location{l}); }
int32_t Get_local_integer(long l) { return Read_integer(Local_location{l}); }
int32_t Get_local_long(long l) { return Read_long(Local_location{l}); }
float Get_local_scalar(long l) { return Read_scalar(Local_location{l}); }
double Get_local_double(long l) { return Read_double(Local_location{l}); }
// Goes straight to the shared reader, without the detour through a stack index that the
// stack-address form makes, so Local_location's own column stays in force.
std::complex<float> Get_local_complex(long l) { return Read_complex(Local_location{l}); }
vector_type Get_local_vector(long l) { return Read_vector(Local_location{l}); }
color_type Get_local_color(long l) { return Read_color(Local_location{l}); }
int32_t Get_local_handle(long l) { return Read_handle(Local_location{l}); }
void Get_local_string(std::string* out, long l) { Read_string(out, Local_location{l}); }
int32_t Get_local_heap_index(long l) { return Read_heap_index(Local_location{l}); }
int32_t Get_local_stack_index(long l) { return Read_stack_index(Local_location{l}); }
int32_t Get_local_memref(long l) { return Read_memref(Local_location{l}); }
code_type* Get_local_code(long l) { return Read_code(Local_location{l}); }
type_type* Get_local_type(long l) { return Read_type(Local_location{l}); }
// Local l holds the address, and for a handle or memref address the following local holds the
// index.
addr_type Get_local_addr(long l) { return Read_addr(Local_location{l}); }
void Set_local_boolean(long l, bool v) { Write_boolean(Local_location{l}, v); }
void Set_local_char(long l, char v) { Write_char(Local_location{l}, v); }
void Set_local_byte(long l, unsigned char v) { Write_byte(Local_location{l}, v); }
void Set_local_short(long l, int32_t v) { Write_short(Local_location{l}, v); }
void Set_local_integer(long l, int32_t v) { Write_integer(Local_location{l}, v); }
void Set_local_long(long l, int32_t v) { Write_long(Local_location{l}, v); }
void Set_local_scalar(long l, float v) { Write_scalar(Local_location{l}, v); }
void Set_local_double(long l, double v) { Write_double(Local_location{l}, v); }
void Set_local_complex(long l, const std::complex<float>& v) { Write_complex(Local_location{l}, v); }
void Set_local_vector(long l, vector_type v) { Write_vector(Local_location{l}, v); }
void Set_local_color(long l, color_type v) { Write_color(Local_location{l}, v); }
void Set_local_handle(long l, int32_t v) { Write_handle(Local_location{l}, v); }
// As with a stack address, the local must already hold the handle of the char array that is to
// receive the text.
void Set_local_string(long l, const char* v) { Write_string(Local_location{l}, v); }
void Set_local_heap_index(long l, int32_t v) { Write_heap_index(Local_location{l}, v); }
void Set_local_stack_index(long l, int32_t v) { Write_stack_index(Local_location{l}, v); }
void Set_local_memref(long l, int32_t v) { Write_memref(Local_location{l}, v); }
void Set_local_code(long l, code_type* v) { Write_code(Local_location{l}, v); }
void Set_local_type(long l, type_type* v) { Write_type(Local_location{l}, v); }
void Set_local_addr(long l, addr_type v) { Write_addr(Local_location{l}, v); }
void Set_local_error(long l) { Write_error(Local_location{l}); }

bool Get_global_boolean(long s) { return Read_boolean(Global_location{s}); }
char Get_global_char(long s) { return Read_char(Global_location{s}); }
unsigned char Get_global_byte(long s) { return Read_byte(Global_location{s}); }
int32_t Get_global_short(long s) { return Read_short(Global_location{s}); }
int32_t Get_global_integer(long s) { return Read_integer(Global_location{s}); }
int32_t Get_global_long(long s) { return Read_long(Global_location{s}); }
float Get_global_scalar(long s) { return Read_scalar(Global_location{s}); }
double Get_global_double(long s) { return Read_double(Global_location{s}); }
// Serves Get_stack_complex as well. The same sharing holds for the vector, colour and address
// functions of this group, so a change to one of them also changes its stack-address counterpart.
std::complex<float> Get_global_complex(long s) { return Read_complex(Global_location{s}); }
vector_type Get_global_vector(long s) { return Read_vector(Global_location{s}); }
color_type Get_global_color(long s) { return Read_color(Global_location{s}); }
int32_t Get_global_handle(long s) { return Read_handle(Global_location{s}); }
void Get_global_string(std::string* out, long s) { Read_string(out, Global_location{s}); }
int32_t Get_global_heap_index(long s) { return Read_heap_index(Global_location{s}); }
int32_t Get_global_stack_index(long s) { return Read_stack_index(Global_location{s}); }
int32_t Get_global_memref(long s) { return Read_memref(Global_location{s}); }
code_type* Get_global_code(long s) { return Read_code(Global_location{s}); }
type_type* Get_global_type(long s) { return Read_type(Global_location{s}); }
addr_type Get_global_addr(long s) { return Read_addr(Global_location{s}); }
void Set_global_boolean(long s, bool v) { Write_boolean(Global_location{s}, v); }
void Set_global_char(long s, char v) { Write_char(Global_location{s}, v); }
void Set_global_byte(long s, unsigned char v) { Write_byte(Global_location{s}, v); }
void Set_global_short(long s, int32_t v) { Write_short(Global_location{s}, v); }
void Set_global_integer(long s, int32_t v) { Write_integer(Global_location{s}, v); }
void Set_global_long(long s, int32_t v) { Write_long(Global_location{s}, v); }
void Set_global_scalar(long s, float v) { Write_scalar(Global_location{s}, v); }
void Set_global_double(long s, double v) { Write_double(Global_location{s}, v); }
void Set_global_complex(long s, const std::complex<float>& v) { Write_complex(Global_location{s}, v); }
// Overwrites entries s, s + 1 and s + 2, so all three must belong to the value.
void Set_global_vector(long s, vector_type v) { Write_vector(Global_location{s}, v); }
void Set_global_color(long s, color_type v) { Write_color(Global_location{s}, v); }
// Stores the number only. The reference that the new record stands for must come from the caller,
// and no reference of a handle stored there before is given up here.
void Set_global_handle(long s, int32_t v) { Write_handle(Global_location{s}, v); }
void Set_global_string(long s, const char* v) { Write_string(Global_location{s}, v); }
void Set_global_heap_index(long s, int32_t v) { Write_heap_index(Global_location{s}, v); }
void Set_global_stack_index(long s, int32_t v) { Write_stack_index(Global_location{s}, v); }
void Set_global_memref(long s, int32_t v) { Write_memref(Global_location{s}, v); }
void Set_global_code(long s, code_type* v) { Write_code(Global_location{s}, v); }
void Set_global_type(long s, type_type* v) { Write_type(Global_location{s}, v); }
// For a handle or memref address the index goes into entry s + 1, where Get_global_addr looks for
// it.
void Set_global_addr(long s, addr_type v) { Write_addr(Global_location{s}, v); }
void Set_global_error(long s) { Write_error(Global_location{s}); }

// In this group h names the array and i the entry. Handle_location carries both, so the shared
// readers need not know that two numbers are involved.
bool Get_handle_boolean(int32_t h, long i) { return Read_boolean(Handle_location{h, i}); }
char Get_handle_char(int32_t h, long i) { return Read_char(Handle_location{h, i}); }
unsigned char Get_handle_byte(int32_t h, long i) { return Read_byte(Handle_location{h, i}); }
int32_t Get_handle_short(int32_t h, long i) { return Read_short(Handle_location{h, i}); }
int32_t Get_handle_integer(int32_t h, long i) { return Read_integer(Handle_location{h, i}); }
int32_t Get_handle_long(int32_t h, long i) { return Read_long(Handle_location{h, i}); }
float Get_handle_scalar(int32_t h, long i) { return Read_scalar(Handle_location{h, i}); }
double Get_handle_double(int32_t h, long i) { return Read_double(Handle_location{h, i}); }
std::complex<float> Get_handle_complex(int32_t h, long i) { return Read_complex(Handle_location{h, i}); }
vector_type Get_handle_vector(int32_t h, long i) { return Read_vector(Handle_location{h, i}); }
color_type Get_handle_color(int32_t h, long i) { return Read_color(Handle_location{h, i}); }
// Here h is the handle being read and the result is another handle found in its entry i. The
// reference count of the result is left alone.
int32_t Get_handle_handle(int32_t h, long i) { return Read_handle(Handle_location{h, i}); }
// Two handles are involved: entry i of h holds the handle of a char array, and the text comes from
// that second array.
void Get_handle_string(std::string* out, int32_t h, long i) { Read_string(out, Handle_location{h, i}); }
int32_t Get_handle_heap_index(int32_t h, long i) { return Read_heap_index(Handle_location{h, i}); }
int32_t Get_handle_stack_index(int32_t h, long i) { return Read_stack_index(Handle_location{h, i}); }
int32_t Get_handle_memref(int32_t h, long i) { return Read_memref(Handle_location{h, i}); }
code_type* Get_handle_code(int32_t h, long i) { return Read_code(Handle_location{h, i}); }
type_type* Get_handle_type(int32_t h, long i) { return Read_type(Handle_location{h, i}); }
addr_type Get_handle_addr(int32_t h, long i) { return Read_addr(Handle_location{h, i}); }
void Set_handle_boolean(int32_t h, long i, bool v) { Write_boolean(Handle_location{h, i}, v); }
void Set_handle_char(int32_t h, long i, char v) { Write_char(Handle_location{h, i}, v); }
void Set_handle_byte(int32_t h, long i, unsigned char v) { Write_byte(Handle_location{h, i}, v); }
void Set_handle_short(int32_t h, long i, int32_t v) { Write_short(Handle_location{h, i}, v); }
void Set_handle_integer(int32_t h, long i, int32_t v) { Write_integer(Handle_location{h, i}, v); }
void Set_handle_long(int32_t h, long i, int32_t v) { Write_long(Handle_location{h, i}, v); }
void Set_handle_scalar(int32_t h, long i, float v) { Write_scalar(Handle_location{h, i}, v); }
void Set_handle_double(int32_t h, long i, double v) { Write_double(Handle_location{h, i}, v); }
void Set_handle_complex(int32_t h, long i, const std::complex<float>& v) {
  Write_complex(Handle_location{h, i}, v);
}
void Set_handle_vector(int32_t h, long i, vector_type v) { Write_vector(Handle_location{h, i}, v); }
void Set_handle_color(int32_t h, long i, color_type v) { Write_color(Handle_location{h, i}, v); }
// The argument v is the handle stored inside h. The caller supplies the reference for v, and the
// count of a handle that the entry held before does not change.
void Set_handle_handle(int32_t h, long i, int32_t v) { Write_handle(Handle_location{h, i}, v); }
void Set_handle_string(int32_t h, long i, const char* v) { Write_string(Handle_location{h, i}, v); }
void Set_handle_heap_index(int32_t h, long i, int32_t v) { Write_heap_index(Handle_location{h, i}, v); }
void Set_handle_stack_index(int32_t h, long i, int32_t v) { Write_stack_index(Handle_location{h, i}, v); }
// Writes without first reading and freeing what the entry held, unlike Set_memref_memref below, so
// a caller that replaces a memref here has to deal with the old one itself.
void Set_handle_memref(int32_t h, long i, int32_t v) { Write_memref(Handle_location{h, i}, v); }
void Set_handle_code(int32_t h, long i, code_type* v) { Write_code(Handle_location{h, i}, v); }
void Set_handle_type(int32_t h, long i, type_type* v) { Write_type(Handle_location{h, i}, v); }
// May use entry i + 1 as well, for the index part of a handle or memref address.
void Set_handle_addr(int32_t h, long i, addr_type v) { Write_addr(Handle_location{h, i}, v); }
void Set_handle_error(int32_t h, long i) { Write_error(Handle_location{h, i}); }

bool Get_memref_boolean(int32_t m, long i) { return Read_boolean(Memref_location{m, i}); }
char Get_memref_char(int32_t m, long i) { return Read_char(Memref_location{m, i}); }
unsigned char Get_memref_byte(int32_t m, long i) { return Read_byte(Memref_location{m, i}); }
int32_t Get_memref_short(int32_t m, long i) { return Read_short(Memref_location{m, i}); }
int32_t Get_memref_integer(int32_t m, long i) { return Read_integer(Memref_location{m, i}); }
int32_t Get_memref_long(int32_t m, long i) { return Read_long(Memref_location{m, i}); }
float Get_memref_scalar(int32_t m, long i) { return Read_scalar(Memref_location{m, i}); }
double Get_memref_double(int32_t m, long i) { return Read_double(Memref_location{m, i}); }
std::complex<float> Get_memref_complex(int32_t m, long i) { return Read_complex(Memref_location{m, i}); }
vector_type Get_memref_vector(int32_t m, long i) { return Read_vector(Memref_location{m, i}); }
color_type Get_memref_color(int32_t m, long i) { return Read_color(Memref_location{m, i}); }
int32_t Get_memref_handle(int32_t m, long i) { return Read_handle(Memref_location{m, i}); }
void Get_memref_string(std::string* out, int32_t m, long i) { Read_string(out, Memref_location{m, i}); }
int32_t Get_memref_heap_index(int32_t m, long i) { return Read_heap_index(Memref_location{m, i}); }
int32_t Get_memref_stack_index(int32_t m, long i) { return Read_stack_index(Memref_location{m, i}); }
int32_t Get_memref_memref(int32_t m, long i) { return Read_memref(Memref_location{m, i}); }
code_type* Get_memref_code(int32_t m, long i) { return Read_code(Memref_location{m, i}); }
// Object_type falls back on this with field 1 when its quick test fails, so the kind check made
// here is what reports an object whose first field holds no type.
type_type* Get_memref_type(int32_t m, long i) { return Read_type(Memref_location{m, i}); }
addr_type Get_memref_addr(int32_t m, long i) { return Read_addr(Memref_location{m, i}); }
// Like the other setters of this group except Set_memref_memref, this writes the field without
// looking at the record it replaces.
void Set_memref_boolean(int32_t m, long i, bool v) { Write_boolean(Memref_location{m, i}, v); }
void Set_memref_char(int32_t m, long i, char v) { Write_char(Memref_location{m, i}, v); }
void Set_memref_byte(int32_t m, long i, unsigned char v) { Write_byte(Memref_location{m, i}, v); }
void Set_memref_short(int32_t m, long i, int32_t v) { Write_short(Memref_location{m, i}, v); }
void Set_memref_integer(int32_t m, long i, int32_t v) { Write_integer(Memref_location{m, i}, v); }
void Set_memref_long(int32_t m, long i, int32_t v) { Write_long(Memref_location{m, i}, v); }
void Set_memref_scalar(int32_t m, long i, float v) { Write_scalar(Memref_location{m, i}, v); }
void Set_memref_double(int32_t m, long i, double v) { Write_double(Memref_location{m, i}, v); }
void Set_memref_complex(int32_t m, long i, const std::complex<float>& v) {
  Write_complex(Memref_location{m, i}, v);
}
void Set_memref_vector(int32_t m, long i, vector_type v) { Write_vector(Memref_location{m, i}, v); }
void Set_memref_color(int32_t m, long i, color_type v) { Write_color(Memref_location{m, i}, v); }
void Set_memref_handle(int32_t m, long i, int32_t v) { Write_handle(Memref_location{m, i}, v); }
void Set_memref_string(int32_t m, long i, const char* v) { Write_string(Memref_location{m, i}, v); }
void Set_memref_heap_index(int32_t m, long i, int32_t v) { Write_heap_index(Memref_location{m, i}, v); }
void Set_memref_stack_index(int32_t m, long i, int32_t v) { Write_stack_index(Memref_location{m, i}, v); }
// The one setter here that disposes of the old value. It reads the field as a memref first, so the
// field must already hold a memref record when this is called; a field of another kind fails the
// getter's check.
void Set_memref_memref(int32_t m, long i, int32_t v) {
  // This has to come before the write, or the number read back would be v and the new memref would
  // be freed. With 7 in the field and v equal to 9, old is 7, 7 is freed and the field ends up
  // holding 9.
  int32_t old = Get_memref_memref(m, i);
  // Free_memref gets a pointer to the local copy, so anything it does to that variable does not
  // reach the field; the field changes only with the write that follows.
  Free_memref(&old);
  Write_memref(Memref_location{m, i}, v);
}
void Set_memref_code(int32_t m, long i, code_type* v) { Write_code(Memref_location{m, i}, v); }
// Storing a type in field 1 sets the class of the object: Object_type reads it from there, and
// Virtual_method then takes the dispatch table from that type.
void Set_memref_type(int32_t m, long i, type_type* v) { Write_type(Memref_location{m, i}, v); }
// A handle or memref address also fills field i + 1 with its index, so the layout of the object
// must leave room for two fields.
void Set_memref_addr(int32_t m, long i, addr_type v) { Write_addr(Memref_location{m, i}, v); }
void Set_memref_error(int32_t m, long i) { Write_error(Memref_location{m, i}); }
