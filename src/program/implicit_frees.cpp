// Implicit frees of methods and blocks, made from their declarations before a program runs.
#include "program/implicit_frees.h"

#include <unordered_set>

#include "foundation/errors.h"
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

// What a walk does at each place that receives implicit frees: makes them, or frees the ones made there.
enum free_walk_kind { make_frees, free_frees };

// One walk: its kind, and the codes, classes, statements and cases it has been to. A tree read from a text may
// name one of them from several places (a case from several constants of its value); the walk goes through
// it once, so that it gets its frees once and the walk stays linear in the nodes.
struct free_walk_type {
  free_walk_kind kind;
  std::unordered_set<const void*> seen;

  bool operator==(free_walk_kind other) const { return kind == other; }
  // Whether the walk meets the node for the first time.
  bool First_visit(const void* node) { return seen.insert(node).second; }
};

void Walk_decl(decl_type* decl, free_walk_type& walk);
void Walk_code(code_type* code, free_walk_type& walk);
void Walk_stmt(stmt_type* stmt, free_walk_type& walk);
void Add_decl_frees(decl_type* decl, stmt_type** list, stmt_type** tail, free_walk_type& walk);

stmt_type* Last_of(stmt_type* list) {
  while (list && list->next) list = list->next;
  return list;
}

void Walk_decls(decl_type* list, free_walk_type& walk) {
  for (; list; list = list->next) Walk_decl(list, walk);
}

// Processes each statement of a list.
void Walk_stmts(stmt_type* list, free_walk_type& walk) {
  for (; list; list = list->next) Walk_stmt(list, walk);
}

// Whether a declaration of reference_decl_set gets a free statement.
bool Gets_implicit_free(const decl_type* decl) {
  if (!reference_decl_set.In(decl->kind) || decl->data.is_static) return false;
  if (decl->kind != code_decl) return true;
  return decl->code && (decl->code->kind == shape || decl->code->kind == picture);
}

// The free of a declaration that the walk that frees meets: its code's own frees, and whether the
// declaration had a statement appended for it.
bool Free_decl_frees(decl_type* decl, free_walk_type& walk) {
  if (!reference_decl_set.In(decl->kind)) return false;
  if (decl->kind == code_decl) Walk_code(decl->code, walk);
  return Gets_implicit_free(decl);
}

// Frees the last count statements of a list, the frees appended to it. Anything else there means the list
// changed since: internal error 10.
void Free_last_stmts(stmt_type** list, int64_t count) {
  if (count == 0) return;
  int64_t length = 0;
  for (const stmt_type* stmt = *list; stmt; stmt = stmt->next) ++length;
  stmt_type** link = list;
  for (int64_t n = 0; n < length - count; ++n) link = &(*link)->next;
  bool appended = length >= count;
  for (const stmt_type* stmt = *link; stmt; stmt = stmt->next) appended &= implicit_free_stmt_set.In(stmt->kind);
  if (!appended) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "A block lost the implicit frees made for it.");
    return;
  }
  Free_stmts(link);
}

// A block: its statements are processed, then the frees of its declarations are appended to them (or, when
// freeing, taken off their end).
void Walk_block(decl_type* decls, stmt_type** stmts, free_walk_type& walk) {
  Walk_stmts(*stmts, walk);
  if (walk == free_frees) {
    int64_t count = 0;
    for (; decls; decls = decls->next) count += Free_decl_frees(decls, walk) ? 1 : 0;
    Free_last_stmts(stmts, count);
    return;
  }
  stmt_type* tail = Last_of(*stmts);
  for (; decls; decls = decls->next) Add_decl_frees(decls, stmts, &tail, walk);
}

void Walk_case(case_of_operands_type* op, free_walk_type& walk) {
  for (const case_constant_type* constant = op->case_constants; constant; constant = constant->next) {
    if (!op->case_table || constant->value < 0 || constant->value >= kSwitchArraySize) continue;
    switch_case_type* entry = op->case_table->cases[constant->value];
    if (entry && walk.First_visit(entry)) Walk_block(entry->decls, &entry->stmts, walk);
  }
  Walk_block(op->else_decls, &op->else_stmts, walk);
}

// The free statement of a declaration of a kind, whose operand is the declaration's var_expr.
stmt_type* New_implicit_free(stmt_kind_type kind, const decl_type* decl) {
  stmt_type* stmt = New_stmt(kind);
  stmt->implicit_free.var_expr = decl->data.var_expr;
  return stmt;
}

// The free of one declaration that gets one (Gets_implicit_free).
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
      stmt_type* stmt = New_stmt(implicit_free_params_stmt);
      stmt->free_params.decl = decl;
      return stmt;
    }
    default:
      return nullptr;
  }
}

// Add_decl_implicit_free_stmts within a walk.
void Add_decl_frees(decl_type* decl, stmt_type** list, stmt_type** tail, free_walk_type& walk) {
  if (!reference_decl_set.In(decl->kind)) return;
  if (decl->kind == code_decl) Walk_code(decl->code, walk);
  if (!Gets_implicit_free(decl)) return;
  stmt_type* stmt = New_decl_implicit_free(decl);
  if (!stmt) return;
  stmt_type** link = *tail ? &(*tail)->next : list;
  stmt->next = *link;
  *link = stmt;
  *tail = stmt;
}

// The declarations whose frees a code keeps in its implicit_free_stmts: the first receiver, then every
// parameter, optional parameter and return value.
template <class Visit>
void Visit_param_decls(code_type* code, const Visit& visit) {
  if (code->receiver_decls) visit(code->receiver_decls);
  for (decl_type* decl = code->param_decls; decl; decl = decl->next) visit(decl);
  for (decl_type* decl = code->optional_param_decls; decl; decl = decl->next) visit(decl);
  for (decl_type* decl = code->return_decls; decl; decl = decl->next) visit(decl);
}

void Walk_code(code_type* code, free_walk_type& walk) {
  if (!code || code->implementation == kNoBody || code->implementation == kPrototype) return;
  if (!walk.First_visit(code)) return;
  if (walk == free_frees) {
    Visit_param_decls(code, [&walk](decl_type* decl) { Free_decl_frees(decl, walk); });
    Free_stmts(&code->implicit_free_stmts);  // made whole by the walk: the text has no such list
  } else {
    stmt_type* tail = Last_of(code->implicit_free_stmts);
    Visit_param_decls(code, [code, &tail, &walk](decl_type* decl) {
      Add_decl_frees(decl, &code->implicit_free_stmts, &tail, walk);
    });
  }
  Walk_block(code->local_decls, &code->body_stmts, walk);
}

void Walk_decl(decl_type* decl, free_walk_type& walk) {
  if (decl->kind == code_decl) {
    Walk_code(decl->code, walk);
    return;
  }
  const type_type* type = decl->kind == type_decl ? decl->type : nullptr;
  if (!type || type->kind != class_type || !walk.First_visit(type)) return;
  Walk_decls(type->member_decls, walk);
  Walk_decls(type->fields, walk);
  Walk_decls(type->more_fields, walk);
  Walk_decls(type->static_members, walk);
}

void Walk_stmt(stmt_type* stmt, free_walk_type& walk) {
  if (!decl_stmt_set.In(stmt->kind) || !walk.First_visit(stmt)) return;
  switch (stmt->kind) {
    case if_then_else:
      Walk_block(stmt->if_else.then_decls, &stmt->if_else.then_stmts, walk);
      Walk_block(stmt->if_else.else_decls, &stmt->if_else.else_stmts, walk);
      return;
    case case_char_stmt:
    case case_enum_stmt:
      Walk_case(&stmt->case_of, walk);
      return;
    case while_loop:
    case with_stmt:
      Walk_block(stmt->block.decls, &stmt->block.stmts, walk);
      return;
    case for_loop:
      Walk_block(stmt->for_range.decls, &stmt->for_range.stmts, walk);
      return;
    case for_each_stmt:
      Walk_block(stmt->for_each.decls, &stmt->for_each.stmts, walk);
      return;
    case for_each_loop:
      Walk_stmts(stmt->each_loop.inner_stmt, walk);
      return;
    case loop_label_stmt:
      Walk_stmts(stmt->jump.loop, walk);
      return;
    case for_each_list:
      Walk_stmts(stmt->each_list.stmts, walk);
      return;
    default:
      Bad_case(__FILE__, __LINE__);
      return;
  }
}

// The trees of a sibling list whose frees are made (make) or not yet freed (free) are walked once.
void Walk_trees(syntax_tree_type* tree, free_walk_type& walk) {
  for (; tree; tree = tree->next) {
    if (tree->implicit_frees_made == (walk == make_frees)) continue;
    tree->implicit_frees_made = walk == make_frees;
    switch (tree->kind) {
      case root_tree:
        Walk_decls(tree->header_decls, walk);
        Walk_trees(tree->include_trees, walk);
        Walk_decls(tree->decls, walk);
        continue;
      case include_tree:
        Walk_trees(tree->include_trees, walk);
        Walk_decls(tree->decls, walk);
        continue;
    }
    Bad_case(__FILE__, __LINE__);
  }
}

// One walk of a kind, from a node.
template <class Node>
void Start_walk(void (*walk_from)(Node*, free_walk_type&), Node* node, free_walk_kind kind) {
  free_walk_type walk{kind, {}};
  walk_from(node, walk);
}

}  // namespace

void Make_implicit_free_stmts(syntax_tree_type* tree) { Start_walk(Walk_trees, tree, make_frees); }

void Free_implicit_free_stmts(syntax_tree_type* tree) { Start_walk(Walk_trees, tree, free_frees); }

void Make_decl_implicit_free_stmts(decl_type* decl) { Start_walk(Walk_decl, decl, make_frees); }

void Make_code_decl_implicit_free_stmts(code_type* code) { Start_walk(Walk_code, code, make_frees); }

void Make_stmt_implicit_free_stmts(stmt_type* stmt) { Start_walk(Walk_stmt, stmt, make_frees); }

void Add_decl_implicit_free_stmts(decl_type* decl, stmt_type** list, stmt_type** tail) {
  free_walk_type walk{make_frees, {}};
  Add_decl_frees(decl, list, tail, walk);
}
