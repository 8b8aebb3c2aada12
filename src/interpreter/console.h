// Console instructions: the typed writes and reads of a built-in statement.
#pragma once

#include "program/forward.h"

// Executes one instruction: writes the value of its expression, reads into the variable its expression
// refers to, or ends a line.
void Exec_instruct(instruct_type* instruct);
