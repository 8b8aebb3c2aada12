// Marking the declarations that a subtree reaches, for the native-call census and the tree writer.
#include "program/mark.h"

#include "program/arrays.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/model_support.h"
#include "program/native_census.h"
#include "program/operand_layouts.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// The implementation kind of a native code.
constexpr int32_t kNativeImplementation = 3;

// Walks what a declaration holds, chosen by the layout of its kind. Mark_decl calls it after
// setting the mark, so a part that leads back to this declaration stops there. Each valid layout
// returns from the switch; only an invalid one reaches Bad_case.
void Mark_decl_parts(decl_type* decl, bool used) {
  switch (Decl_layout(decl->kind)) {
    case decl_layout_none:
      return;
    case decl_layout_type_decl:
      // The type's parts are walked directly. Going through Mark_type_decl would come back to this
      // declaration, which already carries the mark, and the fields and members would never be
      // reached.
      Mark_type(decl->type, used);
      return;
    case decl_layout_data:
      Mark_data_decl(&decl->data, used);
      // The static type is only named here, so it is reached through its own declaration and
      // walked at most once per change of mark.
      Mark_type_decl(decl->static_type, used);
      return;
    case decl_layout_code:
      Mark_data_decl(&decl->data, used);
      Mark_code(decl->code, used);
      return;
    case decl_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// Operands that are absent may stay null, because every helper called here tests for null before
// it reads anything.
void Mark_array_assign(const array_assign_operands_type& op, bool used) {
  Mark_array_subrange(op.lhs_subrange, used);
  Mark_array_subrange(op.rhs_subrange, used);
  Mark_expr(op.rhs_array, used);
  Mark_array_bounds_list(op.new_bounds, used);
  Mark_stmts(op.element_stmt, used);
  Mark_expr(op.element_struct_expr, used);
  Mark_type_decl(op.element_type, used);
}

void Mark_case_of(const case_of_operands_type& op, bool used) {
  Mark_expr(op.selector, used);
  // The table is optional and may hold null entries, which are skipped. The walk takes only
  // declarations and statements from an entry; the constants are reached through their own list
  // below.
  if (op.case_table) {
    for (const switch_case_type* entry : op.case_table->cases) {
      if (!entry) continue;
      Mark_decls(entry->decls, used);
      Mark_stmts(entry->stmts, used);
    }
  }
  Mark_decls(op.else_decls, used);
  Mark_stmts(op.else_stmts, used);
  for (const case_constant_type* constant = op.case_constants; constant; constant = constant->next)
    Mark_expr(constant->expr, used);
}

void Mark_method(const method_operands_type& op, bool used) {
  // The called code is marked through its declaration, so its body is walked only when that
  // declaration's mark changes. This is what lets recursive methods end: the inner call finds the
  // mark already set.
  Mark_code_decl(op.code, used);
  Mark_expr(op.proto_expr, used);
  Mark_stmts(op.receiver_stmts, used);
  Mark_stmts(op.param_stmts, used);
  Mark_stmts(op.optional_param_stmts, used);
  Mark_stmts(op.return_stmts, used);
  Mark_stmts(op.after_stmts, used);
  // Shader data is optional. The early return skips only the two shader statements, so operands
  // that every call has must be marked above it.
  if (!op.shader_data) return;
  Mark_stmts(op.shader_data->shader_stmt, used);
  Mark_stmts(op.shader_data->edge_shader_stmt, used);
}

// The loops and blocks.
void Mark_loop(const stmt_type* stmt, stmt_layout_type layout, bool used) {
  if (layout == stmt_layout_block) {
    Mark_expr(stmt->block.condition, used);
    Mark_decls(stmt->block.decls, used);
    Mark_stmts(stmt->block.stmts, used);
  } else if (layout == stmt_layout_for_range) {
    // The counter is held apart from the block's declaration list and is marked on its own. Should
    // it be in the list as well, the second visit would stop at its mark.
    Mark_decl(stmt->for_range.counter_decl, used);
    Mark_expr(stmt->for_range.first_expr, used);
    Mark_expr(stmt->for_range.last_expr, used);
    Mark_decls(stmt->for_range.decls, used);
    Mark_stmts(stmt->for_range.stmts, used);
  } else if (layout == stmt_layout_for_each) {
    Mark_decl(stmt->for_each.counter_decl, used);
    Mark_expr(stmt->for_each.element_expr, used);
    Mark_decls(stmt->for_each.decls, used);
    Mark_stmts(stmt->for_each.stmts, used);
  } else if (layout == stmt_layout_each_loop) {
    Mark_array_subrange(stmt->each_loop.subrange, used);
    Mark_stmts(stmt->each_loop.inner_stmt, used);
  } else {
    // Mark_stmt sends five layouts here, and the four tests above leave only the each_list one. A
    // new layout routed here needs its own branch, or it would be read through the wrong operands.
    Mark_decl(stmt->each_list.counter_decl, used);
    Mark_expr(stmt->each_list.first_expr, used);
    Mark_expr(stmt->each_list.next_expr, used);
    Mark_decls(stmt->each_list.decls, used);
    Mark_stmts(stmt->each_list.stmts, used);
  }
}

// The statements that hold only expressions, instructions or declarations they refer to.
void Mark_simple_stmt(const stmt_type* stmt, stmt_layout_type layout, bool used) {
  // There is no final else: a layout without a branch here marks nothing and reports nothing, so
  // the case labels in Mark_stmt and these branches must be kept in step.
  if (layout == stmt_layout_assign) {
    Mark_expr(stmt->assign.lhs, used);
    Mark_expr(stmt->assign.rhs, used);
  } else if (layout == stmt_layout_answer) {
    Mark_expr(stmt->answer.value, used);
  } else if (layout == stmt_layout_create) {
    Mark_expr(stmt->create.lhs, used);
    Mark_expr(stmt->create.rhs, used);
  } else if (layout == stmt_layout_implicit_free) {
    Mark_expr(stmt->implicit_free.var_expr, used);
  } else if (layout == stmt_layout_free_params) {
    Mark_decl(stmt->free_params.decl, used);
  } else if (layout == stmt_layout_built_in) {
    Mark_instruct(stmt->built_in.instruct, used);
  }
}

void Mark_struct_stmt(const stmt_type* stmt, stmt_layout_type layout, bool used) {
  if (layout == stmt_layout_struct_copy) {
    Mark_expr(stmt->struct_copy.lhs, used);
    Mark_expr(stmt->struct_copy.rhs, used);
    Mark_type_decl(stmt->struct_copy.struct_type, used);
  } else {
    // Reached for the base_assign layout, the only other one that Mark_stmt passes in.
    Mark_expr(stmt->base_assign.lhs, used);
    Mark_expr(stmt->base_assign.rhs, used);
    Mark_stmts(stmt->base_assign.parent_copier, used);
    Mark_stmts(stmt->base_assign.field_stmts, used);
  }
}

// The array expressions, dimensions, accesses, subranges and bases.
void Mark_array_operands(const expr_type* expr, expr_layout_type layout, bool used) {
  if (layout == expr_layout_array_expr) {
    Mark_array_bounds_list(expr->array_expr.bounds, used);
    Mark_exprs(expr->array_expr.elements, used);
  } else if (layout == expr_layout_subarray) {
    Mark_array_bounds(expr->subarray.row_bounds, used);
    Mark_exprs(expr->subarray.elements, used);
  } else if (layout == expr_layout_item) {
    Mark_expr(expr->item.element, used);
  } else if (layout == expr_layout_array_dim) {
    Mark_array_bounds_list(expr->array_dim.bounds, used);
    Mark_expr(expr->array_dim.element_new_expr, used);
    Mark_type_decl(expr->array_dim.element_type, used);
    Mark_stmts(expr->array_dim.element_init_stmt, used);
  } else if (layout == expr_layout_array_deref) {
    Mark_array_index_list(expr->array_deref.indices, used);
    Mark_expr(expr->array_deref.array, used);
    Mark_expr(expr->array_deref.value_expr, used);
    Mark_type_decl(expr->array_deref.element_type, used);
  } else if (layout == expr_layout_subrange) {
    Mark_array_index_list(expr->subrange.indices, used);
    Mark_array_bounds_list(expr->subrange.bounds, used);
    Mark_expr(expr->subrange.array, used);
    Mark_expr(expr->subrange.value_expr, used);
    Mark_type_decl(expr->subrange.element_type, used);
  } else {
    // What is left is the base_array layout; the six other array layouts that Mark_expr passes in
    // are tested above.
    Mark_expr(expr->base_array.array, used);
  }
}

// The struct expressions, accesses and bases.
void Mark_struct_operands(const expr_type* expr, expr_layout_type layout, bool used) {
  if (layout == expr_layout_struct_list) {
    Mark_exprs(expr->struct_list.elements, used);
  } else if (layout == expr_layout_new_struct) {
    Mark_type_decl(expr->new_struct.type, used);
    Mark_stmts(expr->new_struct.init_stmt, used);
  } else if (layout == expr_layout_struct_access || layout == expr_layout_field_access) {
    Mark_expr(expr->access.struct_expr, used);
    Mark_expr(expr->access.field, used);
  } else if (layout == expr_layout_base) {
    Mark_type_decl(expr->base.type, used);
  } else {
    // What is left is the static_base layout. Like the base layout it names a type, which is
    // marked through its declaration.
    Mark_type_decl(expr->static_base.type, used);
  }
}

}  // namespace

// The centre of the walk: every path that sets a mark while following references comes through
// here. The mark doubles as the visited test, so a declaration is entered only when its mark
// differs from the one asked for. If A's body uses B and B's body uses A, marking A sets A, then
// B, then finds A set and returns.
void Mark_decl(decl_type* decl, bool used) {
  if (!decl || decl->kind == null_decl) return;
  decl_attributes_type* attributes = Get_decl_attributes(decl);
  if (!attributes || attributes->used == used) return;
  // Placed after the visited test, so a native code is reported once per change of mark, not once
  // per call to it. The value of used is passed on too, so clearing marks reaches the census as
  // well.
  if (decl->kind == code_decl && decl->code && decl->code->implementation == kNativeImplementation)
    Mark_native_call(decl->data.native_index, used);
  // Must be set before anything below is walked; otherwise a declaration that reaches itself
  // through its type, code or reference would recurse without end.
  attributes->used = used;
  if (attributes->refers_to) Mark_decl(attributes->refers_to->decl, used);
  Mark_decl_parts(decl, used);
}

void Mark_decls(decl_type* list, bool used) {
  for (; list; list = list->next) Mark_decl(list, used);
}

// The pointer is read without a null test, unlike in the other helpers. The callers here pass the
// address of a declaration's own data member, which cannot be null.
void Mark_data_decl(const data_decl_type* data, bool used) {
  Mark_expr(data->var_expr, used);
  Mark_expr(data->new_expr, used);
  Mark_stmts(data->init_stmt, used);
}

// Walks the declaration lists and the statements of a code without setting a mark for the code
// itself. Callers that only refer to a code should use Mark_code_decl, which stops when the
// declaration is already marked.
void Mark_code(const code_type* code, bool used) {
  if (!code) return;
  Mark_decls(code->receiver_decls, used);
  Mark_decls(code->param_decls, used);
  Mark_decls(code->optional_param_decls, used);
  Mark_stmts(code->optional_param_stmts, used);
  Mark_decls(code->return_decls, used);
  Mark_stmts(code->implicit_free_stmts, used);
  Mark_decls(code->local_decls, used);
  Mark_stmts(code->body_stmts, used);
  // The class is walked by its parts, so marking one method also marks the class's other members,
  // fields and static members. Those already marked end the walk at once.
  Mark_type(code->type, used);
}

void Mark_code_decl(const code_type* code, bool used) {
  if (code) Mark_decl(code->decl, used);
}

// Types carry no mark of their own, so a repeated call walks the parts again and stops only at
// declarations already marked. The parent and interfaces go through their declarations, while the
// members and fields are walked here. Enum and alias types have nothing followed.
void Mark_type(const type_type* type, bool used) {
  if (!type) return;
  switch (type->kind) {
    case enum_type:
    case alias_type:
      return;
    case struct_type:
      Mark_expr(type->base_expr, used);
      Mark_decls(type->fields, used);
      Mark_stmts(type->copier, used);
      return;
    case class_type:
      Mark_type_decl(type->parent, used);
      Mark_type_refs(type->interfaces, used);
      Mark_decls(type->member_decls, used);
      Mark_expr(type->base_expr, used);
      Mark_decls(type->fields, used);
      Mark_decls(type->more_fields, used);
      Mark_stmts(type->copier, used);
      Mark_decls(type->static_members, used);
      Mark_stmts(type->static_stmts, used);
      return;
  }
  // Each known kind returns inside the switch, so this line is reached only by a kind value
  // outside the four.
  Bad_case(__FILE__, __LINE__);
}

void Mark_types(const type_type* list, bool used) {
  for (; list; list = list->next) Mark_type(list, used);
}

// For places that merely name a type. It passes through Mark_decl, which marks the declaration and
// then walks the type's parts, whereas Mark_type walks the parts without touching the declaration.
void Mark_type_decl(const type_type* type, bool used) {
  if (type) Mark_decl(type->decl, used);
}

void Mark_type_decls(const type_type* list, bool used) {
  for (; list; list = list->next) Mark_type_decl(list, used);
}

void Mark_type_ref(const type_reference_type* ref, bool used) {
  if (ref) Mark_type_decl(ref->type, used);
}

void Mark_type_refs(const type_reference_type* list, bool used) {
  for (; list; list = list->next) Mark_type_ref(list, used);
}

// Picks the operands to walk from the layout of the statement's kind, because the layout tells
// which operand record is in use. It handles this statement alone; following next is left to
// Mark_stmts.
void Mark_stmt(const stmt_type* stmt, bool used) {
  if (!stmt) return;
  const stmt_layout_type layout = Stmt_layout(stmt->kind);
  switch (layout) {
    case stmt_layout_none:
    case stmt_layout_jump:
      return;
    case stmt_layout_assign:
    case stmt_layout_answer:
    case stmt_layout_create:
    case stmt_layout_implicit_free:
    case stmt_layout_free_params:
    case stmt_layout_built_in:
      Mark_simple_stmt(stmt, layout, used);
      return;
    case stmt_layout_array_assign:
      Mark_array_assign(stmt->array_assign, used);
      return;
    case stmt_layout_subarray:
      Mark_array_subrange(stmt->subarray.lhs_subrange, used);
      Mark_array_subrange(stmt->subarray.rhs_subrange, used);
      Mark_expr(stmt->subarray.rhs_array, used);
      Mark_stmts(stmt->subarray.inner_stmt, used);
      return;
    case stmt_layout_struct_copy:
    case stmt_layout_base_assign:
      Mark_struct_stmt(stmt, layout, used);
      return;
    case stmt_layout_if_else:
      Mark_expr(stmt->if_else.condition, used);
      Mark_decls(stmt->if_else.then_decls, used);
      Mark_stmts(stmt->if_else.then_stmts, used);
      Mark_decls(stmt->if_else.else_decls, used);
      Mark_stmts(stmt->if_else.else_stmts, used);
      return;
    case stmt_layout_case_of:
      Mark_case_of(stmt->case_of, used);
      return;
    case stmt_layout_block:
    case stmt_layout_for_range:
    case stmt_layout_for_each:
    case stmt_layout_each_loop:
    case stmt_layout_each_list:
      Mark_loop(stmt, layout, used);
      return;
    case stmt_layout_label:
      // A label keeps its loop in the same jump record that the jump layout uses, but only the
      // label walks into it. Statements have no visited mark, so a break that also followed its
      // loop would send the walk round forever.
      Mark_stmts(stmt->jump.loop, used);
      return;
    case stmt_layout_method:
      Mark_method(stmt->method, used);
      return;
    // Both layouts leave the switch and are reported as a bad case, with nothing marked.
    case stmt_layout_refused:
    case stmt_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

void Mark_stmts(const stmt_type* list, bool used) {
  for (; list; list = list->next) Mark_stmt(list, used);
}

// Marks what the expression refers to first, then its operands. Expressions have no visited mark,
// so one shared by two parents is walked twice; the second walk ends quickly at declarations
// already marked.
void Mark_expr(const expr_type* expr, bool used) {
  if (!expr) return;
  // Done before the layout is looked at, so that a leaf that returns at once below, with no
  // operands, still marks the declaration its attributes name.
  if (expr->expr_info) Mark_expr_attributes(expr->expr_info->attributes, used);
  const expr_layout_type layout = Expr_layout(expr->kind);
  switch (layout) {
    case expr_layout_none:
    case expr_layout_number:
    case expr_layout_literal:
      return;
    case expr_layout_unary:
      Mark_expr(expr->unary.operand, used);
      return;
    case expr_layout_binary:
      Mark_expr(expr->binary.left, used);
      Mark_expr(expr->binary.right, used);
      return;
    case expr_layout_type_op:
      Mark_type_decl(expr->type_op.type, used);
      Mark_expr(expr->type_op.operand, used);
      return;
    case expr_layout_tuple:
      Mark_expr(expr->tuple.first, used);
      Mark_expr(expr->tuple.second, used);
      Mark_expr(expr->tuple.third, used);
      return;
    case expr_layout_call:
      // A call holds its method statement, so the walk goes on through Mark_stmts to Mark_method,
      // which marks the called code and the argument statements.
      Mark_stmts(expr->call.method_call, used);
      return;
    case expr_layout_array_expr:
    case expr_layout_subarray:
    case expr_layout_item:
    case expr_layout_array_dim:
    case expr_layout_array_deref:
    case expr_layout_subrange:
    case expr_layout_base_array:
      Mark_array_operands(expr, layout, used);
      return;
    case expr_layout_struct_list:
    case expr_layout_new_struct:
    case expr_layout_struct_access:
    case expr_layout_field_access:
    case expr_layout_base:
    case expr_layout_static_base:
      Mark_struct_operands(expr, layout, used);
      return;
    case expr_layout_nested_id:
      Mark_expr(expr->nested_id.local, used);
      return;
    case expr_layout_new_self:
      Mark_type_decl(expr->new_self_type, used);
      return;
    case expr_layout_implicit:
      // The referred expression is walked as if it were an operand, so the declarations it names
      // are marked from here too.
      Mark_expr(expr->referred_expr, used);
      return;
    case expr_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

void Mark_exprs(const expr_type* list, bool used) {
  for (; list; list = list->next) Mark_expr(list, used);
}

void Mark_instruct(const instruct_type* instruct, bool used) {
  if (instruct) Mark_expr(instruct->expr, used);
}

void Mark_array_bounds(const array_bounds_type* bounds, bool used) {
  if (!bounds) return;
  Mark_expr(bounds->min_expr, used);
  Mark_expr(bounds->max_expr, used);
}

// The list is a record with a head pointer, so both the record and its head may be null; either
// way nothing is marked.
void Mark_array_bounds_list(const array_bounds_list_type* list, bool used) {
  if (!list) return;
  for (const array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) Mark_array_bounds(bounds, used);
}

void Mark_array_index(const array_index_type* index, bool used) {
  if (index) Mark_expr(index->expr, used);
}

void Mark_array_index_list(const array_index_list_type* list, bool used) {
  if (!list) return;
  for (const array_index_type* index = list->head; index; index = index->next) Mark_array_index(index, used);
}

void Mark_array_subrange(const array_subrange_type* subrange, bool used) {
  if (!subrange) return;
  Mark_expr(subrange->array_expr, used);
  Mark_expr(subrange->base_expr, used);
  Mark_array_bounds(subrange->bounds, used);
}

// A filter in front of Mark_decl. Code declarations are passed over even when flagged native, and
// a declaration without attributes counts as not native. One that passes gets the full walk,
// including its parts and the declaration it refers to.
void Mark_native_decl(decl_type* decl, bool used) {
  if (!decl || decl->kind == null_decl || decl->kind == code_decl) return;
  const decl_attributes_type* attributes = Get_decl_attributes(decl);
  if (attributes && attributes->is_native) Mark_decl(decl, used);
}

void Mark_native_decls(decl_type* list, bool used) {
  for (; list; list = list->next) Mark_native_decl(list, used);
}

// Sets the flag and walks nothing. A later Mark_decl with the same value sees the mark and
// returns, so the parts of such a declaration are not reached through it.
void Mark_decl_attributes(decl_attributes_type* attributes, bool used) {
  if (attributes) attributes->used = used;
}

void Mark_decls_attributes(decl_attributes_type* attributes, bool used) {
  for (; attributes; attributes = attributes->next) attributes->used = used;
}

void Mark_expr_attributes(const expr_attributes_type* attributes, bool used) {
  if (!attributes || !attributes->decl_attributes) return;
  Mark_decl(attributes->decl_attributes->decl, used);
  // Mark_decl follows this reference only when the declaration's mark changes. Marking it here as
  // well covers a declaration that was already marked, whose call above returned early.
  if (attributes->decl_attributes->refers_to) Mark_decl(attributes->decl_attributes->refers_to->decl, used);
}
