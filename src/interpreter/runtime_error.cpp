// The run-time error report: position of the failing statement, the recent callers and the message.
//
// The callers are read from the ring of the last kCallStackSize calls, most recent first; the outermost
// call of the chain is never listed, so at most kCallStackSize - 1 "called from" lines appear.
#include "interpreter/runtime_error.h"

#include <algorithm>
#include <string>

#include "foundation/console.h"
#include "foundation/exit.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/stmts.h"
#include "program/codes.h"
#include "program/syntax_trees.h"
#include "program/types.h"

stmt_type* current_stmt_ptr = nullptr;
code_type* current_code_ptr = nullptr;
decl_type* current_decl_ptr = nullptr;
call_record_type call_stack[kCallStackSize];
int32_t call_stack_height = 0;

namespace {

// Appends " of "include"" for a declaration with a debug record; true when it has one.
bool Append_include(std::string* text, const decl_type* decl) {
  const decl_info_type* info = decl ? decl->decl_info : nullptr;
  if (!info) return false;
  std::string include;
  Get_include(&include, info->include_index);
  *text += " of \"" + include + "\"";
  return true;
}

// Appends the line of the failing statement, its include file and its declaration's name.
void Append_position(std::string* text) {
  *text += "Error at line #" + std::to_string(current_stmt_ptr->stmt_info->line);
  if (current_code_ptr) current_decl_ptr = current_code_ptr->decl;
  if (!Append_include(text, current_decl_ptr)) return;
  if (!current_decl_ptr->decl_info->attributes) return;
  std::string name;
  Get_decl_attributes_name(&name, current_decl_ptr->decl_info->attributes);
  *text += " in \"" + name + "\"";
}

// Appends one "called from" line for a ring entry.
void Append_caller(std::string* text, const call_record_type& call) {
  if (call.stmt && call.stmt->stmt_info) {
    *text += "\ncalled from line #" + std::to_string(call.stmt->stmt_info->line);
  }
  if (!call.code || !Append_include(text, call.code->decl)) return;
  if (!call.code->decl->decl_info->attributes) return;
  std::string name;
  Get_method_name(&name, call.code);
  *text += " in \"" + name + "\"";
}

// Appends the recent callers, most recent first, leaving out the outermost call of the ring.
void Append_callers(std::string* text) {
  int32_t count = std::min(call_stack_height, kCallStackSize);
  for (int32_t i = 1; i < count; i++) {
    int32_t slot = ((call_stack_height - i) % kCallStackSize + kCallStackSize) % kCallStackSize;
    Append_caller(text, call_stack[slot]);
  }
}

}  // namespace

void Init_interpreter_position() {
  current_stmt_ptr = nullptr;
  current_code_ptr = nullptr;
  current_decl_ptr = nullptr;
  std::fill(std::begin(call_stack), std::end(call_stack), call_record_type{});
  call_stack_height = 0;
}

void Runtime_error(const char* message) {
  std::string text = "Stopped!\n";
  if (current_stmt_ptr && current_stmt_ptr->stmt_info) {
    Append_position(&text);
    Append_callers(&text);
    text += ".\n";
  }
  text += message;
  text += "\n";
  OVPrintf("%s", text.c_str());
  OVExit(-1);
}
