// Freeing model subtrees: a node with every operand it owns, never the ones it shares.
//
// Each function takes the address of the caller's pointer and clears it; null does nothing. Debug records
// go with their nodes, their attributes too when free_attributes is set. The list variants detach and
// destroy the elements one by one from the front. A class goes with its interface list and dispatch table.
#pragma once

#include "program/forward.h"

void Destroy_decl(decl_type** decl, bool free_attributes);
void Destroy_decls(decl_type** list, bool free_attributes);

// Destroys the owned operands of a data part (var_expr, new_expr, init_stmt) and clears them.
void Destroy_data_decl(data_decl_type* data, bool free_attributes);

void Destroy_code(code_type** code, bool free_attributes);

void Destroy_type(type_type** type, bool free_attributes);
void Destroy_types(type_type** list, bool free_attributes);

// Statement kinds 49, 50 and kinds outside the enumeration are error type 17.
void Destroy_stmt(stmt_type** stmt, bool free_attributes);
void Destroy_stmts(stmt_type** list, bool free_attributes);

// Destroys the statement *stmt points to through a copy of the pointer; *stmt is left as it was.
void Destroy_abstract_stmt(stmt_type** stmt, bool free_attributes);

// Expression nodes go back to the expression free list.
void Destroy_expr(expr_type** expr, bool free_attributes);
void Destroy_exprs(expr_type** list, bool free_attributes);

void Destroy_instruct(instruct_type** instruct, bool free_attributes);

void Destroy_array_bounds(array_bounds_type** bounds, bool free_attributes);
void Destroy_array_bounds_list(array_bounds_list_type** list, bool free_attributes);
void Destroy_array_index(array_index_type** index, bool free_attributes);
void Destroy_array_index_list(array_index_list_type** list, bool free_attributes);
void Destroy_array_subrange(array_subrange_type** subrange, bool free_attributes);
