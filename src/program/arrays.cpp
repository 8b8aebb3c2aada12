// Array bounds, index lists and subranges: records, list building, linking and sizes.
#include "program/arrays.h"

#include <cstdio>

#include "foundation/errors.h"
#include "program/model_support.h"

namespace {

// Records alive per family.
int32_t s_BoundsCount = 0;
int32_t s_BoundsListCount = 0;
int32_t s_IndexCount = 0;
int32_t s_IndexListCount = 0;
int32_t s_SubrangeCount = 0;

// A copy of a list element with its links cleared, appended to the copy's list.
template <class T>
void Append_element_copy(const T* element, T** head, T** tail, int32_t* count) {
  // Duplicate_record takes the whole element, so its expression pointers and other fields still
  // name the same nodes as the source's; the family counter has to be raised separately.
  T* copy = Duplicate_record(element);
  ++*count;
  // The duplicated links still point into the source list, so both are replaced before the copy
  // joins its own list.
  copy->next = nullptr;
  copy->prev = *tail;
  if (*tail)
    (*tail)->next = copy;
  else
    *head = copy;
  *tail = copy;
}

// Links the element itself rather than a copy. Its old links are overwritten, so an element still
// standing in another list would break that list.
template <class T>
void Append_element(T* element, T** head, T** tail) {
  element->next = nullptr;
  element->prev = *tail;
  if (*tail)
    (*tail)->next = element;
  else
    *head = element;
  *tail = element;
}

}  // namespace

void Init_arrays() {
  // Only the counters are reset; no record is freed here.
  s_BoundsCount = s_BoundsListCount = s_IndexCount = s_IndexListCount = s_SubrangeCount = 0;
}

array_bounds_type* New_array_bounds() { return New_counted<array_bounds_type>(&s_BoundsCount); }
array_bounds_list_type* New_array_bounds_list() { return New_counted<array_bounds_list_type>(&s_BoundsListCount); }
array_index_type* New_array_index() { return New_counted<array_index_type>(&s_IndexCount); }
array_subrange_type* New_array_subrange() { return New_counted<array_subrange_type>(&s_SubrangeCount); }

array_index_list_type* New_array_index_list(int32_t max_count) {
  array_index_list_type* list = New_counted<array_index_list_type>(&s_IndexListCount);
  // With max_count 0 the list refuses even its first index, since Add_array_index tests 0 >= 0.
  list->max_count = max_count;
  return list;
}

void Init_array_bounds(array_bounds_type* bounds) { Clear_record(bounds); }
void Init_array_bounds_list(array_bounds_list_type* list) { Clear_record(list); }
void Init_array_index(array_index_type* index) { Clear_record(index); }
void Init_array_subrange(array_subrange_type* subrange) { Clear_record(subrange); }

void Init_array_index_list(array_index_list_type* list, int32_t max_count) {
  // Clearing comes first because it would wipe max_count too. Elements the list held are dropped,
  // not freed.
  Clear_record(list);
  list->max_count = max_count;
}

array_bounds_type* Copy_array_bounds(const array_bounds_type* bounds) {
  array_bounds_type* copy = Duplicate_record(bounds);
  ++s_BoundsCount;
  // The copy stands in no list, but its index field still names the source's open index.
  copy->next = copy->prev = nullptr;
  return copy;
}

array_index_type* Copy_array_index(const array_index_type* index) {
  array_index_type* copy = Duplicate_record(index);
  ++s_IndexCount;
  copy->next = copy->prev = nullptr;
  return copy;
}

array_subrange_type* Copy_array_subrange(const array_subrange_type* subrange) {
  ++s_SubrangeCount;
  return Duplicate_record(subrange);
}

array_bounds_list_type* Copy_array_bounds_list(const array_bounds_list_type* list) {
  // The header's count and size come along with the duplicate, which is why the loop below appends
  // without raising count.
  array_bounds_list_type* copy = Duplicate_record(list);
  ++s_BoundsListCount;
  // Without this reset the first append would see the source's tail and hang the copy onto the
  // source list.
  copy->head = copy->tail = nullptr;
  for (const array_bounds_type* bounds = list->head; bounds; bounds = bounds->next)
    Append_element_copy(bounds, &copy->head, &copy->tail, &s_BoundsCount);
  return copy;
}

array_index_list_type* Copy_array_index_list(const array_index_list_type* list) {
  array_index_list_type* copy = Duplicate_record(list);
  ++s_IndexListCount;
  copy->head = copy->tail = nullptr;
  for (const array_index_type* index = list->head; index; index = index->next)
    Append_element_copy(index, &copy->head, &copy->tail, &s_IndexCount);
  return copy;
}

void Free_array_bounds(array_bounds_type** bounds) { Free_counted(bounds, &s_BoundsCount); }
void Free_array_bounds_list(array_bounds_list_type** list) { Free_counted(list, &s_BoundsListCount); }
void Free_array_index(array_index_type** index) { Free_counted(index, &s_IndexCount); }
void Free_array_index_list(array_index_list_type** list) { Free_counted(list, &s_IndexListCount); }
void Free_array_subrange(array_subrange_type** subrange) { Free_counted(subrange, &s_SubrangeCount); }

int32_t Array_bounds_count() { return s_BoundsCount; }
int32_t Array_bounds_list_count() { return s_BoundsListCount; }
int32_t Array_index_count() { return s_IndexCount; }
int32_t Array_index_list_count() { return s_IndexListCount; }
int32_t Array_subrange_count() { return s_SubrangeCount; }

void Add_array_bounds(array_bounds_list_type* list, array_bounds_type* bounds) {
  // Dimensions have no capacity limit. The list's size is not updated here, so
  // Array_bounds_to_size has to run after the last dimension is added.
  Append_element(bounds, &list->head, &list->tail);
  ++list->count;
}

void Add_array_index(array_index_list_type* list, array_index_type* index) {
  // Tested before anything changes: with max_count 2 a third index finds 2 >= 2, and both the list
  // and the index stay as they were.
  if (list->count >= list->max_count) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "too many array indices");
    return;
  }
  ++list->count;
  Append_element(index, &list->head, &list->tail);
}

void Add_array_subrange(array_bounds_list_type* bounds_list, array_index_list_type* index_list,
                        array_bounds_type* bounds) {
  // The new record is zeroed, so its expr is null, and that null is what marks an index as open
  // for Link_array_bounds_index_list.
  array_index_type* index = New_array_index();
  index->bounds = bounds;
  bounds->index = index;
  Add_array_bounds(bounds_list, bounds);
  Add_array_index(index_list, index);
}

void Link_array_bounds_index_list(array_bounds_list_type* bounds_list, array_index_list_type* index_list) {
  array_bounds_type* bounds = bounds_list->head;
  // The index advances on each pass, the dimension only when an open index takes it. With indices
  // i, open, open and two dimensions, i is skipped, the second index gets the first dimension and
  // the third index gets the second.
  for (array_index_type* index = index_list->head; index && bounds; index = index->next) {
    if (index->expr) continue;
    index->bounds = bounds;
    bounds->index = index;
    bounds = bounds->next;
  }
}

void Set_array_bounds_list(array_bounds_list_type* target, const array_bounds_list_type* source) {
  // Checking the counts first means a mismatch leaves the target untouched rather than partly
  // written.
  if (target->count != source->count) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "array bounds dimensions mismatch");
    return;
  }
  array_bounds_type* to = target->head;
  for (const array_bounds_type* from = source->head; from && to; from = from->next, to = to->next) {
    // Only the two numbers are copied; the target keeps its own expressions, index links and size.
    to->min = from->min;
    to->max = from->max;
  }
}

void Set_array_index_list(array_index_list_type* target, const array_index_list_type* source) {
  if (target->count != source->count) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "index list elements mismatch");
    return;
  }
  array_index_type* to = target->head;
  for (const array_index_type* from = source->head; from && to; from = from->next, to = to->next)
    to->value = from->value;
}

int32_t Array_bounds_to_size(array_bounds_list_type* list) {
  if (!list) return 0;
  int64_t size = 1;
  // A dimension of zero extent makes the whole array empty, and this must be known before
  // multiplying. For 0..99999, 0..99999, 1..0 the product would pass 32 bits at the second
  // dimension and raise the error, though the count is 0.
  for (const array_bounds_type* bounds = list->head; bounds; bounds = bounds->next)
    if (int64_t(bounds->max) - bounds->min + 1 == 0) size = 0;
  for (const array_bounds_type* bounds = list->head; bounds && size != 0; bounds = bounds->next) {
    // Widened before subtracting, because the full 32-bit range has 4294967296 values. Bounds 0..9
    // and 1..3 give 10, then 30; a list with no dimensions keeps the starting 1.
    int64_t extent = int64_t(bounds->max) - bounds->min + 1;
    if (__builtin_mul_overflow(size, extent, &size) || size > INT32_MAX || size < INT32_MIN) {
      OVError(kErrApplication, 0, __FILE__, __LINE__, "array too large");
      // The error path returns before the store, so list->size keeps its former value.
      return 0;
    }
  }
  list->size = int32_t(size);
  return list->size;
}

void Array_bounds_to_str(std::string* text, const array_bounds_type* bounds) {
  text->clear();
  if (!bounds) return;
  // The longest text, two bounds of -2147483648 with the dots between them, takes 24 characters
  // and the terminator.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d..%d", bounds->min, bounds->max);
  *text = buffer;
}

void Array_bounds_list_to_str(std::string* text, const array_bounds_list_type* list) {
  text->clear();
  if (!list) return;
  *text = "[";
  std::string dimension;
  for (const array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) {
    Array_bounds_to_str(&dimension, bounds);
    // Comparing with head puts the separator before every dimension but the first, giving "[0..9,
    // 1..3]"; a list without dimensions gives "[]".
    if (bounds != list->head) *text += ", ";
    *text += dimension;
  }
  *text += "]";
}
