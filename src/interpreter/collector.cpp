// The garbage collector: marking through handles and memrefs, and the sweep of unreachable memrefs.
//
// Marking keeps its own work list instead of recursing, so a long chain of objects (a linked list of
// structs) cannot exhaust the machine stack. The list lives on the machine stack while it is short and
// moves to an OVMalloc block beyond that; a failed allocation is reported as out of memory. Handles are marked but never swept: their reference counts
// free them.
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/array_assignments.h"
#include "interpreter/data_stack.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"

namespace {

// A handle or memref waiting to be marked.
struct mark_item_type {
  bool is_handle;  // a handle, else a memref
  int32_t number;  // its number
};

// The handles and memrefs waiting to be marked.
class Mark_list {
 public:
  Mark_list() = default;
  Mark_list(const Mark_list&) = delete;
  Mark_list& operator=(const Mark_list&) = delete;
  ~Mark_list() {
    if (items_ != inline_items_) OVFree(items_);
  }

  bool Empty() const { return count_ == 0; }
  mark_item_type Pop() { return items_[--count_]; }
  void Push(mark_item_type item) {
    if (count_ == capacity_) Grow();
    items_[count_++] = item;
  }

 private:
  static constexpr long kInlineItems = 64;

  void Grow() {
    long capacity = capacity_ * 2;
    void* block = OVMalloc(size_t(capacity) * sizeof(mark_item_type));
    Check_allocation(block, __FILE__, __LINE__);
    std::memcpy(block, items_, size_t(count_) * sizeof(mark_item_type));
    if (items_ != inline_items_) OVFree(items_);
    items_ = static_cast<mark_item_type*>(block);
    capacity_ = capacity;
  }

  mark_item_type inline_items_[kInlineItems];  // the first items, without an allocation
  mark_item_type* items_ = inline_items_;      // the items: inline_items_ or an OVMalloc block
  long count_ = 0;                             // the items waiting
  long capacity_ = kInlineItems;               // the room in items_
};

// Queues the handles and memrefs that records hold.
void Queue_records(const data_type* data, int32_t size, Mark_list* pending) {
  for (int32_t i = 0; i < size; i++) {
    if (data[i].kind == handle_kind) pending->Push({true, data[i].value.word});
    if (data[i].kind == memref_kind) pending->Push({false, data[i].value.word});
  }
}

// Marks one handle; queues what it holds the first time.
void Mark_handle(int32_t h, Mark_list* pending) {
  if (h == 0) return;
  if (h < 0 || h >= MaxHandles || handles[h].ref_count == 0) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to use a free handle");
    return;
  }
  if (handles[h].touched) return;
  handles[h].touched = true;
  Queue_records(handles[h].data, handles[h].size, pending);
}

// Marks one memref; queues what it holds the first time. A free slot has nothing to visit.
void Mark_memref(int32_t m, Mark_list* pending) {
  if (m == 0) return;
  if (m < 0 || m >= MaxMemrefs) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to use an invalid memref");
    return;
  }
  if (memrefs[m].touched) return;
  memrefs[m].touched = true;
  Queue_records(memrefs[m].data, memrefs[m].size, pending);
}

// Marks from one handle or memref until nothing more is reachable from it.
void Mark_from(mark_item_type item) {
  Mark_list pending;
  pending.Push(item);
  while (!pending.Empty()) {
    mark_item_type next = pending.Pop();
    if (next.is_handle) {
      Mark_handle(next.number, &pending);
    } else {
      Mark_memref(next.number, &pending);
    }
  }
}

}  // namespace

void Touch_handle(int32_t h) {
  if (h != 0) Mark_from({true, h});
}

void Touch_memref(int32_t m) {
  if (m != 0) Mark_from({false, m});
}

void Collect_garbage() {
  Untouch_handles();
  for (int32_t m = 1; m < MaxMemrefs; m++) memrefs[m].touched = false;
  Touch_stack();
  Touch_operand_stacks();
  Touch_destroyed_memrefs();
  Touch_held_array_bases();
  // A destructor may allocate and even collect again; the bound and the marks are read anew each time.
  for (int32_t m = 1; m < MaxMemrefs; m++) {
    if (memrefs[m].size == 0 || memrefs[m].touched) continue;
    int32_t doomed = m;
    Deallocate_memref(&doomed);
  }
}
