// Reading the applet arrays of shape natives.
#include "natives/native_arrays.h"

#include "interpreter/arrays.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"

namespace {

// The entry of element i of an array whose elements are width entries wide; the header says where the
// elements start. Past the handle's size, the reader stops the run.
long Element_entry(int32_t h, int64_t i, int64_t width) {
  int64_t entry = Get_handle_heap_index(h, 1) + i * width;
  return entry > INT32_MAX ? INT32_MAX : long(entry);
}

}  // namespace

int32_t Array_dimensions(int32_t h) { return h == 0 ? 0 : (Get_handle_heap_index(h, 1) - 1) / 3; }

// Two dimensions of negative count make an array whose element count is positive; no element can be read in
// such a dimension.
int32_t Array_count(int32_t h, int32_t k) {
  int32_t count = k < Array_dimensions(h) ? Array_num(h, k) : 0;
  if (count < 0) Runtime_error("Invalid array bounds.");
  return count;
}

vector_type Vector_element(int32_t h, int64_t i) { return Get_handle_vector(h, Element_entry(h, i, 3)); }
float Scalar_element(int32_t h, int64_t i) { return Get_handle_scalar(h, Element_entry(h, i, 1)); }
int32_t Integer_element(int32_t h, int64_t i) { return Get_handle_integer(h, Element_entry(h, i, 1)); }
int32_t Handle_element(int32_t h, int64_t i) { return Get_handle_handle(h, Element_entry(h, i, 1)); }
