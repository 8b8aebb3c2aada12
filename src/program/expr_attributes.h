// Expression and statement attributes, and the shared value attributes of the primitive types.
#pragma once

#include <string>

#include "program/forward.h"

// The kinds of expression attributes.
enum expr_attributes_kind_type : int32_t {
  variable_attributes = 0,  // the expression names a declared variable (decl_attributes)
  value_attributes = 1,     // the expression is a value of a type
};
constexpr int kExprAttributesKinds = 2;

// What is known about an expression's value.
struct expr_attributes_type {
  expr_attributes_type* prev;             // the previous record of the active list
  expr_attributes_type* next;             // the next record of the active list, or of the free list
  expr_type* expr;                        // the expression
  type_attributes_type* declared_type;    // the type as written
  type_attributes_type* type;             // the declared type with aliases removed
  decl_attributes_type* decl_attributes;  // variable attributes: the variable's declaration attributes
  int32_t dims;                           // absolute dimensions
  expr_attributes_kind_type kind;         // the kind
  bool spare_flags[3];                    // cleared for variable attributes; not used by the player
};

// What is known about a statement.
struct stmt_attributes_type {
  stmt_attributes_type* prev;             // the previous record of the active list
  stmt_attributes_type* next;             // the next record of the active list
  stmt_type* stmt;                        // the statement
  decl_attributes_type* decl_attributes;  // the declaration attributes the statement refers to
  int32_t spare;                          // 0; not used by the player
};

// The active lists of expression and statement attributes, in creation order.
extern expr_attributes_type* active_expr_attributes_list;
extern expr_attributes_type* last_active_expr_attributes_ptr;
extern stmt_attributes_type* active_stmt_attributes_list;
extern stmt_attributes_type* last_active_stmt_attributes_ptr;

// Empties the active list, the free list and the counter of expression attributes.
void Init_exprs_attributes();

// Frees every expression attributes record (active and recycled), including the shared value attributes.
void Free_exprs_attributes();

// New expression attributes of a kind, recycled or new; a kind outside 0-1 is error type 17.
expr_attributes_type* New_expr_attributes(expr_attributes_kind_type kind);

// Variable attributes of a declaration (its type, unaliased type and dimensions); marks the declaration used.
expr_attributes_type* New_variable_expr_attributes(decl_attributes_type* decl_attributes);

// Value attributes of a type.
expr_attributes_type* New_value_expr_attributes(type_attributes_type* type);

// A copy on the active list with every field copied.
expr_attributes_type* Copy_expr_attributes(const expr_attributes_type* attributes);

// Unlinks attributes, recycles them and clears the caller's pointer.
void Free_expr_attributes(expr_attributes_type** attributes);

// The number of expression attributes alive.
int32_t Expr_attributes_count();

// "?" for null; the declaration's name for variable attributes; the type's name for value attributes.
void Get_expr_attributes_name(std::string* name, const expr_attributes_type* attributes);

// Prints "%d) %s\n" for each active record with declaration attributes, numbering every record from 1.
void Write_active_expr_attributes();

// Prints the kind's name; another value is error type 17.
void Write_expr_attributes_kind(expr_attributes_kind_type kind);

// Makes the shared value attributes: one per primitive type, a typeless one, string and string array.
// Needs Init_prim_type_attributes first.
void Init_prim_value_attributes();

// The shared value attributes of a primitive kind (1-10), or the typeless ones for kind 0; null before
// Init_prim_value_attributes. Another kind is error type 17.
expr_attributes_type* Get_prim_value_attributes(type_kind_type kind);

// Empties the active list and the counter of statement attributes.
void Init_stmts_attributes();

// Frees every statement attributes record and empties the active list.
void Free_stmts_attributes();

// New statement attributes referring to declaration attributes.
stmt_attributes_type* New_stmt_attributes(decl_attributes_type* decl_attributes);

// A copy on the active list with every field copied.
stmt_attributes_type* Copy_stmt_attributes(const stmt_attributes_type* attributes);

// Unlinks and frees statement attributes; clears the caller's pointer.
void Free_stmt_attributes(stmt_attributes_type** attributes);

// The number of statement attributes alive.
int32_t Stmt_attributes_count();
