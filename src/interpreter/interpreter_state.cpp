// The interpreter state that the statement walk, the evaluators and the method calls share.
#include "interpreter/interpret.h"

#include "interpreter/runtime_error.h"

bool returning_from = false;
bool breaking_out = false;
bool continuing_on = false;
stmt_type* loop_break_ptr = nullptr;
stmt_type* continue_break_ptr = nullptr;
int32_t event_counter = 1;
int32_t object_decl_count = 0;
int32_t picture_decl_count = 0;
bool g_bCanProcessStandardArguments = false;
bool s_bFirstProcedure = true;

void Init_exec_stmts() {
  current_stmt_ptr = nullptr;
  loop_break_ptr = nullptr;
  continue_break_ptr = nullptr;
  breaking_out = false;
  continuing_on = false;
}
