// The control-flow state of statement execution and its reset.
#include "host/check_events.h"
#include "host/host_stop.h"
#include "interpreter/array_assignments.h"
#include "interpreter/function_kernels.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"

// Holds the pending jumps of the statement walk, the loops they aim at and the hook that polls
// events, and puts them back to their starting state.
bool returning_from = false;
bool breaking_out = false;
bool continuing_on = false;
stmt_type* loop_break_ptr = nullptr;
stmt_type* continue_break_ptr = nullptr;
int32_t event_counter = 1;
void (*event_check)() = Check_events_and_stop;

void Check_events_and_stop() {
  CheckEvents();
  Is_window_valid();
}

void Init_exec_stmts() {
  current_stmt_ptr = nullptr;
  loop_break_ptr = nullptr;
  continue_break_ptr = nullptr;
  breaking_out = false;
  continuing_on = false;
  // Kernels are found by code address and point into statement trees, so any kept past this reset
  // could be matched to another body at a reused address.
  Clear_function_kernels();
  Release_held_array_bases();
}

void Init_event_counter() {
  event_counter = 1;
  event_check = Check_events_and_stop;
}
