// The heights the reader finds as it reads. A node whose reading named no node by reference, but for back
// links to nodes already read and operands read before that have a height of their own below
// kMaxAsmNamedHeight and stand in no list, has a tree below it with no cycle (every node in it was closed
// before the node, or was read into it) and no depth past kMaxAsmHeight: the reader records the longest chain
// of operands below it in its block mark, and the tree check takes it as done instead of walking its fields
// again. Every other node has no height and is walked in full.
#pragma once

#include <algorithm>
#include <cstdint>

#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/tree_fields.h"

// The heights of operands named by reference that a node may build on, and the largest height the reader
// records: below the named operand, one reference and at most the reader's nesting.
constexpr int32_t kMaxAsmNamedHeight = kMaxAsmDepth;
constexpr int32_t kMaxAsmHeight = kMaxAsmNamedHeight + kMaxAsmDepth;

// A node being read: the longest chain below it so far, and the reference count when it was opened (a node
// whose count moved named something by reference).
struct asm_open_node_type {
  int32_t height;
  uint64_t refs;
  asm_open_node_type* outer;  // the node it is read into, or null
};

// The reader's heights state.
struct asm_heights_type {
  asm_open_node_type* open = nullptr;  // the innermost node being read
  uint64_t refs = 0;                   // references that make their readers walked in full
  tree_link_type link = owned_link;    // the link of the field read next
  bool last_was_reference = false;     // whether the last node read was named by reference
  bool hold = true;                    // false once a height may be wrong
};
extern asm_heights_type asm_heights;

// Forgets the open nodes and every height promise: the next text is read afresh.
void Init_asm_heights();

// The link of the field whose node is read next; each node read takes it (owned_link when none was set).
inline void Set_asm_field_link(tree_link_type link) { asm_heights.link = link; }
inline tree_link_type Take_asm_field_link() {
  tree_link_type link = asm_heights.link;
  asm_heights.link = owned_link;
  return link;
}

// A child of a height read into the innermost open node through a field of a link.
inline void Add_asm_height(int32_t height, tree_link_type link) {
  if (link != back_link && asm_heights.open) asm_heights.open->height = std::max(asm_heights.open->height, height + 1);
}

// Brackets the reading of a new node's fields: the node records its height when nothing below it was named
// by reference, and adds it to the node it is read into unless the link is a back link. A read that ends
// in a refusal leaves the frame by its destructor.
class Asm_height_frame {
 public:
  Asm_height_frame() : node_{0, asm_heights.refs, asm_heights.open} { asm_heights.open = &node_; }
  ~Asm_height_frame() { asm_heights.open = node_.outer; }
  Asm_height_frame(const Asm_height_frame&) = delete;
  Asm_height_frame& operator=(const Asm_height_frame&) = delete;
  void Close(asm_block_type block, int64_t number, tree_link_type link) {
    asm_heights.open = node_.outer;  // before the height goes to it
    asm_heights.last_was_reference = false;
    if (node_.refs == asm_heights.refs) Set_asm_height(block, number, node_.height);
    Add_asm_height(node_.height, link);
  }

 private:
  asm_open_node_type node_;
};

// A node made without fields for the node being read, through an owned link.
inline void Note_asm_leaf(asm_block_type block, int64_t number) {
  Set_asm_height(block, number, 0);
  Add_asm_height(0, owned_link);
}

// A node named by number through a field of a link. A back link to a node already read is never an operand,
// and the node is read for good; an operand already read that has a height and stands in no list is a closed
// tree, which adds its height. Any other makes every node open walked in full.
inline void Note_asm_reference(asm_block_type block, int64_t number, tree_link_type link) {
  asm_heights.last_was_reference = true;
  const asm_block_state& state = asm_blocks[block];
  if (number > state.read) {
    ++asm_heights.refs;
  } else if (link != back_link) {
    uint16_t mark = state.marks[number - 1];
    int32_t height = (mark & kAsmHeightMarks) - 1;  // -1 for none
    if ((mark & kAsmListPlaceMark) || height < 0 || height >= kMaxAsmNamedHeight) {
      ++asm_heights.refs;
    } else {
      Add_asm_height(height, link);
    }
  }
}

// Every node open is walked in full (its fields changed in a way the heights do not follow).
inline void Forget_open_asm_heights() { ++asm_heights.refs; }

// No height holds (a node read earlier was linked into a list, which changes the nodes above it).
inline void Forget_all_asm_heights() { asm_heights.hold = false; }
