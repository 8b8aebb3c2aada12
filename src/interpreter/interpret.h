// The interpreter's entry, the declaration passes and the initialisation of struct and object fields.
#pragma once

#include <cstdint>

#include "program/addrs.h"
#include "program/forward.h"

// Initialises the fields of a struct or object held in memref m: an object's type goes into field 1, then
// the fields of its class and of each ancestor in turn.
void Init_struct_fields(int32_t memref, type_type* type);

// The same for a struct or object held in consecutive entries from an address.
void Init_static_struct_fields(addr_type addr, type_type* type);
