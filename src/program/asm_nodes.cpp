// The tree reader's node blocks: allocation from the counts, numbering in reading order, references by number.
#include "program/asm_nodes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "foundation/job_thread.h"
#include "foundation/memory.h"
#include "foundation/page_prefaulter.h"
#include "program/arrays.h"
#include "program/assembler_tokens.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/stmts.h"
#include "program/types.h"

asm_block_state asm_blocks[kAsmBlocks];
std::atomic<int64_t> asm_blocks_filled[kAsmBlocks];

namespace {

// Faults the blocks in ahead of the reader; stopped before any block is released.
Page_prefaulter s_Prefaulter;

// Work that reads the blocks beside the reader; ended before any block is released.
Job_thread s_BlockWork;

// The dispatch tables of the classes read, carved in order from zero-filled chunks made as classes come. A
// table holds the slots its class reaches; a method past them moves the class to a larger table.
struct asm_table_pool {
  std::vector<void*> chunks;     // the chunks, the last one being carved
  char* next;                    // the free bytes of the last chunk
  size_t left;                   // how many
  int64_t taken;                 // classes given a table so far: at most one per type
  uint64_t carved;               // bytes of the tables carved so far
  uint64_t charged;              // bytes charged for tables: a full table per class and what went beyond
  std::vector<uint16_t> reach;   // per type number, the slots of its table that may be set
};

asm_table_pool s_DispatchTables;

// Blocks smaller than this in all are faulted in by the reader alone: a thread would cost more than it saves.
constexpr size_t kLeastPrefault = size_t(8) << 20;

// The bytes of a chunk of tables: the largest table fits many times, and a chunk with its allocation header
// fills one huge page.
constexpr size_t kTableChunkBytes = (size_t(2) << 20) - 4096;
static_assert(kTableChunkBytes >= 64 * sizeof(dispatch_table_type));

// The most bytes the tables' first chunk may take when it is made before the reading (Reserve_dispatch_tables).
constexpr size_t kMostFirstTableBytes = size_t(64) << 20;

template <class T>
asm_block_state& State() {
  return asm_blocks[Asm_block_of<T>::value];
}

template <class T>
T* Nodes() {
  return static_cast<T*>(State<T>().nodes);
}

// The largest count a block may have: no program text of the stream's size holds more nodes.
constexpr int64_t kLargestCount = std::numeric_limits<int32_t>::max();

// The size of one node of a family's block.
constexpr size_t Node_size(asm_block_type block) {
  switch (block) {
    case asm_decl_block: return sizeof(decl_type);
    case asm_code_block: return sizeof(code_type);
    case asm_type_block: return sizeof(type_type);
    case asm_stmt_block: return sizeof(stmt_type);
    case asm_instruct_block: return 0;
    case asm_expr_block: return sizeof(expr_type);
    case asm_bounds_block: return sizeof(array_bounds_type);
    case asm_bounds_list_block: return sizeof(array_bounds_list_type);
    case asm_index_block: return sizeof(array_index_type);
    case asm_index_list_block: return sizeof(array_index_list_type);
    case asm_subrange_block: return sizeof(array_subrange_type);
  }
  Bad_case(__FILE__, __LINE__);
  return 0;
}

// A zero-filled block of bytes, from pages the kernel may make huge: nodes are touched in order as they are read.
void* New_zeroed_block(size_t bytes) {
  void* block = OVMalloc_huge(bytes);
  Check_allocation(block, __FILE__, __LINE__);
  return block;
}

// The bytes of one node and its mark in a block.
constexpr size_t Node_and_mark_size(asm_block_type block) { return Node_size(block) + sizeof(uint16_t); }

// The families whose nodes have a kind and a number.
constexpr bool Numbered(asm_block_type block) {
  return block == asm_decl_block || block == asm_code_block || block == asm_type_block || block == asm_stmt_block ||
         block == asm_expr_block;
}

// Where the nodes of a block start after its marks and kinds: a cache line.
constexpr size_t kNodeAlignment = 64;

// The bytes of one node, its mark and its kind, if it has one.
constexpr size_t Node_record_size(asm_block_type block) {
  return Node_and_mark_size(block) + (Numbered(block) ? sizeof(uint8_t) : 0);
}

void Make_block(asm_block_type block, int64_t count) {
  Init_asm_block(block);
  if (count > kLargestCount) Asm_error();
  if (count <= 0) return;
  asm_block_state& state = asm_blocks[block];
  // One allocation for the marks, the kinds and then the nodes: the reader starts on all three at once, and
  // this way they start in the same pages.
  size_t head = size_t(count) * (Node_record_size(block) - Node_size(block));
  head = (head + kNodeAlignment - 1) & ~(kNodeAlignment - 1);
  auto* first = static_cast<char*>(New_zeroed_block(head + size_t(count) * Node_size(block)));
  state.marks = reinterpret_cast<uint16_t*>(first);
  if (Numbered(block)) state.kinds = reinterpret_cast<uint8_t*>(state.marks + count);
  state.nodes = first + head;
  state.length = count;
}

template <class T>
void Make_block_of(int64_t count) {
  static_assert(Node_size(Asm_block_of<T>::value) == sizeof(T) && alignof(T) <= kNodeAlignment);
  Make_block(Asm_block_of<T>::value, count);
}

template <class T>
T* At(int64_t number) {
  asm_block_state& state = State<T>();
  if (number < 1 || number > state.length) Asm_error();
  return Nodes<T>() + (number - 1);
}

template <class T>
int64_t Number_of(const T* node) {
  const T* nodes = Nodes<T>();
  if (!node || !nodes) return 0;
  uintptr_t offset = reinterpret_cast<uintptr_t>(node) - reinterpret_cast<uintptr_t>(nodes);
  if (offset % sizeof(T) != 0 || offset / sizeof(T) >= uint64_t(State<T>().length)) return 0;
  return int64_t(offset / sizeof(T)) + 1;
}

template <class T>
bool Read_node(const T* node) {
  int64_t number = Number_of(node);
  return number > 0 && number <= State<T>().read;
}

// Declarations, codes, types, statements and expressions keep their number in asm_index.
template <class T>
void Clear_numbers() {
  T* nodes = Nodes<T>();
  for (int64_t i = 0; i < State<T>().length; ++i) nodes[i].asm_index = 0;
}

}  // namespace

void Release_asm_blocks() {
  for (int block = 0; block < kAsmBlocks; ++block) Init_asm_block(asm_block_type(block));
  for (void* chunk : s_DispatchTables.chunks) OVFree_huge(chunk);
  s_DispatchTables.chunks.clear();
  s_DispatchTables.next = nullptr;
  s_DispatchTables.left = 0;
  s_DispatchTables.taken = 0;
  s_DispatchTables.carved = 0;
  s_DispatchTables.charged = 0;
  s_DispatchTables.reach.clear();
}

namespace {

// An empty table (count 0, every slot null) that holds the given number of slots. Each class was charged a
// full table; the tables outgrown by classes that moved to larger ones are charged once they pass that.
dispatch_table_type* Carve_table(int32_t capacity) {
  asm_table_pool& pool = s_DispatchTables;
  size_t bytes = Dispatch_table_bytes(capacity);
  pool.carved += bytes;
  if (pool.carved > pool.charged) {
    Charge_asm_memory(pool.carved - pool.charged);
    pool.charged = pool.carved;
  }
  if (pool.left < bytes) {
    pool.next = static_cast<char*>(New_zeroed_block(kTableChunkBytes));
    pool.left = kTableChunkBytes;
    pool.chunks.push_back(pool.next);
  }
  auto* table = reinterpret_cast<dispatch_table_type*>(pool.next);
  pool.next += bytes;
  pool.left -= bytes;
  table->capacity = capacity;
  return table;
}

// The slots of a class's table that may be set, from the first; a type outside the type block is invalid.
uint16_t& Dispatch_reach(const type_type* type) {
  std::vector<uint16_t>& reach = s_DispatchTables.reach;
  int64_t number = Asm_number(type);
  if (number == 0) Asm_error();
  if (reach.empty()) reach.resize(size_t(Asm_block_length(asm_type_block)));
  return reach[size_t(number - 1)];
}

// Moves a class's table to one that holds at least the given slots (twice its present ones when that is more,
// at most all of them), keeping its count and the slots it set.
void Widen_asm_dispatch_table(type_type* type, int32_t index) {
  const dispatch_table_type* old = type->dispatch_table;
  int32_t capacity = std::min(std::max({index, 2 * old->capacity, 4}), kDispatchTableSize);
  dispatch_table_type* table = Carve_table(capacity);
  table->count = old->count;
  std::copy_n(old->slots, Dispatch_reach(type), table->slots);
  type->dispatch_table = table;
}

// Makes the tables' first chunk, with room for a full table per type (at most kMostFirstTableBytes), before
// the prefaulter starts: a block mapped while its thread faults pages in waits for the step it is in, and
// the pages of the chunk that the tables never reach are never touched. Without the memory for it, chunks are
// made as classes come.
void Reserve_dispatch_tables() {
  asm_table_pool& pool = s_DispatchTables;
  int64_t types = Asm_block_length(asm_type_block);
  if (!pool.chunks.empty() || types <= 0) return;
  size_t bytes = std::min(size_t(types) * sizeof(dispatch_table_type), kMostFirstTableBytes);
  if (bytes <= kTableChunkBytes) return;
  pool.chunks.reserve(1);  // before the chunk, which then cannot be lost
  auto* chunk = static_cast<char*>(OVMalloc_huge(bytes));
  if (!chunk) return;
  pool.chunks.push_back(chunk);
  pool.next = chunk;
  pool.left = bytes;
}

}  // namespace

void Make_asm_dispatch_table(type_type* type, const type_type* parent) {
  asm_table_pool& pool = s_DispatchTables;
  if (pool.taken >= Asm_block_length(asm_type_block)) Asm_error();  // a class of the block takes one table, once
  ++pool.taken;
  Charge_asm_memory(sizeof(dispatch_table_type));
  pool.charged += sizeof(dispatch_table_type);
  uint16_t used = parent ? Dispatch_reach(parent) : 0;
  type->dispatch_table = Carve_table(used);
  if (!parent) return;
  type->dispatch_table->count = parent->dispatch_table->count;
  std::copy_n(parent->dispatch_table->slots, used, type->dispatch_table->slots);
  Dispatch_reach(type) = used;
}

void Set_asm_virtual_method(type_type* type, code_type* code) {
  int32_t index = code->method_index;
  if (Valid_method_index(index) && index > type->dispatch_table->capacity) Widen_asm_dispatch_table(type, index);
  Set_virtual_method(type, code);
  uint16_t& used = Dispatch_reach(type);
  used = uint16_t(std::clamp<int32_t>(index, used, kDispatchTableSize));
}

void Init_asm_block(asm_block_type block) {
  asm_block_state& state = asm_blocks[block];
  if (state.nodes) {
    s_Prefaulter.Stop();
    Wait_asm_block_work();
  }
  OVFree_huge(state.marks);  // the first byte of the block's allocation
  state.nodes = nullptr;
  state.marks = nullptr;
  state.kinds = nullptr;
  state.length = 0;
  state.read = 0;
  asm_blocks_filled[block].store(0, std::memory_order_relaxed);
}

void Init_asm_bounds() {
  Init_asm_block(asm_bounds_block);
  Init_asm_block(asm_bounds_list_block);
}

void Init_asm_indices() {
  Init_asm_block(asm_index_block);
  Init_asm_block(asm_index_list_block);
}

void Init_asm_subranges() { Init_asm_block(asm_subrange_block); }

int64_t Asm_block_bytes(asm_block_type block, int64_t count) {
  size_t node_size = Node_size(block);
  if (count <= 0 || node_size == 0) return 0;
  if (count > kLargestCount) return std::numeric_limits<int64_t>::max();
  return count * int64_t(Node_and_mark_size(block));
}

int64_t Asm_block_length(asm_block_type block) { return asm_blocks[block].length; }

int64_t Asm_block_read(asm_block_type block) { return asm_blocks[block].read; }

asm_block_view Asm_block_view(asm_block_type block) { return {asm_blocks[block].nodes, asm_blocks[block].read}; }

uint16_t* Asm_block_marks(asm_block_type block) { return asm_blocks[block].marks; }

const uint8_t* Asm_block_kinds(asm_block_type block) { return asm_blocks[block].kinds; }

void Make_new_asm_decls(int64_t count) { Make_block_of<decl_type>(count); }
void Make_new_asm_codes(int64_t count) { Make_block_of<code_type>(count); }
void Make_new_asm_types(int64_t count) { Make_block_of<type_type>(count); }
void Make_new_asm_stmts(int64_t count) { Make_block_of<stmt_type>(count); }
void Make_new_asm_exprs(int64_t count) { Make_block_of<expr_type>(count); }
void Make_new_asm_array_bounds(int64_t count) { Make_block_of<array_bounds_type>(count); }
void Make_new_asm_array_bounds_lists(int64_t count) { Make_block_of<array_bounds_list_type>(count); }
void Make_new_asm_array_indices(int64_t count) { Make_block_of<array_index_type>(count); }
void Make_new_asm_array_index_lists(int64_t count) { Make_block_of<array_index_list_type>(count); }
void Make_new_asm_array_subranges(int64_t count) { Make_block_of<array_subrange_type>(count); }

void Prefault_asm_blocks() {
  std::vector<Page_prefaulter::range_type> ranges;
  size_t total = 0;
  for (int block = 0; block < kAsmBlocks; ++block) {
    const asm_block_state& state = asm_blocks[block];
    if (!state.nodes) continue;
    // The marks and kinds are filled from the start too, beside the nodes.
    const std::atomic<int64_t>* filled = &asm_blocks_filled[block];
    ranges.push_back({state.nodes, size_t(state.length) * Node_size(asm_block_type(block)), filled,
                      Node_size(asm_block_type(block))});
    ranges.push_back({state.marks, size_t(state.length) * sizeof(uint16_t), filled, sizeof(uint16_t)});
    if (state.kinds) ranges.push_back({state.kinds, size_t(state.length), filled, sizeof(uint8_t)});
    total += size_t(state.length) * Node_record_size(asm_block_type(block));
  }
  // The reader starts on every block at once, from the first family to the last. The thread, which takes the
  // first of the blocks that lead their reader equally, goes the other way round: the two meet half way
  // through the first pages.
  std::reverse(ranges.begin(), ranges.end());
  if (total < kLeastPrefault) return;
  Reserve_dispatch_tables();
  s_Prefaulter.Start(std::move(ranges));
}

void Start_asm_block_work(std::function<void()> work) {
  s_Prefaulter.Stop();  // the reading is over
  if (!s_BlockWork.Start(work)) work();  // no thread to spare
}

void Wait_asm_block_work() { s_BlockWork.Wait(); }

void Make_new_asm_instructs(int64_t count) {
  Init_asm_block(asm_instruct_block);
  if (count > kLargestCount) Asm_error();
  if (count > 0) asm_blocks[asm_instruct_block].length = count;
}

array_bounds_type* New_asm_array_bounds() {
  array_bounds_type* bounds = Take_asm_node<array_bounds_type>();
  Init_array_bounds(bounds);
  return bounds;
}

array_bounds_list_type* New_asm_array_bounds_list() {
  array_bounds_list_type* list = Take_asm_node<array_bounds_list_type>();
  Init_array_bounds_list(list);
  return list;
}

array_index_type* New_asm_array_index() {
  array_index_type* index = Take_asm_node<array_index_type>();
  Init_array_index(index);
  return index;
}

array_index_list_type* New_asm_array_index_list(int32_t max_count) {
  array_index_list_type* list = Take_asm_node<array_index_list_type>();
  Init_array_index_list(list, max_count);
  return list;
}

array_subrange_type* New_asm_array_subrange() {
  array_subrange_type* subrange = Take_asm_node<array_subrange_type>();
  Init_array_subrange(subrange);
  return subrange;
}

decl_type* Ref_asm_decl(int64_t number) { return At<decl_type>(number); }
code_type* Ref_asm_code(int64_t number) { return At<code_type>(number); }
type_type* Ref_asm_type(int64_t number) { return At<type_type>(number); }
stmt_type* Ref_asm_stmt(int64_t number) { return At<stmt_type>(number); }
expr_type* Ref_asm_expr(int64_t number) { return At<expr_type>(number); }
array_bounds_type* Ref_asm_array_bounds(int64_t number) { return At<array_bounds_type>(number); }
array_bounds_list_type* Ref_asm_array_bounds_list(int64_t number) { return At<array_bounds_list_type>(number); }
array_index_type* Ref_asm_array_index(int64_t number) { return At<array_index_type>(number); }
array_index_list_type* Ref_asm_array_index_list(int64_t number) { return At<array_index_list_type>(number); }

int64_t Asm_number(const decl_type* node) { return Number_of(node); }
int64_t Asm_number(const code_type* node) { return Number_of(node); }
int64_t Asm_number(const type_type* node) { return Number_of(node); }
int64_t Asm_number(const stmt_type* node) { return Number_of(node); }
int64_t Asm_number(const expr_type* node) { return Number_of(node); }
int64_t Asm_number(const array_bounds_type* node) { return Number_of(node); }
int64_t Asm_number(const array_bounds_list_type* node) { return Number_of(node); }
int64_t Asm_number(const array_index_type* node) { return Number_of(node); }
int64_t Asm_number(const array_index_list_type* node) { return Number_of(node); }
int64_t Asm_number(const array_subrange_type* node) { return Number_of(node); }

decl_type* Asm_decl_at(int64_t number) { return At<decl_type>(number); }
code_type* Asm_code_at(int64_t number) { return At<code_type>(number); }
type_type* Asm_type_at(int64_t number) { return At<type_type>(number); }
stmt_type* Asm_stmt_at(int64_t number) { return At<stmt_type>(number); }
expr_type* Asm_expr_at(int64_t number) { return At<expr_type>(number); }
array_bounds_type* Asm_array_bounds_at(int64_t number) { return At<array_bounds_type>(number); }
array_bounds_list_type* Asm_array_bounds_list_at(int64_t number) { return At<array_bounds_list_type>(number); }
array_index_type* Asm_array_index_at(int64_t number) { return At<array_index_type>(number); }
array_index_list_type* Asm_array_index_list_at(int64_t number) { return At<array_index_list_type>(number); }
array_subrange_type* Asm_array_subrange_at(int64_t number) { return At<array_subrange_type>(number); }

bool Asm_node_read(const decl_type* node) { return Read_node(node); }
bool Asm_node_read(const code_type* node) { return Read_node(node); }
bool Asm_node_read(const type_type* node) { return Read_node(node); }
bool Asm_node_read(const stmt_type* node) { return Read_node(node); }
bool Asm_node_read(const expr_type* node) { return Read_node(node); }
bool Asm_node_read(const array_bounds_type* node) { return Read_node(node); }
bool Asm_node_read(const array_bounds_list_type* node) { return Read_node(node); }
bool Asm_node_read(const array_index_type* node) { return Read_node(node); }
bool Asm_node_read(const array_index_list_type* node) { return Read_node(node); }
bool Asm_node_read(const array_subrange_type* node) { return Read_node(node); }

void Clear_asm_numbers() {
  Clear_numbers<decl_type>();
  Clear_numbers<code_type>();
  Clear_numbers<type_type>();
  Clear_numbers<stmt_type>();
  Clear_numbers<expr_type>();
  Clear_numbers<array_bounds_type>();
  Clear_numbers<array_bounds_list_type>();
  Clear_numbers<array_index_type>();
  Clear_numbers<array_index_list_type>();
}
