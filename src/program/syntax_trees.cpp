// Syntax trees, the include-file table, the model's initialisation and the release of all attributes.
#include "program/syntax_trees.h"

#include <unordered_set>
#include <vector>

#include "foundation/hashtable.h"
#include "program/arrays.h"
#include "program/asm_mnemonics.h"
#include "program/codes.h"
#include "program/comments.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/symbol_tables.h"
#include "program/type_attributes.h"
#include "program/types.h"

namespace {

// The include table: every name once, and each number's name. A name entered again gets a number of its
// own that shares the stored name, so a long list of repeats costs one view per number.
struct include_table_type {
  std::unordered_set<std::string> names;   // the names entered, each once
  std::vector<std::string_view> numbered;  // the name of number n at n - 1, viewing an element of names
};

int32_t s_SyntaxTreeCount = 0;  // tree nodes alive
include_table_type s_Includes;  // the include-file names of the program read

bool Valid_tree_kind(syntax_tree_kind_type kind) { return kind == root_tree || kind == include_tree; }

// Takes every attributes record off the node it describes.
void Detach_attributes() {
  for (decl_attributes_type* attributes = active_decl_attributes_list; attributes; attributes = attributes->next) {
    if (attributes->decl && attributes->decl->decl_info) attributes->decl->decl_info->attributes = nullptr;
    attributes->decl = nullptr;
  }
  for (stmt_attributes_type* attributes = active_stmt_attributes_list; attributes; attributes = attributes->next) {
    if (attributes->stmt && attributes->stmt->stmt_info) attributes->stmt->stmt_info->attributes = nullptr;
    attributes->stmt = nullptr;
  }
  for (expr_attributes_type* attributes = active_expr_attributes_list; attributes; attributes = attributes->next) {
    if (attributes->expr && attributes->expr->expr_info) attributes->expr->expr_info->attributes = nullptr;
    attributes->expr = nullptr;
  }
}

}  // namespace

void Init_syntax_trees() {
  Init_code_types();
  Init_commenting();
  Init_arrays();
  Init_instructs();
  Init_exprs();
  Init_stmts();
  Init_decls();
  Init_codes();
  Init_types();
  s_SyntaxTreeCount = 0;
  s_Includes = include_table_type();
}

syntax_tree_type* New_syntax_tree(syntax_tree_kind_type kind) {
  if (!Valid_tree_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  auto* tree = New_counted<syntax_tree_type>(&s_SyntaxTreeCount);
  tree->kind = kind;
  return tree;
}

void Init_syntax_tree(syntax_tree_type* tree, syntax_tree_kind_type kind) {
  if (!Valid_tree_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  Clear_record(tree);
  tree->kind = kind;
}

syntax_tree_type* Copy_syntax_tree(const syntax_tree_type* tree) { return Copy_counted(tree, &s_SyntaxTreeCount); }

syntax_tree_type* Copy_syntax_trees(const syntax_tree_type* list) { return Copy_list(list, Copy_syntax_tree); }

void Free_syntax_tree(syntax_tree_type** tree) { Free_counted(tree, &s_SyntaxTreeCount); }

void Free_syntax_trees(syntax_tree_type** list) { Free_list(list, Free_syntax_tree); }

int32_t Syntax_tree_count() { return s_SyntaxTreeCount; }

int32_t Add_include(std::string_view name) {
  auto stored = s_Includes.names.emplace(name).first;
  s_Includes.numbered.push_back(*stored);
  return int32_t(s_Includes.numbered.size());
}

bool Found_include(std::string_view name) { return s_Includes.names.count(std::string(name)) != 0; }

int32_t Get_includes() { return int32_t(s_Includes.numbered.size()); }

void Get_include(std::string* name, int32_t number) {
  if (number < 1 || number > Get_includes()) {
    name->assign(1, '?');
    return;
  }
  name->assign(s_Includes.numbered[size_t(number) - 1]);
}

void Free_syntax_tree_attributes() {
  Detach_attributes();
  Free_hashtables();
  s_Includes = include_table_type();
  Forget_asm_mnemonic_tables();
  Free_symbol_tables();
  Free_types_attributes();
  Free_decls_attributes();
  Free_stmts_attributes();
  Free_exprs_attributes();
}
