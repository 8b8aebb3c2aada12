// Address constructors, conversions and arithmetic.
#include "program/addrs.h"

#include "foundation/errors.h"
#include "program/model_support.h"

namespace {

// Builds, takes apart, moves and compares small tagged addresses, purely as values: no storage is
// looked up, so a handle, memref or index is carried as given. The kind decides which fields
// count. Stack and heap addresses use index alone, while handle and memref addresses name the
// storage by index and the entry by offset. Conversions back to a number check the kind first and
// report a mismatch.
addr_type Make_addr(addr_kind_type kind, int32_t index, int32_t offset) { return addr_type{kind, index, offset}; }

// Reports a conversion of an address of the wrong kind: error type 10 with the conversion's text.
int32_t Conversion_error(const char* text, int line) {
  // The line is passed in from the conversion that failed, so the report points there and not at
  // this helper.
  OVError(kErrInternal, 0, __FILE__, line, "%s", text);
  return 0;
}

// The handle or memref of an address of that kind, with its offset; another kind is a conversion error.
int32_t Storage_and_offset(addr_type addr, addr_kind_type kind, int32_t* offset, const char* text, int line) {
  *offset = 0;
  // The offset is already 0 at this point, so a failed conversion never leaves the caller with an
  // old one.
  if (addr.kind != kind) return Conversion_error(text, line);
  *offset = addr.offset;
  return addr.index;
}

// n added with 32-bit wrap-around, so that a corrupt offset cannot overflow.
int32_t Wrapping_add(int32_t a, int32_t n) { return int32_t(uint32_t(a) + uint32_t(n)); }

}  // namespace

void Init_addr(addr_type* addr, addr_kind_type kind) {
  switch (kind) {
    case stack_addr:
    case heap_addr:
      addr->kind = kind;
      // The offset keeps its old value for these kinds; Equal_addrs and Get_offset_addr don't look
      // at it.
      addr->index = 0;
      return;
    case handle_addr:
    case memref_addr:
      addr->kind = kind;
      addr->index = 0;
      addr->offset = 0;
      return;
  }
  // Reached only with a value outside the enumeration; the address has not been changed.
  Bad_case(__FILE__, __LINE__);
}

addr_type Stack_index_to_addr(int32_t index) { return Make_addr(stack_addr, index, 0); }
addr_type Heap_index_to_addr(int32_t index) { return Make_addr(heap_addr, index, 0); }
addr_type Handle_to_addr(int32_t handle) { return Make_addr(handle_addr, handle, 0); }
addr_type Memref_to_addr(int32_t memref) { return Make_addr(memref_addr, memref, 0); }
addr_type Handle_addr_to_addr(int32_t handle, int32_t offset) { return Make_addr(handle_addr, handle, offset); }
addr_type Memref_addr_to_addr(int32_t memref, int32_t offset) { return Make_addr(memref_addr, memref, offset); }

int32_t Addr_to_stack_index(addr_type addr) {
  // Index 0 converts to 0 as well, so the result alone can't tell a caller that the conversion
  // failed.
  if (addr.kind == stack_addr) return addr.index;
  return Conversion_error("Cannot convert addr to stack index.", __LINE__);
}

int32_t Addr_to_heap_index(addr_type addr) {
  if (addr.kind == heap_addr) return addr.index;
  return Conversion_error("Cannot convert addr to heap index.", __LINE__);
}

int32_t Addr_to_handle(addr_type addr) {
  if (addr.kind == handle_addr) return addr.index;
  return Conversion_error("Cannot convert addr to handle.", __LINE__);
}

int32_t Addr_to_memref(addr_type addr) {
  if (addr.kind == memref_addr) return addr.index;
  return Conversion_error("Cannot convert addr to memref.", __LINE__);
}

int32_t Addr_to_handle_addr(addr_type addr, int32_t* offset) {
  return Storage_and_offset(addr, handle_addr, offset, "Cannot convert addr to handle heap addr.", __LINE__);
}

int32_t Addr_to_memref_addr(addr_type addr, int32_t* offset) {
  return Storage_and_offset(addr, memref_addr, offset, "Cannot convert addr to memref heap addr.", __LINE__);
}

// Works on its own copy, so the caller's address stays as it was. Moving stack index 10 by 5 gives
// index 15; moving handle 7, offset 3 by -1 gives handle 7, offset 2. The result isn't checked
// against the size of the storage.
addr_type Get_offset_addr(addr_type addr, int32_t n) {
  switch (addr.kind) {
    case stack_addr:
    case heap_addr:
      addr.index = Wrapping_add(addr.index, n);
      return addr;
    case handle_addr:
    case memref_addr:
      addr.offset = Wrapping_add(addr.offset, n);
      return addr;
  }
  Bad_case(__FILE__, __LINE__);
  return addr;
}

bool Equal_addrs(addr_type a, addr_type b) {
  // Comparing kinds first matters because the same number means different things by kind: stack
  // index 5 and heap index 5 are separate entries.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case stack_addr:
    case heap_addr:
      return a.index == b.index;
    case handle_addr:
    case memref_addr:
      return a.index == b.index && a.offset == b.offset;
  }
  Bad_case(__FILE__, __LINE__);
  return false;
}
