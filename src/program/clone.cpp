// Deep copies of model subtrees, following the ownership of each operand.
#include "program/clone.h"

#include <unordered_map>
#include <vector>

#include "program/arrays.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/model_support.h"
#include "program/operand_layouts.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// The clones made by one call, by the node they copy.
using Clone_map = std::unordered_map<const void*, void*>;

// Appends an element to a list linked both ways through next and prev.
template <class T>
void Append_linked(T* element, T** head, T** tail) {
  // Whatever links the element was copied with are overwritten. On an empty list the tail is null,
  // so the element becomes the head and its prev is null.
  element->next = nullptr;
  element->prev = *tail;
  (*tail ? (*tail)->next : *head) = element;
  *tail = element;
}

// One call's walk: it clones owned operands, notes shared links, and at the end points the shared links
// that reach into the cloned subtree at the clones.
class Cloner {
 public:
  // One object serves one walk. The flag governs declaration and expression attributes; statement
  // information is copied whatever its value.
  explicit Cloner(bool copy_attributes) : copy_attributes_(copy_attributes) {}

  // Redirects the noted links and gives the result back.
  template <class T>
  T* Finish(T* result) {
    // This waits until the walk is over because a link may name a node that is cloned later than
    // the link's holder. A link whose target was not cloned keeps pointing at the source's target.
    for (const Link& link : links_) link.redirect(link.field, clones_);
    return result;
  }

  decl_type* Decl(const decl_type* decl);
  decl_type* Decls(const decl_type* list) { return List(list, &Cloner::Decl); }
  // Unlike its neighbours this one works in place: the struct passed in must already be a copy,
  // and its operands are replaced by clones.
  void Data(data_decl_type* data);
  code_type* Code(const code_type* code);
  type_type* Type(const type_type* type);
  type_type* Types(const type_type* list) { return List(list, &Cloner::Type); }
  stmt_type* Stmt(const stmt_type* stmt);
  stmt_type* Stmts(const stmt_type* list) { return List(list, &Cloner::Stmt); }
  expr_type* Expr(const expr_type* expr);
  expr_type* Exprs(const expr_type* list) { return List(list, &Cloner::Expr); }
  instruct_type* Instruct(const instruct_type* instruct);
  array_bounds_type* Bounds(const array_bounds_type* bounds);
  array_bounds_list_type* Bounds_list(const array_bounds_list_type* list);
  array_index_type* Index(const array_index_type* index);
  array_index_list_type* Index_list(const array_index_list_type* list);
  array_subrange_type* Subrange(const array_subrange_type* subrange);

 private:
  // A shared link of a clone and the function that redirects it.
  struct Link {
    // The address is kept until Finish, so the clone holding the field must not be moved or freed
    // during the walk.
    void* field;                                        // the link, a T* field of a clone
    // Each link type has its own instance of Redirect, which lets links of different types share
    // one vector without losing the type needed for the cast.
    void (*redirect)(void* field, const Clone_map& clones);  // points it at the clone of its target, if any
  };

  template <class T>
  static void Redirect(void* field, const Clone_map& clones) {
    T** link = static_cast<T**>(field);
    // The lookup goes by exact address, so a link can be redirected just to nodes that were passed
    // to Made. Instructions, case constants, case tables and interface references are not recorded
    // there.
    auto found = clones.find(*link);
    if (found != clones.end()) *link = static_cast<T*>(found->second);
  }

  // Records the clone of a node.
  template <class T>
  T* Made(const T* source, T* clone) {
    // A node reached twice through owned operands gets two clones, and shared links then go to the
    // later one.
    clones_[source] = clone;
    return clone;
  }

  // Notes a shared link of a clone.
  template <class T>
  void Share(T** field) {
    // Call this while the field still holds the source's pointer, because that pointer is the key
    // looked up at the end. A null link has nothing to redirect and is left out.
    if (*field) links_.push_back(Link{field, &Redirect<T>});
  }

  // Clones of every node of a list, in order.
  template <class T>
  T* List(const T* list, T* (Cloner::*clone)(const T*)) {
    // Tail is the address of the slot that takes the next clone, first the head and then the link
    // of the latest clone. An empty list thus gives null without a special case.
    T* first = nullptr;
    T** tail = &first;
    for (; list; list = list->next) {
      *tail = (this->*clone)(list);
      // The next pointer a clone was copied with is overwritten when another node follows, which
      // keeps the new list from running on into the source list.
      tail = &(*tail)->next;
    }
    return first;
  }

  void Decl_parts(decl_type* clone);
  void Class(type_type* clone);
  type_reference_type* Interfaces(const type_reference_type* list);
  dispatch_table_type* Dispatch_table(const dispatch_table_type* source);
  void Stmt_operands(stmt_type* clone);
  void Array_assign(array_assign_operands_type* op);
  void Method(method_operands_type* op);
  void Case_of(case_of_operands_type* op);
  switch_array_type* Case_table(const switch_array_type* table);
  case_constant_type* Case_constants(const case_constant_type* list);
  void Expr_operands(expr_type* clone);
  void Array_operands(expr_type* clone, expr_layout_type layout);

  bool copy_attributes_;    // copy declaration and expression attributes too
  Clone_map clones_;        // the clones made so far
  std::vector<Link> links_; // shared links of the clones
};

// Besides the node itself, its decl_info is copied whatever the flag says; the flag is passed on
// to decide about the attributes inside it.
decl_type* Cloner::Decl(const decl_type* decl) {
  if (!decl) return nullptr;
  decl_type* clone = Made(decl, Copy_decl(decl));
  clone->decl_info = Copy_decl_info(decl->decl_info, copy_attributes_);
  if (clone->decl_info) {
    // The copied information still names the source declaration, so its back pointer has to be
    // moved to the clone at once; it is not among the links Finish redirects.
    clone->decl_info->decl = clone;
    // The attributes' back pointer is touched just when a copy was asked for, so that a record not
    // copied for this clone is not given a new owner.
    if (copy_attributes_ && clone->decl_info->attributes) clone->decl_info->attributes->decl = clone;
  }
  Decl_parts(clone);
  return clone;
}

// Replaces the owned parts of a copied declaration by their clones and notes its shared ones.
void Cloner::Decl_parts(decl_type* clone) {
  switch (Decl_layout(clone->kind)) {
    case decl_layout_none:
      return;
    case decl_layout_type_decl:
      // A type declaration owns its type, and the type's decl link leads back here. Decl has
      // recorded the clone by now, so Finish turns that back link to the new declaration.
      clone->type = Type(clone->type);
      return;
    case decl_layout_data:
      Data(&clone->data);
      // The static type is a link, not a part: cloning it here would duplicate a type that the
      // declaration does not own.
      Share(&clone->static_type);
      return;
    case decl_layout_code:
      Data(&clone->data);
      clone->code = Code(clone->code);
      return;
    case decl_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// Takes the operands from the struct it writes to. The former nodes are neither freed nor changed,
// as they still belong to the source.
void Cloner::Data(data_decl_type* data) {
  data->var_expr = Expr(data->var_expr);
  data->new_expr = Expr(data->new_expr);
  data->init_stmt = Stmts(data->init_stmt);
}

code_type* Cloner::Code(const code_type* code) {
  if (!code) return nullptr;
  code_type* clone = Made(code, Copy_code(code));
  // Type and decl lead to the nodes around this code. They move to clones when the walk started
  // far enough out to copy those nodes, and otherwise stay with the source's.
  Share(&clone->type);
  Share(&clone->decl);
  clone->receiver_decls = Decls(code->receiver_decls);
  clone->param_decls = Decls(code->param_decls);
  clone->optional_param_decls = Decls(code->optional_param_decls);
  clone->optional_param_stmts = Stmts(code->optional_param_stmts);
  clone->return_decls = Decls(code->return_decls);
  clone->implicit_free_stmts = Stmts(code->implicit_free_stmts);
  // Local declarations and body are cloned just for an implementation of 0. For other values the
  // clone keeps both fields as Copy_code left them, while parameters, returns and implicit frees
  // are cloned in either case.
  if (code->implementation != 0) return clone;
  clone->local_decls = Decls(code->local_decls);
  clone->body_stmts = Stmts(code->body_stmts);
  return clone;
}

type_type* Cloner::Type(const type_type* type) {
  if (!type) return nullptr;
  type_type* clone = Made(type, Copy_type(type));
  // Noted ahead of the switch so that enum and alias types, which return at once, get their
  // declaration link redirected too.
  Share(&clone->decl);
  switch (type->kind) {
    case enum_type:
    case alias_type:
      return clone;
    case struct_type:
      clone->base_expr = Expr(type->base_expr);
      clone->fields = Decls(type->fields);
      clone->copier = Stmts(type->copier);
      return clone;
    case class_type:
      Class(clone);
      return clone;
  }
  // A kind outside the four above is reported, and the copy is returned with its operands not
  // cloned.
  Bad_case(__FILE__, __LINE__);
  return clone;
}

// A class clone has its own interface list and dispatch table, so that they can name the cloned interfaces
// and methods and outlive the source.
void Cloner::Class(type_type* clone) {
  // Parent, constructor and destructor are links. A constructor whose code lies under member_decls
  // is cloned further down, and the link finds it at the end.
  Share(&clone->parent);
  Share(&clone->constructor);
  Share(&clone->destructor);
  clone->interfaces = Interfaces(clone->interfaces);
  // The table is copied before the methods its slots name, which are cloned with the member
  // declarations on the next line. This order works because slots are redirected after the walk.
  clone->dispatch_table = Dispatch_table(clone->dispatch_table);
  clone->member_decls = Decls(clone->member_decls);
  clone->base_expr = Expr(clone->base_expr);
  clone->fields = Decls(clone->fields);
  clone->more_fields = Decls(clone->more_fields);
  clone->copier = Stmts(clone->copier);
  clone->static_members = Decls(clone->static_members);
  clone->static_stmts = Stmts(clone->static_stmts);
}

// Builds new reference nodes but does not clone the interfaces they name; each type is a shared
// link. The method offset is carried over by hand because New_type_ref receives just the type.
type_reference_type* Cloner::Interfaces(const type_reference_type* list) {
  type_reference_type* first = nullptr;
  type_reference_type** tail = &first;
  for (; list; list = list->next) {
    *tail = New_type_ref(list->type);
    (*tail)->method_offset = list->method_offset;
    Share(&(*tail)->type);
    tail = &(*tail)->next;
  }
  return first;
}

dispatch_table_type* Cloner::Dispatch_table(const dispatch_table_type* source) {
  if (!source) return nullptr;
  dispatch_table_type* table = New_dispatch_table();
  Copy_dispatch_table(table, source);
  // The loop variable is a reference so that the address noted is that of the slot in the table,
  // not of a loop copy. Empty slots are skipped by Share and stay null.
  for (code_type*& slot : table->slots) Share(&slot);
  return table;
}

// Copies the node, gives it its own information and then replaces its operands. The refused and
// invalid layouts are sorted out first, before anything is recorded.
stmt_type* Cloner::Stmt(const stmt_type* stmt) {
  if (!stmt) return nullptr;
  const stmt_layout_type layout = Stmt_layout(stmt->kind);
  if (layout == stmt_layout_refused || layout == stmt_layout_invalid) {
    Bad_case(__FILE__, __LINE__);
    // This copy is not recorded and its operands are not cloned, so shared links to the source
    // statement stay where they are.
    return Copy_stmt(stmt);
  }
  stmt_type* clone = Made(stmt, Copy_stmt(stmt));
  // The flag passed is the constant true, not copy_attributes_, so a clone made without attributes
  // still asks for those of its statements. That is also why the back pointer below needs no test
  // of the flag.
  clone->stmt_info = Copy_stmt_info(stmt->stmt_info, true);
  if (clone->stmt_info) {
    clone->stmt_info->stmt = clone;
    if (clone->stmt_info->attributes) clone->stmt_info->attributes->stmt = clone;
  }
  Stmt_operands(clone);
  return clone;
}

// Replaces the owned operands of a copied statement by their clones and notes its shared ones.
void Cloner::Stmt_operands(stmt_type* clone) {
  // The layout, not the kind, decides which operand struct of the statement is read, so a new kind
  // needs a layout that matches its operands. In each case an operand given to a clone function is
  // owned and one given to Share is not.
  switch (Stmt_layout(clone->kind)) {
    case stmt_layout_none:
      return;
    case stmt_layout_assign:
      clone->assign.lhs = Expr(clone->assign.lhs);
      clone->assign.rhs = Expr(clone->assign.rhs);
      return;
    case stmt_layout_array_assign:
      Array_assign(&clone->array_assign);
      return;
    case stmt_layout_subarray:
      clone->subarray.lhs_subrange = Subrange(clone->subarray.lhs_subrange);
      clone->subarray.rhs_subrange = Subrange(clone->subarray.rhs_subrange);
      // The array may be an expression inside the right-hand subrange just cloned; if so, Finish
      // moves this link to the new one.
      Share(&clone->subarray.rhs_array);
      clone->subarray.inner_stmt = Stmts(clone->subarray.inner_stmt);
      return;
    case stmt_layout_struct_copy:
      clone->struct_copy.lhs = Expr(clone->struct_copy.lhs);
      clone->struct_copy.rhs = Expr(clone->struct_copy.rhs);
      Share(&clone->struct_copy.struct_type);
      return;
    case stmt_layout_base_assign:
      clone->base_assign.lhs = Expr(clone->base_assign.lhs);
      clone->base_assign.rhs = Expr(clone->base_assign.rhs);
      // The parent's copier is linked, not owned, so cloning a derived copier does not duplicate
      // the one it builds on. The field statements are its own.
      Share(&clone->base_assign.parent_copier);
      clone->base_assign.field_stmts = Stmts(clone->base_assign.field_stmts);
      return;
    case stmt_layout_if_else:
      // Both branches are cloned with their declarations and statements; an absent else branch is
      // a pair of null lists and stays null.
      clone->if_else.condition = Expr(clone->if_else.condition);
      clone->if_else.then_decls = Decls(clone->if_else.then_decls);
      clone->if_else.then_stmts = Stmts(clone->if_else.then_stmts);
      clone->if_else.else_decls = Decls(clone->if_else.else_decls);
      clone->if_else.else_stmts = Stmts(clone->if_else.else_stmts);
      return;
    case stmt_layout_case_of:
      Case_of(&clone->case_of);
      return;
    case stmt_layout_block:
      clone->block.condition = Expr(clone->block.condition);
      clone->block.decls = Decls(clone->block.decls);
      clone->block.stmts = Stmts(clone->block.stmts);
      return;
    case stmt_layout_for_range:
      // Decl is used here rather than Decls because the counter is a single declaration:
      // declarations chained after it are not followed.
      clone->for_range.counter_decl = Decl(clone->for_range.counter_decl);
      clone->for_range.first_expr = Expr(clone->for_range.first_expr);
      clone->for_range.last_expr = Expr(clone->for_range.last_expr);
      clone->for_range.decls = Decls(clone->for_range.decls);
      clone->for_range.stmts = Stmts(clone->for_range.stmts);
      return;
    case stmt_layout_for_each:
      clone->for_each.counter_decl = Decl(clone->for_each.counter_decl);
      clone->for_each.element_expr = Expr(clone->for_each.element_expr);
      clone->for_each.decls = Decls(clone->for_each.decls);
      clone->for_each.stmts = Stmts(clone->for_each.stmts);
      return;
    case stmt_layout_each_loop:
      clone->each_loop.subrange = Subrange(clone->each_loop.subrange);
      clone->each_loop.inner_stmt = Stmts(clone->each_loop.inner_stmt);
      return;
    case stmt_layout_each_list:
      // As in the other counted loops, uses of the counter inside the body reach the cloned
      // declaration if they are shared links, because Decl records it.
      clone->each_list.counter_decl = Decl(clone->each_list.counter_decl);
      clone->each_list.first_expr = Expr(clone->each_list.first_expr);
      clone->each_list.next_expr = Expr(clone->each_list.next_expr);
      clone->each_list.decls = Decls(clone->each_list.decls);
      clone->each_list.stmts = Stmts(clone->each_list.stmts);
      return;
    case stmt_layout_jump:
      // Must stay a link. If a jump inside a loop cloned its target, that copy would contain the
      // jump again and the walk would not end. A jump cloned without its loop keeps naming the
      // source loop.
      Share(&clone->jump.loop);
      return;
    case stmt_layout_label:
      // A label uses the same operand field as a jump but owns what it holds. Cloning it records
      // the new loop, and jumps in the same walk are then redirected to that loop.
      clone->jump.loop = Stmts(clone->jump.loop);
      return;
    case stmt_layout_answer:
      clone->answer.value = Expr(clone->answer.value);
      return;
    case stmt_layout_create:
      clone->create.lhs = Expr(clone->create.lhs);
      clone->create.rhs = Expr(clone->create.rhs);
      return;
    case stmt_layout_implicit_free:
      // The variable expression is owned elsewhere; a second clone of it here would be detached
      // from the one the surrounding code uses.
      Share(&clone->implicit_free.var_expr);
      return;
    case stmt_layout_free_params:
      Share(&clone->free_params.decl);
      return;
    case stmt_layout_built_in:
      clone->built_in.instruct = Instruct(clone->built_in.instruct);
      return;
    case stmt_layout_method:
      Method(&clone->method);
      return;
    // Stmt has turned these two layouts away already, so they are listed to complete the switch
    // and lead to the same report.
    case stmt_layout_refused:
    case stmt_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// The subranges, the element statement and the element struct expression are owned. The array, the
// new bounds and the element type are links, followed to clones if the walk made them.
void Cloner::Array_assign(array_assign_operands_type* op) {
  op->lhs_subrange = Subrange(op->lhs_subrange);
  op->rhs_subrange = Subrange(op->rhs_subrange);
  Share(&op->rhs_array);
  Share(&op->new_bounds);
  op->element_stmt = Stmts(op->element_stmt);
  op->element_struct_expr = Expr(op->element_struct_expr);
  Share(&op->element_type);
}

void Cloner::Method(method_operands_type* op) {
  // The called code is a link, so cloning a call does not drag in the whole method. When a
  // recursive method is cloned, the call inside its body is redirected to the new code.
  Share(&op->code);
  op->proto_expr = Expr(op->proto_expr);
  op->receiver_stmts = Stmts(op->receiver_stmts);
  op->param_stmts = Stmts(op->param_stmts);
  op->optional_param_stmts = Stmts(op->optional_param_stmts);
  op->return_stmts = Stmts(op->return_stmts);
  op->after_stmts = Stmts(op->after_stmts);
  if (!op->shader_data) return;
  // The source record is held separately because the operand is about to be replaced by its copy,
  // while both statement lists are still read from the source.
  const stmt_data_type* source = op->shader_data;
  op->shader_data = Copy_stmt_data(source);
  op->shader_data->shader_stmt = Stmts(source->shader_stmt);
  op->shader_data->edge_shader_stmt = Stmts(source->edge_shader_stmt);
}

void Cloner::Case_of(case_of_operands_type* op) {
  op->selector = Expr(op->selector);
  op->case_table = Case_table(op->case_table);
  // The declarations and statements here belong to the else branch; those of the cases hang on the
  // table entries and are cloned in Case_table.
  op->else_decls = Decls(op->else_decls);
  op->else_stmts = Stmts(op->else_stmts);
  op->case_constants = Case_constants(op->case_constants);
}

switch_array_type* Cloner::Case_table(const switch_array_type* table) {
  if (!table) return nullptr;
  switch_array_type* clone = Copy_switch_array(table);
  // The entries are taken by reference so that each slot of the copied array can be replaced;
  // until then it still names the source's case.
  for (switch_case_type*& entry : clone->cases) {
    // Empty slots stay null and keep their place, so an index into the table means the same in the
    // clone. Two slots naming one case would get a clone each.
    if (!entry) continue;
    const switch_case_type* source = entry;
    entry = Copy_switch_case(source);
    entry->decls = Decls(source->decls);
    entry->stmts = Stmts(source->stmts);
  }
  return clone;
}

// Each constant is copied on its own and then given a cloned expression; the copy alone would
// leave the expression in two owners' hands.
case_constant_type* Cloner::Case_constants(const case_constant_type* list) {
  case_constant_type* first = nullptr;
  case_constant_type** tail = &first;
  for (; list; list = list->next) {
    *tail = Copy_case_constant(list);
    (*tail)->expr = Expr(list->expr);
    tail = &(*tail)->next;
  }
  return first;
}

expr_type* Cloner::Expr(const expr_type* expr) {
  if (!expr) return nullptr;
  if (Expr_layout(expr->kind) == expr_layout_invalid) {
    Bad_case(__FILE__, __LINE__);
    // As with a refused statement, the copy is unrecorded and still has the source's operands.
    return Copy_expr(expr);
  }
  expr_type* clone = Made(expr, Copy_expr(expr));
  // Cleared before the flag is tested, so the clone does not go on sharing the source's
  // information record. Without attributes it stays null, whereas a declaration has its
  // information copied either way.
  clone->expr_info = nullptr;
  if (copy_attributes_ && expr->expr_info) Set_expr_info(clone, Copy_expr_info(expr->expr_info, true));
  Expr_operands(clone);
  return clone;
}

// Replaces the owned operands of a copied expression by their clones and notes its shared ones.
void Cloner::Expr_operands(expr_type* clone) {
  const expr_layout_type layout = Expr_layout(clone->kind);
  switch (layout) {
    // These layouts hold no nodes, so the plain copy is already complete.
    case expr_layout_none:
    case expr_layout_number:
    case expr_layout_literal:
      return;
    case expr_layout_unary:
      clone->unary.operand = Expr(clone->unary.operand);
      return;
    case expr_layout_binary:
      clone->binary.left = Expr(clone->binary.left);
      clone->binary.right = Expr(clone->binary.right);
      return;
    case expr_layout_type_op:
      // An operation on a type refers to the type and owns just its operand.
      Share(&clone->type_op.type);
      clone->type_op.operand = Expr(clone->type_op.operand);
      return;
    case expr_layout_tuple:
      clone->tuple.first = Expr(clone->tuple.first);
      clone->tuple.second = Expr(clone->tuple.second);
      clone->tuple.third = Expr(clone->tuple.third);
      return;
    case expr_layout_call:
      // The operand of a call expression is a statement list, so cloning goes from expressions
      // back to statements here; a call statement in it is handled by Method.
      clone->call.method_call = Stmts(clone->call.method_call);
      return;
    case expr_layout_array_expr:
    case expr_layout_subarray:
    case expr_layout_item:
    case expr_layout_array_dim:
    case expr_layout_array_deref:
    case expr_layout_subrange:
    case expr_layout_base_array:
      Array_operands(clone, layout);
      return;
    case expr_layout_struct_list:
      clone->struct_list.elements = Exprs(clone->struct_list.elements);
      return;
    case expr_layout_new_struct:
      Share(&clone->new_struct.type);
      clone->new_struct.init_stmt = Stmts(clone->new_struct.init_stmt);
      return;
    case expr_layout_struct_access:
      // An access by struct owns both sides.
      clone->access.struct_expr = Expr(clone->access.struct_expr);
      clone->access.field = Expr(clone->access.field);
      return;
    case expr_layout_field_access:
      // This layout uses the same two fields, but the struct expression belongs to another node.
      // Cloning it would give the clone a private struct expression that no other node refers to.
      Share(&clone->access.struct_expr);
      clone->access.field = Expr(clone->access.field);
      return;
    case expr_layout_base:
      Share(&clone->base.type);
      return;
    case expr_layout_static_base:
      Share(&clone->static_base.type);
      return;
    case expr_layout_nested_id:
      clone->nested_id.local = Expr(clone->nested_id.local);
      return;
    case expr_layout_new_self:
      Share(&clone->new_self_type);
      return;
    case expr_layout_implicit:
      // The referred expression is found elsewhere in the tree. If it is part of the cloned
      // subtree the link moves to its clone, otherwise source and clone refer to the same one.
      Share(&clone->referred_expr);
      return;
    case expr_layout_invalid:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

// The operands of the array expressions, dimensions, accesses, subranges and bases.
void Cloner::Array_operands(expr_type* clone, expr_layout_type layout) {
  // The layout is passed in because Expr_operands has already worked it out. The final else stands
  // for expr_layout_base_array, the last of the seven layouts sent here; a further layout added to
  // that list would need its own branch.
  if (layout == expr_layout_array_expr) {
    clone->array_expr.bounds = Bounds_list(clone->array_expr.bounds);
    clone->array_expr.elements = Exprs(clone->array_expr.elements);
  } else if (layout == expr_layout_subarray) {
    // The bounds of a row are not owned by the row. Bounds and their lists record their clones, so
    // the link follows when the enclosing array is cloned in the same walk.
    Share(&clone->subarray.row_bounds);
    clone->subarray.elements = Exprs(clone->subarray.elements);
  } else if (layout == expr_layout_item) {
    clone->item.element = Expr(clone->item.element);
  } else if (layout == expr_layout_array_dim) {
    clone->array_dim.bounds = Bounds_list(clone->array_dim.bounds);
    // The expression and the statements that set up an element are owned, but the element type
    // between them is a link.
    clone->array_dim.element_new_expr = Expr(clone->array_dim.element_new_expr);
    Share(&clone->array_dim.element_type);
    clone->array_dim.element_init_stmt = Stmts(clone->array_dim.element_init_stmt);
  } else if (layout == expr_layout_array_deref) {
    clone->array_deref.indices = Index_list(clone->array_deref.indices);
    clone->array_deref.array = Expr(clone->array_deref.array);
    // Value expression and element type are links for an array access and for a subrange alike;
    // indices and array are owned in both.
    Share(&clone->array_deref.value_expr);
    Share(&clone->array_deref.element_type);
  } else if (layout == expr_layout_subrange) {
    clone->subrange.indices = Index_list(clone->subrange.indices);
    clone->subrange.bounds = Bounds_list(clone->subrange.bounds);
    clone->subrange.array = Expr(clone->subrange.array);
    Share(&clone->subrange.value_expr);
    Share(&clone->subrange.element_type);
  } else {
    Share(&clone->base_array.array);
  }
}

// The clone is not recorded, so a shared link to an instruction would keep its target. Its
// expression is cloned with the same flag and map as the rest of the walk.
instruct_type* Cloner::Instruct(const instruct_type* instruct) {
  if (!instruct) return nullptr;
  instruct_type* clone = Copy_instruct(instruct);
  clone->expr = Expr(instruct->expr);
  return clone;
}

array_bounds_type* Cloner::Bounds(const array_bounds_type* bounds) {
  if (!bounds) return nullptr;
  array_bounds_type* clone = Made(bounds, Copy_array_bounds(bounds));
  clone->min_expr = Expr(bounds->min_expr);
  clone->max_expr = Expr(bounds->max_expr);
  // An index has a matching link to bounds. Whichever of the two is cloned first, both links can
  // be set right, since they are looked up after the walk.
  Share(&clone->index);
  return clone;
}

array_bounds_list_type* Cloner::Bounds_list(const array_bounds_list_type* list) {
  if (!list) return nullptr;
  array_bounds_list_type* clone = Made(list, New_array_bounds_list());
  *clone = *list;
  // The assignment above copied the source's head and tail along with the other fields. Left in
  // place, the first append would hang the new bounds behind the source's last node and alter the
  // source list.
  clone->head = clone->tail = nullptr;
  // The nodes are cloned singly, and Append_linked then sets both links of each; List would set
  // next alone and leave prev naming source nodes.
  for (const array_bounds_type* bounds = list->head; bounds; bounds = bounds->next)
    Append_linked(Bounds(bounds), &clone->head, &clone->tail);
  return clone;
}

array_index_type* Cloner::Index(const array_index_type* index) {
  if (!index) return nullptr;
  array_index_type* clone = Made(index, Copy_array_index(index));
  clone->expr = Expr(index->expr);
  // In a subrange expression the indices are cloned before the bounds, so at this point the
  // target's clone may not exist yet.
  Share(&clone->bounds);
  return clone;
}

array_index_list_type* Cloner::Index_list(const array_index_list_type* list) {
  if (!list) return nullptr;
  // The new list is made for the source's max_count, and the assignment after it brings over the
  // remaining fields. Its head and tail are then cleared for the same reason as in Bounds_list.
  array_index_list_type* clone = Made(list, New_array_index_list(list->max_count));
  *clone = *list;
  clone->head = clone->tail = nullptr;
  for (const array_index_type* index = list->head; index; index = index->next)
    Append_linked(Index(index), &clone->head, &clone->tail);
  return clone;
}

array_subrange_type* Cloner::Subrange(const array_subrange_type* subrange) {
  if (!subrange) return nullptr;
  array_subrange_type* clone = Made(subrange, Copy_array_subrange(subrange));
  clone->array_expr = Expr(subrange->array_expr);
  // Base expression and bounds are links; of the fields handled here, the subrange owns just its
  // array expression.
  Share(&clone->base_expr);
  Share(&clone->bounds);
  return clone;
}

// Runs one clone of a node with a fresh walk.
template <class T, class U>
T* Clone_with(const U* node, bool copy_attributes, T* (Cloner::*clone)(const U*)) {
  // The map lives for one call. Two nodes cloned by separate calls do not learn of each other, so
  // a link from one to the other still leads to the source; clone them as one list to keep such
  // links inside the copy.
  Cloner cloner(copy_attributes);
  // The walk runs first, as the argument of Finish, so all links have been noted when they are
  // redirected. A null node gives null.
  return cloner.Finish((cloner.*clone)(node));
}

}  // namespace

// Copies one declaration without following its list; Clone_decls does follow it.
decl_type* Clone_decl(const decl_type* decl, bool copy_attributes) {
  return Clone_with(decl, copy_attributes, &Cloner::Decl);
}

decl_type* Clone_decls(const decl_type* list, bool copy_attributes) {
  return Clone_with(list, copy_attributes, &Cloner::Decls);
}

// Changes the caller's struct in place, which is why it does not go through Clone_with. Pass a
// struct already copied by value: applied to the original, it would replace the original's own
// operands.
void Clone_data_decl(data_decl_type* data, bool copy_attributes) {
  Cloner cloner(copy_attributes);
  cloner.Data(data);
  cloner.Finish(data);
}

// Links to the enclosing class and declaration stay with the source's, since this walk starts
// below them.
code_type* Clone_code(const code_type* code, bool copy_attributes) {
  return Clone_with(code, copy_attributes, &Cloner::Code);
}

type_type* Clone_type(const type_type* type, bool copy_attributes) {
  return Clone_with(type, copy_attributes, &Cloner::Type);
}

// One walk covers the whole list, so a class whose parent is also in the list gets the cloned
// parent.
type_type* Clone_types(const type_type* list, bool copy_attributes) {
  return Clone_with(list, copy_attributes, &Cloner::Types);
}

// The flag reaches the declarations and expressions below the statement; the statement's own
// information is copied regardless.
stmt_type* Clone_stmt(const stmt_type* stmt, bool copy_attributes) {
  return Clone_with(stmt, copy_attributes, &Cloner::Stmt);
}

// Use this rather than repeated Clone_stmt calls when statements refer to each other, for example
// a jump in one to a loop in another.
stmt_type* Clone_stmts(const stmt_type* list, bool copy_attributes) {
  return Clone_with(list, copy_attributes, &Cloner::Stmts);
}

expr_type* Clone_expr(const expr_type* expr, bool copy_attributes) {
  return Clone_with(expr, copy_attributes, &Cloner::Expr);
}

expr_type* Clone_exprs(const expr_type* list, bool copy_attributes) {
  return Clone_with(list, copy_attributes, &Cloner::Exprs);
}

instruct_type* Clone_instruct(const instruct_type* instruct, bool copy_attributes) {
  return Clone_with(instruct, copy_attributes, &Cloner::Instruct);
}

// The index link of the clone still names the source's index unless that index lies in the cloned
// expressions.
array_bounds_type* Clone_array_bounds(const array_bounds_type* bounds, bool copy_attributes) {
  return Clone_with(bounds, copy_attributes, &Cloner::Bounds);
}

array_bounds_list_type* Clone_array_bounds_list(const array_bounds_list_type* list, bool copy_attributes) {
  return Clone_with(list, copy_attributes, &Cloner::Bounds_list);
}

// Here the link to the bounds normally keeps its target, because the walk covers the index and its
// expression but does not clone the linked bounds.
array_index_type* Clone_array_index(const array_index_type* index, bool copy_attributes) {
  return Clone_with(index, copy_attributes, &Cloner::Index);
}

array_index_list_type* Clone_array_index_list(const array_index_list_type* list, bool copy_attributes) {
  return Clone_with(list, copy_attributes, &Cloner::Index_list);
}

// Base expression and bounds are redirected just when they lie within the cloned array expression.
array_subrange_type* Clone_array_subrange(const array_subrange_type* subrange, bool copy_attributes) {
  return Clone_with(subrange, copy_attributes, &Cloner::Subrange);
}
