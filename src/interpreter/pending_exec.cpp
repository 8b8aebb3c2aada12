// Least stand-ins for the statement, expression, method-call, declaration and assignment operations that the
// runtime layer calls, until the interpreter proper replaces this file.
#include "foundation/console.h"
#include "foundation/errors.h"
#include "interpreter/addresses.h"
#include "interpreter/array_assignments.h"
#include "interpreter/expressions.h"
#include "interpreter/interpret.h"
#include "interpreter/method_calls.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "program/exprs.h"
#include "program/types.h"

namespace {

void Not_built(const char* operation) {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "%s is not built yet.", operation);
}

// Binds a type's base expression to a struct or object held in a memref.
void Bind_base(type_type* type, int32_t memref) {
  if (type->base_expr && type->base_expr->kind == struct_base) type->base_expr->base.memref = memref;
}

// Field initialisers are statements, which are not built yet: only types without fields are handled.
void Require_no_fields(const type_type* type) {
  if (type->fields || type->more_fields) Not_built("Field initialisation");
}

}  // namespace

void Interpret_stmts(stmt_type* list) {
  if (list) Not_built("Interpret_stmts");
}

void Interpret_stmt(stmt_type*) { Not_built("Interpret_stmt"); }

void Eval_addr(expr_type*) { Not_built("Eval_addr"); }
void Eval_integer(expr_type*) { Not_built("Eval_integer"); }
void Eval_reference(expr_type*) { Not_built("Eval_reference"); }

void Init_struct_fields(int32_t memref, type_type* type) {
  if (type->kind == class_type) Set_memref_type(memref, 1, type);
  for (type_type* level = type; level; level = level->kind == class_type ? level->parent : nullptr) {
    Bind_base(level, memref);
    Require_no_fields(level);
  }
}

void Init_static_struct_fields(addr_type addr, type_type* type) {
  if (type->kind == class_type) Set_addr_type(addr, type);
  Require_no_fields(type);
}

// Traces the call, so that the collector's order of destruction can be seen before destructors run.
void Interpret_abstract_destructor_stmt(code_type*, int32_t memref) {
  OVPrintf("pending destructor call: memref %d\n", memref);
}

void Set_boolean_elements(expr_type*, int32_t, long*) { Not_built("Set_boolean_elements"); }
void Set_char_elements(expr_type*, int32_t, long*) { Not_built("Set_char_elements"); }
void Set_byte_elements(expr_type*, int32_t, long*) { Not_built("Set_byte_elements"); }
void Set_short_elements(expr_type*, int32_t, long*) { Not_built("Set_short_elements"); }
void Set_integer_elements(expr_type*, int32_t, long*) { Not_built("Set_integer_elements"); }
void Set_long_elements(expr_type*, int32_t, long*) { Not_built("Set_long_elements"); }
void Set_scalar_elements(expr_type*, int32_t, long*) { Not_built("Set_scalar_elements"); }
void Set_double_elements(expr_type*, int32_t, long*) { Not_built("Set_double_elements"); }
void Set_complex_elements(expr_type*, int32_t, long*) { Not_built("Set_complex_elements"); }
void Set_vector_elements(expr_type*, int32_t, long*) { Not_built("Set_vector_elements"); }
void Set_array_elements(expr_type*, int32_t, long*) { Not_built("Set_array_elements"); }
void Set_struct_elements(expr_type*, int32_t, long*) { Not_built("Set_struct_elements"); }
void Set_static_struct_elements(expr_type*, int32_t, long*) { Not_built("Set_static_struct_elements"); }
void Set_code_elements(expr_type*, int32_t, long*) { Not_built("Set_code_elements"); }
void Set_reference_elements(expr_type*, int32_t, long*) { Not_built("Set_reference_elements"); }
