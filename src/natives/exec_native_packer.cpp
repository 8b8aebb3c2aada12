// The data packer natives: index, byte order and range copies of "data_container", creation, sizing and
// packing of "data_packer", and unpacking of "data_unpacker".
#include "natives/exec_native_packer.h"

#include <algorithm>
#include <complex>
#include <cstring>
#include <vector>

#include "foundation/errors.h"
#include "interpreter/engine_objects.h"
#include "interpreter/native_params.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/data_packer.h"
#include "natives/native_arrays.h"
#include "interpreter/native_object.h"

namespace {

// The entry of a row array's first element.
constexpr long kFirstRowEntry = 4;

void Destroy_packer(void* object) { delete static_cast<CDataPacker*>(object); }

// The container of parameter 1.
CDataPacker* Packer_param(long* counter) { return Get_data_packer(Get_memref_param(counter)); }

// Integers are swapped when the container's order is not the host's.
bool Integer_swap(const CDataPacker* packer) { return packer->byte_order != Native_integer_order(); }

int32_t Applet_index(const CDataPacker* packer, int64_t position) {
  return int32_t(uint32_t(position + packer->min_index));
}

// The parameters of a pack native: its container and the array's elements from the first on.
struct pack_source_type {
  CDataPacker* packer;  // the container packed into
  int32_t array;        // the array packed
  long first;           // the entry of its first element
  uint32_t count;       // its elements along the first dimension
};

pack_source_type Pack_params() {
  long counter = 1;
  CDataPacker* packer = Packer_param(&counter);
  int32_t array = Get_handle_param(&counter);
  uint32_t count = uint32_t(Array_count(array, 0));
  long first = Get_handle_heap_index(array, 1);
  return {packer, array, first, count};
}

// Reads entries values.size() entries of the array with a getter, from its first element on.
template <class T, class Getter>
std::vector<T> Array_values(const pack_source_type& source, uint64_t entries, Getter get) {
  std::vector<T> values(entries);
  for (uint64_t i = 0; i < entries; i++) values[i] = T(get(source.array, long(source.first + i)));
  return values;
}

// The parameters of an unpack native: its container, the count asked for and the out parameter's local.
struct unpack_request_type {
  CDataPacker* packer;  // the container read from
  int32_t count;        // the elements asked for
  long got_local;       // where the number read goes
};

// Reads the parameters; for a count below 1 it answers nil and 0 itself and returns false.
bool Unpack_params(unpack_request_type* request) {
  long counter = 1;
  request->packer = Packer_param(&counter);
  request->count = Get_integer_param(&counter);
  request->got_local = counter;
  if (request->count > 0) return true;
  Push_handle_operand(0);
  Set_local_integer(request->got_local, 0);
  return false;
}

// Room for what an unpack can read: never more than the count, and never much more than the data holds.
uint32_t Temporary_count(const unpack_request_type& request, uint32_t width) {
  return std::min<uint32_t>(uint32_t(request.count), request.packer->Available(width) + 1);
}

// Stores the values read and zeros for the rest into the new row array on the operand stack, then the
// number read into the out parameter.
template <class T, class Setter>
void Store_unpacked(const unpack_request_type& request, const std::vector<T>& values, uint32_t got,
                    long width, Setter set) {
  int32_t array = Peek_handle_operand();
  uint64_t stored = std::min<uint64_t>(values.size() / width, uint32_t(request.count));
  for (uint64_t i = 0; i < uint64_t(request.count); i++) {
    long entry = long(kFirstRowEntry + i * width);
    set(array, entry, i < stored ? &values[i * width] : nullptr);
  }
  Set_local_integer(request.got_local, int32_t(got));
}

// A value of the temporary array, or zero past its end.
template <class T>
T Value_or_zero(const T* value) {
  return value ? *value : T(0);
}

// Reads a range copy's parameters after the source object and copies with the given operation.
void Copy_range_params(void (*copy)(const CDataPacker*, CDataPacker*, int32_t, int32_t)) {
  long counter = 1;
  CDataPacker* source = Packer_param(&counter);
  CDataPacker* destination = Packer_param(&counter);
  int32_t from = Get_integer_param(&counter);
  int32_t to = Get_integer_param(&counter);
  copy(source, destination, from, to);
}

}  // namespace

const engine_object_class_type data_packer_class = {"data packer", Destroy_packer};

CDataPacker* Get_data_packer(int32_t object) {
  return static_cast<CDataPacker*>(Get_engine_object(Native_object_id(object), &data_packer_class));
}

void Eval_data_container_min_index() {
  long counter = 1;
  Push_integer_operand(Packer_param(&counter)->min_index);
}

void Eval_data_container_max_index() {
  long counter = 1;
  const CDataPacker* packer = Packer_param(&counter);
  Push_integer_operand(Applet_index(packer, int64_t(packer->size) - 1));
}

void Eval_data_container_get_index() {
  long counter = 1;
  const CDataPacker* packer = Packer_param(&counter);
  Push_integer_operand(Applet_index(packer, packer->index));
}

void Exec_data_container_set_index() {
  long counter = 1;
  CDataPacker* packer = Packer_param(&counter);
  packer->SetIndex(int64_t(Get_integer_param(&counter)) - packer->min_index);
}

void Eval_data_container_get_endian() {
  long counter = 1;
  Push_integer_operand(Packer_param(&counter)->byte_order);
}

void Exec_data_container_set_endian() {
  long counter = 1;
  CDataPacker* packer = Packer_param(&counter);
  int32_t order = Get_integer_param(&counter);
  if (order != kLittleEndian && order != kBigEndian) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "The applet tried to set an invalid endian value.");
    return;
  }
  packer->SetByteEndian(Endian(order));
}

void Exec_data_container_extract() { Copy_range_params(Extract_range); }

void Exec_data_container_append() { Copy_range_params(Append_range); }

void Exec_data_packer_new() {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  int32_t minimum = Get_integer_param(&counter);
  delete static_cast<CDataPacker*>(Release_native_object(object, &data_packer_class));
  CDataPacker* packer = new CDataPacker;
  packer->SetQELMMinIndex(minimum);
  Set_memref_long(object, kNativeObjectField, Register_engine_object(packer, &data_packer_class));
}

void Exec_data_packer_free() {
  long counter = 1;
  delete static_cast<CDataPacker*>(Release_native_object(Get_memref_param(&counter), &data_packer_class));
}

void Exec_data_unpacker_new() { Exec_data_packer_new(); }
void Exec_data_unpacker_free() { Exec_data_packer_free(); }

void Exec_data_packer_reserve() {
  long counter = 1;
  CDataPacker* packer = Packer_param(&counter);
  packer->Reserve(Get_integer_param(&counter), false);
}

void Exec_data_packer_set_length() {
  long counter = 1;
  CDataPacker* packer = Packer_param(&counter);
  packer->SetSize(Get_integer_param(&counter), true);
}

void Exec_pack_bytes() {
  pack_source_type s = Pack_params();
  auto values = Array_values<uint8_t>(s, s.count, Get_handle_byte);
  s.packer->PackBytes(values.data(), s.count);
}

void Exec_pack_chars() {
  pack_source_type s = Pack_params();
  auto values = Array_values<uint8_t>(s, s.count, Get_handle_char);
  s.packer->PackBytes(values.data(), s.count);
}

void Exec_pack_shorts() {
  pack_source_type s = Pack_params();
  auto values = Array_values<uint16_t>(s, s.count, Get_handle_short);
  s.packer->PackShorts(values.data(), s.count, Integer_swap(s.packer));
}

void Exec_pack_integers() {
  pack_source_type s = Pack_params();
  auto values = Array_values<uint32_t>(s, s.count, Get_handle_integer);
  s.packer->PackInts(values.data(), s.count, Integer_swap(s.packer));
}

void Exec_pack_scalars() {
  pack_source_type s = Pack_params();
  auto values = Array_values<float>(s, s.count, Get_handle_scalar);
  s.packer->PackFloats(values.data(), s.count);
}

void Exec_pack_doubles() {
  pack_source_type s = Pack_params();
  auto values = Array_values<double>(s, s.count, Get_handle_double);
  s.packer->PackDoubles(values.data(), s.count);
}

void Exec_pack_complexes() {
  pack_source_type s = Pack_params();
  auto values = Array_values<float>(s, 2 * uint64_t(s.count), Get_handle_scalar);
  s.packer->PackFloats(values.data(), uint32_t(values.size()));
}

void Exec_pack_vectors() {
  pack_source_type s = Pack_params();
  auto values = Array_values<float>(s, 3 * uint64_t(s.count), Get_handle_scalar);
  s.packer->PackFloats(values.data(), uint32_t(values.size()));
}

void Exec_unpack_bytes() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  std::vector<uint8_t> values(Temporary_count(r, 1));
  uint32_t got = r.packer->UnpackBytes(values.data(), uint32_t(values.size()));
  Eval_new_byte_row_array(1, r.count);
  Store_unpacked(r, values, got, 1, [](int32_t h, long e, const uint8_t* v) {
    Set_handle_byte(h, e, Value_or_zero(v));
  });
}

void Exec_unpack_chars() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  std::vector<uint8_t> values(Temporary_count(r, 1));
  uint32_t got = r.packer->UnpackBytes(values.data(), uint32_t(values.size()));
  Eval_new_char_row_array(1, r.count);
  Store_unpacked(r, values, got, 1, [](int32_t h, long e, const uint8_t* v) {
    Set_handle_char(h, e, char(Value_or_zero(v)));
  });
}

void Exec_unpack_shorts() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  std::vector<uint16_t> values(Temporary_count(r, 2));
  uint32_t got = r.packer->UnpackShorts(values.data(), uint32_t(values.size()), Integer_swap(r.packer));
  Eval_new_short_row_array(1, r.count);
  Store_unpacked(r, values, got, 1, [](int32_t h, long e, const uint16_t* v) {
    Set_handle_short(h, e, int16_t(Value_or_zero(v)));
  });
}

void Exec_unpack_integers() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  std::vector<uint32_t> values(Temporary_count(r, 4));
  uint32_t got = r.packer->UnpackInts(values.data(), uint32_t(values.size()), Integer_swap(r.packer));
  Eval_new_integer_row_array(1, r.count);
  Store_unpacked(r, values, got, 1, [](int32_t h, long e, const uint32_t* v) {
    Set_handle_integer(h, e, int32_t(Value_or_zero(v)));
  });
}

void Exec_unpack_scalars() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  std::vector<float> values(Temporary_count(r, 4));
  uint32_t got = r.packer->UnpackFloats(values.data(), uint32_t(values.size()));
  Eval_new_scalar_row_array(1, r.count);
  Store_unpacked(r, values, got, 1, [](int32_t h, long e, const float* v) {
    Set_handle_scalar(h, e, Value_or_zero(v));
  });
}

void Exec_unpack_doubles() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  std::vector<double> values(Temporary_count(r, 8));
  uint32_t got = r.packer->UnpackDoubles(values.data(), uint32_t(values.size()));
  Eval_new_double_row_array(1, r.count);
  Store_unpacked(r, values, got, 1, [](int32_t h, long e, const double* v) {
    Set_handle_double(h, e, Value_or_zero(v));
  });
}

void Exec_unpack_complexes() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  uint32_t elements = Temporary_count(r, 8);
  std::vector<float> values(2 * size_t(elements));
  uint32_t got = r.packer->UnpackComplexes(values.data(), elements);
  Eval_new_complex_row_array(1, r.count);
  Store_unpacked(r, values, got, 2, [](int32_t h, long e, const float* v) {
    Set_handle_complex(h, e, v ? std::complex<float>(v[0], v[1]) : std::complex<float>());
  });
}

void Exec_unpack_vectors() {
  unpack_request_type r;
  if (!Unpack_params(&r)) return;
  uint32_t elements = Temporary_count(r, 12);
  std::vector<float> values(3 * size_t(elements));
  uint32_t got = r.packer->UnpackVectors(values.data(), elements);
  Eval_new_vector_row_array(1, r.count);
  Store_unpacked(r, values, got, 3, [](int32_t h, long e, const float* v) {
    Set_handle_vector(h, e, v ? vector_type{v[0], v[1], v[2]} : zero_vector);
  });
}
