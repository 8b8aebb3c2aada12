// Release_tree: collects every node reachable from a tree, each once, then frees them all.
#include <unordered_set>
#include <vector>

#include "tree_builder.h"

namespace {

// Every node reachable from the roots given, by family, each once.
class Collector {
 public:
  // Trees are chained through next and can include further trees. The loop stops at the first tree
  // already collected, because the visit that collected it also walks the trees after it. That
  // ends a chain that joins another one or loops back on itself.
  void Tree(syntax_tree_type* tree) {
    for (; tree && First(tree, &trees_); tree = tree->next) {
      Decls(tree->header_decls);
      Tree(tree->include_trees);
      Decls(tree->decls);
      Stmts(tree->stmts);
    }
  }

  // Works from the recorded pointers and follows no links between nodes itself. Each node was
  // recorded once, so one that several parents share is still freed once. The free functions get
  // the address of the loop's own copy of the pointer, so the vectors and seen_ keep stale
  // addresses and the collector can't be used for another walk.
  void Free_all() {
    for (syntax_tree_type* tree : trees_) Free_syntax_tree(&tree);
    for (decl_type* decl : decls_) {
      // The info is a member of the declaration, so it has to go while the declaration still
      // exists. Statements and expressions below follow the same order.
      Free_decl_info(&decl->decl_info, true);
      Free_decl(&decl);
    }
    for (code_type* code : codes_) Free_code(&code);
    for (type_type* type : types_) Free_type(&type);
    for (dispatch_table_type* table : tables_) Free_dispatch_table(&table);
    for (type_reference_type* ref : refs_) Free_type_ref(&ref);
    for (stmt_type* stmt : stmts_) {
      Free_stmt_info(&stmt->stmt_info, true);
      Free_stmt(&stmt);
    }
    for (switch_array_type* table : switch_arrays_) Free_switch_array(&table);
    for (switch_case_type* entry : switch_cases_) Free_switch_case(&entry);
    for (case_constant_type* constant : case_constants_) Free_case_constant(&constant);
    for (stmt_data_type* data : stmt_data_) Free_stmt_data(&data);
    for (expr_type* expr : exprs_) {
      Free_expr_info(&expr->expr_info, true);
      Free_expr(&expr);
    }
    for (instruct_type* instruct : instructs_) Free_instruct(&instruct);
    for (array_bounds_type* bounds : bounds_) Free_array_bounds(&bounds);
    for (array_bounds_list_type* list : bounds_lists_) Free_array_bounds_list(&list);
    for (array_index_type* index : indices_) Free_array_index(&index);
    for (array_index_list_type* list : index_lists_) Free_array_index_list(&list);
    for (array_subrange_type* subrange : subranges_) Free_array_subrange(&subrange);
  }

 private:
  // Whether a node is met for the first time; if so it joins its family.
  template <class T>
  bool First(T* node, std::vector<T*>* family) {
    // Null gives false, so callers pass optional links without checking them. The node is marked
    // before its caller walks the children, which is what ends cycles: for a declaration D with
    // type T whose decl is D, Decl(D) marks D, Type(T) marks T, and the second Decl(D) returns at
    // once.
    if (!node || !seen_.insert(node).second) return false;
    family->push_back(node);
    return true;
  }

  // Unlike Tree, this goes on past a declaration already seen. One may have been reached singly
  // before, as through code->decl, and that visit did not follow next, so the ones after it would
  // be lost if the loop stopped. The list must end in null.
  void Decls(decl_type* list) {
    for (; list; list = list->next) Decl(list);
  }

  // Visits this one declaration and leaves its siblings to Decls. A field that heads a list must
  // therefore be passed to Decls.
  void Decl(decl_type* decl) {
    if (!First(decl, &decls_)) return;
    Type(decl->type);
    Expr(decl->data.var_expr);
    Expr(decl->data.new_expr);
    Stmts(decl->data.init_stmt);
    Type(decl->static_type);
    Code(decl->code);
  }

  // A code and its declaration can point at each other through decl and code; the mark set here
  // breaks that circle.
  void Code(code_type* code) {
    if (!First(code, &codes_)) return;
    Type(code->type);
    Decl(code->decl);
    Decls(code->receiver_decls);
    Decls(code->param_decls);
    Decls(code->optional_param_decls);
    Stmts(code->optional_param_stmts);
    Decls(code->return_decls);
    Stmts(code->implicit_free_stmts);
    Decls(code->local_decls);
    Stmts(code->body_stmts);
  }

  void Type(type_type* type) {
    if (!First(type, &types_)) return;
    Decl(type->decl);
    Expr(type->base_expr);
    Decls(type->fields);
    Stmts(type->copier);
    Type(type->parent);
    // Stopping at a seen reference loses nothing, since the visit that marked it goes on through
    // the rest of its chain.
    for (type_reference_type* ref = type->interfaces; ref && First(ref, &refs_); ref = ref->next) Type(ref->type);
    Decls(type->member_decls);
    // First is false for a missing table as well as for one already walked. Indices start at 1,
    // and the loop covers the full table size instead of count, so a method stored above count is
    // collected too. Empty slots give null, which Code ignores.
    if (First(type->dispatch_table, &tables_))
      for (int32_t index = 1; index <= kDispatchTableSize; ++index)
        Code(Get_virtual_method(type->dispatch_table, index));
    Decls(type->more_fields);
    Decls(type->static_members);
    Stmts(type->static_stmts);
    Code(type->constructor);
    Code(type->destructor);
  }

  // Also used for links that look like a single statement, such as init_stmt or copier, so
  // whatever follows them through next is collected as well.
  void Stmts(stmt_type* list) {
    for (; list; list = list->next) Stmt(list);
  }

  void Stmt(stmt_type* stmt) {
    if (!First(stmt, &stmts_)) return;
    // The kind selects which operand group is read. Several tests below are ranges, so they depend
    // on the order of the enumerators: a new kind placed between dim_stmt and renew_struct_stmt
    // would be walked as a create statement.
    const stmt_kind_type kind = stmt->kind;
    if (simple_assign_stmt_set.In(kind)) {
      Expr(stmt->assign.lhs);
      Expr(stmt->assign.rhs);
    } else if (kind >= dim_stmt && kind <= renew_struct_stmt) {
      Expr(stmt->create.lhs);
      Expr(stmt->create.rhs);
    } else if ((kind >= boolean_array_assign && kind <= reference_array_assign) ||
               (kind >= boolean_array_expr_assign && kind <= reference_array_expr_assign)) {
      // Assignments from an array and from an array expression use the same operand group, so one
      // branch serves both ranges.
      const array_assign_operands_type& op = stmt->array_assign;
      Subrange(op.lhs_subrange);
      Subrange(op.rhs_subrange);
      Expr(op.rhs_array);
      Bounds_list(op.new_bounds);
      Stmts(op.element_stmt);
      Expr(op.element_struct_expr);
      Type(op.element_type);
    } else if (kind == subarray_assign || kind == subarray_expr_assign) {
      Subrange(stmt->subarray.lhs_subrange);
      Subrange(stmt->subarray.rhs_subrange);
      Expr(stmt->subarray.rhs_array);
      Stmts(stmt->subarray.inner_stmt);
    } else {
      Other_stmt(stmt);
    }
  }

  void Other_stmt(stmt_type* stmt) {
    switch (stmt->kind) {
      case struct_assign:
        Expr(stmt->struct_copy.lhs);
        Expr(stmt->struct_copy.rhs);
        Type(stmt->struct_copy.struct_type);
        return;
      case struct_base_assign:
        Expr(stmt->base_assign.lhs);
        Expr(stmt->base_assign.rhs);
        Stmts(stmt->base_assign.parent_copier);
        Stmts(stmt->base_assign.field_stmts);
        return;
      case if_then_else:
        Expr(stmt->if_else.condition);
        Decls(stmt->if_else.then_decls);
        Stmts(stmt->if_else.then_stmts);
        Decls(stmt->if_else.else_decls);
        Stmts(stmt->if_else.else_stmts);
        return;
      case case_char_stmt:
      case case_enum_stmt:
        Case_stmt(stmt);
        return;
      case while_loop:
      case with_stmt:
        Expr(stmt->block.condition);
        Decls(stmt->block.decls);
        Stmts(stmt->block.stmts);
        return;
      case for_loop:
        Decl(stmt->for_range.counter_decl);
        Expr(stmt->for_range.first_expr);
        Expr(stmt->for_range.last_expr);
        Decls(stmt->for_range.decls);
        Stmts(stmt->for_range.stmts);
        return;
      case for_each_stmt:
        Decl(stmt->for_each.counter_decl);
        Expr(stmt->for_each.element_expr);
        Decls(stmt->for_each.decls);
        Stmts(stmt->for_each.stmts);
        return;
      case for_each_loop:
        Subrange(stmt->each_loop.subrange);
        Stmts(stmt->each_loop.inner_stmt);
        return;
      case for_each_list:
        Decl(stmt->each_list.counter_decl);
        Expr(stmt->each_list.first_expr);
        Expr(stmt->each_list.next_expr);
        Decls(stmt->each_list.decls);
        Stmts(stmt->each_list.stmts);
        return;
      case break_stmt:
      case continue_stmt:
      case loop_label_stmt:
        // The loop may be the very statement whose body is being walked. It is marked by then, so
        // Stmt returns at once for it, and Stmts moves on to the statements after it.
        Stmts(stmt->jump.loop);
        return;
      case implicit_free_array_stmt:
      case implicit_free_struct_stmt:
      case implicit_free_reference_stmt:
        Expr(stmt->implicit_free.var_expr);
        return;
      case implicit_free_params_stmt:
        Decl(stmt->free_params.decl);
        return;
      case built_in_stmt:
        // The instruction is a node of its own and is recorded before its expression is read; a
        // null one fails the test and is never dereferenced.
        if (First(stmt->built_in.instruct, &instructs_)) Expr(stmt->built_in.instruct->expr);
        return;
      case static_method_stmt:
      case dynamic_method_stmt:
      case interface_method_stmt:
      case proto_method_stmt:
        Method_stmt(stmt->method);
        return;
      default:
        // Membership in the answer set is tested at run time, so it can't be a case label. For a
        // kind that matches nothing here, the statement itself is still freed but no operands are
        // walked.
        if (answer_stmt_set.In(stmt->kind)) Expr(stmt->answer.value);
        return;
    }
  }

  void Case_stmt(stmt_type* stmt) {
    Expr(stmt->case_of.selector);
    switch_array_type* table = stmt->case_of.case_table;
    if (First(table, &switch_arrays_)) {
      for (switch_case_type* entry : table->cases) {
        // Skips instead of stopping: a null or repeated entry says nothing about the ones after it
        // in the table.
        if (!First(entry, &switch_cases_)) continue;
        Decls(entry->decls);
        Stmts(entry->stmts);
      }
    }
    Decls(stmt->case_of.else_decls);
    Stmts(stmt->case_of.else_stmts);
    // The constants form their own chain beside the table, so they are walked even when the table
    // is null or already seen.
    for (case_constant_type* constant = stmt->case_of.case_constants; constant && First(constant, &case_constants_);
         constant = constant->next)
      Expr(constant->expr);
  }

  void Method_stmt(const method_operands_type& op) {
    Code(op.code);
    Expr(op.proto_expr);
    Stmts(op.receiver_stmts);
    Stmts(op.param_stmts);
    Stmts(op.optional_param_stmts);
    Stmts(op.return_stmts);
    Stmts(op.after_stmts);
    // Leaves early when there is no shader data or it was collected before. Operands added to this
    // method belong above this line, or they would be skipped in those cases.
    if (!First(op.shader_data, &stmt_data_)) return;
    Stmts(op.shader_data->shader_stmt);
    Stmts(op.shader_data->edge_shader_stmt);
  }

  // Needed wherever a field heads a list of expressions, because Expr does not follow next.
  void Exprs(expr_type* list) {
    for (; list; list = list->next) Expr(list);
  }

  void Expr(expr_type* expr) {
    if (!First(expr, &exprs_)) return;
    // The tests run in order and the first match decides the operand group, so a kind in one of
    // these sets or ranges never reaches Other_expr. The array ranges depend on enumerator order,
    // as in Stmt.
    const expr_kind_type kind = expr->kind;
    if (unary_operator_set.In(kind) || kind == address_op || kind == deref_op) {
      Expr(expr->unary.operand);
    } else if (binary_operator_set.In(kind)) {
      Expr(expr->binary.left);
      Expr(expr->binary.right);
    } else if (kind >= boolean_array_expr && kind <= reference_array_expr) {
      Bounds_list(expr->array_expr.bounds);
      Exprs(expr->array_expr.elements);
    } else if (array_dim_set.In(kind)) {
      Bounds_list(expr->array_dim.bounds);
      Expr(expr->array_dim.element_new_expr);
      Type(expr->array_dim.element_type);
      Stmts(expr->array_dim.element_init_stmt);
    } else if (kind >= boolean_array_deref && kind <= reference_array_deref) {
      Index_list(expr->array_deref.indices);
      Expr(expr->array_deref.array);
      Expr(expr->array_deref.value_expr);
      Type(expr->array_deref.element_type);
    } else if (array_subrange_set.In(kind)) {
      Index_list(expr->subrange.indices);
      Bounds_list(expr->subrange.bounds);
      Expr(expr->subrange.array);
      Expr(expr->subrange.value_expr);
      Type(expr->subrange.element_type);
    } else if (struct_deref_set.In(kind)) {
      Expr(expr->access.struct_expr);
      Expr(expr->access.field);
    } else {
      Other_expr(expr);
    }
  }

  void Other_expr(expr_type* expr) {
    switch (expr->kind) {
      case ptr_cast:
      case type_query:
        Type(expr->type_op.type);
        Expr(expr->type_op.operand);
        return;
      case complex_pair:
      case vector_triplet:
        // Pairs share the triplet's operand group, and third is walked for both, so a pair must
        // hold null or a real expression there.
        Expr(expr->tuple.first);
        Expr(expr->tuple.second);
        Expr(expr->tuple.third);
        return;
      case user_fn:
        // The call hangs off a statement, so the walk goes from expressions back into statements
        // here and reaches the arguments through Method_stmt.
        Stmts(expr->call.method_call);
        return;
      case subarray_expr:
        Bounds(expr->subarray.row_bounds);
        Exprs(expr->subarray.elements);
        return;
      case element_expr:
        Expr(expr->item.element);
        return;
      case array_base:
        Expr(expr->base_array.array);
        return;
      case struct_expr:
        Exprs(expr->struct_list.elements);
        return;
      case struct_new:
        Type(expr->new_struct.type);
        Stmts(expr->new_struct.init_stmt);
        return;
      case struct_base:
        Type(expr->base.type);
        return;
      case static_struct_base:
        Type(expr->static_base.type);
        return;
      case nested_identifier:
        Expr(expr->nested_id.local);
        return;
      case new_itself:
        Type(expr->new_self_type);
        return;
      case implicit_expr:
        Expr(expr->referred_expr);
        return;
      default:  // identifiers, literals and the kinds without operands
        return;
    }
  }

  // Bounds and an index can refer to each other, through index here and bounds in Index. First
  // stops the second visit.
  void Bounds(array_bounds_type* bounds) {
    if (!First(bounds, &bounds_)) return;
    Expr(bounds->min_expr);
    Expr(bounds->max_expr);
    Index(bounds->index);
  }

  void Bounds_list(array_bounds_list_type* list) {
    if (!First(list, &bounds_lists_)) return;
    // Goes on past bounds already seen, since a subrange or an index may have reached one of them
    // singly.
    for (array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) Bounds(bounds);
  }

  void Index(array_index_type* index) {
    if (!First(index, &indices_)) return;
    Expr(index->expr);
    Bounds(index->bounds);
  }

  void Index_list(array_index_list_type* list) {
    if (!First(list, &index_lists_)) return;
    for (array_index_type* index = list->head; index; index = index->next) Index(index);
  }

  void Subrange(array_subrange_type* subrange) {
    if (!First(subrange, &subranges_)) return;
    Expr(subrange->array_expr);
    Expr(subrange->base_expr);
    Bounds(subrange->bounds);
  }

  // One set serves all families, keyed by address alone. It relies on no two nodes of different
  // families starting at the same address; the second would be taken for the first and never be
  // freed.
  std::unordered_set<const void*> seen_;
  // The vectors only record nodes. Destroying the collector frees none of them; that takes a call
  // to Free_all.
  std::vector<syntax_tree_type*> trees_;
  std::vector<decl_type*> decls_;
  std::vector<code_type*> codes_;
  std::vector<type_type*> types_;
  std::vector<dispatch_table_type*> tables_;
  std::vector<type_reference_type*> refs_;
  std::vector<stmt_type*> stmts_;
  std::vector<switch_array_type*> switch_arrays_;
  std::vector<switch_case_type*> switch_cases_;
  std::vector<case_constant_type*> case_constants_;
  std::vector<stmt_data_type*> stmt_data_;
  std::vector<expr_type*> exprs_;
  std::vector<instruct_type*> instructs_;
  std::vector<array_bounds_type*> bounds_;
  std::vector<array_bounds_list_type*> bounds_lists_;
  std::vector<array_index_type*> indices_;
  std::vector<array_index_list_type*> index_lists_;
  std::vector<array_subrange_type*> subranges_;
};

}  // namespace

// The whole walk has to finish before anything is freed, since it reads links inside the nodes.
// Null is accepted and frees nothing. The pointer comes by value, so the caller's copy, like any
// other pointer into the tree, dangles afterwards.
void Release_tree(syntax_tree_type* tree) {
  Collector collector;
  collector.Tree(tree);
  collector.Free_all();
}
