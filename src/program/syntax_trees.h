// Syntax trees that hold a whole program, the include-file table, and the model's initialisation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "program/forward.h"

// The kinds of syntax tree.
enum syntax_tree_kind_type : int32_t {
  root_tree = 0,     // a whole program: data_size, header_decls, include_trees, decls, stmts
  include_tree = 1,  // an include file: include_trees, decls
};

// A program, or one of its include files.
struct syntax_tree_type {
  syntax_tree_type* next;         // the next sibling tree (include trees form lists)
  syntax_tree_kind_type kind;     // the kind
  int32_t data_size;              // root: data-stack entries of the global frame; include: kept zero
  decl_type* header_decls;        // root: the first declaration list (an array first receives the arguments)
  syntax_tree_type* include_trees;// the include trees, in order
  decl_type* decls;               // the main declaration list (an include's declarations)
  stmt_type* stmts;               // root: the main statement list
  bool implicit_frees_made;       // Make_implicit_free_stmts has added its statements (to be freed with it)
};

// Initialises the whole model before a tree is read: every family's kind sets, counters and free lists,
// and an empty include table.
void Init_syntax_trees();

// A new tree of a kind; a kind other than 0 or 1 is error type 17.
syntax_tree_type* New_syntax_tree(syntax_tree_kind_type kind);

// Sets the kind and clears every other field; a kind other than 0 or 1 is error type 17.
void Init_syntax_tree(syntax_tree_type* tree, syntax_tree_kind_type kind);

// A copy of a tree node with next cleared (lists shared).
syntax_tree_type* Copy_syntax_tree(const syntax_tree_type* tree);

// Copies of every tree node of a sibling list, in order.
syntax_tree_type* Copy_syntax_trees(const syntax_tree_type* list);

// Frees one tree node, or every node of a sibling list, and clears the caller's pointer.
void Free_syntax_tree(syntax_tree_type** tree);
void Free_syntax_trees(syntax_tree_type** list);

// The number of tree nodes alive.
int32_t Syntax_tree_count();

// The memory the include table takes for each number, and for a name entered the first time besides its
// characters.
constexpr size_t kIncludeNumberSize = sizeof(std::string_view);
constexpr size_t kIncludeNameSize = sizeof(std::string) + 2 * sizeof(void*);

// Enters an include-file name with the next number (from 1) and returns the number. A name entered again
// gets a number of its own; its characters are stored once.
int32_t Add_include(std::string_view name);

// Whether the name is in the include table.
bool Found_include(std::string_view name);

// The number of include names entered.
int32_t Get_includes();

// The name with that number, or "?" when there is none.
void Get_include(std::string* name, int32_t number);

// Detaches every attributes record from its node, then frees the hash tables, the symbol and type
// attributes and the declaration, statement and expression attributes.
void Free_syntax_tree_attributes();
