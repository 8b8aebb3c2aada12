// The reading frame that every node family shares: "nil", a reference, or a new node of the kind named.
#pragma once

#include "program/asm_heights.h"
#include "program/asm_mnemonics.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/assembler_tokens.h"

// Reads one node: null for "nil"; after ref_mnemonic the node that ref names; otherwise the kind that the
// family's table gives the mnemonic (an unknown mnemonic is invalid data), a new node of it from take(kind)
// and its fields through read_fields(node).
template <class T, class Take, class Fields>
T* Read_asm_node(asm_family_type family, const char* ref_mnemonic, T* (*ref)(int64_t), Take take,
                 Fields read_fields) {
  constexpr asm_block_type block = Asm_block_of<T>::value;
  tree_link_type link = Take_asm_field_link();
  uint32_t key = Assemble_mnemonic_key();
  if (key == Asm_key(kNilMnemonic)) return nullptr;
  if (key == Asm_key(ref_mnemonic)) {
    int64_t number = Assemble_index();
    T* node = ref(number);
    Note_asm_reference(block, number, link);
    return node;
  }
  int32_t kind = 0;
  if (!Found_asm_kind(family, key, &kind)) Asm_error();
  Asm_nesting nesting(kMaxAsmDepth);
  T* node = take(kind);
  Asm_height_frame frame;
  read_fields(node);
  frame.Close(block, node->asm_index, link);
  return node;
}

// Reads nodes with read() until it gives null, linked through next in reading order. A node that already
// stands in a list (or was never read) cannot join another: that would break the list it is in. A node
// read earlier and named here changes the operands below every node it was read into.
template <class T, class Read>
T* Read_asm_list(asm_block_type block, Read read) {
  T* first = nullptr;
  T** tail = &first;
  while (T* node = read()) {
    if (asm_heights.last_was_reference) Forget_all_asm_heights();
    // A node read holds its number in asm_index; one named but not read yet holds 0, which has no place.
    if (!Take_asm_list_place(block, node->asm_index)) Asm_error();
    *tail = node;
    tail = &node->next;
  }
  return first;
}
