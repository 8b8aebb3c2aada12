// Least stand-ins for the declaration, method-call and console operations that the runtime layer and the
// statement walk call, until the interpreter proper replaces this file.
#include "foundation/console.h"
#include "foundation/errors.h"
#include "interpreter/addresses.h"
#include "interpreter/console.h"
#include "interpreter/interpret.h"
#include "interpreter/method_calls.h"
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

// An empty declaration list needs nothing.
void Interpret_decls(decl_type* list) {
  if (list) Not_built("Interpret_decls");
}

void Free_method_params(decl_type*) { Not_built("Free_method_params"); }

code_type* Interpret_method_stmt(stmt_type*) {
  Not_built("Interpret_method_stmt");
  return nullptr;
}

void Exec_instruct(instruct_type*) { Not_built("Exec_instruct"); }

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

