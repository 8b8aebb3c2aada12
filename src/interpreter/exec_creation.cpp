// Creation and release statements: dim, new, redim, renew and the implicit frees at the end of a block.
#include <algorithm>
#include <cstdint>

#include "interpreter/addresses.h"
#include "interpreter/array_exprs.h"
#include "interpreter/direct_values.h"
#include "interpreter/exec_internal.h"
#include "interpreter/expressions.h"
#include "interpreter/handles.h"
#include "interpreter/interpret.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

int32_t Array_value(expr_type* e) {
  Eval_array(e);
  return Pop_handle_operand();
}

// Keeps the object whose field an address names reachable while the value for that field is evaluated: a
// call there may drop the object, and a collection destroy it. Release_target undoes Hold_target.
void Hold_target(addr_type a) {
  if (a.kind == memref_addr) Push_memref_operand(a.index);
}

void Release_target(addr_type a) {
  if (a.kind == memref_addr) Pop_memref_operand();
}

// Moves the data entries of an old array that both arrays have into a new one, then gives the old
// handle the new storage and releases the new handle with the old storage. The copy is linear and
// starts past the longer header, so neither header is overwritten.
void Resize_array_storage(int32_t old_handle, int32_t new_handle) {
  int32_t first = std::max(Get_handle_heap_index(old_handle, 1), Get_handle_heap_index(new_handle, 1));
  int32_t last = std::min(Get_handle_size(old_handle), Get_handle_size(new_handle));
  if (last >= first) Copy_handle_data_range(old_handle, new_handle, first, last - first + 1);
  Swap_handles(old_handle, new_handle);
  Free_handle(&new_handle);
}

}  // namespace

void Exec_dim(stmt_type* stmt) {
  addr_type a = Variable_addr(stmt->create.lhs);
  if (Get_addr_handle(a) != 0) Runtime_error("Arrays must be nil before dimensioning.");
  Hold_target(a);
  int32_t h = Array_value(stmt->create.rhs);
  Release_target(a);
  Set_addr_handle(a, h);
  Free_addr(&a);
}

void Exec_new_struct(stmt_type* stmt) {
  addr_type a = Variable_addr(stmt->create.lhs);
  if (Get_addr_memref(a) != 0) Runtime_error("Cannot new an object which is not nil.");
  Hold_target(a);
  Eval_struct(stmt->create.rhs);
  int32_t m = Pop_memref_operand();
  Release_target(a);
  Set_addr_memref(a, m);
  Free_addr(&a);
}

// The variable keeps its handle number, so every holder of the array sees the new storage. A new array
// without elements is the nil array: the variable then releases its array and becomes nil. The old array
// is held while the new bounds are evaluated: a call there may drop it, and a new array then reuse its handle.
void Exec_redim(stmt_type* stmt) {
  addr_type a = Variable_addr(stmt->create.lhs);
  int32_t old_handle = Get_addr_handle(a);
  if (old_handle == 0) Runtime_error("Cannot redimension a nil array.  Use 'dim' instead.");
  Clone_handle(old_handle);
  Hold_target(a);
  int32_t new_handle = Array_value(stmt->create.rhs);
  Release_target(a);
  if (new_handle != 0) {
    Resize_array_storage(old_handle, new_handle);
  } else {
    int32_t held = Get_addr_handle(a);
    Set_addr_handle(a, 0);
    if (held != 0) Free_handle(&held);
  }
  Free_handle(&old_handle);
  Free_addr(&a);
}

// Without a variable, only a garbage collection.
void Exec_renew_struct(stmt_type* stmt) {
  if (!stmt->create.lhs) return Collect_garbage();
  expr_type* creation = stmt->create.rhs;
  Require_operand(creation);
  if (creation->kind != struct_new || !creation->new_struct.type) Bad_case(__FILE__, __LINE__);
  addr_type a = Variable_addr(stmt->create.lhs);
  int32_t m = Get_addr_memref(a);
  Free_addr(&a);
  if (m == 0) Runtime_error("Cannot redimension a nil struct or object.");
  Push_memref_operand(m);  // kept by a collection that an initialiser starts, as a new object is
  Release_memref_handles(m);  // the fields are initialised again: the arrays they held go
  Resize_memref(m, creation->new_struct.type->data_size);
  Init_struct_fields(m, creation->new_struct.type, creation->new_struct.init_stmt);
  Pop_memref_operand();
}

void Exec_implicit_free_array(stmt_type* stmt) {
  addr_type a = Variable_addr(stmt->implicit_free.var_expr);
  int32_t h = Get_addr_handle(a);
  if (h != 0) {
    Free_handle(&h);
    Set_addr_handle(a, 0);
  }
  Free_addr(&a);
}

void Exec_implicit_free_struct(stmt_type* stmt) {
  expr_type* variable = stmt->implicit_free.var_expr;
  int32_t s;
  if (direct_evaluation && variable && Frame_variable_index(variable, &s)) {
    // A global or a local of the frame that holds a memref record, the receiver or struct local freed as a
    // call ends, cleared in place as below.
    data_type* record = Stack_record(s);
    if (record && record->kind == memref_kind) {
      Cache_stack_index(s);
      if (record->value.word != 0) *record = Memref_to_data(0);
      return;
    }
  }
  addr_type a = Variable_addr(variable);
  const data_type* record = a.kind == stack_addr ? Stack_record(a.index) : nullptr;
  int32_t m = record && record->kind == memref_kind ? record->value.word : Get_addr_memref(a);
  if (m != 0) {
    Free_memref(&m);
    if (a.kind == stack_addr && a.index != 0) {
      Store_stack_record(a.index, Memref_to_data(0));  // a destructor may have moved the stack
    } else {
      Set_addr_memref(a, 0);
    }
  }
  Free_addr(&a);
}

void Exec_implicit_free_reference(stmt_type* stmt) {
  addr_type a = Variable_addr(stmt->implicit_free.var_expr);
  addr_type held = Get_addr_addr(a);
  Free_addr(&held);
  Set_addr_stack_index(a, 0);
  Free_addr(&a);
}
