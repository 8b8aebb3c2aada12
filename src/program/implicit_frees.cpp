// Implicit frees of methods and blocks, made from their declarations before a program runs.
#include "program/implicit_frees.h"

#include "program/codes.h"
#include "program/decls.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/types.h"

namespace {

// Implementation kinds of codes without frees of their own: no body, and prototypes.
constexpr int32_t kNoBody = 1;
constexpr int32_t kPrototype = 2;

stmt_type* Last_of(stmt_type* list) {
  while (list && list->next) list = list->next;
  return list;
}

void Make_decls_implicit_free_stmts(decl_type* list) {
  for (; list; list = list->next) Make_decl_implicit_free_stmts(list);
}

// Processes each statement of a list.
void Make_stmts_implicit_free_stmts(stmt_type* list) {
  for (; list; list = list->next) Make_stmt_implicit_free_stmts(list);
}

// A block: its statements are processed, then the frees of its declarations are appended to them.
void Make_block_implicit_free_stmts(decl_type* decls, stmt_type** stmts) {
  Make_stmts_implicit_free_stmts(*stmts);
  stmt_type* tail = Last_of(*stmts);
  for (; decls; decls = decls->next) Add_decl_implicit_free_stmts(decls, stmts, &tail);
}

void Make_case_implicit_free_stmts(case_of_operands_type* op) {
  for (const case_constant_type* constant = op->case_constants; constant; constant = constant->next) {
    if (!op->case_table || constant->value < 0 || constant->value >= kSwitchArraySize) continue;
    switch_case_type* entry = op->case_table->cases[constant->value];
    if (entry) Make_block_implicit_free_stmts(entry->decls, &entry->stmts);
  }
  Make_block_implicit_free_stmts(op->else_decls, &op->else_stmts);
}

// The free statement of a declaration of a kind, whose operand is the declaration's var_expr.
stmt_type* New_implicit_free(stmt_kind_type kind, const decl_type* decl) {
  stmt_type* stmt = New_stmt(kind);
  stmt->implicit_free.var_expr = decl->data.var_expr;
  return stmt;
}

// The free of one declaration of reference_decl_set, or null.
stmt_type* New_decl_implicit_free(decl_type* decl) {
  switch (decl->kind) {
    case array_decl:
    case code_array_decl:
      return New_implicit_free(implicit_free_array_stmt, decl);
    case struct_decl:
      return New_implicit_free(implicit_free_struct_stmt, decl);
    case reference_decl:
    case code_reference_decl:
      return New_implicit_free(implicit_free_reference_stmt, decl);
    case code_decl: {
      const code_type* code = decl->code;
      if (!code || (code->kind != shape && code->kind != picture)) return nullptr;
      stmt_type* stmt = New_stmt(implicit_free_params_stmt);
      stmt->free_params.decl = decl;
      return stmt;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void Make_implicit_free_stmts(syntax_tree_type* tree) {
  for (; tree; tree = tree->next) {
    switch (tree->kind) {
      case root_tree:
        Make_decls_implicit_free_stmts(tree->header_decls);
        Make_implicit_free_stmts(tree->include_trees);
        Make_decls_implicit_free_stmts(tree->decls);
        continue;
      case include_tree:
        Make_implicit_free_stmts(tree->include_trees);
        Make_decls_implicit_free_stmts(tree->decls);
        continue;
    }
    Bad_case(__FILE__, __LINE__);
  }
}

void Make_decl_implicit_free_stmts(decl_type* decl) {
  if (decl->kind == code_decl) {
    Make_code_decl_implicit_free_stmts(decl->code);
    return;
  }
  const type_type* type = decl->kind == type_decl ? decl->type : nullptr;
  if (!type || type->kind != class_type) return;
  Make_decls_implicit_free_stmts(type->member_decls);
  Make_decls_implicit_free_stmts(type->fields);
  Make_decls_implicit_free_stmts(type->more_fields);
  Make_decls_implicit_free_stmts(type->static_members);
}

void Make_code_decl_implicit_free_stmts(code_type* code) {
  if (!code || code->implementation == kNoBody || code->implementation == kPrototype) return;
  stmt_type* tail = Last_of(code->implicit_free_stmts);
  if (code->receiver_decls) Add_decl_implicit_free_stmts(code->receiver_decls, &code->implicit_free_stmts, &tail);
  for (decl_type* decl = code->param_decls; decl; decl = decl->next)
    Add_decl_implicit_free_stmts(decl, &code->implicit_free_stmts, &tail);
  for (decl_type* decl = code->optional_param_decls; decl; decl = decl->next)
    Add_decl_implicit_free_stmts(decl, &code->implicit_free_stmts, &tail);
  for (decl_type* decl = code->return_decls; decl; decl = decl->next)
    Add_decl_implicit_free_stmts(decl, &code->implicit_free_stmts, &tail);
  Make_block_implicit_free_stmts(code->local_decls, &code->body_stmts);
}

void Make_stmt_implicit_free_stmts(stmt_type* stmt) {
  if (!decl_stmt_set.In(stmt->kind)) return;
  switch (stmt->kind) {
    case if_then_else:
      Make_block_implicit_free_stmts(stmt->if_else.then_decls, &stmt->if_else.then_stmts);
      Make_block_implicit_free_stmts(stmt->if_else.else_decls, &stmt->if_else.else_stmts);
      return;
    case case_char_stmt:
    case case_enum_stmt:
      Make_case_implicit_free_stmts(&stmt->case_of);
      return;
    case while_loop:
    case with_stmt:
      Make_block_implicit_free_stmts(stmt->block.decls, &stmt->block.stmts);
      return;
    case for_loop:
      Make_block_implicit_free_stmts(stmt->for_range.decls, &stmt->for_range.stmts);
      return;
    case for_each_stmt:
      Make_block_implicit_free_stmts(stmt->for_each.decls, &stmt->for_each.stmts);
      return;
    case for_each_loop:
      Make_stmts_implicit_free_stmts(stmt->each_loop.inner_stmt);
      return;
    case loop_label_stmt:
      Make_stmts_implicit_free_stmts(stmt->jump.loop);
      return;
    case for_each_list:
      Make_stmts_implicit_free_stmts(stmt->each_list.stmts);
      return;
    default:
      Bad_case(__FILE__, __LINE__);
      return;
  }
}

void Add_decl_implicit_free_stmts(decl_type* decl, stmt_type** list, stmt_type** tail) {
  if (!reference_decl_set.In(decl->kind)) return;
  if (decl->kind == code_decl) Make_code_decl_implicit_free_stmts(decl->code);
  if (decl->data.is_static) return;
  stmt_type* stmt = New_decl_implicit_free(decl);
  if (!stmt) return;
  stmt_type** link = *tail ? &(*tail)->next : list;
  stmt->next = *link;
  *link = stmt;
  *tail = stmt;
}
