// Memrefs: the table with its growth policy, raw access to fields, and the destruction of an object.
#include "interpreter/memrefs.h"

#include <cstring>
#include <vector>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/handles.h"
#include "interpreter/method_calls.h"
#include "interpreter/runtime_error.h"
#include "program/types.h"

memref_entry_type* memrefs = nullptr;
int32_t MaxMemrefs = 0;
int32_t memref_index = 1;

namespace {

constexpr int32_t kInitialMemrefs = 64;

const char kNoneMessage[] = "Tried to use a object with value \"none\".";

void Internal_error(const char* message) { OVError(kErrInternal, 0, __FILE__, __LINE__, "%s", message); }

// The slot of an existing memref, after the checks every accessor makes in order.
memref_entry_type& Existing_memref(int32_t m, const char* free_message) {
  if (m == 0) Runtime_error(kNoneMessage);
  if (m < 0 || m >= MaxMemrefs) Internal_error("Tried to use a free memref");
  if (memrefs[m].size == 0) Internal_error(free_message);
  return memrefs[m];
}

// The number of fields to allocate for n: at least one; a negative n is internal error 10.
long Field_count(long n) {
  if (n < 0) OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot make a memref of %ld fields.", n);
  return n < 1 ? 1 : n;
}

// Gives slot m n uninitialised fields, marked.
int32_t Fill_memref(int32_t m, long n) {
  long count = Field_count(n);
  void* block = count <= INT32_MAX ? OVCalloc(size_t(count), sizeof(data_type)) : nullptr;
  Check_allocation(block, __FILE__, __LINE__);
  memrefs[m] = memref_entry_type{static_cast<data_type*>(block), int32_t(count), true};
  return m;
}

// Moves memref_index to the next slot, 1 after the last.
void Advance_memref_index() {
  memref_index = (memref_index + 1 >= MaxMemrefs) ? 1 : memref_index + 1;
}

// A circular search from memref_index for a free slot, moving memref_index along; 0 when none is free.
int32_t Find_free_memref() {
  if (memref_index < 1 || memref_index >= MaxMemrefs) memref_index = 1;
  int32_t start = memref_index;
  do {
    if (memrefs[memref_index].size == 0) return memref_index;
    Advance_memref_index();
  } while (memref_index != start);
  return 0;
}

// The first free slot from 1 upwards, or 0.
int32_t First_free_memref() {
  for (int32_t m = 1; m < MaxMemrefs; m++) {
    if (memrefs[m].size == 0) return m;
  }
  return 0;
}

// Grows the table; returns the slot one above the old end, leaving the old end itself free.
int32_t Grow_memrefs() {
  int32_t old_max = MaxMemrefs;
  long new_max = long(old_max) * 110 / 100 + 64;
  if (new_max > INT32_MAX) Runtime_error("No more memrefs");
  void* block = OVRealloc(memrefs, size_t(new_max) * sizeof(memref_entry_type));
  if (!block) Runtime_error("No more memrefs");
  memrefs = static_cast<memref_entry_type*>(block);
  size_t added = size_t(new_max - old_max) * sizeof(memref_entry_type);
  std::memset(static_cast<void*>(memrefs + old_max), 0, added);
  MaxMemrefs = int32_t(new_max);
  return old_max + 1;
}

// The objects whose destructors are running, innermost last. A collection that a destructor starts, after it has
// dropped its receiver, keeps them: each is destroyed once, when its destructor returns. A stopped run's entries go
// at the next run's start.
std::vector<int32_t> s_destroying;

// Runs the abstract destructor of an object's class, if it has one.
void Run_destructor(int32_t m) {
  const memref_entry_type& slot = memrefs[m];
  if (slot.size == 0 || slot.data[0].kind != type_kind || !slot.data[0].value.type) return;
  code_type* destructor = Get_abstract_type_destructor(slot.data[0].value.type);
  if (!destructor) return;
  s_destroying.push_back(m);
  Interpret_abstract_destructor_stmt(destructor, m);
  s_destroying.pop_back();
}

}  // namespace

void Release_memref_handles(int32_t m) {
  Existing_memref(m, "Tried to use a free memref");
  for (int32_t i = 0; i < memrefs[m].size; i++) {
    data_type field = memrefs[m].data[i];
    if (field.kind != handle_kind || field.value.word == 0) continue;
    memrefs[m].data[i].kind = error_kind;
    int32_t handle = field.value.word;
    Free_handle(&handle);
  }
}

void Touch_destroyed_memrefs() {
  for (int32_t m : s_destroying) Touch_memref(m);
}

void Init_memrefs() {
  Free_memrefs();
  s_destroying.clear();
  void* block = OVCalloc(kInitialMemrefs, sizeof(memref_entry_type));
  if (!block) Runtime_error("Out of memrefs.");
  memrefs = static_cast<memref_entry_type*>(block);
  MaxMemrefs = kInitialMemrefs;
}

void Free_memrefs() {
  for (int32_t m = 1; m < MaxMemrefs; m++) OVFree(memrefs[m].data);
  OVFree(memrefs);
  memrefs = nullptr;
  MaxMemrefs = 0;
  memref_index = 1;
}

int32_t New_memref(long n) {
  Advance_memref_index();
  if (memrefs[memref_index].size != 0) return New_memref_search(n);
  return Fill_memref(memref_index, n);
}

int32_t New_memref_search(long n) {
  int32_t m = Find_free_memref();
  if (m == 0) {
    Collect_garbage();
    m = First_free_memref();
  }
  if (m == 0) m = Grow_memrefs();
  memref_index = m;
  return Fill_memref(m, n);
}

int32_t Clone_memref(int32_t m) {
  if (m < 0 || m >= MaxMemrefs) Internal_error("Tried to use an invalid memref");
  if (m != 0 && memrefs[m].size == 0) Internal_error("Tried to clone a free memref");
  return m;
}

void Free_memref(int32_t* m) { *m = 0; }

void Deallocate_memref(int32_t* m) {
  if (*m == 0) Runtime_error(kNoneMessage);
  if (*m < 0 || *m >= MaxMemrefs) Internal_error("Tried to use an invalid memref");
  if (memrefs[*m].size == 0) Internal_error("Tried to free a free memref");
  Run_destructor(*m);  // may allocate and grow the table: no slot reference is held across it
  Release_memref_handles(*m);
  OVFree(memrefs[*m].data);
  memrefs[*m] = memref_entry_type{nullptr, 0, false};
  *m = 0;
}

int32_t Get_memref_size(int32_t m) { return Existing_memref(m, "Tried to get size of a free memref").size; }

void Resize_memref(int32_t m, long n) {
  memref_entry_type& slot = Existing_memref(m, "Tried to resize a free memref");
  long count = Field_count(n);
  void* block = count <= INT32_MAX ? OVRealloc(slot.data, size_t(count) * sizeof(data_type)) : nullptr;
  if (!block) Runtime_error("Out of memory.");
  slot.data = static_cast<data_type*>(block);
  if (count > slot.size) {
    std::memset(static_cast<void*>(slot.data + slot.size), 0, size_t(count - slot.size) * sizeof(data_type));
  }
  slot.size = int32_t(count);
}

void Set_memref_data(int32_t m, long i, data_type data) {
  memref_entry_type& slot = Existing_memref(m, "Tried to set data of a free memref");
  if (i < 1 || i > slot.size) Runtime_error("Tried to set data outside of a memref's valid range.");
  slot.data[i - 1] = data;
}

data_type Get_memref_data(int32_t m, long i) {
  memref_entry_type& slot = Existing_memref(m, "Tried to get data of a free memref");
  if (i < 1 || i > slot.size) Runtime_error("Tried to get data outside of a memref's valid range.");
  return slot.data[i - 1];
}
