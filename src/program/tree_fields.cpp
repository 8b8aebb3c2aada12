// The field walks of every family for any visitor (tree_field_order.h holds the field order itself).
#include "program/tree_fields.h"

#include "program/arrays.h"
#include "program/tree_field_order.h"

// Gives code that holds a plain Tree_fields pointer ordinary functions for the template walks, so
// each walk is instantiated here with that class. The functions keep no state and only pass their
// arguments on. The namespace qualifier is essential: the global functions have the same names, so
// an unqualified call would find the function itself and recurse without end.
void Walk_data_properties(data_decl_type* data, Tree_fields* fields) {
  tree_field_order::Walk_data_properties(data, fields);
}
void Walk_decl_fields(decl_type* decl, Tree_fields* fields) { tree_field_order::Walk_decl_fields(decl, fields); }
void Walk_code_fields(code_type* code, Tree_fields* fields) { tree_field_order::Walk_code_fields(code, fields); }
void Walk_type_fields(type_type* type, Tree_fields* fields) { tree_field_order::Walk_type_fields(type, fields); }
void Walk_stmt_fields(stmt_type* stmt, Tree_fields* fields) { tree_field_order::Walk_stmt_fields(stmt, fields); }
void Walk_expr_fields(expr_type* expr, Tree_fields* fields) { tree_field_order::Walk_expr_fields(expr, fields); }
void Walk_instruct_fields(instruct_type* instruct, Tree_fields* fields) {
  tree_field_order::Walk_instruct_fields(instruct, fields);
}

// One expression is enough to make bounds dynamic. With only max_expr set the result is true, and
// a walk given it visits both expression links, the null min_expr included, and neither integer.
bool Dynamic_bounds(const array_bounds_type* bounds) { return bounds->min_expr || bounds->max_expr; }

void Walk_bounds_fields(array_bounds_type* bounds, bool dynamic, Tree_fields* fields) {
  tree_field_order::Walk_bounds_fields(bounds, dynamic, fields);
}
void Walk_bounds_list_fields(array_bounds_list_type* list, Tree_fields* fields) {
  tree_field_order::Walk_bounds_list_fields(list, fields);
}
void Walk_index_fields(array_index_type* index, Tree_fields* fields) {
  tree_field_order::Walk_index_fields(index, fields);
}
void Walk_index_list_fields(array_index_list_type* list, Tree_fields* fields) {
  tree_field_order::Walk_index_list_fields(list, fields);
}
void Walk_subrange_fields(array_subrange_type* subrange, Tree_fields* fields) {
  tree_field_order::Walk_subrange_fields(subrange, fields);
}
