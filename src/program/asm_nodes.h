// The tree reader's node blocks: per node family, one array of nodes allocated from the count in the text,
// taken in order as nodes are read (pre-order numbering) and named by number in references.
//
// Ownership: the nodes of a block belong to the block, never to the tree that links them. They are released
// only together, by Release_asm_blocks; no node of a block may be passed to a per-node Free_* or Destroy_*.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

#include "program/assembler_tokens.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/forward.h"
#include "program/stmts.h"
#include "program/types.h"

// The families with node counts, in the order of the counts in the text.
enum asm_block_type : int32_t {
  asm_decl_block = 0,          // declarations, numbered in asm_index
  asm_code_block = 1,          // codes, numbered in asm_index
  asm_type_block = 2,          // types, numbered in asm_index
  asm_stmt_block = 3,          // statements, numbered in asm_index
  asm_instruct_block = 4,      // instructions: the count is kept, the reader makes them with New_instruct
  asm_expr_block = 5,          // expressions, numbered in asm_index
  asm_bounds_block = 6,        // array bounds, numbered by position
  asm_bounds_list_block = 7,   // array bounds lists, numbered by position
  asm_index_block = 8,         // array indices, numbered by position
  asm_index_list_block = 9,    // array index lists, numbered by position
  asm_subrange_block = 10,     // array subranges, never referenced
};
constexpr int kAsmBlocks = 11;

// Releases every block (and the dispatch tables of Make_asm_dispatch_table) and clears every family's
// counters.
void Release_asm_blocks();

// Gives a class of the type block its dispatch table, carved from zero-filled chunks (one per type at most):
// empty without a parent, else a copy of the parent's count and of every slot that may be set (those past
// the parent's last set one are null). Tables are released with the blocks, never by Free_dispatch_table. Each
// class is charged a full table against the reader's memory limit, and the tables that classes outgrow (see
// Set_asm_virtual_method) as soon as they pass what was charged.
void Make_asm_dispatch_table(type_type* type, const type_type* parent);

// Enters a dynamic method with an index (1 to 256) into its class's table, as Set_virtual_method does, moving
// the class to a larger table first when its table does not hold the slot; notes how far the table is set.
void Set_asm_virtual_method(type_type* type, code_type* code);

// Releases one family's block and clears its counters.
void Init_asm_block(asm_block_type block);
void Init_asm_bounds();
void Init_asm_indices();
void Init_asm_subranges();

// The length of a family's block (the count read) and the number of its nodes read so far.
int64_t Asm_block_length(asm_block_type block);
int64_t Asm_block_read(asm_block_type block);

// The bytes a block of count nodes of a family takes (0 for instructions, which have no block; the largest
// value for a count above 2^31 - 1).
int64_t Asm_block_bytes(asm_block_type block, int64_t count);

// Make a family's block of count zero-filled nodes; a count of 0 or below leaves the family without one.
// A count that no text could hold (above 2^31 - 1) is invalid data.
void Make_new_asm_decls(int64_t count);
void Make_new_asm_codes(int64_t count);
void Make_new_asm_types(int64_t count);
void Make_new_asm_stmts(int64_t count);
void Make_new_asm_instructs(int64_t count);
void Make_new_asm_exprs(int64_t count);
void Make_new_asm_array_bounds(int64_t count);
void Make_new_asm_array_bounds_lists(int64_t count);
void Make_new_asm_array_indices(int64_t count);
void Make_new_asm_array_index_lists(int64_t count);
void Make_new_asm_array_subranges(int64_t count);

// Starts faulting the pages of every block made in, on a thread of their own, ahead of the reader, when the
// blocks are large; the blocks are filled side by side in reading order. Releasing a block stops it first.
void Prefault_asm_blocks();

// Runs work that only reads the blocks, once the reading is over, on a thread kept for it (or at once when there
// is no thread to spare); releasing a block, or Wait_asm_block_work, waits for it to end first.
void Start_asm_block_work(std::function<void()> work);
void Wait_asm_block_work();

// Take the next node of a family, initialised for its kind and numbered; an exhausted block is invalid data.
// (The numbered families' are inline, below.)
array_bounds_type* New_asm_array_bounds();
array_bounds_list_type* New_asm_array_bounds_list();
array_index_type* New_asm_array_index();
array_index_list_type* New_asm_array_index_list(int32_t max_count);
array_subrange_type* New_asm_array_subrange();

// Node number of a family's block; a number outside 1 to the block's length is invalid data. The node need
// not have been read yet (Check_assembled_tree refuses a tree that keeps such a reference).
decl_type* Ref_asm_decl(int64_t number);
code_type* Ref_asm_code(int64_t number);
type_type* Ref_asm_type(int64_t number);
stmt_type* Ref_asm_stmt(int64_t number);
expr_type* Ref_asm_expr(int64_t number);
array_bounds_type* Ref_asm_array_bounds(int64_t number);
array_bounds_list_type* Ref_asm_array_bounds_list(int64_t number);
array_index_type* Ref_asm_array_index(int64_t number);
array_index_list_type* Ref_asm_array_index_list(int64_t number);

// A node's 1-based number in its family's block; 0 for a node that is not in the block.
int64_t Asm_number(const decl_type* node);
int64_t Asm_number(const code_type* node);
int64_t Asm_number(const type_type* node);
int64_t Asm_number(const stmt_type* node);
int64_t Asm_number(const expr_type* node);
int64_t Asm_number(const array_bounds_type* node);
int64_t Asm_number(const array_bounds_list_type* node);
int64_t Asm_number(const array_index_type* node);
int64_t Asm_number(const array_index_list_type* node);
int64_t Asm_number(const array_subrange_type* node);

// The node with a number (1 to the block's length) of a family's block.
decl_type* Asm_decl_at(int64_t number);
code_type* Asm_code_at(int64_t number);
type_type* Asm_type_at(int64_t number);
stmt_type* Asm_stmt_at(int64_t number);
expr_type* Asm_expr_at(int64_t number);
array_bounds_type* Asm_array_bounds_at(int64_t number);
array_bounds_list_type* Asm_array_bounds_list_at(int64_t number);
array_index_type* Asm_array_index_at(int64_t number);
array_index_list_type* Asm_array_index_list_at(int64_t number);
array_subrange_type* Asm_array_subrange_at(int64_t number);

// Whether a node of a block has been read (taken with New_asm_*); false for a node outside the block.
bool Asm_node_read(const decl_type* node);
bool Asm_node_read(const code_type* node);
bool Asm_node_read(const type_type* node);
bool Asm_node_read(const stmt_type* node);
bool Asm_node_read(const expr_type* node);
bool Asm_node_read(const array_bounds_type* node);
bool Asm_node_read(const array_bounds_list_type* node);
bool Asm_node_read(const array_index_type* node);
bool Asm_node_read(const array_index_list_type* node);
bool Asm_node_read(const array_subrange_type* node);

// The kinds of a numbered family's nodes (declarations, codes, types, statements, expressions), one byte per
// node from node 1, set as each is read: a walk that needs only some kinds finds their nodes without touching
// the others. Null for the other families and for a family without an array.
const uint8_t* Asm_block_kinds(asm_block_type block);

// A family's block as plain data, for walks over every node read: its node array and how many were read.
struct asm_block_view {
  const void* nodes;  // the node array, or null for a family without one
  int64_t read;       // nodes 1 to read have been read
};
asm_block_view Asm_block_view(asm_block_type block);

// A block's marks: one 16-bit value per node (the mark of node n at index n - 1), zero when the block is made;
// null for a family without an array. While the text is read they record the list places
// (Take_asm_list_place, kAsmListPlaceMark) and the heights (Set_asm_height, kAsmHeightMarks); a walk over the
// finished tree may clear them and use them for its own ends.
uint16_t* Asm_block_marks(asm_block_type block);
constexpr uint16_t kAsmListPlaceMark = 0x8000;
constexpr uint16_t kAsmHeightMarks = 0x7fff;  // 0: no height; else the height plus 1

// Records the height of a node read (the longest chain of operands below it) in its mark, which must still be
// clear: a node whose reading named no node by reference cannot have taken a list place yet, since only a
// reference can place a node read earlier in a list.
inline void Set_asm_height(asm_block_type block, int64_t number, int32_t height);

// The block of a node family.
template <class T>
struct Asm_block_of;
template <> struct Asm_block_of<decl_type> { static constexpr asm_block_type value = asm_decl_block; };
template <> struct Asm_block_of<code_type> { static constexpr asm_block_type value = asm_code_block; };
template <> struct Asm_block_of<type_type> { static constexpr asm_block_type value = asm_type_block; };
template <> struct Asm_block_of<stmt_type> { static constexpr asm_block_type value = asm_stmt_block; };
template <> struct Asm_block_of<expr_type> { static constexpr asm_block_type value = asm_expr_block; };
template <> struct Asm_block_of<array_bounds_type> { static constexpr asm_block_type value = asm_bounds_block; };
template <> struct Asm_block_of<array_bounds_list_type> {
  static constexpr asm_block_type value = asm_bounds_list_block;
};
template <> struct Asm_block_of<array_index_type> { static constexpr asm_block_type value = asm_index_block; };
template <> struct Asm_block_of<array_index_list_type> {
  static constexpr asm_block_type value = asm_index_list_block;
};
template <> struct Asm_block_of<array_subrange_type> {
  static constexpr asm_block_type value = asm_subrange_block;
};

// Clears the node numbers of every node of the blocks (declarations to expressions, and the writer's numbers of
// the array nodes), so that the tree writer numbers the tree afresh.
void Clear_asm_numbers();

// One family's block. The reader's hot paths take nodes and set marks inline; asm_nodes.cpp keeps the rest.
struct asm_block_state {
  void* nodes;      // the node array, or null for a family without one; its marks and kinds come before it
  uint16_t* marks;  // per node, from node 1: while reading, whether it stands in a list; then the walks'
  uint8_t* kinds;   // per node of a numbered family, from node 1, its kind (Asm_block_kinds); else null
  int64_t length;   // the count given in the text (0 without an array)
  int64_t read;     // nodes taken so far; node n has been read when n <= read
};
extern asm_block_state asm_blocks[kAsmBlocks];

// How many nodes of each block the reader has taken, published every kAsmFilledStep nodes for the thread that
// faults the blocks' pages in ahead of it.
extern std::atomic<int64_t> asm_blocks_filled[kAsmBlocks];
constexpr int64_t kAsmFilledStep = 1024;

inline void Set_asm_height(asm_block_type block, int64_t number, int32_t height) {
  asm_blocks[block].marks[number - 1] = uint16_t(std::min<int32_t>(height + 1, kAsmHeightMarks));
}

// The next node of a family's block, counted as read; invalid data when the block is exhausted.
template <class T>
inline T* Take_asm_node() {
  asm_block_state& state = asm_blocks[Asm_block_of<T>::value];
  if (state.read >= state.length) Asm_error();
  T* node = static_cast<T*>(state.nodes) + state.read++;
  if (state.read % kAsmFilledStep == 0) {
    asm_blocks_filled[Asm_block_of<T>::value].store(state.read, std::memory_order_relaxed);
  }
  return node;
}

// The next node of a numbered family, initialised for its kind and given its number. The block is zero-filled,
// which is every family's initial state but for the kind: init_zeroed sets that alone.
template <class T, class Kind>
inline T* Take_numbered_asm_node(Kind kind, void (*init_zeroed)(T*, Kind)) {
  T* node = Take_asm_node<T>();
  init_zeroed(node, kind);
  const asm_block_state& state = asm_blocks[Asm_block_of<T>::value];
  node->asm_index = int32_t(state.read);
  state.kinds[state.read - 1] = uint8_t(node->kind);  // as init_zeroed left it
  return node;
}

inline decl_type* New_asm_decl(decl_kind_type kind) { return Take_numbered_asm_node(kind, Init_zeroed_decl); }
inline code_type* New_asm_code(code_kind_type kind) { return Take_numbered_asm_node(kind, Init_zeroed_code); }
inline type_type* New_asm_type(type_decl_kind_type kind) { return Take_numbered_asm_node(kind, Init_zeroed_type); }
inline stmt_type* New_asm_stmt(stmt_kind_type kind) { return Take_numbered_asm_node(kind, Init_zeroed_stmt); }
inline expr_type* New_asm_expr(expr_kind_type kind) { return Take_numbered_asm_node(kind, Init_zeroed_expr); }

// Gives a node read earlier its place in a list: false when it has not been read or already has one, since
// linking it again would break the list it is in.
inline bool Take_asm_list_place(asm_block_type block, int64_t number) {
  asm_block_state& state = asm_blocks[block];
  if (number < 1 || number > state.read || (state.marks[number - 1] & kAsmListPlaceMark)) return false;
  state.marks[number - 1] |= kAsmListPlaceMark;
  return true;
}
