// The interpreter's entry, its shared state, the declaration passes and the initialisation of struct and
// object fields.
#pragma once

#include <cstdint>

#include "program/addrs.h"
#include "program/forward.h"

// State of the declaration passes and the method calls; the statement walk's own flags are in statements.h.
extern int32_t object_decl_count;        // shape and picture declarations numbered so far
extern int32_t picture_decl_count;       // picture declarations numbered so far
extern bool g_bCanProcessStandardArguments;  // the declarations have run: the first call may apply options
extern bool s_bFirstProcedure;           // no method call has applied the standard options yet

// The program tree of the run; it lives until the process ends.
extern syntax_tree_type* syntax_tree_ptr;

// The implementation kinds of a code that the interpreter tells apart.
constexpr int32_t kPrototypeImplementation = 2;  // the signature of a subprogram variable: no code to run
constexpr int32_t kNativeImplementation = 3;     // runs the native row of its declaration's native_index

// Runs a whole program: argv[0] .. argv[argc - 1] are the applet's own arguments and max_stack the data
// stack's limit in entries (0 for none). Returns when the main statements end.
void Interpret(syntax_tree_type* tree, int argc, char** argv, long max_stack);

// The two declaration passes over a tree and its include trees: static declarations, then the others.
void Interpret_static_syntax_tree_decls(syntax_tree_type* tree);
void Interpret_syntax_tree_decls(syntax_tree_type* tree);

// The static pass over a list, or over one declaration.
void Interpret_static_decls(decl_type* list);
void Interpret_static_decl(decl_type* decl);

// The ordinary pass over a list, or over one declaration; static declarations are skipped.
void Interpret_decls(decl_type* list);
void Interpret_decl(decl_type* decl);

// Creates one variable and runs its initialiser.
void Interpret_data_decl(decl_type* decl);

// The reference case of Interpret_data_decl: the variable starts as the nil reference.
void Exec_reference_decl(decl_type* decl);

// Initialises one field, or the fields of a struct or class (a class's own, then its more_fields).
void Init_field(decl_type* decl);
void Init_fields(type_type* type);

// Initialises the fields of a struct or object held in memref m: an object's type goes into field 1, then
// the fields of its class and of each ancestor in turn. Then runs init, the statement its creation carries
// (null for none), with the base expressions of the type and its ancestors naming the new instance.
void Init_struct_fields(int32_t memref, type_type* type, stmt_type* init);

// The same for a struct or object held in consecutive entries from an address.
void Init_static_struct_fields(addr_type addr, type_type* type, stmt_type* init);

// Numbers the shapes and pictures of a declaration list (classes and codes searched within) and gives each
// its code data, replacing what an earlier run gave it.
void Make_method_data(decl_type* list);

// Releases the code data that Make_method_data gave the codes of a list, or of a whole tree, once a run is
// over.
void Free_method_data(decl_type* list);
void Free_syntax_tree_method_data(syntax_tree_type* tree);

// Drops the shape-instance cache of a declaration's code: the action of implicit_free_params_stmt.
void Free_method_params(decl_type* decl);

// Brings the method layer's tables into their initial state, drops the XML handlers and parser of an earlier
// run, and clears the running code and call record.
void Init_exec_methods();

// Frees the tables, stacks and drawing state that a run made and that stay for the next one; only while no
// run is in progress.
void Free_interpreter();
