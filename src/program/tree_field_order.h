// The field order of every node kind of the textual tree format, written once as templates over the visitor:
// a visitor whose class is known (the reader's, the tree check's) is called directly, without a virtual call
// per field; the functions of tree_fields.h run the same walks with any Tree_fields.
#pragma once

#include "program/arrays.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/tree_fields.h"
#include "program/types.h"

// The walks of tree_fields.h, one per family, and the parts they share; Fields has Tree_fields' members.
namespace tree_field_order {

// Walks the flags and the optional index that open a data declaration. The visitor gets the
// address of each member and may store into it, so the order of the calls matters: a flag has to
// be final before the code below tests it.
template <class Fields>
void Walk_data_properties(data_decl_type* data, Fields* fields) {
  fields->Boolean("is_static", &data->is_static);
  fields->Boolean("is_native", &data->is_native);
  // Tests the value the visitor has just left in is_native. With the flag true there are three
  // calls, the last one for native_index; with it false there are two, and native_index stays
  // untouched.
  if (data->is_native) fields->Integer("native_index", &data->native_index);
}

// Walks the data part of a declaration, then the members that depend on its kind. The kind is only
// tested here, never visited, so it must be set before the walk starts.
template <class Fields>
void Walk_data_decl(decl_type* decl, Fields* fields) {
  data_decl_type* data = &decl->data;
  Walk_data_properties(data, fields);
  fields->Expr("var_expr", &data->var_expr, owned_link);
  // These three kinds alone have a new_expr to visit; for other kinds the walk goes straight from
  // var_expr to init_stmt.
  if (decl->kind == array_decl || decl->kind == struct_decl || decl->kind == code_array_decl) {
    fields->Expr("new_expr", &data->new_expr, owned_link);
  }
  fields->Stmt("init_stmt", &data->init_stmt, owned_link);
  // The type is a back link because the declaration only refers to it. In these walks a type is an
  // owned link in one place, the type_decl case of Walk_decl_fields.
  if (decl->kind == static_struct_decl) fields->Type("static_type", &decl->static_type, back_link);
  // Relies on the order of the enumerators: code_decl and each kind after it carry a code. A new
  // data kind without one has to be placed before code_decl.
  if (decl->kind >= code_decl) fields->Code("code", &decl->code, owned_link);
}

// Walks a class from its flags and size through its parent and interfaces to its member lists. The
// parent, the constructor and the destructor are back links, since the class refers to them here
// without owning them through these members.
template <class Fields>
void Walk_class(type_type* type, Fields* fields) {
  fields->Boolean("is_static", &type->is_static);
  fields->Integer("data_size", &type->data_size);
  // The enum goes through an int32_t copy because Integer needs the address of an integer. The
  // copy starts with the current value, so a visitor that only looks sees the real kind and the
  // assignment afterwards changes nothing.
  int32_t class_kind = type->class_kind;
  fields->Integer("class_kind", &class_kind);
  // Stores back what the visitor left in the copy; without this line a value read by it would be
  // lost. The cast does no range check.
  type->class_kind = class_kind_type(class_kind);
  fields->Type("parent", &type->parent, back_link);
  // Takes the whole type instead of the address of one member, so the visitor itself handles how
  // the interfaces are held.
  fields->Interfaces(type);
  fields->Decls("member_decls", &type->member_decls);
  fields->Expr("base_expr", &type->base_expr, owned_link);
  fields->Decls("fields", &type->fields);
  fields->Decls("more_fields", &type->more_fields);
  fields->Decls("static_members", &type->static_members);
  fields->Stmts("static_stmts", &type->static_stmts);
  fields->Code("constructor", &type->constructor, back_link);
  fields->Code("destructor", &type->destructor, back_link);
}

// Kinds 15-29 and 31-45: the element statement and, for struct and static struct elements, one more field.
template <class Fields>
void Walk_array_assign(stmt_type* stmt, bool from_expr, Fields* fields) {
  array_assign_operands_type* ops = &stmt->array_assign;
  fields->Subrange("lhs_subrange", &ops->lhs_subrange);
  // The right side is either a whole array expression, which is shared, or a subrange. The caller
  // derives from_expr from the statement's kind, so exactly one of the two is visited.
  if (from_expr) {
    fields->Expr("rhs_array", &ops->rhs_array, shared_link);
  } else {
    fields->Subrange("rhs_subrange", &ops->rhs_subrange);
  }
  fields->Bounds_list("new_bounds", &ops->new_bounds, shared_link);
  fields->Stmt("element_stmt", &ops->element_stmt, owned_link);
  // Both struct kinds, with a subrange or an expression on the right, need this extra member. The
  // test further down does the same for static structs, which name a type instead, so a statement
  // gets at most one of the two.
  if (stmt->kind == struct_array_assign || stmt->kind == struct_array_expr_assign) {
    fields->Expr("element_struct_expr", &ops->element_struct_expr, owned_link);
  }
  if (stmt->kind == static_struct_array_assign || stmt->kind == static_struct_array_expr_assign) {
    fields->Type("element_type", &ops->element_type, back_link);
  }
}

// Walks a call: the method as a back link, then its statement lists in a fixed order from receiver
// to after_stmts. The code is not owned because it belongs to its declaration, where
// Walk_data_decl visits it as an owned link.
template <class Fields>
void Walk_method_call(stmt_type* stmt, Fields* fields) {
  method_operands_type* ops = &stmt->method;
  fields->Code("code", &ops->code, back_link);
  fields->Expr("proto_expr", &ops->proto_expr, owned_link);
  fields->Stmts("receiver_stmts", &ops->receiver_stmts);
  fields->Stmts("param_stmts", &ops->param_stmts);
  fields->Stmts("optional_param_stmts", &ops->optional_param_stmts);
  fields->Stmts("return_stmts", &ops->return_stmts);
  fields->Stmts("after_stmts", &ops->after_stmts);
  // Comes last and receives the statement itself, not the operands, so the visitor can look at the
  // code and lists already walked.
  fields->Shader_data(stmt);
}

// Kinds 51-58 and 78: the statements that hold declaration and statement lists.
template <class Fields>
void Walk_block_stmt(stmt_type* stmt, Fields* fields) {
  // Each case uses its own operand group of the statement, so the kind must be right before the
  // first call; a wrong one would treat the members of another group as its own.
  switch (stmt->kind) {
    case if_then_else:
      fields->Expr("condition", &stmt->if_else.condition, owned_link);
      fields->Decls("then_decls", &stmt->if_else.then_decls);
      fields->Stmts("then_stmts", &stmt->if_else.then_stmts);
      fields->Decls("else_decls", &stmt->if_else.else_decls);
      fields->Stmts("else_stmts", &stmt->if_else.else_stmts);
      return;
    case case_char_stmt:
    case case_enum_stmt:
      fields->Expr("selector", &stmt->case_of.selector, owned_link);
      // The constants are left to the visitor, which gets the whole statement. They stand between
      // the selector and the else part, and that position is part of the order.
      fields->Case_constants(stmt);
      fields->Decls("else_decls", &stmt->case_of.else_decls);
      fields->Stmts("else_stmts", &stmt->case_of.else_stmts);
      return;
    case while_loop:
    case with_stmt:
      fields->Expr("condition", &stmt->block.condition, owned_link);
      fields->Decls("decls", &stmt->block.decls);
      fields->Stmts("stmts", &stmt->block.stmts);
      return;
    case for_loop:
      fields->Decl("counter_decl", &stmt->for_range.counter_decl, owned_link);
      fields->Expr("first_expr", &stmt->for_range.first_expr, owned_link);
      fields->Expr("last_expr", &stmt->for_range.last_expr, owned_link);
      fields->Decls("decls", &stmt->for_range.decls);
      fields->Stmts("stmts", &stmt->for_range.stmts);
      return;
    case for_each_stmt:
      // Here the statements come before the counter declaration, unlike in for_loop and
      // for_each_list, where the counter is first. The order has to stay as it is for reader and
      // data to agree.
      fields->Stmts("stmts", &stmt->for_each.stmts);
      fields->Decl("counter_decl", &stmt->for_each.counter_decl, owned_link);
      fields->Expr("element_expr", &stmt->for_each.element_expr, owned_link);
      fields->Decls("decls", &stmt->for_each.decls);
      return;
    case for_each_loop:
      // The name is singular, but the member is visited as a statement list.
      fields->Stmts("inner_stmt", &stmt->each_loop.inner_stmt);
      fields->Subrange("subrange", &stmt->each_loop.subrange);
      return;
    case for_each_list:
      fields->Decl("counter_decl", &stmt->each_list.counter_decl, owned_link);
      fields->Expr("first_expr", &stmt->each_list.first_expr, owned_link);
      fields->Expr("next_expr", &stmt->each_list.next_expr, owned_link);
      fields->Decls("decls", &stmt->each_list.decls);
      fields->Stmts("stmts", &stmt->each_list.stmts);
      return;
    default:
      // Reached when a kind passes the caller's set test but has no case above, for example one
      // newly added to decl_stmt_set.
      Bad_case(__FILE__, __LINE__);
  }
}

// Kinds 15-50: the array and struct assignments.
template <class Fields>
void Walk_complex_assign(stmt_type* stmt, Fields* fields) {
  stmt_kind_type kind = stmt->kind;
  // The subarray kinds are picked out first because they use the subarray operands, not the
  // array_assign operands that Walk_array_assign expects.
  if (kind == subarray_assign) {
    fields->Subrange("lhs_subrange", &stmt->subarray.lhs_subrange);
    fields->Subrange("rhs_subrange", &stmt->subarray.rhs_subrange);
    fields->Stmt("inner_stmt", &stmt->subarray.inner_stmt, owned_link);
  } else if (kind == subarray_expr_assign) {
    fields->Subrange("lhs_subrange", &stmt->subarray.lhs_subrange);
    fields->Expr("rhs_array", &stmt->subarray.rhs_array, shared_link);
    fields->Stmt("inner_stmt", &stmt->subarray.inner_stmt, owned_link);
  } else if (array_assign_stmt_set.In(kind)) {
    // Membership in the second set tells Walk_array_assign whether the right side is an array
    // expression (true) or a subrange (false).
    Walk_array_assign(stmt, array_expr_assign_stmt_set.In(kind), fields);
  } else if (kind == struct_assign) {
    fields->Expr("lhs", &stmt->struct_copy.lhs, owned_link);
    fields->Expr("rhs", &stmt->struct_copy.rhs, owned_link);
    fields->Type("struct_type", &stmt->struct_copy.struct_type, back_link);
  } else if (kind == struct_base_assign) {
    fields->Expr("lhs", &stmt->base_assign.lhs, owned_link);
    fields->Expr("rhs", &stmt->base_assign.rhs, owned_link);
    // The parent's copier is shared, so this statement is not its owner, while the statements that
    // copy the fields belong to it.
    fields->Stmt("parent_copier", &stmt->base_assign.parent_copier, shared_link);
    fields->Stmts("field_stmts", &stmt->base_assign.field_stmts);
  } else {
    Bad_case(__FILE__, __LINE__);  // kinds 49 and 50
  }
}

// The array expressions, dimensions, element accesses and subranges (142-204).
template <class Fields>
void Walk_array_expr(expr_type* expr, Fields* fields) {
  expr_kind_type kind = expr->kind;
  // Only the upper end is tested: Walk_expr_fields sends kinds from boolean_array_expr on, so this
  // branch covers the run from there to reference_array_expr.
  if (kind <= reference_array_expr) {
    fields->Bounds_list("bounds", &expr->array_expr.bounds, owned_link);
    fields->Exprs("elements", &expr->array_expr.elements);
  } else if (kind == subarray_expr) {
    // A subarray's row bounds are shared, whereas the full array expression above owns its bounds
    // list.
    fields->Bounds("row_bounds", &expr->subarray.row_bounds, shared_link);
    fields->Exprs("elements", &expr->subarray.elements);
  } else if (kind == element_expr) {
    fields->Expr("element", &expr->item.element, owned_link);
  } else if (array_dim_set.In(kind)) {
    fields->Bounds_list("bounds", &expr->array_dim.bounds, owned_link);
    // The kinds of dimension differ only in this tail: nested arrays and structs add an expression
    // that makes an element, static structs add a type and an initialising statement, and the
    // others stop after the bounds.
    if (kind == array_array_dim || kind == struct_array_dim) {
      fields->Expr("element_new_expr", &expr->array_dim.element_new_expr, owned_link);
    }
    if (kind == static_struct_array_dim) {
      fields->Type("element_type", &expr->array_dim.element_type, back_link);
      fields->Stmt("element_init_stmt", &expr->array_dim.element_init_stmt, owned_link);
    }
  } else if (array_subrange_set.In(kind)) {
    fields->Index_list("indices", &expr->subrange.indices, owned_link);
    fields->Bounds_list("bounds", &expr->subrange.bounds, owned_link);
    // Called once both lists have been visited and before the array, so a visitor can do work here
    // that needs the indices and the bounds together.
    fields->Subrange_lists_read(expr);
    fields->Expr("array", &expr->subrange.array, owned_link);
    // The array is owned but value_expr is shared, so a visitor that follows owned links only does
    // not reach it from here.
    fields->Expr("value_expr", &expr->subrange.value_expr, shared_link);
    if (kind == static_struct_array_subrange) {
      fields->Type("element_type", &expr->subrange.element_type, back_link);
    }
  } else if (kind == array_base) {
    fields->Expr("array", &expr->base_array.array, shared_link);
  } else {
    // Takes whatever the tests above leave over, with no Bad_case. A new kind placed between
    // boolean_array_expr and array_base would be walked as an element access unless it gets its
    // own branch.
    fields->Index_list("indices", &expr->array_deref.indices, owned_link);
    fields->Expr("array", &expr->array_deref.array, owned_link);
    fields->Expr("value_expr", &expr->array_deref.value_expr, shared_link);
    if (kind == static_struct_array_deref) {
      fields->Type("element_type", &expr->array_deref.element_type, back_link);
    }
  }
}

// The terms, struct expressions, identifiers and literals (137-141, 205-235).
template <class Fields>
void Walk_term_expr(expr_type* expr, Fields* fields) {
  // Handles single kinds by name, since they do not form runs that a range test could pick out as
  // in Walk_expr_fields.
  switch (expr->kind) {
    case ptr_cast:
    case type_query:
      fields->Type("type", &expr->type_op.type, back_link);
      fields->Expr("operand", &expr->type_op.operand, owned_link);
      return;
    case complex_pair:
    case vector_triplet:
      fields->Expr("first", &expr->tuple.first, owned_link);
      fields->Expr("second", &expr->tuple.second, owned_link);
      // Both kinds share the tuple operands; a pair makes two calls and a triplet three.
      if (expr->kind == vector_triplet) fields->Expr("third", &expr->tuple.third, owned_link);
      return;
    case user_fn: fields->Stmt("method_call", &expr->call.method_call, owned_link); return;
    case struct_expr:
      fields->Integer("count", &expr->struct_list.count);
      // The elements hang from a single owned link, and count is visited separately before it.
      fields->Expr("elements", &expr->struct_list.elements, owned_link);
      return;
    case struct_new:
      fields->Type("type", &expr->new_struct.type, back_link);
      fields->Stmt("init_stmt", &expr->new_struct.init_stmt, owned_link);
      return;
    case struct_deref:
    case struct_offset:
      fields->Expr("struct_expr", &expr->access.struct_expr, owned_link);
      fields->Expr("field", &expr->access.field, owned_link);
      return;
    case field_deref:
    case field_offset:
      // Same operands as for struct_deref, but here the struct expression is shared and only the
      // field is owned. Merging the two cases would change who owns struct_expr.
      fields->Expr("struct_expr", &expr->access.struct_expr, shared_link);
      fields->Expr("field", &expr->access.field, owned_link);
      return;
    case struct_base: fields->Type("type", &expr->base.type, back_link); return;
    case static_struct_base: fields->Type("type", &expr->static_base.type, back_link); return;
    case global_identifier: fields->Integer("index", &expr->global_index); return;
    case local_identifier: fields->Integer("offset", &expr->local_offset); return;
    case nested_identifier:
      fields->Integer("static_levels", &expr->nested_id.static_levels);
      fields->Integer("dynamic_levels", &expr->nested_id.dynamic_levels);
      // Gets the whole expression after both level counts, so the visitor can use them when it
      // deals with the local.
      fields->Nested_local(expr);
      return;
    case field_identifier: fields->Integer("field_index", &expr->field_index); return;
    case new_itself: fields->Type("type", &expr->new_self_type, back_link); return;
    // Refers to an expression without owning it, so the mark must stay shared.
    case implicit_expr: fields->Expr("expr", &expr->referred_expr, shared_link); return;
    case char_lit: fields->Char("value", &expr->char_value); return;
    case enum_lit: fields->Integer("value", &expr->enum_value); return;
    case byte_lit: fields->Byte("value", &expr->byte_value); return;
    case short_lit: fields->Integer("value", &expr->short_value); return;
    case integer_lit: fields->Integer("value", &expr->integer_value); return;
    case long_lit: fields->Integer("value", &expr->long_value); return;
    case scalar_lit: fields->Scalar("value", &expr->scalar_value); return;
    case double_lit: fields->Double("value", &expr->double_value); return;
    case complex_lit:
      fields->Scalar("real", &expr->complex_value.real);
      fields->Scalar("imaginary", &expr->complex_value.imaginary);
      return;
    case vector_lit:
      fields->Scalar("x", &expr->vector_value.x);
      fields->Scalar("y", &expr->vector_value.y);
      fields->Scalar("z", &expr->vector_value.z);
      return;
    // The kind says everything about these expressions, so no field is visited. They are listed to
    // keep them out of the default, which reports a bad case.
    case itself:
    case true_val:
    case false_val:
    case nil_array:
    case nil_struct:
    case nil_proto:
    case nil_reference: return;
    default: Bad_case(__FILE__, __LINE__);
  }
}

// Sorts a declaration by kind: nothing for null_decl, the owned type for type_decl, and
// Walk_data_decl for the data kinds. Anything else is a bad case.
template <class Fields>
void Walk_decl_fields(decl_type* decl, Fields* fields) {
  if (decl->kind == null_decl) return;
  if (decl->kind == type_decl) {
    // The declaration owns its type. The other members that name a type in these walks are back
    // links, so the type is reached as owned only from here.
    fields->Type("type", &decl->type, owned_link);
    return;
  }
  if (data_decl_set.In(decl->kind)) {
    Walk_data_decl(decl, fields);
    return;
  }
  Bad_case(__FILE__, __LINE__);
}

// Walks the numbers and signature of a code and, for one value of implementation, its body. That
// member is visited first, because the test near the end depends on it.
template <class Fields>
void Walk_code_fields(code_type* code, Fields* fields) {
  fields->Integer("implementation", &code->implementation);
  fields->Integer("method_kind", &code->method_kind);
  fields->Boolean("receiver_by_reference", &code->receiver_by_reference);
  fields->Integer("frame_size", &code->frame_size);
  fields->Integer("params_size", &code->params_size);
  fields->Integer("method_index", &code->method_index);
  fields->Type("type", &code->type, back_link);
  fields->Decls("receiver_decls", &code->receiver_decls);
  fields->Decls("param_decls", &code->param_decls);
  fields->Decls("optional_param_decls", &code->optional_param_decls);
  fields->Stmts("optional_param_stmts", &code->optional_param_stmts);
  fields->Decls("return_decls", &code->return_decls);
  // Only a zero implementation has locals and a body: 0 gives fourteen visits, while 1 or any
  // other value stops after return_decls with twelve.
  if (code->implementation != 0) return;
  fields->Decls("local_decls", &code->local_decls);
  fields->Stmts("body_stmts", &code->body_stmts);
}

// Picks the walk by the type's kind. Enum and alias types have no fields here, a struct has a
// short list, and a class goes to Walk_class.
template <class Fields>
void Walk_type_fields(type_type* type, Fields* fields) {
  switch (type->kind) {
    case enum_type:
    case alias_type: return;
    case struct_type:
      fields->Boolean("is_static", &type->is_static);
      fields->Integer("data_size", &type->data_size);
      fields->Expr("base_expr", &type->base_expr, owned_link);
      fields->Decls("fields", &type->fields);
      return;
    case class_type: Walk_class(type, fields); return;
  }
  // Stands after the switch, where each case returns, so only a kind without a case gets here.
  Bad_case(__FILE__, __LINE__);
}

// Sends a statement to the walk for its kind through a chain of set and range tests. The first
// match wins, so the order of the branches matters where sets overlap.
template <class Fields>
void Walk_stmt_fields(stmt_type* stmt, Fields* fields) {
  stmt_kind_type kind = stmt->kind;
  if (kind == null_stmt || kind == return_stmt || kind == exit_stmt) return;
  // Does not return: level is visited first, and the same statement then goes on through the chain
  // below for its operands.
  if (kind == proto_assign || kind == reference_assign) fields->Integer("level", &stmt->assign.level);
  if (simple_assign_stmt_set.In(kind)) {
    fields->Expr("lhs", &stmt->assign.lhs, owned_link);
    fields->Expr("rhs", &stmt->assign.rhs, owned_link);
  } else if (complex_assign_stmt_set.In(kind)) {
    // The loop label is shut out because Walk_block_stmt has no case for it and would report a bad
    // case; it gets its own branch further down.
    Walk_complex_assign(stmt, fields);
  } else if (decl_stmt_set.In(kind) && kind != loop_label_stmt) {
    Walk_block_stmt(stmt, fields);
  } else if (kind == break_stmt || kind == continue_stmt) {
    // A break or continue lies inside the loop it names, so the link points back. As an owned link
    // it would make the loop its own descendant.
    fields->Stmt("loop", &stmt->jump.loop, back_link);
  } else if (kind == loop_label_stmt) {
    // The label statement is the owner of the loop, the counterpart of the back links held by
    // break and continue.
    fields->Stmt("loop", &stmt->jump.loop, owned_link);
  } else if (answer_stmt_set.In(kind)) {
    fields->Expr("value", &stmt->answer.value, owned_link);
  } else if (kind >= dim_stmt && kind <= renew_struct_stmt) {
    fields->Expr("lhs", &stmt->create.lhs, owned_link);
    fields->Expr("rhs", &stmt->create.rhs, owned_link);
  } else if (kind >= implicit_free_array_stmt && kind <= implicit_free_reference_stmt) {
    // The variable's expression is shared, since the statement frees something that is described
    // elsewhere in the tree.
    fields->Expr("var_expr", &stmt->implicit_free.var_expr, shared_link);
  } else if (kind == implicit_free_params_stmt) {
    fields->Decl("decl", &stmt->free_params.decl, back_link);
  } else if (kind == built_in_stmt) {
    fields->Instruct("instruct", &stmt->built_in.instruct);
  } else if (method_stmt_set.In(kind)) {
    Walk_method_call(stmt, fields);
  } else {
    Bad_case(__FILE__, __LINE__);
  }
}

// Splits expressions by runs of kinds: one operand, two operands, arrays, and the rest by name in
// Walk_term_expr.
template <class Fields>
void Walk_expr_fields(expr_type* expr, Fields* fields) {
  expr_kind_type kind = expr->kind;
  // The operators' kinds are two runs: unary_operator_set and binary_operator_set.
  if (kind >= not_op && kind <= num_fn) {
    fields->Expr("operand", &expr->unary.operand, owned_link);
  } else if (kind >= and_op && kind <= struct_expr_not_equal) {
    fields->Expr("left", &expr->binary.left, owned_link);
    fields->Expr("right", &expr->binary.right, owned_link);
  } else if (kind >= boolean_array_expr && kind <= array_base) {
    Walk_array_expr(expr, fields);
  } else if (kind != error_expr) {
    Walk_term_expr(expr, fields);
  }
}

template <class Fields>
void Walk_instruct_fields(instruct_type* instruct, Fields* fields) {
  fields->Expr("expr", &instruct->expr, owned_link);
}


// Walks one pair of bounds, either as expressions or as constants. The caller passes dynamic
// because a visitor that fills in empty bounds has nothing in them yet to decide by. Constant
// bounds 1 to 10 give the calls min 1 and max 10.
template <class Fields>
void Walk_bounds_fields(array_bounds_type* bounds, bool dynamic, Fields* fields) {
  if (dynamic) {
    fields->Expr("min_expr", &bounds->min_expr, owned_link);
    fields->Expr("max_expr", &bounds->max_expr, owned_link);
  } else {
    fields->Integer("min", &bounds->min);
    fields->Integer("max", &bounds->max);
  }
}

template <class Fields>
void Walk_bounds_list_fields(array_bounds_list_type* list, Fields* fields) {
  int32_t dimensions = list->count;  // read and not kept: the dimensions count themselves as they are added
  fields->Integer("dimensions", &dimensions);
  // Follows the number of dimensions, so a reading visitor has met that number before the first
  // element.
  fields->Bounds_elements(list);
}

template <class Fields>
void Walk_index_fields(array_index_type* index, Fields* fields) {
  fields->Expr("expr", &index->expr, owned_link);
}

// Unlike the dimensions of a bounds list, max_count is visited in place, so a value stored by the
// visitor stays in the list. It comes before the elements.
template <class Fields>
void Walk_index_list_fields(array_index_list_type* list, Fields* fields) {
  fields->Integer("max_count", &list->max_count);
  fields->Index_elements(list);
}

// Walks one subrange: its dimension and owned array expression, then the base expression and
// bounds, which it only shares.
template <class Fields>
void Walk_subrange_fields(array_subrange_type* subrange, Fields* fields) {
  fields->Integer("dimension", &subrange->dimension);
  fields->Expr("array_expr", &subrange->array_expr, owned_link);
  fields->Expr("base_expr", &subrange->base_expr, shared_link);
  fields->Bounds("bounds", &subrange->bounds, shared_link);
}

}  // namespace tree_field_order
