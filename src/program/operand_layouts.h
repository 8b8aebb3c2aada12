// The operand layout of every declaration, statement and expression kind: which fields of the node a kind
// uses, and which of its operands it owns. The tree walks (clone, destroy, mark, compare) switch over a
// layout instead of over the 19 declaration, 92 statement and 236 expression kinds.
#pragma once

#include "program/forward.h"

// Declaration layouts.
enum decl_layout_type : int32_t {
  decl_layout_none,       // 0: no fields
  decl_layout_type_decl,  // 1: the type, owned
  decl_layout_data,       // 2-15: the data part owned, kind 14's static_type shared
  decl_layout_code,       // 16-18: the data part and the code, owned
  decl_layout_invalid,    // a value outside the enumeration
};

// Statement layouts; each names the operand member of stmt_type that its kinds use.
enum stmt_layout_type : int32_t {
  stmt_layout_none,          // 0, 62, 63: no operands
  stmt_layout_assign,        // 1-14 assign: lhs and rhs owned
  stmt_layout_array_assign,  // 15-29, 31-45 array_assign: subranges, element_stmt, element_struct_expr owned
  stmt_layout_subarray,      // 30, 46 subarray: subranges and inner_stmt owned, rhs_array shared
  stmt_layout_struct_copy,   // 47 struct_copy: lhs and rhs owned, struct_type shared
  stmt_layout_base_assign,   // 48 base_assign: lhs, rhs and field_stmts owned, parent_copier shared
  stmt_layout_refused,       // 49, 50: never made; every operation refuses them
  stmt_layout_if_else,       // 51 if_else: everything owned
  stmt_layout_case_of,       // 52, 53 case_of: everything owned, the case table with its cases
  stmt_layout_block,         // 54, 78 block: everything owned
  stmt_layout_for_range,     // 55 for_range: everything owned
  stmt_layout_for_each,      // 56 for_each: everything owned
  stmt_layout_each_loop,     // 57 each_loop: subrange and inner_stmt owned
  stmt_layout_each_list,     // 58 each_list: everything owned
  stmt_layout_jump,          // 59, 60 jump: the loop shared
  stmt_layout_label,         // 61 jump: the labelled loop owned
  stmt_layout_answer,        // 64-77 answer: value owned
  stmt_layout_create,        // 79-82 create: lhs and rhs owned
  stmt_layout_implicit_free, // 83-85 implicit_free: var_expr shared
  stmt_layout_free_params,   // 86 free_params: decl shared
  stmt_layout_built_in,      // 87 built_in: instruct owned
  stmt_layout_method,        // 88-91 method: code shared, everything else owned
  stmt_layout_invalid,       // a value outside the enumeration
};

// Expression layouts; each names the operand member of expr_type that its kinds use.
enum expr_layout_type : int32_t {
  expr_layout_none,          // 0, 217, 220, 221, 232-235: no operands
  expr_layout_unary,         // 1-27 unary: operand owned
  expr_layout_binary,        // 28-136 binary: left and right owned
  expr_layout_type_op,       // 137, 138 type_op: type shared, operand owned
  expr_layout_tuple,         // 139, 140 tuple: first, second (and third) owned
  expr_layout_call,          // 141 call: method_call owned
  expr_layout_array_expr,    // 142-156 array_expr: bounds and elements owned
  expr_layout_subarray,      // 157 subarray: row_bounds shared, elements owned
  expr_layout_item,          // 158 item: element owned
  expr_layout_array_dim,     // 159-173 array_dim: bounds, element_new_expr, element_init_stmt owned
  expr_layout_array_deref,   // 174-188 array_deref: indices and array owned, value_expr, element_type shared
  expr_layout_subrange,      // 189-203 subrange: indices, bounds, array owned, value_expr, element_type shared
  expr_layout_base_array,    // 204 base_array: array shared
  expr_layout_struct_list,   // 205 struct_list: elements owned
  expr_layout_new_struct,    // 206 new_struct: type shared, init_stmt owned
  expr_layout_struct_access, // 207, 208 access: struct_expr and field owned
  expr_layout_field_access,  // 209, 210 access: struct_expr (the type's base) shared, field owned
  expr_layout_base,          // 211 base: type shared
  expr_layout_static_base,   // 212 static_base: type shared
  expr_layout_number,        // 213, 214, 216: an identifier's number
  expr_layout_nested_id,     // 215 nested_id: local owned
  expr_layout_new_self,      // 218 new_self_type shared
  expr_layout_implicit,      // 219 referred_expr shared
  expr_layout_literal,       // 222-231: a value
  expr_layout_invalid,       // a value outside the enumeration
};

// The layout of a declaration kind.
decl_layout_type Decl_layout(decl_kind_type kind);

// The layout of a statement kind.
stmt_layout_type Stmt_layout(stmt_kind_type kind);

// The layout of an expression kind.
expr_layout_type Expr_layout(expr_kind_type kind);
