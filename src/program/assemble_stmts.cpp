// The tree reader's statements, case constants and the copyable marking of classes.
#include "program/asm_field_reader.h"
#include "program/assemble_frame.h"
#include "program/codes.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

void Read_stmt_fields(stmt_type* stmt) {
  tree_field_order::Walk_stmt_fields(stmt, Asm_fields());
  // The struct_copy fields are meaningful only for this kind, so every other statement is done
  // after the walk.
  if (stmt->kind != struct_assign) return;
  type_type* type = stmt->struct_copy.struct_type;
  // A class that is named but not read yet is passed over, since its kind and fields are not in
  // place.
  if (type && Asm_node_read(type) && type->kind == class_type && !type->copyable) Set_copyable_class(type);
}

// Stores a new case in table at value, replacing (and freeing) an earlier case of the same value.
// The nodes of the case replaced stay read but leave the statement's operands.
switch_case_type* Replace_case(switch_array_type* table, int32_t value) {
  // Heights already gathered for the open nodes may include the old case's statements, so they are
  // dropped before that case is freed.
  if (table->cases[value]) Forget_open_asm_heights();
  Free_switch_case(&table->cases[value]);
  Charge_asm_memory(sizeof(switch_case_type));
  table->cases[value] = New_switch_case();
  return table->cases[value];
}

}  // namespace

stmt_type* Assemble_stmt() {
  return Read_asm_node<stmt_type>(
      asm_stmt_family, kStmtRefMnemonic, Ref_asm_stmt,
      [](int32_t kind) { return New_asm_stmt(stmt_kind_type(kind)); }, Read_stmt_fields);
}

stmt_type* Assemble_stmts() { return Read_asm_list<stmt_type>(asm_stmt_block, Assemble_stmt); }

bool Assemble_case_constant_into(switch_array_type* table, case_constant_type** slot) {
  uint32_t key = Assemble_mnemonic_key();
  *slot = nullptr;
  if (key == Asm_key(kNilMnemonic)) return false;
  if (key != Asm_key(kCaseConstantMnemonic)) Asm_error();
  Asm_nesting nesting(kMaxAsmDepth);
  Charge_asm_memory(sizeof(case_constant_type));
  case_constant_type* constant = *slot = New_case_constant();
  constant->value = Assemble_integer();
  // The value is used as an index into the table's cases, so it is checked before Replace_case
  // touches them.
  if (constant->value < 0 || constant->value >= kSwitchArraySize) Asm_error();
  // For constants 5, 7 and 5 the list keeps all three constants, while the table's case 5 holds
  // only the declarations and statements read last.
  switch_case_type* entry = Replace_case(table, constant->value);
  entry->decls = Assemble_decls();
  entry->stmts = Assemble_stmts();
  return true;
}

case_constant_type* Assemble_case_constant(switch_array_type* table) {
  case_constant_type* constant = nullptr;
  Assemble_case_constant_into(table, &constant);
  return constant;
}

void Assemble_case_constants(stmt_type* stmt) {
  Charge_asm_memory(sizeof(switch_array_type));
  // The table hangs on the statement before any constant is read, so Release_stmt_records can
  // reach it and its cases from there.
  switch_array_type* table = stmt->case_of.case_table = New_switch_array();
  case_constant_type** tail = &stmt->case_of.case_constants;
  while (Assemble_case_constant_into(table, tail)) tail = &(*tail)->next;
}

void Assemble_shader_data(stmt_type* stmt) {
  // For any other code nothing is taken from the text, not even a "nil", so the called code must
  // be set before this runs.
  if (!stmt->method.code || stmt->method.code->kind != shape) return;
  stmt_type* shader = Assemble_stmt();
  // A "nil" shader leaves shader_data as it was, and no record is charged or made.
  if (!shader) return;
  Charge_asm_memory(sizeof(stmt_data_type));
  stmt->method.shader_data = New_stmt_data();
  stmt->method.shader_data->shader_stmt = shader;
}

void Set_copyable_class(type_type* type) {
  // A class without fields of its own stays unmarked, but the walk goes on to its parent. If C and
  // its grandparent A have fields and the parent B has none, C and A are marked and B is not; a
  // later call on B walks to A and stops there.
  for (type_type* walk = type; walk && !walk->copyable; walk = walk->parent) {
    if (walk->fields || walk->more_fields) walk->copyable = true;
  }
}
