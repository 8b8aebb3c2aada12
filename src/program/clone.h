// Deep copies of model subtrees: every owned operand is cloned, every shared one copied as a pointer.
//
// A clone is self-contained: a shared link (a break's loop, a bound's linked index, a field expression's
// base, a code's declaration ...) that points at a node cloned by the same call points at that node's
// clone; a link to a node outside the cloned subtree stays as it is. A clone's `next` is null; the list
// variants relink the clones in order. Null gives null. Declaration and statement debug records are always
// copied, expression debug records only with copy_attributes; declaration and expression attributes are
// copied with copy_attributes, statement attributes always. Copied records point back at the clone. A class
// clone owns its own interface list and dispatch table, so they name the cloned interfaces and methods.
#pragma once

#include "program/forward.h"

decl_type* Clone_decl(const decl_type* decl, bool copy_attributes);
decl_type* Clone_decls(const decl_type* list, bool copy_attributes);

// Replaces the owned operands of a copied data part (var_expr, new_expr, init_stmt) by their clones.
void Clone_data_decl(data_decl_type* data, bool copy_attributes);

code_type* Clone_code(const code_type* code, bool copy_attributes);

type_type* Clone_type(const type_type* type, bool copy_attributes);
type_type* Clone_types(const type_type* list, bool copy_attributes);

// Statement kinds 49, 50 and kinds outside the enumeration are error type 17 and give the shallow copy.
stmt_type* Clone_stmt(const stmt_type* stmt, bool copy_attributes);
stmt_type* Clone_stmts(const stmt_type* list, bool copy_attributes);

// A kind outside the enumeration is error type 17 and gives the shallow copy.
expr_type* Clone_expr(const expr_type* expr, bool copy_attributes);
expr_type* Clone_exprs(const expr_type* list, bool copy_attributes);

instruct_type* Clone_instruct(const instruct_type* instruct, bool copy_attributes);

array_bounds_type* Clone_array_bounds(const array_bounds_type* bounds, bool copy_attributes);
array_bounds_list_type* Clone_array_bounds_list(const array_bounds_list_type* list, bool copy_attributes);
array_index_type* Clone_array_index(const array_index_type* index, bool copy_attributes);
array_index_list_type* Clone_array_index_list(const array_index_list_type* list, bool copy_attributes);
array_subrange_type* Clone_array_subrange(const array_subrange_type* subrange, bool copy_attributes);
