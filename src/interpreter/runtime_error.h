// The interpreter's position (statement, code, declaration, recent calls) and the report with which an
// error of the applet's own program ends the run.
#pragma once

#include <cstdint>

#include "program/forward.h"

// The number of recent method calls the call record keeps.
constexpr int32_t kCallStackSize = 16;

// One method call of the ring.
struct call_record_type {
  stmt_type* stmt;  // the calling statement
  code_type* code;  // the code that was running when the call was made; null at global level
};

// The last statement entered that carries a source position; null at start.
extern stmt_type* current_stmt_ptr;

// The code now running; null while the global declarations and the main statements run.
extern code_type* current_code_ptr;

// The declaration now being interpreted; Runtime_error sets it from the running code.
extern decl_type* current_decl_ptr;

// The most recent method calls: call number n is written at n modulo kCallStackSize.
extern call_record_type call_stack[kCallStackSize];

// The number of method calls now active.
extern int32_t call_stack_height;

// Clears the position and the call record, as at the start of a run.
void Init_interpreter_position();

// Prints the "Stopped!" report with the position, the recent callers and the message on standard output,
// and ends the run with OVExit(-1).
[[noreturn]] void Runtime_error(const char* message);
