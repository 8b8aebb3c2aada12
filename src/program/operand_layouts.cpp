// The operand layouts of the statement and expression kinds, by the kind ranges of the applet format.
#include "program/operand_layouts.h"

#include "program/decls.h"
#include "program/exprs.h"
#include "program/stmts.h"

namespace {

// Translates node kind numbers into the layout codes that the tree walks switch over. Decl_layout,
// Stmt_layout and Expr_layout test kinds and ranges, both ends included, and return at the first
// match; the last two pass what is left to a helper for the higher numbers. The code keeps no
// state and reads no node, so calls may come in any order. Each range relies on the order of the
// enumerators, so a kind moved or inserted inside one takes that range's layout without any error
// here.
bool Within(int kind, int first, int last) { return kind >= first && kind <= last; }

// The layouts of the kinds from 51 on.
stmt_layout_type Control_layout(stmt_kind_type kind) {
  // Kinds 64 to 77. The next kind, with_stmt (78), is no answer and is picked up by the switch
  // below.
  if (Within(kind, boolean_answer, reference_answer)) return stmt_layout_answer;
  if (Within(kind, dim_stmt, renew_struct_stmt)) return stmt_layout_create;
  if (Within(kind, implicit_free_array_stmt, implicit_free_reference_stmt)) return stmt_layout_implicit_free;
  if (Within(kind, static_method_stmt, proto_method_stmt)) return stmt_layout_method;
  // Kinds that stand alone or share a layout without being neighbours, such as while_loop (54) and
  // with_stmt (78).
  switch (kind) {
    case if_then_else: return stmt_layout_if_else;
    case case_char_stmt:
    case case_enum_stmt: return stmt_layout_case_of;
    case while_loop:
    case with_stmt: return stmt_layout_block;
    case for_loop: return stmt_layout_for_range;
    case for_each_stmt: return stmt_layout_for_each;
    case for_each_loop: return stmt_layout_each_loop;
    case for_each_list: return stmt_layout_each_list;
    // A jump only refers to its loop, while loop_label_stmt owns it. With one layout for both, a
    // destroy walk could free the loop twice.
    case break_stmt:
    case continue_stmt: return stmt_layout_jump;
    case loop_label_stmt: return stmt_layout_label;
    case return_stmt:
    case exit_stmt: return stmt_layout_none;
    case implicit_free_params_stmt: return stmt_layout_free_params;
    case built_in_stmt: return stmt_layout_built_in;
    default: return stmt_layout_invalid;  // the ranges above and values outside the enumeration
  }
}

// The layouts of the kinds from 204 on.
expr_layout_type Terminal_layout(expr_kind_type kind) {
  if (Within(kind, char_lit, vector_lit)) return expr_layout_literal;
  if (Within(kind, nil_array, nil_reference)) return expr_layout_none;
  switch (kind) {
    case array_base: return expr_layout_base_array;
    case struct_expr: return expr_layout_struct_list;
    case struct_new: return expr_layout_new_struct;
    case struct_deref:
    case struct_offset: return expr_layout_struct_access;
    // These differ from the two struct kinds above in ownership: here struct_expr is shared, so a
    // walk must not destroy it.
    case field_deref:
    case field_offset: return expr_layout_field_access;
    case struct_base: return expr_layout_base;
    case static_struct_base: return expr_layout_static_base;
    case global_identifier:
    case local_identifier:
    case field_identifier: return expr_layout_number;
    case nested_identifier: return expr_layout_nested_id;
    case itself:
    case true_val:
    case false_val: return expr_layout_none;
    case new_itself: return expr_layout_new_self;
    case implicit_expr: return expr_layout_implicit;
    default: return expr_layout_invalid;  // the ranges above and values outside the enumeration
  }
}

}  // namespace

decl_layout_type Decl_layout(decl_kind_type kind) {
  if (kind == null_decl) return decl_layout_none;
  if (kind == type_decl) return decl_layout_type_decl;
  if (Within(kind, boolean_decl, reference_decl)) return decl_layout_data;
  if (Within(kind, code_decl, code_reference_decl)) return decl_layout_code;
  return decl_layout_invalid;
}

// For example, while_loop (54) matches nothing here, goes on to Control_layout, passes its four
// ranges and gets stmt_layout_block from the switch.
stmt_layout_type Stmt_layout(stmt_kind_type kind) {
  if (kind == null_stmt) return stmt_layout_none;
  if (Within(kind, boolean_assign, reference_assign)) return stmt_layout_assign;
  if (Within(kind, boolean_array_assign, reference_array_assign)) return stmt_layout_array_assign;
  // Kept apart from the range above because subarray_assign (30) lies between 15-29 and 31-45. One
  // joined range would treat its shared rhs_array as an array_assign operand.
  if (Within(kind, boolean_array_expr_assign, reference_array_expr_assign)) return stmt_layout_array_assign;
  if (kind == subarray_assign || kind == subarray_expr_assign) return stmt_layout_subarray;
  if (kind == struct_assign) return stmt_layout_struct_copy;
  if (kind == struct_base_assign) return stmt_layout_base_assign;
  if (kind == struct_expr_assign || kind == struct_expr_ptr_assign) return stmt_layout_refused;
  return Control_layout(kind);
}

expr_layout_type Expr_layout(expr_kind_type kind) {
  if (kind == error_expr) return expr_layout_none;
  if (Within(kind, not_op, num_fn)) return expr_layout_unary;
  if (Within(kind, and_op, struct_expr_not_equal)) return expr_layout_binary;
  if (kind == ptr_cast || kind == type_query) return expr_layout_type_op;
  if (kind == complex_pair || kind == vector_triplet) return expr_layout_tuple;
  if (kind == user_fn) return expr_layout_call;
  if (Within(kind, boolean_array_expr, reference_array_expr)) return expr_layout_array_expr;
  if (kind == subarray_expr) return expr_layout_subarray;
  if (kind == element_expr) return expr_layout_item;
  if (Within(kind, boolean_array_dim, reference_array_dim)) return expr_layout_array_dim;
  if (Within(kind, boolean_array_deref, reference_array_deref)) return expr_layout_array_deref;
  if (Within(kind, boolean_array_subrange, reference_array_subrange)) return expr_layout_subrange;
  // Kinds 0 to 203 have all returned by now, so only those from 204 on and values outside the
  // enumeration get here.
  return Terminal_layout(kind);
}
