// The synthesised statements that ovvm tree --implicit-frees shows, made as the player's start-up makes them.
#include "synthesised.h"

#include "program/codes.h"
#include "program/copiers.h"
#include "program/decls.h"
#include "program/implicit_frees.h"
#include "program/syntax_trees.h"
#include "program/types.h"

namespace {

// Gives struct and class types their copiers by a recursive walk over declaration lists, once the
// implicit frees are made. Make_copiers and Make_decl_copiers call each other to descend into
// classes and codes; Make_tree_copiers applies them to a tree, its included trees and the trees
// linked after it.
void Make_copiers(decl_type* list);

void Make_decl_copiers(decl_type* decl) {
  if (decl->kind == type_decl && decl->type &&
      (decl->type->kind == struct_type || decl->type->kind == class_type)) {
    type_type* type = decl->type;
    type->copier = New_struct_base_assign(type);
    // A struct is done here; a class goes on, so that types declared inside it get copiers too.
    if (type->kind != class_type) return;
    Make_copiers(type->member_decls);
    Make_copiers(type->fields);
    Make_copiers(type->more_fields);
    Make_copiers(type->static_members);
  } else if ((decl->kind == code_decl || decl->kind == code_reference_decl) && decl->code) {
    Make_copiers(decl->code->param_decls);
    Make_copiers(decl->code->optional_param_decls);
    Make_copiers(decl->code->local_decls);
  }
}

void Make_copiers(decl_type* list) {
  for (; list; list = list->next) Make_decl_copiers(list);
}

void Make_tree_copiers(syntax_tree_type* tree) {
  for (; tree; tree = tree->next) {
    Make_copiers(tree->header_decls);
    // Included trees come after the header declarations and before the tree's own, which fixes the
    // order of the copiers.
    Make_tree_copiers(tree->include_trees);
    Make_copiers(tree->decls);
  }
}

}  // namespace

void Make_synthesised_stmts(syntax_tree_type* tree) {
  Make_implicit_free_stmts(tree);
  Make_tree_copiers(tree);
}
