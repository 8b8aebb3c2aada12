// Arrays at run time: the layout of an array in its handle, creation from bounds, element access with the
// bounds check, the limits of a dimension, and strings as char arrays.
//
// An array of n dimensions whose elements are w entries wide is a handle whose first 3n entries are a
// header of heap-index records: entry 1 holds 3n + 1 (the first element entry), entries 3k + 2 and
// 3k + 3 the bounds min_k and max_k of dimension k (from 0), and entry 3k + 1 for k >= 1 the number of
// elements in one step of dimension k - 1. The elements follow, last subscript varying fastest. A row
// array is the one-dimensional case (elements from entry 4). An empty array is the nil handle 0; a string
// is a char row array from 1 to its length, and the empty string is nil.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "program/forward.h"

// A new array for the evaluated bounds, elements uninitialised; 0 when it has no elements. A negative
// element count stops the run with "Invalid array bounds.", one beyond 32 bits with "Array too large.".
int32_t New_array(array_bounds_list_type* bounds, int32_t w);

// A new row array for indices min to max, or 0, with the same errors.
int32_t New_row_array(int32_t min, int32_t max, int32_t w);

// The entry of the element (or sub-array) that the evaluated subscripts name; a nil array or a subscript
// out of its bounds stops the run.
int32_t Deref_array(int32_t h, array_index_list_type* subscripts, int32_t w);

// The first three entries of a handle in use when they are heap indices, as a one-dimensional array's first
// element, min and max are; null otherwise, and the checked reads then report what is wrong.
inline const data_type* Row_header(int32_t h) {
  if (h < 0 || h >= MaxHandles) return nullptr;
  const handle_entry_type& slot = handles[h];
  if (slot.ref_count == 0 || slot.size < 3) return nullptr;
  const data_type* header = slot.data;
  for (int i = 0; i < 3; i++) {
    if (header[i].kind != heap_index_kind) return nullptr;
  }
  return header;
}

// The struct pointer element i of a one-dimensional array in use, in the bounds of its header, that holds an
// object in use, the common receiver of a method call: its entry in *entry and the object in *memref. False,
// with nothing given, for any other array, subscript or element, which Deref_array then reads and reports.
inline bool Row_object_element(int32_t h, int32_t i, int32_t* entry, int32_t* memref) {
  const data_type* header = h > 0 ? Row_header(h) : nullptr;
  if (!header || i < header[1].value.word || i > header[2].value.word) return false;
  int64_t e = int64_t(header[0].value.word) + (int64_t(i) - header[1].value.word);
  if (e < 1 || e > handles[h].size || header[e - 1].kind != memref_kind) return false;
  int32_t m = header[e - 1].value.word;
  if (m <= 0 || m >= MaxMemrefs || memrefs[m].size == 0) return false;
  *entry = int32_t(e);
  *memref = m;
  return true;
}

// The entry of element i of a row array: w * (i - min) + 4.
int32_t Deref_row_array(int32_t h, int32_t i, int32_t w);

// The limits of dimension k (from 0): 1, 0 and 0 elements for the nil array.
int32_t Array_min(int32_t h, int32_t k);
int32_t Array_max(int32_t h, int32_t k);
int32_t Array_num(int32_t h, int32_t k);
void Get_array_limits(int32_t h, int32_t k, long* min, long* max);

// The same for the value of an array expression. An element access with fewer subscripts than dimensions
// stands for its array, k moved on by the subscripts given.
int32_t Eval_array_min(expr_type* e, int32_t k);
int32_t Eval_array_max(expr_type* e, int32_t k);
int32_t Eval_array_num(expr_type* e, int32_t k);
void Eval_array_limits(expr_type* e, int32_t k, long* min, long* max);

// The char elements along dimension 0 as text; the nil array gives the empty text.
void Get_string(std::string* out, int32_t h);

// Writes the characters of text (not its terminator) from the first element on; the rest stays.
void Set_string(int32_t h, const char* text);
// The same for every character of a text that may hold zeros.
void Set_chars(int32_t h, std::string_view text);
