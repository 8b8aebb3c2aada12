// Freeing model subtrees, following the ownership of each operand.
#include "program/destroy.h"

#include "program/arrays.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/model_support.h"
#include "program/operand_layouts.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// Detaches and destroys every node of a list from the front; clears the caller's pointer.
template <class T>
void Destroy_list(T** list, bool free_attributes, void (*destroy)(T**, bool)) {
  // The head moves on before the node is destroyed, so *list stays a valid list throughout and
  // ends as null. A node that destroy refuses has already left the list, so the loop still ends.
  // Long lists take no extra stack here; only nesting does.
  while (T* node = *list) {
    *list = node->next;
    node->next = nullptr;
    // destroy receives the address of the local pointer, so the clearing it does cannot disturb
    // the list head.
    destroy(&node, free_attributes);
  }
}

void Destroy_decl_parts(decl_type* decl, bool free_attributes) {
  // The layout, not the kind, selects what is owned. The static_type of a static_struct_decl is
  // not followed under any layout, so that type outlives the declaration.
  switch (Decl_layout(decl->kind)) {
    case decl_layout_none:
      return;
    case decl_layout_type_decl:
      // The type's pointer back to this declaration is not followed by Destroy_type, so the two do
      // not destroy each other in a circle.
      Destroy_type(&decl->type, free_attributes);
      return;
    case decl_layout_data:
      Destroy_data_decl(&decl->data, free_attributes);
      return;
    case decl_layout_code:
      // A subprogram declaration owns both its variable part and its code, so it needs this step
      // as well as the next.
      Destroy_data_decl(&decl->data, free_attributes);
      Destroy_code(&decl->code, free_attributes);
      return;
    case decl_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// The members, base expression, fields, copier and static parts are destroyed as subtrees and take
// the attributes flag. The interfaces and the dispatch table go to plain free functions without
// it.
void Destroy_class_parts(type_type* type, bool free_attributes) {
  Destroy_decls(&type->member_decls, free_attributes);
  Destroy_expr(&type->base_expr, free_attributes);
  Destroy_decls(&type->fields, free_attributes);
  Destroy_decls(&type->more_fields, free_attributes);
  Destroy_stmts(&type->copier, free_attributes);
  Destroy_decls(&type->static_members, free_attributes);
  Destroy_stmts(&type->static_stmts, free_attributes);
  Free_type_refs(&type->interfaces);
  Free_dispatch_table(&type->dispatch_table);
}

// Every one of the 257 entries with its declarations and statements, then the table, then each case
// constant with its expression.
void Destroy_case_of(case_of_operands_type* op, bool free_attributes) {
  Destroy_expr(&op->selector, free_attributes);
  // A statement without a table skips this part, but its else branch and case constants are still
  // destroyed below.
  if (switch_array_type* table = op->case_table) {
    // entry is a reference to the table slot, so Free_switch_case works on the slot itself and not
    // on a copy of the pointer.
    for (switch_case_type*& entry : table->cases) {
      if (!entry) continue;
      // The contents have to go before the entry, since they are reached only through it.
      Destroy_decls(&entry->decls, free_attributes);
      Destroy_stmts(&entry->stmts, free_attributes);
      Free_switch_case(&entry);
    }
    Free_switch_array(&op->case_table);
  }
  Destroy_decls(&op->else_decls, free_attributes);
  Destroy_stmts(&op->else_stmts, free_attributes);
  while (case_constant_type* constant = op->case_constants) {
    // The head is advanced while the constant is still alive; after Free_case_constant its next
    // could no longer be read.
    op->case_constants = constant->next;
    Destroy_expr(&constant->expr, free_attributes);
    Free_case_constant(&constant);
  }
}

void Destroy_method(method_operands_type* op, bool free_attributes) {
  Destroy_expr(&op->proto_expr, free_attributes);
  // Each statement list of the call is destroyed separately, and an empty one costs nothing
  // because Destroy_list stops at once on null.
  Destroy_stmts(&op->receiver_stmts, free_attributes);
  Destroy_stmts(&op->param_stmts, free_attributes);
  Destroy_stmts(&op->optional_param_stmts, free_attributes);
  Destroy_stmts(&op->return_stmts, free_attributes);
  Destroy_stmts(&op->after_stmts, free_attributes);
  // The shader data is optional. Its two statement chains are destroyed first, because the record
  // that holds them is freed last.
  if (stmt_data_type* data = op->shader_data) {
    Destroy_stmts(&data->shader_stmt, free_attributes);
    Destroy_stmts(&data->edge_shader_stmt, free_attributes);
    Free_stmt_data(&op->shader_data);
  }
}

void Destroy_array_assign(array_assign_operands_type* op, bool free_attributes) {
  Destroy_array_subrange(&op->lhs_subrange, free_attributes);
  Destroy_array_subrange(&op->rhs_subrange, free_attributes);
  // Destroy_stmts serves for a field that names one statement too: a lone statement is a list of
  // one, and any that follow it through next are destroyed with it.
  Destroy_stmts(&op->element_stmt, free_attributes);
  Destroy_expr(&op->element_struct_expr, free_attributes);
}

// The loops and blocks, which own all their operands.
void Destroy_loop(stmt_type* stmt, stmt_layout_type layout, bool free_attributes) {
  // The layout is handed over by Destroy_stmt_operands, which sends five of them here; the closing
  // else therefore stands for stmt_layout_each_list. A new loop layout needs its own branch before
  // it.
  if (layout == stmt_layout_block) {
    Destroy_expr(&stmt->block.condition, free_attributes);
    Destroy_decls(&stmt->block.decls, free_attributes);
    Destroy_stmts(&stmt->block.stmts, free_attributes);
  } else if (layout == stmt_layout_for_range) {
    // The counter is a single declaration, held apart from the list in decls, so it is destroyed
    // by itself.
    Destroy_decl(&stmt->for_range.counter_decl, free_attributes);
    Destroy_expr(&stmt->for_range.first_expr, free_attributes);
    Destroy_expr(&stmt->for_range.last_expr, free_attributes);
    Destroy_decls(&stmt->for_range.decls, free_attributes);
    Destroy_stmts(&stmt->for_range.stmts, free_attributes);
  } else if (layout == stmt_layout_for_each) {
    Destroy_decl(&stmt->for_each.counter_decl, free_attributes);
    Destroy_expr(&stmt->for_each.element_expr, free_attributes);
    Destroy_decls(&stmt->for_each.decls, free_attributes);
    Destroy_stmts(&stmt->for_each.stmts, free_attributes);
  } else if (layout == stmt_layout_each_loop) {
    // This layout has no counter and no declarations of its own, just a subrange and the inner
    // statement.
    Destroy_array_subrange(&stmt->each_loop.subrange, free_attributes);
    Destroy_stmts(&stmt->each_loop.inner_stmt, free_attributes);
  } else {
    Destroy_decl(&stmt->each_list.counter_decl, free_attributes);
    Destroy_expr(&stmt->each_list.first_expr, free_attributes);
    Destroy_expr(&stmt->each_list.next_expr, free_attributes);
    Destroy_decls(&stmt->each_list.decls, free_attributes);
    Destroy_stmts(&stmt->each_list.stmts, free_attributes);
  }
}

// Destroys the owned operands of a statement; false for a kind that cannot be.
bool Destroy_stmt_operands(stmt_type* stmt, bool free_attributes) {
  // The result tells Destroy_stmt whether the node may be freed. Layouts that own nothing still
  // return true, so that their nodes go as well.
  const stmt_layout_type layout = Stmt_layout(stmt->kind);
  switch (layout) {
    case stmt_layout_none:
    case stmt_layout_jump:
    case stmt_layout_implicit_free:
    case stmt_layout_free_params:
      return true;
    case stmt_layout_assign:
      Destroy_expr(&stmt->assign.lhs, free_attributes);
      Destroy_expr(&stmt->assign.rhs, free_attributes);
      return true;
    case stmt_layout_array_assign:
      Destroy_array_assign(&stmt->array_assign, free_attributes);
      return true;
    case stmt_layout_subarray:
      // Both subranges are owned separately, and each may be null, as Destroy_array_subrange
      // returns at once then.
      Destroy_array_subrange(&stmt->subarray.lhs_subrange, free_attributes);
      Destroy_array_subrange(&stmt->subarray.rhs_subrange, free_attributes);
      Destroy_stmts(&stmt->subarray.inner_stmt, free_attributes);
      return true;
    case stmt_layout_struct_copy:
      Destroy_expr(&stmt->struct_copy.lhs, free_attributes);
      Destroy_expr(&stmt->struct_copy.rhs, free_attributes);
      return true;
    case stmt_layout_base_assign:
      Destroy_expr(&stmt->base_assign.lhs, free_attributes);
      Destroy_expr(&stmt->base_assign.rhs, free_attributes);
      Destroy_stmts(&stmt->base_assign.field_stmts, free_attributes);
      return true;
    case stmt_layout_if_else:
      Destroy_expr(&stmt->if_else.condition, free_attributes);
      Destroy_decls(&stmt->if_else.then_decls, free_attributes);
      Destroy_stmts(&stmt->if_else.then_stmts, free_attributes);
      Destroy_decls(&stmt->if_else.else_decls, free_attributes);
      Destroy_stmts(&stmt->if_else.else_stmts, free_attributes);
      return true;
    case stmt_layout_case_of:
      // The case operands include a table and a chain of constants that are not statement or
      // expression lists, so they have a function of their own.
      Destroy_case_of(&stmt->case_of, free_attributes);
      return true;
    case stmt_layout_block:
    case stmt_layout_for_range:
    case stmt_layout_for_each:
    case stmt_layout_each_loop:
    case stmt_layout_each_list:
      Destroy_loop(stmt, layout, free_attributes);
      return true;
    case stmt_layout_label:
      // The label layout is the one that destroys jump.loop. stmt_layout_jump returned above
      // without touching an operand, so a jump does not free a loop that it merely names.
      Destroy_stmts(&stmt->jump.loop, free_attributes);
      return true;
    case stmt_layout_answer:
      Destroy_expr(&stmt->answer.value, free_attributes);
      return true;
    case stmt_layout_create:
      Destroy_expr(&stmt->create.lhs, free_attributes);
      Destroy_expr(&stmt->create.rhs, free_attributes);
      return true;
    case stmt_layout_built_in:
      // A built-in statement reaches its operands through the instruct record, which is freed
      // together with its expression.
      Destroy_instruct(&stmt->built_in.instruct, free_attributes);
      return true;
    case stmt_layout_method:
      Destroy_method(&stmt->method, free_attributes);
      return true;
    // Refused and invalid layouts both end in false before any operand is touched, so the
    // statement stays whole for the caller.
    case stmt_layout_refused:
    case stmt_layout_invalid:
      break;
  }
  return false;
}

// The array expressions, dimensions, accesses, subranges and bases.
void Destroy_array_operands(expr_type* expr, expr_layout_type layout, bool free_attributes) {
  // expr_layout_base_array is sent here too but matches no branch, so such an expression has no
  // operand destroyed and only its node is freed afterwards.
  if (layout == expr_layout_array_expr) {
    Destroy_array_bounds_list(&expr->array_expr.bounds, free_attributes);
    Destroy_exprs(&expr->array_expr.elements, free_attributes);
  } else if (layout == expr_layout_subarray) {
    Destroy_exprs(&expr->subarray.elements, free_attributes);
  } else if (layout == expr_layout_item) {
    Destroy_expr(&expr->item.element, free_attributes);
  } else if (layout == expr_layout_array_dim) {
    // Besides its bounds, a dimension owns the expression that makes an element and the statement
    // that initialises it.
    Destroy_array_bounds_list(&expr->array_dim.bounds, free_attributes);
    Destroy_expr(&expr->array_dim.element_new_expr, free_attributes);
    Destroy_stmts(&expr->array_dim.element_init_stmt, free_attributes);
  } else if (layout == expr_layout_array_deref) {
    // The indices and the indexed array are separate subtrees. For a[b[1]] the inner access is
    // reached through the index list and destroyed by the same functions, one level deeper.
    Destroy_array_index_list(&expr->array_deref.indices, free_attributes);
    Destroy_expr(&expr->array_deref.array, free_attributes);
  } else if (layout == expr_layout_subrange) {
    Destroy_array_index_list(&expr->subrange.indices, free_attributes);
    Destroy_array_bounds_list(&expr->subrange.bounds, free_attributes);
    Destroy_expr(&expr->subrange.array, free_attributes);
  }
}

// Destroys the owned operands of an expression; false for a kind that cannot be.
bool Destroy_expr_operands(expr_type* expr, bool free_attributes) {
  const expr_layout_type layout = Expr_layout(expr->kind);
  switch (layout) {
    // These layouts own nothing, so only the debug record and the node are left for Destroy_expr
    // to free.
    case expr_layout_none:
    case expr_layout_number:
    case expr_layout_literal:
    case expr_layout_base:
    case expr_layout_static_base:
    case expr_layout_new_self:
    case expr_layout_implicit:
      return true;
    case expr_layout_unary:
      Destroy_expr(&expr->unary.operand, free_attributes);
      return true;
    case expr_layout_binary:
      Destroy_expr(&expr->binary.left, free_attributes);
      Destroy_expr(&expr->binary.right, free_attributes);
      return true;
    case expr_layout_type_op:
      // Only the operand is owned; whatever else type_op refers to is left alone.
      Destroy_expr(&expr->type_op.operand, free_attributes);
      return true;
    case expr_layout_tuple:
      Destroy_expr(&expr->tuple.first, free_attributes);
      Destroy_expr(&expr->tuple.second, free_attributes);
      Destroy_expr(&expr->tuple.third, free_attributes);
      return true;
    case expr_layout_call:
      // A call holds its method call as a statement, so destruction passes from expressions back
      // to statements here and recurses with the nesting of calls.
      Destroy_stmts(&expr->call.method_call, free_attributes);
      return true;
    case expr_layout_array_expr:
    case expr_layout_subarray:
    case expr_layout_item:
    case expr_layout_array_dim:
    case expr_layout_array_deref:
    case expr_layout_subrange:
    case expr_layout_base_array:
      Destroy_array_operands(expr, layout, free_attributes);
      return true;
    case expr_layout_struct_list:
      // The elements form a list linked through next, so Destroy_exprs takes them one by one from
      // the front.
      Destroy_exprs(&expr->struct_list.elements, free_attributes);
      return true;
    case expr_layout_new_struct:
      Destroy_stmts(&expr->new_struct.init_stmt, free_attributes);
      return true;
    case expr_layout_struct_access:
      Destroy_expr(&expr->access.struct_expr, free_attributes);
      Destroy_expr(&expr->access.field, free_attributes);
      return true;
    case expr_layout_field_access:
      // Uses the same access operands as the layout above but leaves struct_expr alone, so a
      // struct expression stored there is not destroyed through this expression.
      Destroy_expr(&expr->access.field, free_attributes);
      return true;
    case expr_layout_nested_id:
      // Only the local expression is followed; the other nested_id operands are not owned.
      Destroy_expr(&expr->nested_id.local, free_attributes);
      return true;
    case expr_layout_invalid:
      break;
  }
  return false;
}

}  // namespace

// Frees the debug record, then the owned parts, then the node through which both are reached. With
// free_attributes false the attributes survive on their active list. A layout that
// Destroy_decl_parts cannot handle is reported there, yet the node is still freed, unlike a
// statement or expression of a refused kind.
void Destroy_decl(decl_type** decl, bool free_attributes) {
  decl_type* node = *decl;
  if (!node) return;
  Free_decl_info(&node->decl_info, free_attributes);
  Destroy_decl_parts(node, free_attributes);
  Free_decl(decl);
}

void Destroy_decls(decl_type** list, bool free_attributes) { Destroy_list(list, free_attributes, Destroy_decl); }

// Also called for the variable part of subprogram declarations. Null members are fine, as each
// function called returns at once on null. The data record itself sits inside its declaration and
// is not freed here.
void Destroy_data_decl(data_decl_type* data, bool free_attributes) {
  Destroy_expr(&data->var_expr, free_attributes);
  Destroy_expr(&data->new_expr, free_attributes);
  Destroy_stmts(&data->init_stmt, free_attributes);
}

void Destroy_code(code_type** code, bool free_attributes) {
  code_type* node = *code;
  if (!node) return;
  Destroy_decls(&node->receiver_decls, free_attributes);
  Destroy_decls(&node->param_decls, free_attributes);
  Destroy_decls(&node->optional_param_decls, free_attributes);
  Destroy_stmts(&node->optional_param_stmts, free_attributes);
  Destroy_decls(&node->return_decls, free_attributes);
  Destroy_stmts(&node->implicit_free_stmts, free_attributes);
  // The locals and the body belong to the code only when implementation is 0; for other values
  // both fields are left untouched. The parameter, receiver and return lists above are destroyed
  // in either case.
  if (node->implementation == 0) {
    Destroy_decls(&node->local_decls, free_attributes);
    Destroy_stmts(&node->body_stmts, free_attributes);
  }
  Free_code(code);
}

void Destroy_type(type_type** type, bool free_attributes) {
  type_type* node = *type;
  if (!node) return;
  // The switch has no default: a kind outside these four falls through to the error, with nothing
  // freed and the caller's pointer kept.
  switch (node->kind) {
    case enum_type:
    case alias_type:
      // Enum and alias types are freed as single nodes, so the type that an alias stands for is
      // not destroyed with it.
      Free_type(type);
      return;
    case struct_type:
      // A struct owns a subset of what a class owns: it has no members, static parts, interfaces
      // or dispatch table to release.
      Destroy_expr(&node->base_expr, free_attributes);
      Destroy_decls(&node->fields, free_attributes);
      Destroy_stmts(&node->copier, free_attributes);
      Free_type(type);
      return;
    case class_type:
      Destroy_class_parts(node, free_attributes);
      Free_type(type);
      return;
  }
  Bad_case(__FILE__, __LINE__);
}

void Destroy_types(type_type** list, bool free_attributes) { Destroy_list(list, free_attributes, Destroy_type); }

void Destroy_stmt(stmt_type** stmt, bool free_attributes) {
  stmt_type* node = *stmt;
  if (!node) return;
  // The operands come first because they decide whether the statement can be destroyed at all. On
  // false the debug record, the node and the caller's pointer all stay as they were.
  if (!Destroy_stmt_operands(node, free_attributes)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  Free_stmt_info(&node->stmt_info, free_attributes);
  Free_stmt(stmt);
}

void Destroy_stmts(stmt_type** list, bool free_attributes) { Destroy_list(list, free_attributes, Destroy_stmt); }

void Destroy_abstract_stmt(stmt_type** stmt, bool free_attributes) {
  // Works on a copy of the pointer, so the caller's own pointer is not cleared. After a successful
  // call it still holds the old address and must not be followed.
  stmt_type* copy = *stmt;
  Destroy_stmt(&copy, free_attributes);
}

void Destroy_expr(expr_type** expr, bool free_attributes) {
  expr_type* node = *expr;
  if (!node) return;
  // As with statements, a refused layout leaves the debug record and the node in place.
  if (!Destroy_expr_operands(node, free_attributes)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  Free_expr_info(&node->expr_info, free_attributes);
  Free_expr(expr);
}

void Destroy_exprs(expr_type** list, bool free_attributes) { Destroy_list(list, free_attributes, Destroy_expr); }

void Destroy_instruct(instruct_type** instruct, bool free_attributes) {
  // The check is needed before the next line, which reads through the pointer to reach the
  // expression.
  if (!*instruct) return;
  Destroy_expr(&(*instruct)->expr, free_attributes);
  Free_instruct(instruct);
}

void Destroy_array_bounds(array_bounds_type** bounds, bool free_attributes) {
  if (!*bounds) return;
  // Either bound may be absent, since Destroy_expr returns on null.
  Destroy_expr(&(*bounds)->min_expr, free_attributes);
  Destroy_expr(&(*bounds)->max_expr, free_attributes);
  Free_array_bounds(bounds);
}

void Destroy_array_bounds_list(array_bounds_list_type** list, bool free_attributes) {
  if (!*list) return;
  // The list is a record with a head, not a bare chain, so Destroy_list does not fit. For A then
  // B, the head becomes B before A is destroyed, then null, which ends the loop.
  while (array_bounds_type* bounds = (*list)->head) {
    (*list)->head = bounds->next;
    Destroy_array_bounds(&bounds, free_attributes);
  }
  // The list record goes last, once its head is null.
  Free_array_bounds_list(list);
}

void Destroy_array_index(array_index_type** index, bool free_attributes) {
  if (!*index) return;
  Destroy_expr(&(*index)->expr, free_attributes);
  Free_array_index(index);
}

void Destroy_array_index_list(array_index_list_type** list, bool free_attributes) {
  if (!*list) return;
  // Same scheme as for bounds: each index is taken off the head before it is destroyed, so the
  // list never points at a freed one.
  while (array_index_type* index = (*list)->head) {
    (*list)->head = index->next;
    Destroy_array_index(&index, free_attributes);
  }
  Free_array_index_list(list);
}

void Destroy_array_subrange(array_subrange_type** subrange, bool free_attributes) {
  if (!*subrange) return;
  // The array expression is the only part destroyed with a subrange.
  Destroy_expr(&(*subrange)->array_expr, free_attributes);
  Free_array_subrange(subrange);
}
