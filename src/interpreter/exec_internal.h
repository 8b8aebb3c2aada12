// The statement kinds that the statement walk hands to the loop and creation modules; used by the statement
// execution modules only.
#pragma once

#include "program/forward.h"

// A block: its declarations, then its statements.
void Interpret_block(decl_type* decls, stmt_type* stmts);

// Loops. Each ends when a break, continue or return is pending after its own pass: a break or continue
// that names it is then cleared, one that names an enclosing loop ends it and is carried outward.
void Exec_while_loop(stmt_type* stmt);
void Exec_for_loop(stmt_type* stmt);
void Exec_for_each_stmt(stmt_type* stmt);
void Exec_for_each_list(stmt_type* stmt);

// Creation: a nil variable receives a new array or object; redimensioning keeps the variable's handle or
// memref and resizes what it holds.
void Exec_dim(stmt_type* stmt);
void Exec_new_struct(stmt_type* stmt);
void Exec_redim(stmt_type* stmt);
void Exec_renew_struct(stmt_type* stmt);

// Implicit frees at the end of a block: the variable's array, object or address is released and the
// variable set nil.
void Exec_implicit_free_array(stmt_type* stmt);
void Exec_implicit_free_struct(stmt_type* stmt);
void Exec_implicit_free_reference(stmt_type* stmt);
