// Native parameter readers and the tolerant readers of engine-bound variables.
#include "interpreter/native_params.h"

#include "interpreter/addresses.h"
#include "interpreter/data_stack.h"
#include "interpreter/location_access.h"
#include "interpreter/typed_access.h"

namespace {

// A parameter: a local of the native's frame, reported with the parameter messages.
using Param_location = Frame_local_location<parameter_column>;

// Reads the parameter at the counter with reader and advances the counter by size.
template <class T>
T Read_param(long* counter, T (*reader)(const Param_location&), long size) {
  // The reader gets the counter's value from before the step, and size must equal the number of
  // locals it reads. With the counter at 1, a vector (size 3) is read from local 1 on and the
  // counter is left at 4, where the next parameter begins.
  T value = reader(Param_location{*counter});
  *counter += size;
  return value;
}

// Any non-zero low byte counts as true, not just 1.
bool Boolean_value(const data_type& data) { return data.value.low_byte != 0; }
int32_t Word_value(const data_type& data) { return data.value.word; }
float Scalar_value(const data_type& data) { return data.value.scalar; }

// Stores the value of the record at a when it is of the kind named.
template <class T>
bool Found(T* out, addr_type a, data_kind_type kind, T (*value)(const data_type&)) {
  // The kind is tested before value picks a member of the record, because the member is only
  // meaningful for its own kind.
  data_type data = Get_addr_data(a);
  // No conversion is tried: an integer record holding 2 is not found as a scalar, and the caller's
  // default stays in place.
  if (data.kind != kind) return false;
  *out = value(data);
  return true;
}

}  // namespace

bool Get_boolean_param(long* counter) { return Read_param(counter, Read_boolean<Param_location>, 1); }
char Get_char_param(long* counter) { return Read_param(counter, Read_char<Param_location>, 1); }
unsigned char Get_byte_param(long* counter) { return Read_param(counter, Read_byte<Param_location>, 1); }
int32_t Get_short_param(long* counter) { return Read_param(counter, Read_short<Param_location>, 1); }
int32_t Get_integer_param(long* counter) { return Read_param(counter, Read_integer<Param_location>, 1); }
int32_t Get_long_param(long* counter) { return Read_param(counter, Read_long<Param_location>, 1); }
float Get_scalar_param(long* counter) { return Read_param(counter, Read_scalar<Param_location>, 1); }
double Get_double_param(long* counter) { return Read_param(counter, Read_double<Param_location>, 1); }
int32_t Get_handle_param(long* counter) { return Read_param(counter, Read_handle<Param_location>, 1); }
int32_t Get_memref_param(long* counter) { return Read_param(counter, Read_memref<Param_location>, 1); }
code_type* Get_code_param(long* counter) { return Read_param(counter, Read_code<Param_location>, 1); }
type_type* Get_type_param(long* counter) { return Read_param(counter, Read_type<Param_location>, 1); }

// A complex number spreads over two locals, hence the step of 2; with a step of 1 the next reader
// would start at its second half.
std::complex<float> Get_complex_param(long* counter) {
  return Read_param(counter, Read_complex<Param_location>, 2);
}

vector_type Get_vector_param(long* counter) { return Read_param(counter, Read_vector<Param_location>, 3); }
color_type Get_color_param(long* counter) { return Read_param(counter, Read_color<Param_location>, 3); }

int32_t Get_stack_index_param(long* counter) {
  return Read_param(counter, Read_stack_index<Param_location>, 1);
}

int32_t Get_heap_index_param(long* counter) {
  return Read_param(counter, Read_heap_index<Param_location>, 1);
}

// A string takes one local, its handle, so the counter moves by 1 whatever the length of the text.
void Get_string_param(std::string* out, long* counter) { Get_string(out, Get_handle_param(counter)); }

addr_type Get_addr_param(long* counter) {
  // Get_local_addr takes the bare counter and not a Param_location, so this reader steps the
  // counter itself instead of going through Read_param.
  addr_type a = Get_local_addr(*counter);
  *counter += 2;
  return a;
}

bool Found_boolean(bool* out, addr_type a) { return Found(out, a, boolean_kind, Boolean_value); }
bool Found_integer(int32_t* out, addr_type a) { return Found(out, a, integer_kind, Word_value); }
bool Found_scalar(float* out, addr_type a) { return Found(out, a, scalar_kind, Scalar_value); }

bool Found_color(color_type* out, addr_type a) {
  // The && chain stops at the first miss. If red and green are scalars and blue is not, out ends
  // with the new red and green, its old blue, and a false result, so a caller that needs all or
  // nothing must pass a temporary.
  return Found_scalar(&out->red, a) && Found_scalar(&out->green, Get_offset_addr(a, 1)) &&
         Found_scalar(&out->blue, Get_offset_addr(a, 2));
}

bool Found_color(long s) {
  for (long i = 0; i < 3; i++) {
    data_type entry;
    Get_global_stack(&entry, s + i);
    // Only the kind is examined, so black, three scalars of 0, counts as set. For s = 40 the
    // entries looked at are 40, 41 and 42.
    if (entry.kind != scalar_kind) return false;
  }
  return true;
}
