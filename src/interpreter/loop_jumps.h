// How a loop takes the pending break, continue and return after its passes.
#pragma once

#include "interpreter/statements.h"

// After a pass: a continue that names this loop is done.
inline void Handle_continue(const stmt_type* loop) {
  if (continuing_on && continue_break_ptr == loop) continuing_on = false;
}

// After the loop: a break that names this loop is done.
inline void Handle_break(const stmt_type* loop) {
  if (breaking_out && loop_break_ptr == loop) breaking_out = false;
}

// Whether a jump or return is pending that ends the loop.
inline bool Jump_pending() { return breaking_out || returning_from || continuing_on; }
