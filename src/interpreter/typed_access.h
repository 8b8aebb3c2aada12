// Typed access to data-stack entries, handle entries and memref fields: Get_<location>_<type> checks the
// kind of the record it reads, Set_<location>_<type> stores a record of its kind.
//
// Complex values span two locations and vectors and colours three; a stored address takes one record, or
// two for a handle or memref address (the element or field index follows). String readers and writers work
// on the char array whose handle the location holds. Composite and address operations on a stack address
// work on the stack index it resolves to, so they report the global messages. No operation here changes a
// handle's reference count: callers that store a handle supply its reference.
#pragma once

#include <complex>
#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "interpreter/data_stack.h"
#include "program/addrs.h"

// Readers of an entry named by a stack address.
bool Get_stack_boolean(stack_addr_type a);
char Get_stack_char(stack_addr_type a);
unsigned char Get_stack_byte(stack_addr_type a);
int32_t Get_stack_short(stack_addr_type a);
int32_t Get_stack_integer(stack_addr_type a);
int32_t Get_stack_long(stack_addr_type a);
float Get_stack_scalar(stack_addr_type a);
double Get_stack_double(stack_addr_type a);
std::complex<float> Get_stack_complex(stack_addr_type a);
vector_type Get_stack_vector(stack_addr_type a);
color_type Get_stack_color(stack_addr_type a);
int32_t Get_stack_handle(stack_addr_type a);
void Get_stack_string(std::string* out, stack_addr_type a);
int32_t Get_stack_heap_index(stack_addr_type a);
int32_t Get_stack_stack_index(stack_addr_type a);
int32_t Get_stack_memref(stack_addr_type a);
code_type* Get_stack_code(stack_addr_type a);
type_type* Get_stack_type(stack_addr_type a);
addr_type Get_stack_addr(stack_addr_type a);
// Writers of an entry named by a stack address.
void Set_stack_boolean(stack_addr_type a, bool v);
void Set_stack_char(stack_addr_type a, char v);
void Set_stack_byte(stack_addr_type a, unsigned char v);
void Set_stack_short(stack_addr_type a, int32_t v);
void Set_stack_integer(stack_addr_type a, int32_t v);
void Set_stack_long(stack_addr_type a, int32_t v);
void Set_stack_scalar(stack_addr_type a, float v);
void Set_stack_double(stack_addr_type a, double v);
void Set_stack_complex(stack_addr_type a, const std::complex<float>& v);
void Set_stack_vector(stack_addr_type a, vector_type v);
void Set_stack_color(stack_addr_type a, color_type v);
void Set_stack_handle(stack_addr_type a, int32_t v);
void Set_stack_string(stack_addr_type a, const char* v);
void Set_stack_heap_index(stack_addr_type a, int32_t v);
void Set_stack_stack_index(stack_addr_type a, int32_t v);
void Set_stack_memref(stack_addr_type a, int32_t v);
void Set_stack_code(stack_addr_type a, code_type* v);
void Set_stack_type(stack_addr_type a, type_type* v);
void Set_stack_addr(stack_addr_type a, addr_type v);
void Set_stack_error(stack_addr_type a);

// Readers of local l of the current frame.
bool Get_local_boolean(long l);
char Get_local_char(long l);
unsigned char Get_local_byte(long l);
int32_t Get_local_short(long l);
int32_t Get_local_integer(long l);
int32_t Get_local_long(long l);
float Get_local_scalar(long l);
double Get_local_double(long l);
std::complex<float> Get_local_complex(long l);
vector_type Get_local_vector(long l);
color_type Get_local_color(long l);
int32_t Get_local_handle(long l);
void Get_local_string(std::string* out, long l);
int32_t Get_local_heap_index(long l);
int32_t Get_local_stack_index(long l);
int32_t Get_local_memref(long l);
code_type* Get_local_code(long l);
type_type* Get_local_type(long l);
addr_type Get_local_addr(long l);
// Writers of local l of the current frame.
void Set_local_boolean(long l, bool v);
void Set_local_char(long l, char v);
void Set_local_byte(long l, unsigned char v);
void Set_local_short(long l, int32_t v);
void Set_local_integer(long l, int32_t v);
void Set_local_long(long l, int32_t v);
void Set_local_scalar(long l, float v);
void Set_local_double(long l, double v);
void Set_local_complex(long l, const std::complex<float>& v);
void Set_local_vector(long l, vector_type v);
void Set_local_color(long l, color_type v);
void Set_local_handle(long l, int32_t v);
void Set_local_string(long l, const char* v);
void Set_local_heap_index(long l, int32_t v);
void Set_local_stack_index(long l, int32_t v);
void Set_local_memref(long l, int32_t v);
void Set_local_code(long l, code_type* v);
void Set_local_type(long l, type_type* v);
void Set_local_addr(long l, addr_type v);
void Set_local_error(long l);

// Readers of the entry of stack index s.
bool Get_global_boolean(long s);
char Get_global_char(long s);
unsigned char Get_global_byte(long s);
int32_t Get_global_short(long s);
int32_t Get_global_integer(long s);
int32_t Get_global_long(long s);
float Get_global_scalar(long s);
double Get_global_double(long s);
std::complex<float> Get_global_complex(long s);
vector_type Get_global_vector(long s);
color_type Get_global_color(long s);
int32_t Get_global_handle(long s);
void Get_global_string(std::string* out, long s);
int32_t Get_global_heap_index(long s);
int32_t Get_global_stack_index(long s);
int32_t Get_global_memref(long s);
code_type* Get_global_code(long s);
type_type* Get_global_type(long s);
addr_type Get_global_addr(long s);
// Writers of the entry of stack index s.
void Set_global_boolean(long s, bool v);
void Set_global_char(long s, char v);
void Set_global_byte(long s, unsigned char v);
void Set_global_short(long s, int32_t v);
void Set_global_integer(long s, int32_t v);
void Set_global_long(long s, int32_t v);
void Set_global_scalar(long s, float v);
void Set_global_double(long s, double v);
void Set_global_complex(long s, const std::complex<float>& v);
void Set_global_vector(long s, vector_type v);
void Set_global_color(long s, color_type v);
void Set_global_handle(long s, int32_t v);
void Set_global_string(long s, const char* v);
void Set_global_heap_index(long s, int32_t v);
void Set_global_stack_index(long s, int32_t v);
void Set_global_memref(long s, int32_t v);
void Set_global_code(long s, code_type* v);
void Set_global_type(long s, type_type* v);
void Set_global_addr(long s, addr_type v);
void Set_global_error(long s);

// Readers of entry i of handle h.
bool Get_handle_boolean(int32_t h, long i);
char Get_handle_char(int32_t h, long i);
unsigned char Get_handle_byte(int32_t h, long i);
int32_t Get_handle_short(int32_t h, long i);
int32_t Get_handle_integer(int32_t h, long i);
int32_t Get_handle_long(int32_t h, long i);
float Get_handle_scalar(int32_t h, long i);
double Get_handle_double(int32_t h, long i);
std::complex<float> Get_handle_complex(int32_t h, long i);
vector_type Get_handle_vector(int32_t h, long i);
color_type Get_handle_color(int32_t h, long i);
int32_t Get_handle_handle(int32_t h, long i);
void Get_handle_string(std::string* out, int32_t h, long i);
int32_t Get_handle_heap_index(int32_t h, long i);
int32_t Get_handle_stack_index(int32_t h, long i);
int32_t Get_handle_memref(int32_t h, long i);
code_type* Get_handle_code(int32_t h, long i);
type_type* Get_handle_type(int32_t h, long i);
addr_type Get_handle_addr(int32_t h, long i);
// Writers of entry i of handle h.
void Set_handle_boolean(int32_t h, long i, bool v);
void Set_handle_char(int32_t h, long i, char v);
void Set_handle_byte(int32_t h, long i, unsigned char v);
void Set_handle_short(int32_t h, long i, int32_t v);
void Set_handle_integer(int32_t h, long i, int32_t v);
void Set_handle_long(int32_t h, long i, int32_t v);
void Set_handle_scalar(int32_t h, long i, float v);
void Set_handle_double(int32_t h, long i, double v);
void Set_handle_complex(int32_t h, long i, const std::complex<float>& v);
void Set_handle_vector(int32_t h, long i, vector_type v);
void Set_handle_color(int32_t h, long i, color_type v);
void Set_handle_handle(int32_t h, long i, int32_t v);
void Set_handle_string(int32_t h, long i, const char* v);
void Set_handle_heap_index(int32_t h, long i, int32_t v);
void Set_handle_stack_index(int32_t h, long i, int32_t v);
void Set_handle_memref(int32_t h, long i, int32_t v);
void Set_handle_code(int32_t h, long i, code_type* v);
void Set_handle_type(int32_t h, long i, type_type* v);
void Set_handle_addr(int32_t h, long i, addr_type v);
void Set_handle_error(int32_t h, long i);

// Readers of field i of memref m.
bool Get_memref_boolean(int32_t m, long i);
char Get_memref_char(int32_t m, long i);
unsigned char Get_memref_byte(int32_t m, long i);
int32_t Get_memref_short(int32_t m, long i);
int32_t Get_memref_integer(int32_t m, long i);
int32_t Get_memref_long(int32_t m, long i);
float Get_memref_scalar(int32_t m, long i);
double Get_memref_double(int32_t m, long i);
std::complex<float> Get_memref_complex(int32_t m, long i);
vector_type Get_memref_vector(int32_t m, long i);
color_type Get_memref_color(int32_t m, long i);
int32_t Get_memref_handle(int32_t m, long i);
void Get_memref_string(std::string* out, int32_t m, long i);
int32_t Get_memref_heap_index(int32_t m, long i);
int32_t Get_memref_stack_index(int32_t m, long i);
int32_t Get_memref_memref(int32_t m, long i);
code_type* Get_memref_code(int32_t m, long i);
type_type* Get_memref_type(int32_t m, long i);
addr_type Get_memref_addr(int32_t m, long i);
// Writers of field i of memref m.
void Set_memref_boolean(int32_t m, long i, bool v);
void Set_memref_char(int32_t m, long i, char v);
void Set_memref_byte(int32_t m, long i, unsigned char v);
void Set_memref_short(int32_t m, long i, int32_t v);
void Set_memref_integer(int32_t m, long i, int32_t v);
void Set_memref_long(int32_t m, long i, int32_t v);
void Set_memref_scalar(int32_t m, long i, float v);
void Set_memref_double(int32_t m, long i, double v);
void Set_memref_complex(int32_t m, long i, const std::complex<float>& v);
void Set_memref_vector(int32_t m, long i, vector_type v);
void Set_memref_color(int32_t m, long i, color_type v);
void Set_memref_handle(int32_t m, long i, int32_t v);
void Set_memref_string(int32_t m, long i, const char* v);
void Set_memref_heap_index(int32_t m, long i, int32_t v);
void Set_memref_stack_index(int32_t m, long i, int32_t v);
void Set_memref_memref(int32_t m, long i, int32_t v);
void Set_memref_code(int32_t m, long i, code_type* v);
void Set_memref_type(int32_t m, long i, type_type* v);
void Set_memref_addr(int32_t m, long i, addr_type v);
void Set_memref_error(int32_t m, long i);
