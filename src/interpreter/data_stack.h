// The data stack: globals in the bottom frame, then one frame per running method, shape, picture,
// destructor or native callback.
//
// A frame whose base is entry b holds its static link at b, its dynamic link at b + 1 and local l at
// b + 1 + l. Stack index s names entry s + 2. The global frame has base 1, so global g is local g of that
// frame, stack index g and entry g + 2. Entry 0 is never used. After every push top < capacity.
#pragma once

#include <cstdint>

#include "interpreter/data.h"
#include "interpreter/runtime_error.h"

// A variable relative to the current frame: follow dynamic links, then static links, then take a local.
struct stack_addr_type {
  int32_t index;           // the 1-based local within the frame the links lead to
  int32_t static_levels;   // static links followed after the dynamic ones
  int32_t dynamic_levels;  // dynamic links followed first, from the current frame
};

// The stack's entries, 0 through max_stack_index.
extern data_type* stack;

// The capacity: the array has max_stack_index + 1 entries.
extern long max_stack_index;

// The entry number of the first free entry.
extern long top_stack_index;

// The entry number of the current frame's first entry (its static link).
extern long base_stack_index;

// The largest capacity the stack may grow to; 0 means no limit.
extern long max_stack_size;

// The number of frames pushed since the stack was reset. A frame's dynamic-link record carries its number in
// the upper half of its value, so that a frame can be told from a later one at the same entry.
extern uint32_t frame_serial;

// Frees any previous stack, makes one of capacity 256, resets it and clears the limit.
void Init_stacks();

// Frees the array.
void Free_stacks();

// A zero-filled array of capacity + 1 entries; records the capacity in max_stack_index.
data_type* New_stack(long capacity);

// Doubles the capacity; beyond the limit the run stops with "Stack overflow.".
void Double_stack();

// Base 1, top 3, both links of the global frame pointing at it; no frame pushed yet.
void Reset_stacks();

// Sets the largest capacity.
void Set_max_stack_size(long limit);

// Writes a record at the top and raises the top.
void Push_stack_data(data_type data);

// Reports a push of a negative number of entries (internal error 10).
void Report_negative_push();

// Stack indices live in 32-bit records, so the capacity never passes this.
constexpr long kLargestStackCapacity = INT32_MAX;

// Raises the top by n entries without writing them; a negative n is internal error 10.
inline void Push_stack(long n) {
  if (n < 0) return Report_negative_push();
  if (n > kLargestStackCapacity) Runtime_error("Stack overflow.");
  top_stack_index += n;
  while (top_stack_index >= max_stack_index) Double_stack();
}

// Opens a frame with the given static link and room for locals entries (not negative) above its two links;
// its dynamic link is the current base. The stack grows as Push_stack grows it, and overflows at the same depth.
inline void Push_stack_frame_with(long static_link, long locals) {
  long base = top_stack_index;
  while (base + 2 + locals >= max_stack_index) Double_stack();
  data_type* frame = stack + base;
  frame[0] = Stack_index_to_data(int32_t(static_link));
  frame[1] = Stack_index_to_data(int32_t(base_stack_index));
  frame[1].value.bits |= uint64_t(++frame_serial) << 32;
  base_stack_index = base;
  top_stack_index = base + 2 + locals;
}

// Opens a frame with the given static link; its dynamic link is the current base.
inline void Push_stack_frame(long static_link) { Push_stack_frame_with(static_link, 0); }

// Reports a frame link outside the stack in use (internal error 10).
void Report_broken_link();

// Closes the current frame: its entries above the static link become uninitialised.
inline void Pop_stack_frame() {
  long old_base = base_stack_index;
  long link = stack[old_base + 1].value.word;
  if (link < 1 || link >= old_base) return Report_broken_link();
  for (long e = old_base + 1; e <= top_stack_index; e++) stack[e].kind = error_kind;
  top_stack_index = old_base;
  base_stack_index = link;
}

// The current base: the static link for code nested directly in the current code.
long Get_static_link();

// The frame the running code's body runs in (its base entry); 1, the globals' frame, while the main
// statements run.
extern long current_code_frame;

// The running code and its frame, as a call keeps them.
struct running_code_type {
  code_type* code;
  long frame;
};

// Makes code the running code, its body running in the current frame; gives the code that was running.
inline running_code_type Run_code_here(code_type* code) {
  running_code_type caller{current_code_ptr, current_code_frame};
  current_code_ptr = code;
  current_code_frame = base_stack_index;
  return caller;
}

// Makes the code that a call kept the running code again.
inline void Resume_code(running_code_type caller) {
  current_code_ptr = caller.code;
  current_code_frame = caller.frame;
}

// The frame of the code of frame level level (1: a code of the program's level) that encloses the running
// code, reached from the running code's frame through the static links; -1 when the running code's level is
// lower. A link outside the frames below is internal error 10.
long Enclosing_frame(int32_t level);

// Overwrites the current frame's static link.
void Set_static_link(long link);

// The number of locals of the current frame.
long Stack_frame_height();

// The number of entries in use, entry 0 not counted.
long Stack_height();

// Reports a stack address whose local lies outside its frame (internal error 10).
void Report_local_outside_frame(int32_t index);

// The frame base that the link at entry e holds; a link outside the stack in use is reported.
inline long Follow_link(long e) {
  long link = stack[e].value.word;
  if (link < 1 || link + 1 >= top_stack_index) Report_broken_link();
  return link;
}

// The entry that a stack address names.
inline long Resolve_stack_addr(const stack_addr_type& a) {
  long frame = base_stack_index;
  for (int32_t level = 0; level < a.dynamic_levels; level++) {
    long next = Follow_link(frame + 1);
    if (next == frame) break;  // the global frame links to itself
    frame = next;
  }
  for (int32_t level = 0; level < a.static_levels; level++) {
    long next = Follow_link(frame);
    if (next == frame) break;
    frame = next;
  }
  long entry = frame + long(a.index) + 1;
  if (a.index < 1 || entry >= top_stack_index) Report_local_outside_frame(a.index);
  return entry;
}

// Read and write the entry a stack address names.
inline void Get_stack(data_type* out, const stack_addr_type* a) { *out = stack[Resolve_stack_addr(*a)]; }
inline void Set_stack(stack_addr_type a, data_type data) { stack[Resolve_stack_addr(a)] = data; }

// The record of stack index s, or null for an index outside the stack in use.
inline data_type* Stack_record(long s) { return s >= 1 && s + 2 < top_stack_index ? &stack[s + 2] : nullptr; }

// Read and write local l of the current frame.
void Get_local_stack(data_type* out, long l);
void Set_local_stack(long l, data_type data);

// Read and write the entry of stack index s, whatever frame is current.
void Get_global_stack(data_type* out, long s);
void Set_global_stack(long s, data_type data);

// The stack index of the entry a stack address names.
inline long Stack_addr_to_index(stack_addr_type a) { return Resolve_stack_addr(a) - 2; }

// The stack index of local l of the current frame.
long Local_index_to_global(long l);

// Marks for the collector every handle and memref the stack holds, from the first global to the top.
void Touch_stack();
