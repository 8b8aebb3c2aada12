// Expression and statement attributes on their active lists, and the shared primitive value attributes.
#include "program/expr_attributes.h"

#include <iterator>

#include "foundation/console.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/model_support.h"
#include "program/type_attributes.h"

// Keeps what is known about expressions and statements in records on two doubly linked active
// lists, each with a head, a tail and a count of live records. Creating a record appends it at the
// tail, and freeing one unlinks it first. Expression records then go to a free list for reuse,
// while statement records have no such list. The shared primitive value attributes are ordinary
// records on the expression list, so emptying or freeing that list also clears the pointers to
// them, and Init_prim_value_attributes has to run again before they can be used.
expr_attributes_type* active_expr_attributes_list = nullptr;
expr_attributes_type* last_active_expr_attributes_ptr = nullptr;
stmt_attributes_type* active_stmt_attributes_list = nullptr;
stmt_attributes_type* last_active_stmt_attributes_ptr = nullptr;

namespace {

int32_t s_ExprAttributesCount = 0;                     // expression attributes alive
int32_t s_StmtAttributesCount = 0;                     // statement attributes alive
expr_attributes_type* s_ExprAttributesFree = nullptr;  // recycled expression attributes, linked through next

// The shared value attributes by primitive kind (slot 0 typeless), and those of the string types.
expr_attributes_type* s_PrimValues[type_vector + 1];
expr_attributes_type* s_StringValue;
expr_attributes_type* s_StringArrayValue;

// Indexed by kind, so the order must follow expr_attributes_kind_type.
const char* const kExprAttributesNames[] = {"variable_attributes", "value_attributes"};
static_assert(std::size(kExprAttributesNames) == kExprAttributesKinds, "one name per attributes kind");

// Clears only the pointers. The records themselves belong to the active list, and a slot left set
// would outlive its record.
void Forget_prim_values() {
  for (expr_attributes_type*& value : s_PrimValues) value = nullptr;
  s_StringValue = s_StringArrayValue = nullptr;
}

}  // namespace

void Init_exprs_attributes() {
  Detach_active(&active_expr_attributes_list, &last_active_expr_attributes_ptr);
  Release_records(&s_ExprAttributesFree, &expr_attributes_type::next);
  s_ExprAttributesCount = 0;
  Forget_prim_values();
}

void Free_exprs_attributes() {
  Free_active_list(&active_expr_attributes_list, &last_active_expr_attributes_ptr);
  // Recycled records are no longer on the active list, so they need this separate release.
  Release_records(&s_ExprAttributesFree, &expr_attributes_type::next);
  s_ExprAttributesCount = 0;
  Forget_prim_values();
}

expr_attributes_type* New_expr_attributes(expr_attributes_kind_type kind) {
  if (kind < 0 || kind >= kExprAttributesKinds) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  expr_attributes_type* attributes = Take_counted(&s_ExprAttributesFree, &s_ExprAttributesCount);
  attributes->kind = kind;
  Append_active(&active_expr_attributes_list, &last_active_expr_attributes_ptr, attributes);
  return attributes;
}

expr_attributes_type* New_variable_expr_attributes(decl_attributes_type* decl_attributes) {
  expr_attributes_type* attributes = New_expr_attributes(variable_attributes);
  attributes->decl_attributes = decl_attributes;
  // Without a declaration there is nothing to read the types or dimensions from, so the record
  // goes back with only its kind and links set up.
  if (!decl_attributes) return attributes;
  // Both forms are kept: Get_expr_attributes_name names value attributes by the declared type,
  // while type has the aliases removed.
  attributes->declared_type = decl_attributes->type;
  attributes->type = Unalias_type_attributes(decl_attributes->type);
  attributes->dims = decl_attributes->dims;
  decl_attributes->used = true;
  return attributes;
}

expr_attributes_type* New_value_expr_attributes(type_attributes_type* type) {
  expr_attributes_type* attributes = New_expr_attributes(value_attributes);
  attributes->declared_type = type;
  attributes->type = Unalias_type_attributes(type);
  // The type may be null here: Init_prim_value_attributes passes null to make the typeless record.
  attributes->dims = Get_data_abs_dims(type);
  return attributes;
}

expr_attributes_type* Copy_expr_attributes(const expr_attributes_type* attributes) {
  if (!attributes) return nullptr;
  expr_attributes_type* copy = New_expr_attributes(attributes->kind);
  // The whole-record assignment below also overwrites the links, so the copy's own are put back.
  // With A and B on the list, copying A appends the copy after B, so its prev must stay B and its
  // next null; A's links would give null and B.
  expr_attributes_type* prev = copy->prev;
  *copy = *attributes;
  copy->prev = prev;
  copy->next = nullptr;
  return copy;
}

void Free_expr_attributes(expr_attributes_type** attributes) {
  expr_attributes_type* freed = *attributes;
  if (!freed) return;
  // Must come before Recycle, because the free list reuses the next field that the active list
  // still needs.
  Unlink_active(&active_expr_attributes_list, &last_active_expr_attributes_ptr, freed);
  Recycle(attributes, &s_ExprAttributesFree, &s_ExprAttributesCount);
}

// Counts the shared value attributes too, since they are made through New_expr_attributes.
int32_t Expr_attributes_count() { return s_ExprAttributesCount; }

void Get_expr_attributes_name(std::string* name, const expr_attributes_type* attributes) {
  if (!attributes) {
    name->assign(1, '?');
  } else if (attributes->kind == variable_attributes) {
    Get_decl_attributes_name(name, attributes->decl_attributes);
  } else {
    Get_type_attributes_name(name, attributes->declared_type);
  }
}

void Write_active_expr_attributes() {
  std::string name;
  int position = 0;
  for (const expr_attributes_type* attributes = active_expr_attributes_list; attributes;
       attributes = attributes->next) {
    // Counts before the filter, so the number is the place on the list: if only the second of two
    // records has declaration attributes, the one line printed starts with "2)".
    ++position;
    if (!attributes->decl_attributes) continue;
    Get_expr_attributes_name(&name, attributes);
    OVPrintf("%d) %s\n", position, name.c_str());
  }
}

void Write_expr_attributes_kind(expr_attributes_kind_type kind) {
  Write_kind_name(kExprAttributesNames, kExprAttributesKinds, kind);
}

void Init_prim_value_attributes() {
  s_PrimValues[type_error] = New_value_expr_attributes(nullptr);
  for (int kind = type_boolean; kind <= type_vector; ++kind)
    s_PrimValues[kind] = New_value_expr_attributes(Get_prim_type_attributes(type_kind_type(kind)));
  s_StringValue = New_value_expr_attributes(Get_string_type_attributes());
  s_StringArrayValue = New_value_expr_attributes(Get_string_array_type_attributes());
}

expr_attributes_type* Get_prim_value_attributes(type_kind_type kind) {
  if (kind < type_error || kind > type_vector) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  // Hands out the shared record itself, not a copy. Callers must not free it: Free_expr_attributes
  // clears only the caller's pointer, and this slot would still point to the recycled record. Use
  // Copy_expr_attributes for a record to change.
  return s_PrimValues[kind];
}

void Init_stmts_attributes() {
  Detach_active(&active_stmt_attributes_list, &last_active_stmt_attributes_ptr);
  s_StmtAttributesCount = 0;
}

void Free_stmts_attributes() {
  Free_active_list(&active_stmt_attributes_list, &last_active_stmt_attributes_ptr);
  s_StmtAttributesCount = 0;
}

stmt_attributes_type* New_stmt_attributes(decl_attributes_type* decl_attributes) {
  auto* attributes = Allocate_record<stmt_attributes_type>();
  ++s_StmtAttributesCount;
  attributes->decl_attributes = decl_attributes;
  Append_active(&active_stmt_attributes_list, &last_active_stmt_attributes_ptr, attributes);
  return attributes;
}

stmt_attributes_type* Copy_stmt_attributes(const stmt_attributes_type* attributes) {
  if (!attributes) return nullptr;
  // Copies field by field, so the links set by New_stmt_attributes stay intact; a field added to
  // the record must be added here as well.
  stmt_attributes_type* copy = New_stmt_attributes(attributes->decl_attributes);
  copy->stmt = attributes->stmt;
  copy->spare = attributes->spare;
  return copy;
}

void Free_stmt_attributes(stmt_attributes_type** attributes) {
  stmt_attributes_type* freed = *attributes;
  if (!freed) return;
  // Unlinking reads the record's neighbours, so it has to happen while the record still exists.
  Unlink_active(&active_stmt_attributes_list, &last_active_stmt_attributes_ptr, freed);
  Free_counted(attributes, &s_StmtAttributesCount);
}

int32_t Stmt_attributes_count() { return s_StmtAttributesCount; }
