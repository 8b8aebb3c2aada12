// The tree reader's entry: the outer layout of the program text, the visitor that reads each field, and
// the release of the tree read.
#include "program/assembler.h"

#include <limits>
#include <string>

#include "foundation/console.h"
#include "foundation/exit.h"
#include "program/arrays.h"
#include "program/asm_heights.h"
#include "program/asm_mnemonics.h"
#include "program/asm_nodes.h"
#include "program/assembler_tokens.h"
#include "program/decls.h"
#include "program/destroy.h"
#include "program/implicit_frees.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/tree_check.h"
#include "program/types.h"

namespace {

// The root tree of the last Assemble; its nodes live in the node blocks.
syntax_tree_type* s_AssembledTree = nullptr;

// The eleven counts, in the order of the blocks.
void Read_counts() {
  int64_t counts[kAsmBlocks];
  int64_t nodes = 0;
  for (int block = 0; block < kAsmBlocks; ++block) {
    counts[block] = Assemble_number();
    if (counts[block] > std::numeric_limits<int32_t>::max()) Asm_error();
    if (block != asm_instruct_block && counts[block] > 0) nodes += counts[block];
  }
  // Every node takes at least its three-letter mnemonic of the text that follows.
  if (nodes > Asm_remaining() / 3) Asm_error();
  // The blocks count against the reader's memory before any of them is made.
  for (int block = 0; block < kAsmBlocks; ++block) {
    int64_t bytes = Asm_block_bytes(asm_block_type(block), counts[block]);
    if (bytes > 0) Charge_asm_memory(uint64_t(bytes));
  }
  Make_new_asm_decls(counts[asm_decl_block]);
  Make_new_asm_codes(counts[asm_code_block]);
  Make_new_asm_types(counts[asm_type_block]);
  Make_new_asm_stmts(counts[asm_stmt_block]);
  Make_new_asm_instructs(counts[asm_instruct_block]);
  Make_new_asm_exprs(counts[asm_expr_block]);
  Make_new_asm_array_bounds(counts[asm_bounds_block]);
  Make_new_asm_array_bounds_lists(counts[asm_bounds_list_block]);
  Make_new_asm_array_indices(counts[asm_index_block]);
  Make_new_asm_array_index_lists(counts[asm_index_list_block]);
  Make_new_asm_array_subranges(counts[asm_subrange_block]);
  Prefault_asm_blocks();
}

// "Orvantium", the version word and "bgn"; another version ends the run with the player's two lines.
void Read_header() {
  Match_string(kAsmMagic);
  std::string version;
  Assemble_string(&version);
  Match_whitespace();
  if (version != version_string) {
    OVPrintf("This Orvantium file is version %s\n", version.c_str());
    OVPrintf("but this Orvantium interpreter is version %s.\n", version_string);
    OVExit(-1);
  }
  Match_pseudo_mnemonic(kBeginMnemonic);
}

// The records a statement read holds besides block nodes.
void Release_stmt_records(stmt_type* stmt) {
  Free_stmt_info(&stmt->stmt_info, true);
  if (stmt->kind == built_in_stmt) {
    Free_instruct(&stmt->built_in.instruct);
  } else if (stmt->kind == case_char_stmt || stmt->kind == case_enum_stmt) {
    switch_array_type* table = stmt->case_of.case_table;
    for (int32_t value = 0; table && value < kSwitchArraySize; ++value) Free_switch_case(&table->cases[value]);
    Free_switch_array(&stmt->case_of.case_table);
    Free_case_constants(&stmt->case_of.case_constants);
  } else if (method_stmt_set.In(stmt->kind)) {
    Free_stmt_data(&stmt->method.shader_data);
  }
}

}  // namespace

// A class's dispatch table starts as a copy of its parent's, which must be a class read that far (so the
// parent chain cannot return to the class); then the interfaces, each with its method offset.
void Assemble_interfaces(type_type* type) {
  type_type* parent = type->parent;
  if (parent && (!Asm_node_read(parent) || parent->kind != class_type || !parent->dispatch_table)) Asm_error();
  Make_asm_dispatch_table(type, parent);
  type_reference_type** tail = &type->interfaces;
  for (Set_asm_field_link(back_link); type_type* interface = Assemble_type(); Set_asm_field_link(back_link)) {
    Charge_asm_memory(sizeof(type_reference_type));
    *tail = New_type_ref(interface);
    (*tail)->method_offset = Assemble_integer();
    tail = &(*tail)->next;
  }
}

void Init_assembler() {
  Release_assembled_tree();
  Set_asm_memory_limit(kMaxAsmMemory);
  Init_asms();
  Init_asm_heights();
  Init_asm_bounds();
  Init_asm_indices();
  Init_asm_subranges();
  Init_asm_exprs();
  Init_asm_instructs();
  Init_asm_stmts();
  Init_asm_decls();
  Init_asm_code_decls();
  Init_asm_type_decls();
}

syntax_tree_type* Assemble() {
  Release_assembled_tree();
  Init_syntax_trees();
  Init_asms();
  Init_asm_heights();
  Load_asm_input();
  Read_header();
  Read_counts();
  syntax_tree_type* tree = s_AssembledTree = New_syntax_tree(root_tree);
  tree->data_size = Assemble_integer();
  tree->header_decls = Assemble_decls();
  tree->decls = Assemble_decls();
  tree->stmts = Assemble_stmts();
  Match_mnemonic(kEndMnemonic);
  Init_asms();  // the text is no longer needed
  Check_assembled_tree(tree);
  return tree;
}

void Free_assembler() {
  Init_asms();  // the text of a read that failed
  Release_assembled_tree();
  Init_syntax_trees();  // releases the records the tree gave back to the pools
  Free_syntax_tree_attributes();
}

void Release_assembled_tree() {
  Free_implicit_free_stmts(s_AssembledTree);  // before the case tables they are reached through go
  for (int64_t n = 1; n <= Asm_block_read(asm_stmt_block); ++n) Release_stmt_records(Asm_stmt_at(n));
  for (int64_t n = 1; n <= Asm_block_read(asm_decl_block); ++n) Free_decl_info(&Asm_decl_at(n)->decl_info, true);
  for (int64_t n = 1; n <= Asm_block_read(asm_type_block); ++n) {
    type_type* type = Asm_type_at(n);
    Destroy_stmts(&type->copier, true);  // made by the run, never read
    Free_type_refs(&type->interfaces);
    type->dispatch_table = nullptr;  // released with the blocks
  }
  Free_syntax_tree(&s_AssembledTree);
  Release_asm_blocks();
}
