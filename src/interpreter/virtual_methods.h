// The class of an object and the method that a virtual call selects from its dispatch table, read in line.
#pragma once

#include <cstdint>

#include "interpreter/memrefs.h"
#include "interpreter/typed_access.h"
#include "program/codes.h"
#include "program/types.h"

// The class of an object in use, read straight from its first field when that holds a type, else as
// Get_memref_type reads it (which reports what is wrong).
inline const type_type* Object_type(int32_t m) {
  if (m > 0 && m < MaxMemrefs && memrefs[m].size >= 1 && memrefs[m].data[0].kind == type_kind) {
    return memrefs[m].data[0].value.type;
  }
  return Get_memref_type(m, 1);
}

// The code in slot index of a class's dispatch table; an empty slot is an internal error.
code_type* Method_in_slot(const type_type* type, int32_t index);

// The method of an object's class in the dispatch-table slot of the named method.
inline code_type* Virtual_method(const code_type* named, int32_t memref) {
  const type_type* type = Object_type(memref);
  int32_t index = named->method_index;
  code_type* code = Get_virtual_method(type ? type->dispatch_table : nullptr, index);
  return code ? code : Method_in_slot(type, index);
}
