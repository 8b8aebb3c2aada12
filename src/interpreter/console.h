// Console instructions: the typed writes and reads of a built-in statement.
#pragma once

#include <cstdint>

#include "program/forward.h"

// Executes one instruction: writes the value of its expression, reads into the variable its expression
// refers to, or ends a line.
void Exec_instruct(instruct_type* instruct);

// A new string holding text, owning one reference: a char row array from 1, or nil for the empty text.
int32_t New_string(const char* text);
