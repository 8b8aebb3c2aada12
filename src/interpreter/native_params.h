// The calling convention of natives: parameters read in order from the native's frame with a running
// counter, and tolerant readers of engine-bound applet variables that may be unset.
//
// A handler sets its counter to 1 (the first local) and each reader reads at the counter and advances it
// past the parameter: by 1, by 2 for complex numbers and addresses (an address always takes two locals),
// by 3 for vectors and colours. Optional parameters are recognised by Stack_frame_height(). Boolean to
// double readers report a wrong kind through Runtime_error, the others as internal error 10. A counter
// outside the native's frame is internal error 10.
#pragma once

#include <complex>
#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "program/addrs.h"
#include "program/forward.h"

bool Get_boolean_param(long* counter);
char Get_char_param(long* counter);
unsigned char Get_byte_param(long* counter);
int32_t Get_short_param(long* counter);
int32_t Get_integer_param(long* counter);
int32_t Get_long_param(long* counter);
float Get_scalar_param(long* counter);
double Get_double_param(long* counter);
std::complex<float> Get_complex_param(long* counter);
vector_type Get_vector_param(long* counter);
color_type Get_color_param(long* counter);
int32_t Get_handle_param(long* counter);
void Get_string_param(std::string* out, long* counter);
int32_t Get_stack_index_param(long* counter);
int32_t Get_heap_index_param(long* counter);
int32_t Get_memref_param(long* counter);
code_type* Get_code_param(long* counter);
type_type* Get_type_param(long* counter);
addr_type Get_addr_param(long* counter);

// Read the record at an address: when it is of the kind named, store its value and return true; otherwise
// return false and leave *out as it was. Nil and heap-index addresses are reported as by Get_addr_data.
bool Found_boolean(bool* out, addr_type a);
bool Found_integer(int32_t* out, addr_type a);
bool Found_scalar(float* out, addr_type a);

// Three scalars from a, each stored as it is found; false at the first that is not a scalar.
bool Found_color(color_type* out, addr_type a);

// Whether the three entries from stack index s hold scalars: a colour or vector global that is set.
bool Found_color(long s);
