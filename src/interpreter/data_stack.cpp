// The data stack: growth with its limit, frames, and the three ways of naming an entry.
//
// Every index that comes from the syntax tree or from a stored record is checked against the part of the
// stack in use before it is followed, so a crafted applet cannot reach outside the array.
#include "interpreter/data_stack.h"

#include <cstdint>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/runtime_error.h"
#include "program/codes.h"

// Keeps the frames of running code in one growable array, addressed through the shared base, top
// and capacity variables. Init_stacks comes before any push or access, since it allocates the
// array and lays down the global frame. A later push may replace the array through Double_stack,
// so a raw pointer to an entry may not outlive it, while an index does.
data_type* stack = nullptr;
long max_stack_index = 0;
long top_stack_index = 0;
long base_stack_index = 0;
long max_stack_size = 0;
uint32_t frame_serial = 0;
long current_code_frame = 1;

namespace {

constexpr long kInitialCapacity = 256;

// The entry of local l of the current frame.
long Local_entry(long l) {
  // With base 10 and top 15 the links are entries 10 and 11, the height is 3, and locals 1 to 3
  // are entries 12 to 14.
  if (l < 1 || l > Stack_frame_height()) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to use local %ld outside of the current frame.", l);
  }
  return base_stack_index + 1 + l;
}

// The entry of stack index s.
long Global_entry(long s) {
  if (s < 1 || s + 2 >= top_stack_index) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to use stack index %ld outside of the stack.", s);
  }
  return s + 2;
}

}  // namespace

void Init_stacks() {
  Free_stacks();
  stack = New_stack(kInitialCapacity);
  Reset_stacks();
  max_stack_size = 0;
}

void Free_stacks() {
  OVFree(stack);
  stack = nullptr;
}

data_type* New_stack(long capacity) {
  // Zero bytes read as error_kind, so fresh entries count as uninitialised.
  void* block = OVCalloc(size_t(capacity) + 1, sizeof(data_type));
  Check_allocation(block, __FILE__, __LINE__);
  max_stack_index = capacity;
  return static_cast<data_type*>(block);
}

void Double_stack() {
  // Kept first because New_stack overwrites max_stack_index.
  long capacity = max_stack_index;
  // Capacity grows by doubling, so a limit of 1000 stops the run when 512 would become 1024, not
  // at 1000.
  if ((max_stack_size != 0 && max_stack_size < 2 * capacity) || 2 * capacity > kLargestStackCapacity) {
    Runtime_error("Stack overflow.");
  }
  data_type* grown = New_stack(2 * capacity);
  std::memcpy(static_cast<void*>(grown), stack, size_t(capacity) * sizeof(data_type));
  OVFree(stack);
  stack = grown;
}

void Reset_stacks() {
  frame_serial = 0;
  current_code_frame = 1;
  base_stack_index = 1;
  top_stack_index = 3;
  stack[1] = Stack_index_to_data(1);
  stack[2] = Stack_index_to_data(1);
}

void Set_max_stack_size(long limit) { max_stack_size = limit; }

// Room is made before the write: at capacity 256 a push at top 254 fits, and one at 255 doubles
// the array first.
void Push_stack_data(data_type data) {
  while (top_stack_index + 1 >= max_stack_index) Double_stack();
  stack[top_stack_index] = data;
  top_stack_index++;
}

void Report_negative_push() {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "Cannot push a negative number of entries on to stack.");
}

void Report_broken_link() {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to follow a broken frame link.");
}

void Report_local_outside_frame(int32_t index) {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "Tried to use local %d outside of its frame.", index);
}

long Get_static_link() { return base_stack_index; }

long Enclosing_frame(int32_t level) {
  int32_t here = current_code_ptr ? current_code_ptr->frame_level : 0;
  if (here < level) return -1;
  long frame = current_code_frame;
  // Each static link leads one level out: from level 3 to level 1 two links are followed.
  for (; here > level; here--) {
    long link = stack[frame].value.word;
    // A link must lead strictly downwards, so the walk cannot loop; the global frame's link to
    // itself, which Resolve_stack_addr accepts, is refused here.
    if (link < 1 || link >= frame) Report_broken_link();
    frame = link;
  }
  return frame;
}

void Set_static_link(long link) { stack[base_stack_index] = Stack_index_to_data(int32_t(link)); }

long Stack_frame_height() { return top_stack_index - base_stack_index - 2; }

long Stack_height() { return top_stack_index - 1; }

void Get_local_stack(data_type* out, long l) { *out = stack[Local_entry(l)]; }

void Set_local_stack(long l, data_type data) { stack[Local_entry(l)] = data; }

void Get_global_stack(data_type* out, long s) { *out = stack[Global_entry(s)]; }

void Set_global_stack(long s, data_type data) { stack[Global_entry(s)] = data; }

long Local_index_to_global(long l) { return base_stack_index + l - 1; }

void Touch_stack() {
  // Entries 1 and 2 are the global frame's links; the links of later frames are stack index
  // records, which neither test matches.
  for (long e = 3; e < top_stack_index; e++) {
    data_type data = stack[e];
    if (data.kind == handle_kind) Touch_handle(data.value.word);
    if (data.kind == memref_kind) Touch_memref(data.value.word);
  }
}
