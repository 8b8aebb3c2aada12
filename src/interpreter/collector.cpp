// The garbage collector: marking through handles and memrefs, and the sweep of unreachable memrefs.
//
// Marking keeps its own work list instead of recursing, so a long chain of objects (a linked list of
// structs) cannot exhaust the machine stack. Handles are marked but never swept: their reference counts
// free them.
#include <vector>

#include "foundation/errors.h"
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

// Queues the handles and memrefs that records hold.
void Queue_records(const data_type* data, int32_t size, std::vector<mark_item_type>* pending) {
  for (int32_t i = 0; i < size; i++) {
    if (data[i].kind == handle_kind) pending->push_back({true, data[i].value.word});
    if (data[i].kind == memref_kind) pending->push_back({false, data[i].value.word});
  }
}

// Marks one handle; queues what it holds the first time.
void Mark_handle(int32_t h, std::vector<mark_item_type>* pending) {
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
void Mark_memref(int32_t m, std::vector<mark_item_type>* pending) {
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
  std::vector<mark_item_type> pending{item};
  while (!pending.empty()) {
    mark_item_type next = pending.back();
    pending.pop_back();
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
  // A destructor may allocate and even collect again; the bound and the marks are read anew each time.
  for (int32_t m = 1; m < MaxMemrefs; m++) {
    if (memrefs[m].size == 0 || memrefs[m].touched) continue;
    int32_t doomed = m;
    Deallocate_memref(&doomed);
  }
}
