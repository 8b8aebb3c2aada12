// Access through addresses: the raw record an address names, typed readers and writers through it, and
// the references that addresses hold.
//
// A stack address names the entry of its stack index (0 is the nil variable); a handle address entry
// `offset` of handle `index` (0 is the nil array); a memref address field `offset` of memref `index` (0 is
// the nil struct or object); a heap-index address names nothing by itself. A handle address owns one
// reference to its handle: Clone_addr makes a copy with its own, Free_addr drops it. Typed readers report
// a wrong kind with the messages of stack entries, whatever the address.
#pragma once

#include <complex>
#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "interpreter/data.h"
#include "program/addrs.h"

// The record an address names.
data_type Get_addr_data(addr_type a);

// Writes the record an address names.
void Set_addr_data(addr_type a, data_type data);

// A copy of an address; a handle address gains a reference, a memref address is checked.
addr_type Clone_addr(addr_type a);

// Releases what an address holds: one reference of a handle address, the number of a memref address.
void Free_addr(addr_type* a);

// Typed readers through an address; composite values are read at a and the locations after it.
bool Get_addr_boolean(addr_type a);
char Get_addr_char(addr_type a);
unsigned char Get_addr_byte(addr_type a);
int32_t Get_addr_short(addr_type a);
int32_t Get_addr_integer(addr_type a);
int32_t Get_addr_long(addr_type a);
float Get_addr_scalar(addr_type a);
double Get_addr_double(addr_type a);
std::complex<float> Get_addr_complex(addr_type a);
vector_type Get_addr_vector(addr_type a);
color_type Get_addr_color(addr_type a);
int32_t Get_addr_handle(addr_type a);
int32_t Get_addr_heap_index(addr_type a);
addr_type Get_addr_addr(addr_type a);
int32_t Get_addr_stack_index(addr_type a);
int32_t Get_addr_memref(addr_type a);
code_type* Get_addr_code(addr_type a);
type_type* Get_addr_type(addr_type a);
void Get_addr_string(std::string* out, addr_type a);

// Typed writers through an address; a stored address takes one record, or two for a handle or memref
// address. Set_addr_addr overwrites the address stored before without releasing it.
void Set_addr_boolean(addr_type a, bool v);
void Set_addr_char(addr_type a, char v);
void Set_addr_byte(addr_type a, unsigned char v);
void Set_addr_short(addr_type a, int32_t v);
void Set_addr_integer(addr_type a, int32_t v);
void Set_addr_long(addr_type a, int32_t v);
void Set_addr_scalar(addr_type a, float v);
void Set_addr_double(addr_type a, double v);
void Set_addr_string(addr_type a, const char* v);
void Set_addr_stack_index(addr_type a, int32_t v);
void Set_addr_heap_index(addr_type a, int32_t v);
void Set_addr_handle(addr_type a, int32_t v);
void Set_addr_memref(addr_type a, int32_t v);
void Set_addr_code(addr_type a, code_type* v);
void Set_addr_type(addr_type a, type_type* v);
void Set_addr_error(addr_type a);
void Set_addr_addr(addr_type a, addr_type v);
void Set_addr_complex(addr_type a, const std::complex<float>& v);
void Set_addr_vector(addr_type a, vector_type v);
void Set_addr_color(addr_type a, color_type v);

// Stores an address like Set_addr_addr, then releases the reference of the address stored there before.
// An assignment uses it; binding a borrowed address (a for-each element) uses Set_addr_addr instead.
void Replace_addr_addr(addr_type a, addr_type v);

// Stops the run when an address takes two records (the address of an array element or of a field): an
// element of an array of references holds one record.
void Check_reference_element(addr_type v);

// Replace_addr_addr into an element of an array of references, after Check_reference_element.
void Replace_addr_element(addr_type a, addr_type v);
