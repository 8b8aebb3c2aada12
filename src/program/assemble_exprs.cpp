// The tree reader's expressions and array nodes: bounds, bounds lists, indices, index lists and subranges.
#include "program/arrays.h"
#include "program/assemble_frame.h"
#include "program/exprs.h"
#include "program/tree_fields.h"

namespace {

// Reads an array node's mnemonic: 0 for "nil", 1 for the reference mnemonic (its node number in *number),
// else the position of the mnemonic among the node's own mnemonics plus 2; any other mnemonic is invalid.
int Read_array_mnemonic(const char* ref_mnemonic, std::initializer_list<const char*> own, int64_t* number) {
  uint32_t key = Assemble_mnemonic_key();
  if (key == Asm_key(kNilMnemonic)) return 0;
  if (ref_mnemonic && key == Asm_key(ref_mnemonic)) {
    *number = Assemble_index();
    return 1;
  }
  int choice = 2;
  for (const char* candidate : own) {
    if (key == Asm_key(candidate)) return choice;
    ++choice;
  }
  Asm_error();
}

}  // namespace

expr_type* Assemble_expr() {
  return Read_asm_node<expr_type>(
      asm_expr_family, kExprRefMnemonic, Ref_asm_expr,
      [](int32_t kind) { return New_asm_expr(expr_kind_type(kind)); },
      [](expr_type* expr) { Walk_expr_fields(expr, Asm_field_reader()); });
}

expr_type* Assemble_exprs() { return Read_asm_list<expr_type>(asm_expr_block, Assemble_expr); }

// "sab" with two numbers, or "dab" with two expressions.
array_bounds_type* Assemble_array_bounds() {
  int64_t number = 0;
  int choice = Read_array_mnemonic(kBoundsRefMnemonic, {kStaticBoundsMnemonic, kDynamicBoundsMnemonic}, &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_bounds(number);
  Asm_nesting nesting(kMaxAsmDepth);
  array_bounds_type* bounds = New_asm_array_bounds();
  Walk_bounds_fields(bounds, choice == 3, Asm_field_reader());
  return bounds;
}

array_bounds_list_type* Assemble_array_bounds_list() {
  int64_t number = 0;
  int choice = Read_array_mnemonic(kBoundsListRefMnemonic, {kBoundsListMnemonic}, &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_bounds_list(number);
  Asm_nesting nesting(kMaxAsmDepth);
  array_bounds_list_type* list = New_asm_array_bounds_list();
  Walk_bounds_list_fields(list, Asm_field_reader());
  return list;
}

array_index_type* Assemble_array_index() {
  int64_t number = 0;
  int choice = Read_array_mnemonic(kIndexRefMnemonic, {kIndexMnemonic}, &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_index(number);
  Asm_nesting nesting(kMaxAsmDepth);
  array_index_type* index = New_asm_array_index();
  Walk_index_fields(index, Asm_field_reader());
  return index;
}

array_index_list_type* Assemble_array_index_list() {
  int64_t number = 0;
  int choice = Read_array_mnemonic(kIndexListRefMnemonic, {kIndexListMnemonic}, &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_index_list(number);
  Asm_nesting nesting(kMaxAsmDepth);
  array_index_list_type* list = New_asm_array_index_list(0);
  Walk_index_list_fields(list, Asm_field_reader());
  return list;
}

array_subrange_type* Assemble_array_subrange() {
  int64_t number = 0;
  if (Read_array_mnemonic(nullptr, {kSubrangeMnemonic}, &number) == 0) return nullptr;
  Asm_nesting nesting(kMaxAsmDepth);
  array_subrange_type* subrange = New_asm_array_subrange();
  Walk_subrange_fields(subrange, Asm_field_reader());
  return subrange;
}

void Assemble_bounds_elements(array_bounds_list_type* list) {
  while (array_bounds_type* bounds = Assemble_array_bounds()) {
    if (!Take_asm_list_place(asm_bounds_block, Asm_number(bounds))) Asm_error();
    Add_array_bounds(list, bounds);
  }
}

void Assemble_index_elements(array_index_list_type* list) {
  while (array_index_type* index = Assemble_array_index()) {
    if (list->count >= list->max_count) Asm_error();
    if (!Take_asm_list_place(asm_index_block, Asm_number(index))) Asm_error();
    Add_array_index(list, index);
  }
}

void Assemble_nested_local(expr_type* expr) {
  expr_type* local = expr->nested_id.local = New_asm_expr(local_identifier);
  local->local_offset = Assemble_integer();
}

void Link_subrange_lists(expr_type* expr) {
  array_index_list_type* indices = expr->subrange.indices;
  array_bounds_list_type* bounds = expr->subrange.bounds;
  if ((indices && !Asm_node_read(indices)) || (bounds && !Asm_node_read(bounds))) Asm_error();
  if (indices && bounds) Link_array_bounds_index_list(bounds, indices);
}
