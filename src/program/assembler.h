// The tree reader ("assembler"): rebuilds the syntax tree of an applet from the mnemonic text of its current
// input, one node family at a time. Token rules: assembler_tokens.h; node blocks: asm_nodes.h; the field
// order of every kind: tree_fields.h. Every fault of the text is invalid data (error type 9), which ends
// the run.
#pragma once

#include "program/forward.h"

// The deepest nesting of nodes the reader accepts.
constexpr int kMaxAsmDepth = 1000;

// Releases the tree of the previous run, then makes the mnemonic tables, clears the node blocks and the
// token state and restores the reader's memory limit (kMaxAsmMemory).
void Init_assembler();

// Reads the program text of the current input and returns its root tree. The tree is checked whole before
// it is returned (Check_assembled_tree), so every reference names a node that was read. A text whose node
// blocks and records would take more than the memory limit is invalid data, refused before they are made.
syntax_tree_type* Assemble();

// Frees everything the last Assemble and Assemble_debug made: the records hung on the block nodes (case
// tables, instructions, shader data, interfaces, dispatch tables, debug records), the statements a run
// added to the tree (implicit frees and copiers), the root tree and the blocks themselves. Pointers into the
// tree are invalid afterwards.
void Release_assembled_tree();

// Releases the last tree and then every table the reader keeps between applets.
void Free_assembler();

// Read one node of a family (null for "nil"; a reference gives the node named), or a list until "nil".
decl_type* Assemble_decl();
decl_type* Assemble_decls();
void Assemble_data_decl_properties(data_decl_type* data);
code_type* Assemble_code();
type_type* Assemble_type();
instruct_type* Assemble_instruct();
instruct_type* Assemble_instructs();
// Reads one instruction into *slot, stored there before its fields are read; false for "nil".
bool Assemble_instruct_into(instruct_type** slot);
stmt_type* Assemble_stmt();
stmt_type* Assemble_stmts();
expr_type* Assemble_expr();
expr_type* Assemble_exprs();
array_bounds_type* Assemble_array_bounds();
array_bounds_list_type* Assemble_array_bounds_list();
array_index_type* Assemble_array_index();
array_index_list_type* Assemble_array_index_list();
array_subrange_type* Assemble_array_subrange();

// Reads one case constant into table with its case; false for the "nil" that ends the constants. A value
// outside 0 to 256 is invalid data.
case_constant_type* Assemble_case_constant(switch_array_type* table);
// The same into *slot, stored there before its case is read; false for "nil".
bool Assemble_case_constant_into(switch_array_type* table, case_constant_type** slot);

// Reads a case statement's case table and its constants until "nil".
void Assemble_case_constants(stmt_type* stmt);

// Reads a shape call's shader statement (only when the called code is a shape) into its shader data.
void Assemble_shader_data(stmt_type* stmt);

// Read the dimensions of a bounds list and the indices of an index list until "nil". A node that stands in a
// list already, or an index beyond the list's max_count, is invalid data.
void Assemble_bounds_elements(array_bounds_list_type* list);
void Assemble_index_elements(array_index_list_type* list);

// Reads a nested identifier's local identifier: the next expression node, with its offset.
void Assemble_nested_local(expr_type* expr);

// Links a subrange expression's bounds to its open indices once both lists are read; a list named before it
// was read is invalid data.
void Link_subrange_lists(expr_type* expr);

// Marks a class copyable, and each ancestor up to the first one marked, when it has own fields.
void Set_copyable_class(type_type* type);

// Reads a class's interfaces: pairs of an interface type and its method offset, until a "nil" type. The
// class's dispatch table is made first, as a copy of its parent's, which must be a class read that far.
void Assemble_interfaces(type_type* type);
