// Method calls and dispatch.
#pragma once

#include <cstdint>

#include "program/forward.h"

// Runs one method call statement (kinds 88-91) and returns the code running after it.
code_type* Interpret_method_stmt(stmt_type* stmt);

// Runs a class's destructor on an object: the entry the garbage collector uses. It leaves both stacks as
// it found them and may allocate.
void Interpret_abstract_destructor_stmt(code_type* destructor, int32_t memref);
