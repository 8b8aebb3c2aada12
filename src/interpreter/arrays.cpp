// Arrays at run time: creation from bounds, element access, limits and strings.
//
// Element counts are computed in 128 bits with saturation, so that bounds from an applet can neither
// overflow nor allocate more than a handle can hold.
#include "interpreter/arrays.h"

#include <cstdint>
#include <vector>

#include "foundation/console.h"
#include "interpreter/array_exprs.h"
#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "program/arrays.h"
#include "program/exprs.h"

namespace {

// Products beyond this are saturated: they are far beyond any handle and cannot overflow 128 bits.
constexpr __int128 kSaturation = __int128(1) << 64;

// The element count w * product of sizes, or 0 for no elements; stops the run when it is negative or
// when the handle of count + header entries would not fit a handle's 32-bit size.
int32_t Checked_count(__int128 count, int32_t header) {
  if (count == 0) return 0;
  if (count < 0) Runtime_error("Invalid array bounds.");
  if (count > INT32_MAX - header) Runtime_error("Array too large.");
  return int32_t(count);
}

// Multiplies with saturation, keeping the sign.
__int128 Saturating_multiply(__int128 product, int64_t factor) {
  __int128 result = product * factor;
  if (result > kSaturation) return kSaturation;
  if (result < -kSaturation) return -kSaturation;
  return result;
}

void Set_header_word(int32_t h, long entry, int64_t value) { Set_handle_heap_index(h, entry, int32_t(value)); }

// Reports a subscript outside its dimension's bounds and stops the run.
void Index_out_of_range(int64_t index, int32_t min, int32_t max) {
  OVPrintf("Cannot access element %ld\n", long(index));
  OVPrintf("of an array with min = %ld, max = %ld.\n", long(min), long(max));
  Runtime_error("Array index out of range.");
}

// An entry number computed in 64 bits, which must be a valid handle entry number.
int32_t Entry_number(__int128 entry) {
  if (entry < 1 || entry > INT32_MAX) Runtime_error("Array index out of range.");
  return int32_t(entry);
}

// Moves an element access with fewer subscripts than dimensions on to its array.
void Skip_partial_access(expr_type** e, int32_t* k) {
  expr_type* expr = *e;
  if (expr->kind < boolean_array_deref || expr->kind > reference_array_deref) return;
  const array_index_list_type* indices = expr->array_deref.indices;
  if (!indices || indices->count < 1 || indices->count == indices->max_count) return;
  *k += indices->count;
  *e = expr->array_deref.array;
}

// The handle an array expression gives, owning one reference.
int32_t Eval_array_handle(expr_type* e) {
  Eval_array(e);
  return Pop_handle_operand();
}

void Release(int32_t h) {
  if (h != 0) Free_handle(&h);
}

// One limit of an array expression's value along dimension k.
int32_t Eval_limit(expr_type* e, int32_t k, int32_t (*limit)(int32_t h, int32_t k)) {
  Skip_partial_access(&e, &k);
  int32_t h = Eval_array_handle(e);
  int32_t value = limit(h, k);
  Release(h);
  return value;
}

}  // namespace

int32_t New_array(array_bounds_list_type* bounds, int32_t w) {
  std::vector<const array_bounds_type*> dims;
  for (const array_bounds_type* b = bounds ? bounds->head : nullptr; b; b = b->next) dims.push_back(b);
  if (dims.empty()) return 0;
  int64_t n = int64_t(dims.size());
  if (n > INT32_MAX / 3) Runtime_error("Array too large.");
  __int128 count = w;
  for (const array_bounds_type* b : dims) count = Saturating_multiply(count, int64_t(b->max) - b->min + 1);
  int32_t elements = Checked_count(count, int32_t(3 * n));
  if (elements == 0) return 0;
  int32_t h = New_handle(long(elements) + 3 * n);
  Set_header_word(h, 1, 3 * n + 1);
  int64_t step = 1;
  for (int64_t k = n - 1; k >= 0; k--) {
    Set_header_word(h, 3 * k + 3, dims[size_t(k)]->max);
    Set_header_word(h, 3 * k + 2, dims[size_t(k)]->min);
    if (k == 0) break;
    step *= int64_t(dims[size_t(k)]->max) - dims[size_t(k)]->min + 1;
    Set_header_word(h, 3 * k + 1, step);
  }
  return h;
}

int32_t New_row_array(int32_t min, int32_t max, int32_t w) {
  __int128 count = Saturating_multiply(w, int64_t(max) - min + 1);
  int32_t elements = Checked_count(count, 3);
  if (elements == 0) return 0;
  int32_t h = New_handle(long(elements) + 3);
  Set_header_word(h, 1, 4);
  Set_header_word(h, 3, max);
  Set_header_word(h, 2, min);
  return h;
}

int32_t Deref_array(int32_t h, array_index_list_type* subscripts, int32_t w) {
  if (h == 0) Runtime_error("Cannot dereference a nil array.");
  // One subscript, the common case, reads the header once instead of entry by entry.
  const array_index_type* only = subscripts->head;
  const data_type* header = subscripts->max_count == 1 && only && !only->next ? Row_header(h) : nullptr;
  if (header) {
    int32_t min = header[1].value.word;
    int32_t max = header[2].value.word;
    if (only->value < min || only->value > max) Index_out_of_range(only->value, min, max);
    return Entry_number(header[0].value.word + __int128(int64_t(only->value) - min) * w);
  }
  __int128 e = Get_handle_heap_index(h, 1);
  int64_t remaining = subscripts->max_count;
  int64_t k = 0;
  for (const array_index_type* s = subscripts->head; s; s = s->next, k++) {
    int32_t min = Get_handle_heap_index(h, Entry_number(3 * k + 2));
    int32_t max = Get_handle_heap_index(h, Entry_number(3 * k + 3));
    if (s->value < min || s->value > max) Index_out_of_range(s->value, min, max);
    int64_t multiplier = remaining == 1 ? 1 : Get_handle_heap_index(h, Entry_number(3 * (k + 1) + 1));
    e += __int128(multiplier) * (int64_t(s->value) - min) * w;
    remaining--;
  }
  return Entry_number(e);
}

int32_t Deref_row_array(int32_t h, int32_t i, int32_t w) {
  int32_t min = Get_handle_heap_index(h, 2);
  int32_t max = Get_handle_heap_index(h, 3);
  if (i < min || i > max) Index_out_of_range(i, min, max);
  return Entry_number(__int128(w) * (int64_t(i) - min) + 4);
}

int32_t Array_min(int32_t h, int32_t k) {
  return h == 0 ? 1 : Get_handle_heap_index(h, Entry_number(3 * int64_t(k) + 2));
}

int32_t Array_max(int32_t h, int32_t k) {
  return h == 0 ? 0 : Get_handle_heap_index(h, Entry_number(3 * int64_t(k) + 3));
}

int32_t Array_num(int32_t h, int32_t k) {
  return h == 0 ? 0 : int32_t(int64_t(Array_max(h, k)) - Array_min(h, k) + 1);
}

void Get_array_limits(int32_t h, int32_t k, long* min, long* max) {
  *min = Array_min(h, k);
  *max = Array_max(h, k);
}

int32_t Eval_array_min(expr_type* e, int32_t k) { return Eval_limit(e, k, Array_min); }

int32_t Eval_array_max(expr_type* e, int32_t k) { return Eval_limit(e, k, Array_max); }

int32_t Eval_array_num(expr_type* e, int32_t k) { return Eval_limit(e, k, Array_num); }

void Eval_array_limits(expr_type* e, int32_t k, long* min, long* max) {
  Skip_partial_access(&e, &k);
  int32_t h = Eval_array_handle(e);
  Get_array_limits(h, k, min, max);
  Release(h);
}

void Get_string(std::string* out, int32_t h) {
  out->clear();
  int64_t count = Array_num(h, 0);
  if (count <= 0) return;
  int64_t e = Get_handle_heap_index(h, 1);
  for (int64_t i = 0; i < count; i++) out->push_back(Get_handle_char(h, Entry_number(e + i)));
}

void Set_string(int32_t h, const char* text) { Set_chars(h, text); }

void Set_chars(int32_t h, std::string_view text) {
  int64_t e = Get_handle_heap_index(h, 1);
  for (size_t i = 0; i < text.size(); i++) Set_handle_char(h, Entry_number(e + int64_t(i)), text[i]);
}
