// Implicit frees: the statements, made from the declarations, that release the arrays, structs and
// references of a method or block when it ends (and the shape-instance caches of its shapes and pictures).
//
// A method's parameters, optional parameters and return values are freed by its implicit_free_stmts, its
// locals by statements appended to its body, a block's declarations by statements appended to the block.
// Static declarations, global data, the main statement list and the declarations of a for_each_list get
// none. A tree gets them once: a tree whose frees are made is passed over until they are freed again.
#pragma once

#include "program/forward.h"

// Makes the implicit frees of every tree of a sibling list: a root's header declarations, its include trees
// and its declarations; an include tree's include trees and declarations. Another tree kind is error type
// 17; the walk goes on with the next tree.
void Make_implicit_free_stmts(syntax_tree_type* tree);

// Takes the frees that Make_implicit_free_stmts made out of every tree of a sibling list and frees them,
// leaving the trees as they were read. A list that lost them since is internal error 10.
void Free_implicit_free_stmts(syntax_tree_type* tree);

// A code declaration's code, or every member, field and static member of a class; others get nothing.
void Make_decl_implicit_free_stmts(decl_type* decl);

// The frees of a code with a body or a native code: its receiver, parameters, optional parameters and
// return values into implicit_free_stmts; its body's blocks; its locals at the end of its body.
void Make_code_decl_implicit_free_stmts(code_type* code);

// The frees of the blocks of a statement that owns declaration or statement lists; others are left alone.
void Make_stmt_implicit_free_stmts(stmt_type* stmt);

// Appends at most one free of a declaration after *tail (or at the front of *list when *tail is null) and
// makes it the new tail. A code declaration first gets the frees of its own code.
void Add_decl_implicit_free_stmts(decl_type* decl, stmt_type** list, stmt_type** tail);
