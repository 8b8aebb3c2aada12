// Copier statements of structs and classes, and the makers of assignments and field expressions.
#include "program/copiers.h"

#include "program/clone.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/type_attributes.h"
#include "program/types.h"

namespace {

stmt_type* New_assign(stmt_kind_type kind, expr_type* lhs, expr_type* rhs) {
  stmt_type* stmt = New_stmt(kind);
  stmt->assign.lhs = lhs;
  stmt->assign.rhs = rhs;
  return stmt;
}

// The field identifier that a field declaration's var_expr (a field expression) holds; null, after error
// type 17, when the declaration is not a field.
const expr_type* Field_identifier(const decl_type* field) {
  const expr_type* var_expr = field->data.var_expr;
  if (var_expr && (var_expr->kind == field_deref || var_expr->kind == field_offset)) return var_expr->access.field;
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

// A field expression of the copier's lhs or rhs base.
expr_type* Field_of(const expr_type* identifier, expr_type* base, const type_type* type) {
  expr_type* field = Clone_expr(identifier, true);
  return type->is_static ? New_static_field_expr(field, base) : New_field_expr(field, base);
}

// Whether a static struct field's type is a class whose instances no copier copies.
bool Uncopyable(const type_type* type) {
  if (!type || type->kind != class_type) return false;
  const type_type* copied = Copier_class(type);
  return !copied || !copied->copyable;
}

// The assignment of one field from rhs to lhs, by the field declaration's kind.
stmt_type* New_field_assign(const decl_type* field, expr_type* lhs, expr_type* rhs) {
  switch (field->kind) {
    case boolean_decl:
    case char_decl:
    case byte_decl:
    case short_decl:
    case integer_decl:
    case long_decl:
    case scalar_decl:
    case double_decl:
    case complex_decl:
    case vector_decl:
      return New_prim_assign(lhs, rhs, type_kind_type(field->kind - boolean_decl + type_boolean));
    case array_decl:
    case code_array_decl:
      return New_array_ptr_assign(lhs, rhs);
    case struct_decl:
      return New_struct_ptr_assign(lhs, rhs);
    case reference_decl:
    case code_reference_decl:
      return New_reference_assign(lhs, rhs);
    case code_decl:
      return New_proto_assign(lhs, rhs, 1);
    case static_struct_decl:
      return New_struct_assign(lhs, rhs, field->static_type);
    case null_decl:
    case type_decl:
      break;
  }
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

// Whether a field takes part in copying: not a type or null declaration, nor a static struct of a class
// that is not copyable.
bool Copied_field(const decl_type* field) {
  if (field->kind == null_decl || field->kind == type_decl) return false;
  return field->kind != static_struct_decl || !Uncopyable(field->static_type);
}

// Whether every copied field is a data declaration whose var_expr is a field expression; error type 17 for
// the first that is not.
bool Valid_fields(const decl_type* fields) {
  for (; fields; fields = fields->next) {
    if (!data_decl_set.In(fields->kind) && fields->kind != null_decl && fields->kind != type_decl) {
      Bad_case(__FILE__, __LINE__);
      return false;
    }
    if (Copied_field(fields) && !Field_identifier(fields)) return false;
  }
  return true;
}

// Appends the assignments of a list of field declarations to the copier's field statements.
void Add_field_assigns(stmt_type* copier, const decl_type* fields, const type_type* type) {
  stmt_type** tail = &copier->base_assign.field_stmts;
  while (*tail) tail = &(*tail)->next;
  for (; fields; fields = fields->next) {
    if (!Copied_field(fields)) continue;
    const expr_type* identifier = Field_identifier(fields);
    expr_type* lhs = Field_of(identifier, copier->base_assign.lhs, type);
    expr_type* rhs = Field_of(identifier, copier->base_assign.rhs, type);
    *tail = New_field_assign(fields, lhs, rhs);
    tail = &(*tail)->next;
  }
}

// The scope level of the declaration that an assignment's target names; 0 when it names none.
int32_t Target_level(const expr_type* lhs) {
  const expr_attributes_type* attributes = Get_expr_attributes(lhs);
  return attributes && attributes->decl_attributes ? attributes->decl_attributes->scope_level : 0;
}

}  // namespace

stmt_type* New_struct_base_assign(type_type* type) {
  if (type->kind != struct_type && type->kind != class_type) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  if (type->kind == class_type && !type->copyable) return nullptr;
  if (!Valid_fields(type->fields) || (type->kind == class_type && !Valid_fields(type->more_fields))) return nullptr;
  stmt_type* copier = New_stmt(struct_base_assign);
  Make_struct_assign_bases(copier, type);
  const type_type* parent = type->kind == class_type ? Copier_class(type->parent) : nullptr;
  if (parent && parent->copyable) copier->base_assign.parent_copier = Get_type_copier(parent);
  Add_field_assigns(copier, type->fields, type);
  if (type->kind == class_type) Add_field_assigns(copier, type->more_fields, type);
  return copier;
}

const type_type* Copier_class(const type_type* type) {
  if (!type || type->kind != class_type) return type;
  while (type && !type->copyable && !type->fields && !type->more_fields) type = type->parent;
  return type;
}

void Make_struct_assign_bases(stmt_type* stmt, const type_type* type) {
  const expr_kind_type base = type->is_static ? static_struct_base : struct_base;
  stmt->base_assign.lhs = New_expr(base);
  stmt->base_assign.rhs = New_expr(base);
}

stmt_type* New_prim_assign(expr_type* lhs, expr_type* rhs, type_kind_type kind) {
  stmt_kind_type assign = Prim_assign_kind(kind);
  return assign == null_stmt ? nullptr : New_assign(assign, lhs, rhs);
}

stmt_type* New_array_ptr_assign(expr_type* lhs, expr_type* rhs) { return New_assign(array_ptr_assign, lhs, rhs); }

stmt_type* New_struct_ptr_assign(expr_type* lhs, expr_type* rhs) { return New_assign(struct_ptr_assign, lhs, rhs); }

stmt_type* New_reference_assign(expr_type* lhs, expr_type* rhs) { return New_assign(reference_assign, lhs, rhs); }

stmt_type* New_proto_assign(expr_type* lhs, expr_type* rhs, int32_t level) {
  stmt_type* stmt = New_assign(proto_assign, lhs, rhs);
  stmt->assign.level = level;
  return stmt;
}

stmt_type* New_struct_assign(expr_type* lhs, expr_type* rhs, type_type* struct_type) {
  stmt_type* stmt = New_stmt(::struct_assign);
  stmt->struct_copy.lhs = lhs;
  stmt->struct_copy.rhs = rhs;
  stmt->struct_copy.struct_type = struct_type;
  return stmt;
}

expr_type* New_field_expr(expr_type* field, expr_type* base) {
  expr_type* expr = New_expr(field_deref);
  expr->access.struct_expr = base;
  expr->access.field = field;
  return expr;
}

expr_type* New_static_field_expr(expr_type* field, expr_type* base) {
  expr_type* expr = New_expr(field_offset);
  expr->access.struct_expr = base;
  expr->access.field = field;
  return expr;
}

stmt_type* New_type_assign(expr_type* lhs, expr_type* rhs, type_attributes_type* type) {
  type = Unalias_type_attributes(type);
  if (type && primitive_type_kinds.In(type->kind)) return New_prim_assign(lhs, rhs, type->kind);
  switch (type ? type->kind : type_error) {
    case type_enum:
      return New_assign(integer_assign, lhs, rhs);
    case type_array:
      return New_array_ptr_assign(lhs, rhs);
    case type_struct:
    case type_class:
      return New_struct_ptr_assign(lhs, rhs);
    case type_code:
      return New_proto_assign(lhs, rhs, Target_level(lhs));
    case type_reference:
      return New_reference_assign(lhs, rhs);
    default:
      break;
  }
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

stmt_kind_type Prim_assign_kind(type_kind_type kind) {
  if (kind >= type_boolean && kind <= type_vector) return stmt_kind_type(kind);
  Bad_case(__FILE__, __LINE__);
  return null_stmt;
}
