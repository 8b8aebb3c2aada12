// Marking: setting or clearing the used mark of every declaration that a subtree reaches.
//
// A declaration is marked through its attributes: one without attributes, a null_decl and a null pointer
// are left alone, and one already marked as asked stops the walk (so cycles end). Marking a declaration
// marks the declaration its attributes refer to, its parts and, while the native-call census runs, records
// the native code it declares. Statements and expressions mark every node they hold, owned or shared, and
// the declarations of the types and codes they name; a break or continue does not walk back into its loop,
// and a dimension and the open index linked to it are each reached through their own list.
#pragma once

#include "program/forward.h"

void Mark_decl(decl_type* decl, bool used);
void Mark_decls(decl_type* list, bool used);
void Mark_data_decl(const data_decl_type* data, bool used);

// Marks a code's declarations and statements, then its class.
void Mark_code(const code_type* code, bool used);

// Marks the declaration of a code.
void Mark_code_decl(const code_type* code, bool used);

// Marks a type's parts: a struct's base, fields and copier; a class's parent and interfaces (through their
// declarations), members, base, fields, copier, static members and static statements.
void Mark_type(const type_type* type, bool used);
void Mark_types(const type_type* list, bool used);

// Marks the declaration of a type, or of every type of a list.
void Mark_type_decl(const type_type* type, bool used);
void Mark_type_decls(const type_type* list, bool used);

// Marks the declaration of an interface reference's type, or of every reference of a list.
void Mark_type_ref(const type_reference_type* ref, bool used);
void Mark_type_refs(const type_reference_type* list, bool used);

void Mark_stmt(const stmt_type* stmt, bool used);
void Mark_stmts(const stmt_type* list, bool used);
void Mark_expr(const expr_type* expr, bool used);
void Mark_exprs(const expr_type* list, bool used);
void Mark_instruct(const instruct_type* instruct, bool used);
void Mark_array_bounds(const array_bounds_type* bounds, bool used);
void Mark_array_bounds_list(const array_bounds_list_type* list, bool used);
void Mark_array_index(const array_index_type* index, bool used);
void Mark_array_index_list(const array_index_list_type* list, bool used);
void Mark_array_subrange(const array_subrange_type* subrange, bool used);

// Marks a declaration that is not a null_decl or code_decl and whose attributes are flagged native.
void Mark_native_decl(decl_type* decl, bool used);
void Mark_native_decls(decl_type* list, bool used);

// Sets the used mark of one attributes record, or of a chain of them (linked through next).
void Mark_decl_attributes(decl_attributes_type* attributes, bool used);
void Mark_decls_attributes(decl_attributes_type* attributes, bool used);

// Marks the declaration that expression attributes name, and the one its attributes refer to.
void Mark_expr_attributes(const expr_attributes_type* attributes, bool used);
