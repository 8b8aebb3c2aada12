// Struct assignments: the copier statement of a struct or class, run on the destination and the source.
//
// A copier's two base expressions hold, while it runs, the instances it copies between: a memref for a
// struct_base, an address for a static_struct_base (an instance held in consecutive entries).
#include <cstdint>

#include "interpreter/addresses.h"
#include "interpreter/array_assignments.h"
#include "interpreter/array_exprs.h"
#include "interpreter/expressions.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_stack.h"
#include "interpreter/operand_stack.h"
#include "interpreter/statements.h"
#include "program/copiers.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

void Check_base(const expr_type* base) {
  if (!base || (base->kind != struct_base && base->kind != static_struct_base)) Bad_case(__FILE__, __LINE__);
}

// Pushes a source instance as its base takes it: a memref, or the instance's address.
void Eval_source(const expr_type* base, expr_type* source) {
  if (base->kind == struct_base) return Eval_struct(source);
  Eval_addr(source);
}

// Pops a source instance into its base.
void Bind_source(expr_type* base) {
  if (base->kind == struct_base) {
    base->base.memref = Pop_memref_operand();
  } else {
    base->static_base.addr = Pop_addr_operand();
  }
}

// Pops a destination's address into its base: a memref base takes the memref held there.
void Bind_destination(expr_type* base) {
  addr_type a = Pop_addr_operand();
  if (base->kind == static_struct_base) {
    base->static_base.addr = a;
    return;
  }
  base->base.memref = Get_addr_memref(a);
  Free_addr(&a);
}

void Release_base(expr_type* base) {
  if (base->kind == struct_base) return Free_memref(&base->base.memref);
  Free_addr(&base->static_base.addr);
}

// A parent copier's base takes the instance of the child copier's base of the same kind.
void Share_base(expr_type* to, const expr_type* from) {
  Check_base(to);
  if (to->kind != from->kind) Bad_case(__FILE__, __LINE__);
  if (to->kind == struct_base) {
    to->base.memref = from->base.memref;
  } else {
    to->static_base.addr = from->static_base.addr;
  }
}

// A copy of an instance without fields: both sides are evaluated as a copier would take them, and released.
void Exec_fieldless_assign(const stmt_type* stmt) {
  Eval_addr(stmt->struct_copy.lhs);
  if (stmt->struct_copy.struct_type->is_static) {
    Eval_addr(stmt->struct_copy.rhs);
    addr_type source = Pop_addr_operand();
    Free_addr(&source);
  } else {
    Eval_struct(stmt->struct_copy.rhs);
    int32_t source = Pop_memref_operand();
    Free_memref(&source);
  }
  addr_type destination = Pop_addr_operand();
  Free_addr(&destination);
}

}  // namespace

// Both sides are evaluated before either is bound, and stay on the operand stack meanwhile, so that a call
// in the source can neither rebind the copier nor lose the destination to a collection.
void Exec_struct_assign(stmt_type* stmt) {
  Check_native_stack();  // a type that holds itself copies itself without end
  Require_operand(stmt->struct_copy.struct_type);
  const type_type* copied = Copier_class(stmt->struct_copy.struct_type);
  if (!copied) return Exec_fieldless_assign(stmt);
  stmt_type* copier = Get_type_copier(copied);
  if (!copier || copier->kind != struct_base_assign) Bad_case(__FILE__, __LINE__);
  expr_type* lhs_base = copier->base_assign.lhs;
  expr_type* rhs_base = copier->base_assign.rhs;
  Check_base(lhs_base);
  Check_base(rhs_base);
  Eval_addr(stmt->struct_copy.lhs);
  Eval_source(rhs_base, stmt->struct_copy.rhs);
  Bind_source(rhs_base);
  Bind_destination(lhs_base);
  Interpret_stmt(copier);
  Release_base(lhs_base);
  Release_base(rhs_base);
}

void Exec_struct_base_assign(stmt_type* stmt) {
  base_assign_operands_type& copy = stmt->base_assign;
  Check_base(copy.lhs);
  Check_base(copy.rhs);
  if (stmt_type* parent = copy.parent_copier) {
    if (parent->kind != struct_base_assign) Bad_case(__FILE__, __LINE__);
    Share_base(parent->base_assign.lhs, copy.lhs);
    Share_base(parent->base_assign.rhs, copy.rhs);
    Interpret_stmt(parent);
  }
  Interpret_stmts(copy.field_stmts);
}
