// Array handles: the table with its growth policy, reference counts and raw access to entries.
#include "interpreter/handles.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/memrefs.h"
#include "interpreter/runtime_error.h"

handle_entry_type* handles = nullptr;
int32_t MaxHandles = 0;
int32_t FirstFreeHandle = 1;

namespace {

constexpr int32_t kInitialHandles = 64;

const char kNoneMessage[] = "Tried to use a object with value \"none\".";

void Internal_error(const char* message) { OVError(kErrInternal, 0, __FILE__, __LINE__, "%s", message); }

// The slot of an existing handle, after the checks every accessor makes in order: nil, out of the table,
// free (with the operation's own message).
handle_entry_type& Existing_handle(int32_t h, const char* free_message) {
  if (h == 0) Runtime_error(kNoneMessage);
  if (h < 0 || h >= MaxHandles) Internal_error("Tried to use a free handle");
  if (handles[h].ref_count == 0) Internal_error(free_message);
  return handles[h];
}

// The slot of either handle of a copy or swap: nil is an applet error, anything else unusable internal.
handle_entry_type& Paired_handle(int32_t h) {
  if (h == 0) Runtime_error(kNoneMessage);
  if (h < 0 || h >= MaxHandles || handles[h].ref_count == 0) Internal_error("Tried to use a free handle");
  return handles[h];
}

// A zero-filled (uninitialised) array of n records; an impossible size or a failed allocation is error 8.
data_type* New_records(long n) {
  void* block = (n >= 1 && n <= INT32_MAX) ? OVCalloc(size_t(n), sizeof(data_type)) : nullptr;
  Check_allocation(block, __FILE__, __LINE__);
  return static_cast<data_type*>(block);
}

// The first free slot of a circular search from FirstFreeHandle, or 0.
int32_t Find_free_handle() {
  if (FirstFreeHandle < 1 || FirstFreeHandle >= MaxHandles) FirstFreeHandle = 1;
  int32_t start = FirstFreeHandle;
  int32_t i = start;
  do {
    if (handles[i].size == 0) return i;
    i = (i + 1 == MaxHandles) ? 1 : i + 1;
  } while (i != start);
  return 0;
}

// The storage of a handle whose last reference went, with the references its entries still hold.
struct released_storage_type {
  data_type* data;  // the entries
  int32_t size;     // their number
};

// Drops one reference to a non-nil handle. The last one empties the slot and hands out its storage:
// true then. A handle out of the table or already free is an internal error.
bool Drop_reference(int32_t h, released_storage_type* storage) {
  if (h < 0 || h >= MaxHandles) Internal_error("Tried to use an invalid handle");
  handle_entry_type& slot = handles[h];
  if (slot.ref_count <= 0) Internal_error("Tried to free a free handle");
  slot.ref_count -= 1;
  if (slot.ref_count > 0) return false;
  *storage = released_storage_type{slot.data, slot.size};
  slot = handle_entry_type{nullptr, 0, false, 0};
  return true;
}

// Frees released storage after dropping the references its entries hold, and so on through every handle
// that only they held. A work list instead of recursion: a long chain of nested arrays stays flat.
void Free_storage(released_storage_type storage) {
  std::vector<released_storage_type> pending;  // allocates only when an entry's handle goes too
  for (;;) {
    for (int32_t i = 0; i < storage.size; i++) {
      const data_type& entry = storage.data[i];
      released_storage_type inner;
      if (entry.kind == handle_kind && entry.value.word != 0 && Drop_reference(entry.value.word, &inner)) {
        pending.push_back(inner);
      }
    }
    OVFree(storage.data);
    if (pending.empty()) return;
    storage = pending.back();
    pending.pop_back();
  }
}

// The non-nil handles that count entries hold, each one reference.
std::vector<int32_t> Held_handles(const data_type* data, long count) {
  std::vector<int32_t> held;
  for (long i = 0; i < count; i++) {
    if (data[i].kind == handle_kind && data[i].value.word != 0) held.push_back(data[i].value.word);
  }
  return held;
}

void Free_handles(std::vector<int32_t>* held) {
  for (int32_t& h : *held) Free_handle(&h);
}

// Doubles the table and returns the first new slot.
int32_t Grow_handles() {
  int32_t old_max = MaxHandles;
  if (old_max > INT32_MAX / 2) Runtime_error("No more handles");
  void* block = OVRealloc(handles, size_t(old_max) * 2 * sizeof(handle_entry_type));
  if (!block) Runtime_error("No more handles");
  handles = static_cast<handle_entry_type*>(block);
  std::memset(static_cast<void*>(handles + old_max), 0, size_t(old_max) * sizeof(handle_entry_type));
  MaxHandles = old_max * 2;
  return old_max;
}

}  // namespace

void Init_handles() {
  Free_all_handles();
  void* block = OVCalloc(kInitialHandles, sizeof(handle_entry_type));
  if (!block) Runtime_error("Out of handles.");
  handles = static_cast<handle_entry_type*>(block);
  MaxHandles = kInitialHandles;
}

void Free_all_handles() {
  for (int32_t h = 1; h < MaxHandles; h++) OVFree(handles[h].data);
  OVFree(handles);
  handles = nullptr;
  MaxHandles = 0;
  FirstFreeHandle = 1;
}

int32_t New_handle(long n) {
  if (n < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot make a handle of %ld entries.", n);
    return 0;
  }
  int32_t i = Find_free_handle();
  if (i == 0) {
    Collect_garbage();
    FirstFreeHandle = 1;
    i = Find_free_handle();
  }
  if (i == 0) i = Grow_handles();
  handles[i] = handle_entry_type{New_records(n), int32_t(n), false, 1};
  FirstFreeHandle = (i + 1 == MaxHandles) ? 1 : i + 1;
  return i;
}

void Free_handle(int32_t* h) {
  if (*h == 0) Runtime_error(kNoneMessage);
  released_storage_type storage;
  if (Drop_reference(*h, &storage)) Free_storage(storage);
}

int32_t Clone_handle(int32_t h) {
  if (h == 0) return 0;
  if (h < 0 || h >= MaxHandles) Internal_error("Tried to use an invalid handle");
  if (handles[h].ref_count == 0) Internal_error("Tried to use a free handle");
  // References that are dropped without a release (a block-local reference made again on each pass of a
  // loop of the main statements) can raise a count without bound: it stops at its limit instead of wrapping.
  if (handles[h].ref_count == INT32_MAX) Runtime_error("Too many references to an array.");
  handles[h].ref_count += 1;
  return h;
}

int32_t Get_handle_size(int32_t h) { return Existing_handle(h, "Tried to get size of a free handle").size; }

void Resize_handle(int32_t h, long n) {
  handle_entry_type& slot = Existing_handle(h, "Tried to resize a free handle");
  if (n < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot resize a handle to %ld entries.", n);
    return;
  }
  std::vector<int32_t> dropped;
  if (n < slot.size) dropped = Held_handles(slot.data + n, slot.size - n);
  void* block = n <= INT32_MAX ? OVRealloc(slot.data, size_t(n) * sizeof(data_type)) : nullptr;
  if (!block) Runtime_error("Out of memory.");
  slot.data = static_cast<data_type*>(block);
  if (n > slot.size) {
    std::memset(static_cast<void*>(slot.data + slot.size), 0, size_t(n - slot.size) * sizeof(data_type));
  }
  slot.size = int32_t(n);
  Free_handles(&dropped);  // the entries cut off took their references with them
}

void Set_handle_data(int32_t h, long i, const data_type* data) {
  handle_entry_type& slot = Existing_handle(h, "Tried to set data of a free handle");
  if (i < 1 || i > slot.size) Runtime_error("Tried to set data outside of a handle's valid range.");
  slot.data[i - 1] = *data;
}

void Get_handle_data(int32_t h, long i, data_type* out) {
  handle_entry_type& slot = Existing_handle(h, "Tried to get data for a free handle");
  if (i < 1 || i > slot.size) Runtime_error("Tried to get data outside of a handle's valid range.");
  *out = slot.data[i - 1];
}

void Copy_handle_data_range(int32_t from, int32_t to, int32_t first, int32_t count) {
  handle_entry_type& source = Paired_handle(from);
  handle_entry_type& target = Paired_handle(to);
  if (count <= 0) return;
  long last = long(first) + count - 1;
  if (first < 1 || last > source.size || last > target.size) {
    Runtime_error("Tried to copy handle data outside of valid range.");
  }
  if (from == to) return;
  std::vector<int32_t> overwritten = Held_handles(target.data + first - 1, count);
  std::memcpy(static_cast<void*>(target.data + first - 1), source.data + first - 1,
              size_t(count) * sizeof(data_type));
  for (long i = first - 1; i < last; i++) source.data[i].kind = error_kind;  // its references moved
  Free_handles(&overwritten);
}

void Swap_handles(int32_t a, int32_t b) {
  handle_entry_type& first = Paired_handle(a);
  handle_entry_type& second = Paired_handle(b);
  std::swap(first.data, second.data);
  std::swap(first.size, second.size);
}

void Untouch_handles() {
  for (int32_t h = 1; h < MaxHandles; h++) handles[h].touched = false;
}

int32_t Handle_ref_count(int32_t h) { return (h > 0 && h < MaxHandles) ? handles[h].ref_count : 0; }
