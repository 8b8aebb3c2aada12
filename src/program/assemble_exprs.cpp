// The tree reader's expressions and array nodes: bounds, bounds lists, indices, index lists and subranges.
#include "program/arrays.h"
#include "program/asm_field_reader.h"
#include "program/assemble_frame.h"
#include "program/exprs.h"

namespace {

// Reads an array node's mnemonic, for a field of a link: 0 for "nil", 1 for the reference mnemonic (its node
// number in *number), else the position of the mnemonic among the node's own mnemonics plus 2; any other
// mnemonic is invalid.
int Read_array_mnemonic(tree_link_type link, asm_block_type block, const char* ref_mnemonic,
                        std::initializer_list<const char*> own, int64_t* number) {
  uint32_t key = Assemble_mnemonic_key();
  if (key == Asm_key(kNilMnemonic)) return 0;
  // A null ref_mnemonic means the node has no reference form, so the result is never 1.
  if (ref_mnemonic && key == Asm_key(ref_mnemonic)) {
    *number = Assemble_index();
    Note_asm_reference(block, *number, link);
    return 1;
  }
  // The result follows the order of own: for bounds, which pass the static mnemonic and then the
  // dynamic one, "sab" gives 2 and "dab" gives 3. Reordering a caller's list changes what its
  // choice means.
  int choice = 2;
  for (const char* candidate : own) {
    if (key == Asm_key(candidate)) return choice;
    ++choice;
  }
  Asm_error();
}

// A new array node from take(), its fields read by fields(node), for a field of a link.
template <class T, class Take, class Fields>
T* Read_new_array_node(tree_link_type link, Take take, Fields fields) {
  // Only new nodes reach this point, so "nil" and references do not count towards the depth limit.
  Asm_nesting nesting(kMaxAsmDepth);
  T* node = take();
  // The frame opens before the fields are read and closes after them, so that all nodes read below
  // this one fall inside it. Closing it ties the result to the node's number and to the link of
  // the field that holds the node.
  Asm_height_frame frame;
  fields(node);
  frame.Close(Asm_block_of<T>::value, Asm_number(node), link);
  return node;
}

}  // namespace

// Only the walk is needed here: unlike declarations and codes, an expression has no back links to
// set or ranges to check after its fields.
expr_type* Assemble_expr() {
  return Read_asm_node<expr_type>(
      asm_expr_family, kExprRefMnemonic, Ref_asm_expr,
      [](int32_t kind) { return New_asm_expr(expr_kind_type(kind)); },
      [](expr_type* expr) { tree_field_order::Walk_expr_fields(expr, Asm_fields()); });
}

expr_type* Assemble_exprs() { return Read_asm_list<expr_type>(asm_expr_block, Assemble_expr); }

// "sab" with two numbers, or "dab" with two expressions.
array_bounds_type* Assemble_array_bounds() {
  // The link is taken before anything else is read, because the nodes nested in this one take
  // links of their own. The local copy keeps this field's link until the node is closed.
  tree_link_type link = Take_asm_field_link();
  int64_t number = 0;
  int choice = Read_array_mnemonic(link, asm_bounds_block, kBoundsRefMnemonic,
                                   {kStaticBoundsMnemonic, kDynamicBoundsMnemonic}, &number);
  if (choice == 0) return nullptr;
  // The node named may not have been read yet; code that needs its contents has to test
  // Asm_node_read first, as Link_subrange_lists does.
  if (choice == 1) return Ref_asm_array_bounds(number);
  // Choice 3 is the dynamic mnemonic, so the walk is told true for two expressions and false for
  // two numbers.
  return Read_new_array_node<array_bounds_type>(link, New_asm_array_bounds, [choice](array_bounds_type* bounds) {
    tree_field_order::Walk_bounds_fields(bounds, choice == 3, Asm_fields());
  });
}

array_bounds_list_type* Assemble_array_bounds_list() {
  tree_link_type link = Take_asm_field_link();
  int64_t number = 0;
  int choice = Read_array_mnemonic(link, asm_bounds_list_block, kBoundsListRefMnemonic, {kBoundsListMnemonic},
                                   &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_bounds_list(number);
  return Read_new_array_node<array_bounds_list_type>(link, New_asm_array_bounds_list, [](array_bounds_list_type* list) {
    tree_field_order::Walk_bounds_list_fields(list, Asm_fields());
  });
}

array_index_type* Assemble_array_index() {
  tree_link_type link = Take_asm_field_link();
  int64_t number = 0;
  int choice = Read_array_mnemonic(link, asm_index_block, kIndexRefMnemonic, {kIndexMnemonic}, &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_index(number);
  return Read_new_array_node<array_index_type>(link, New_asm_array_index, [](array_index_type* index) {
    tree_field_order::Walk_index_fields(index, Asm_fields());
  });
}

array_index_list_type* Assemble_array_index_list() {
  tree_link_type link = Take_asm_field_link();
  int64_t number = 0;
  int choice = Read_array_mnemonic(link, asm_index_list_block, kIndexListRefMnemonic, {kIndexListMnemonic},
                                   &number);
  if (choice == 0) return nullptr;
  if (choice == 1) return Ref_asm_array_index_list(number);
  return Read_new_array_node<array_index_list_type>(
      link, [] { return New_asm_array_index_list(0); },
      [](array_index_list_type* list) { tree_field_order::Walk_index_list_fields(list, Asm_fields()); });
}

array_subrange_type* Assemble_array_subrange() {
  tree_link_type link = Take_asm_field_link();
  int64_t number = 0;
  // With no reference mnemonic the choice can only be 0 or 2, so number stays unused and any
  // result but 0 means a new subrange.
  if (Read_array_mnemonic(link, asm_subrange_block, nullptr, {kSubrangeMnemonic}, &number) == 0) return nullptr;
  return Read_new_array_node<array_subrange_type>(link, New_asm_array_subrange, [](array_subrange_type* subrange) {
    tree_field_order::Walk_subrange_fields(subrange, Asm_fields());
  });
}

void Assemble_bounds_elements(array_bounds_list_type* list) {
  while (array_bounds_type* bounds = Assemble_array_bounds()) {
    // A node can stand in one list only. Adding it to a second would relink it and break the
    // first, so its place is claimed before it is added.
    if (!Take_asm_list_place(asm_bounds_block, Asm_number(bounds))) Asm_error();
    Add_array_bounds(list, bounds);
  }
}

void Assemble_index_elements(array_index_list_type* list) {
  while (array_index_type* index = Assemble_array_index()) {
    // The test comes before the index is added, so count cannot pass max_count: with a max_count
    // of 2, the third index is invalid data.
    if (list->count >= list->max_count) Asm_error();
    if (!Take_asm_list_place(asm_index_block, Asm_number(index))) Asm_error();
    Add_array_index(list, index);
  }
}

void Assemble_nested_local(expr_type* expr) {
  // The local identifier has no mnemonic in the text: it takes the next expression node directly,
  // and only its offset is read.
  expr_type* local = expr->nested_id.local = New_asm_expr(local_identifier);
  local->local_offset = Assemble_integer();
  // This node does not pass through Read_asm_node, so no height frame is closed for it and it has
  // to be noted here as a node with nothing below it.
  Note_asm_leaf(asm_expr_block, local->asm_index);
}

void Link_subrange_lists(expr_type* expr) {
  array_index_list_type* indices = expr->subrange.indices;
  array_bounds_list_type* bounds = expr->subrange.bounds;
  // A null list is accepted, but one that is named and not read yet has no elements to pair, so
  // this test must come before the linking.
  if ((indices && !Asm_node_read(indices)) || (bounds && !Asm_node_read(bounds))) Asm_error();
  if (indices && bounds) Link_array_bounds_index_list(bounds, indices);
}
