// The check of a tree just read. The tree lives in the node blocks, so the check visits every node read,
// whichever nodes the root reaches: a node read but left out of the tree cannot hide a fault.
//
// Operands are followed through owned and shared links (a walk that evaluates may take either); back links
// (a loop left by a break, a code called, a type named) are only checked to name a node that was read.
// List successors (next) are followed too, since a walk may run on from any element of a list, but they add
// nothing to the depth: lists are walked in loops, operands by recursion.
#include "program/tree_check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "program/arrays.h"
#include "program/asm_heights.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/assembler_tokens.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/tree_field_order.h"
#include "program/types.h"

namespace {

// A node of a block: its number and block.
struct node_ref_type {
  int32_t number;  // 1-based
  uint8_t block;   // the family, an asm_block_type
};

// An edge to a node and what it adds to the depth.
struct edge_type {
  int32_t number;  // the node reached: its number
  uint8_t block;   // and its family
  uint8_t weight;  // 1 for an operand, 0 for a list successor
};

// The nodes read, by block: numbers of nodes and nodes of numbers without a call per node.
class Read_nodes {
 public:
  Read_nodes() {
    for (int block = 0; block < kAsmBlocks; ++block) views_[block] = Asm_block_view(asm_block_type(block));
  }

  // The number of a node of a block; a node that is not one read of the block is invalid data.
  template <class T>
  int32_t Number(const T* node, asm_block_type block) const {
    const asm_block_view& view = views_[block];
    uintptr_t offset = reinterpret_cast<uintptr_t>(node) - reinterpret_cast<uintptr_t>(view.nodes);
    if (!view.nodes || offset % sizeof(T) != 0 || offset / sizeof(T) >= uint64_t(view.read)) Asm_error();
    return int32_t(offset / sizeof(T)) + 1;
  }

  template <class T>
  T* At(int32_t number, asm_block_type block) const {
    return static_cast<T*>(const_cast<void*>(views_[block].nodes)) + (number - 1);
  }

  int64_t Read(asm_block_type block) const { return views_[block].read; }

 private:
  asm_block_view views_[kAsmBlocks];
};

// Collects the edges of one node onto the end of a list, and checks every node it names to have been read.
class Edge_collector final : public Tree_fields {
 public:
  Edge_collector(const Read_nodes& nodes, std::vector<edge_type>* edges) : nodes_(nodes), edges_(edges) {}

  void Integer(const char*, int32_t*) override {}
  void Byte(const char*, uint8_t*) override {}
  void Char(const char*, char*) override {}
  void Boolean(const char*, bool*) override {}
  void Scalar(const char*, float*) override {}
  void Double(const char*, double*) override {}
  // The declaration a loop counts with (the only such field not a back link) is reached for its variable alone:
  // it may stand in a list of its own, such as the globals' that goes on to the code holding the loop.
  void Decl(const char*, decl_type** node, tree_link_type link) override {
    if (!*node || link == back_link) return Add(*node, asm_decl_block, back_link);
    Add(*node, asm_decl_block, back_link);
    Add((*node)->data.var_expr, asm_expr_block, link);
  }
  void Decls(const char*, decl_type** list) override { Add(*list, asm_decl_block, owned_link); }
  void Code(const char*, code_type** node, tree_link_type link) override { Add(*node, asm_code_block, link); }
  void Type(const char*, type_type** node, tree_link_type link) override { Add(*node, asm_type_block, link); }
  void Stmt(const char*, stmt_type** node, tree_link_type link) override { Add(*node, asm_stmt_block, link); }
  void Stmts(const char*, stmt_type** list) override { Add(*list, asm_stmt_block, owned_link); }
  void Expr(const char*, expr_type** node, tree_link_type link) override { Add(*node, asm_expr_block, link); }
  void Exprs(const char*, expr_type** list) override { Add(*list, asm_expr_block, owned_link); }
  void Instruct(const char*, instruct_type** node) override {
    if (*node) tree_field_order::Walk_instruct_fields(*node, this);
  }
  void Bounds(const char*, array_bounds_type** node, tree_link_type link) override {
    Add(*node, asm_bounds_block, link);
  }
  void Bounds_list(const char*, array_bounds_list_type** node, tree_link_type link) override {
    Add(*node, asm_bounds_list_block, link);
  }
  void Index_list(const char*, array_index_list_type** node, tree_link_type link) override {
    Add(*node, asm_index_list_block, link);
  }
  void Subrange(const char*, array_subrange_type** node) override { Add(*node, asm_subrange_block, owned_link); }
  void Interfaces(type_type* type) override {
    for (type_reference_type* ref = type->interfaces; ref; ref = ref->next) Add(ref->type, asm_type_block, back_link);
  }
  void Case_constants(stmt_type* stmt) override {
    switch_array_type* table = stmt->case_of.case_table;
    for (int32_t value = 0; table && value < kSwitchArraySize; ++value) {
      if (!table->cases[value]) continue;
      Add(table->cases[value]->decls, asm_decl_block, owned_link);
      Add(table->cases[value]->stmts, asm_stmt_block, owned_link);
    }
  }
  void Nested_local(expr_type* expr) override { Add(expr->nested_id.local, asm_expr_block, owned_link); }
  void Shader_data(stmt_type* stmt) override {
    if (stmt->method.shader_data) Add(stmt->method.shader_data->shader_stmt, asm_stmt_block, owned_link);
  }
  void Bounds_elements(array_bounds_list_type* list) override {
    for (array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) {
      Add(bounds, asm_bounds_block, owned_link);
    }
  }
  void Index_elements(array_index_list_type* list) override {
    for (array_index_type* index = list->head; index; index = index->next) Add(index, asm_index_block, owned_link);
  }
  void Subrange_lists_read(expr_type*) override {}

  // A list successor.
  template <class T>
  void Add_next(const T* next, asm_block_type block) {
    if (next) edges_->push_back({nodes_.Number(next, block), uint8_t(block), 0});
  }

 private:
  template <class T>
  void Add(const T* node, asm_block_type block, tree_link_type link) {
    if (!node) return;
    int32_t number = nodes_.Number(node, block);
    if (link != back_link) edges_->push_back({number, uint8_t(block), 1});
  }

  const Read_nodes& nodes_;
  std::vector<edge_type>* edges_;
};

// The list successor of a node of any block (only declarations, statements and expressions have one): false
// when it has none.
bool Next_edge(const Read_nodes& nodes, node_ref_type node, edge_type* edge) {
  int32_t n = node.number;
  auto next = [&nodes, edge](const auto* successor, asm_block_type block) {
    if (successor) *edge = {nodes.Number(successor, block), uint8_t(block), 0};
    return successor != nullptr;
  };
  switch (asm_block_type(node.block)) {
    case asm_decl_block: return next(nodes.At<decl_type>(n, asm_decl_block)->next, asm_decl_block);
    case asm_stmt_block: return next(nodes.At<stmt_type>(n, asm_stmt_block)->next, asm_stmt_block);
    case asm_expr_block: return next(nodes.At<expr_type>(n, asm_expr_block)->next, asm_expr_block);
    default: return false;
  }
}

void Collect_next(const Read_nodes& nodes, node_ref_type node, std::vector<edge_type>* edges) {
  edge_type edge;
  if (Next_edge(nodes, node, &edge)) edges->push_back(edge);
}

// The edges of a node of any block.
void Collect_edges(const Read_nodes& nodes, node_ref_type node, std::vector<edge_type>* edges) {
  Edge_collector collector(nodes, edges);
  int32_t n = node.number;
  switch (asm_block_type(node.block)) {
    case asm_decl_block: tree_field_order::Walk_decl_fields(nodes.At<decl_type>(n, asm_decl_block), &collector); break;
    case asm_code_block: tree_field_order::Walk_code_fields(nodes.At<code_type>(n, asm_code_block), &collector); break;
    case asm_type_block: tree_field_order::Walk_type_fields(nodes.At<type_type>(n, asm_type_block), &collector); break;
    case asm_stmt_block: tree_field_order::Walk_stmt_fields(nodes.At<stmt_type>(n, asm_stmt_block), &collector); break;
    case asm_expr_block: tree_field_order::Walk_expr_fields(nodes.At<expr_type>(n, asm_expr_block), &collector); break;
    case asm_bounds_block: {
      array_bounds_type* bounds = nodes.At<array_bounds_type>(n, asm_bounds_block);
      tree_field_order::Walk_bounds_fields(bounds, Dynamic_bounds(bounds), &collector);
      break;
    }
    case asm_bounds_list_block:
      tree_field_order::Walk_bounds_list_fields(nodes.At<array_bounds_list_type>(n, asm_bounds_list_block), &collector);
      break;
    case asm_index_block:
      tree_field_order::Walk_index_fields(nodes.At<array_index_type>(n, asm_index_block), &collector);
      break;
    case asm_index_list_block:
      tree_field_order::Walk_index_list_fields(nodes.At<array_index_list_type>(n, asm_index_list_block), &collector);
      break;
    case asm_subrange_block:
      tree_field_order::Walk_subrange_fields(nodes.At<array_subrange_type>(n, asm_subrange_block), &collector);
      break;
    case asm_instruct_block: return;
  }
  Collect_next(nodes, node, edges);
}

// Gives the edges of a node, onto the end of a list.
using edge_collect_type = void (*)(const Read_nodes&, node_ref_type, std::vector<edge_type>*);

// Depth-first search over the nodes read of some blocks, in one pass: a node met again while it is still open
// contains itself; a chain deeper than kMaxTreeDepth is refused. Each node has one mark (its block mark),
// which tells whether it is unvisited, open, or done with the depth below it. A node the reader gave a height
// (asm_heights.h) starts done with it, or, when it stands in a list, unvisited with that height: opening it
// follows its list successor alone. The reader's marks are already those starting marks. The work is two
// stacks reused throughout: the open nodes, and the edges of the open nodes still to follow (a node's edges
// end where the next node's begin). Nodes are taken from the highest number down: what a node reads after
// itself (its operands and its list successor) has a higher number, so it is mostly done already and the
// stacks stay shallow even along a list of many thousand elements.
class Cycle_search {
 public:
  // A search over the nodes of blocks, which the edges that collect gives lead only to; with heights, the
  // reader's marks are kept, and its heights stand for the fields of the nodes that have one.
  Cycle_search(edge_collect_type collect, std::vector<asm_block_type> blocks, bool heights)
      : collect_(collect), blocks_(std::move(blocks)) {
    for (asm_block_type block : blocks_) {
      uint16_t* marks = marks_[block] = Asm_block_marks(block);
      if (marks && !heights) std::fill_n(marks, nodes_.Read(block), kUnvisited);
    }
  }

  // Searches from every node of the blocks.
  void Run() {
    for (asm_block_type block : blocks_) {
      switch (block) {
        case asm_decl_block: Run_block<decl_type>(block); break;
        case asm_code_block: Run_block<code_type>(block); break;
        case asm_type_block: Run_block<type_type>(block); break;
        case asm_stmt_block: Run_block<stmt_type>(block); break;
        case asm_expr_block: Run_block<expr_type>(block); break;
        case asm_bounds_block: Run_block<array_bounds_type>(block); break;
        case asm_bounds_list_block: Run_block<array_bounds_list_type>(block); break;
        case asm_index_block: Run_block<array_index_type>(block); break;
        case asm_index_list_block: Run_block<array_index_list_type>(block); break;
        case asm_subrange_block: Run_block<array_subrange_type>(block); break;
        case asm_instruct_block: break;  // no block of nodes
      }
    }
  }

 private:
  // Marks: unvisited (kUnvisited, or kHeight alone), unvisited with a height (kHeight and the height plus 1),
  // open, or done with the depth below the node plus 1 (at most kMaxTreeDepth + 1). The reader's marks read
  // so: a node with neither a list place nor a height is unvisited; one with a list place (kHeight) is
  // unvisited, with its height if it has one; one with a height and no list place is done with it, since only
  // the reader's lists give a node a successor, and its height is at most kMaxAsmHeight.
  static constexpr uint16_t kUnvisited = 0;
  static constexpr uint16_t kHeight = kAsmListPlaceMark;
  static constexpr uint16_t kOpen = 0xffff;
  static_assert(kMaxTreeDepth + 1 < kHeight && kMaxAsmHeight + 2 < kAsmHeightMarks && kMaxAsmHeight < kMaxTreeDepth);
  static_assert((kHeight | kAsmHeightMarks) == kOpen);

  // The done marks, 1 to kDoneMarks, lie below every unvisited mark but 0.
  static constexpr uint16_t kDoneMarks = kHeight - 1;

  static bool Unvisited(uint16_t mark) { return mark == kUnvisited || (mark & kHeight && mark != kOpen); }
  static bool Has_height(uint16_t mark) { return (mark & kAsmHeightMarks) != 0; }

  struct frame_type {
    node_ref_type node;   // the open node
    uint8_t weight;       // the weight of the edge that led here
    int32_t depth;        // the deepest chain below the node found so far
    uint32_t first_edge;  // where its edges begin in edges_; they end at the next frame's first
    uint32_t next_edge;   // its next edge to follow
  };

  uint16_t& Mark(int32_t number, uint8_t block) { return marks_[block][number - 1]; }

  // The list successor of a node of a family that has one (declarations, statements, expressions), or null.
  template <class T>
  static const T* Successor(const T* node) {
    if constexpr (std::is_same_v<T, decl_type> || std::is_same_v<T, stmt_type> || std::is_same_v<T, expr_type>) {
      return node->next;
    } else {
      return nullptr;
    }
  }

  // Searches from every node of one block, from the highest number down.
  template <class T>
  void Run_block(asm_block_type block) {
    const uint16_t* marks = marks_[block];
    for (int32_t n = int32_t(nodes_.Read(block)); n >= 1; --n) {
      // Between searches no node is open, so a mark is either done or unvisited; runs of done nodes are most.
      while (n >= 1 && uint16_t(marks[n - 1] - 1) < kDoneMarks) --n;
      if (n == 0) return;
      uint16_t& mark = Mark(n, uint8_t(block));
      if (Has_height(mark) && Done_at_once(&mark, Successor(nodes_.At<T>(n, block)), block)) continue;
      Search({n, uint8_t(block)});
    }
  }

  // A node with a height (its mark) whose list successor is done (or absent) is done without a search; false
  // when the successor is not done yet.
  template <class T>
  bool Done_at_once(uint16_t* mark, const T* next, asm_block_type block) {
    int32_t depth = (*mark & kAsmHeightMarks) - 1;
    if (next) {
      uint16_t next_mark = Mark(nodes_.Number(next, block), uint8_t(block));
      if (Unvisited(next_mark) || next_mark == kOpen) return false;
      depth = std::max(depth, next_mark - 1);
    }
    if (depth > kMaxTreeDepth) Asm_error();
    *mark = uint16_t(depth + 1);
    return true;
  }

  void Open(node_ref_type node, uint8_t weight) {
    uint16_t& mark = Mark(node.number, node.block);
    uint32_t first = uint32_t(edges_.size());
    if (!Has_height(mark)) {
      stack_.push_back({node, weight, 0, first, first});
      collect_(nodes_, node, &edges_);
    } else {
      stack_.push_back({node, weight, (mark & kAsmHeightMarks) - 1, first, first});
      Collect_next(nodes_, node, &edges_);
    }
    mark = kOpen;
  }

  void Search(node_ref_type root) {
    Open(root, 0);
    while (!stack_.empty()) {
      frame_type& top = stack_.back();
      if (top.next_edge == edges_.size()) {
        Close();
        continue;
      }
      edge_type edge = edges_[top.next_edge++];
      // After its last edge a node only waits for what that edge leads to: its edges can go now, which
      // keeps the edge stack short along a long list.
      if (top.next_edge == edges_.size()) edges_.resize(top.next_edge = top.first_edge);
      uint16_t mark = Mark(edge.number, edge.block);
      if (mark == kOpen) Asm_error();
      if (Unvisited(mark)) {
        Open({edge.number, edge.block}, edge.weight);
      } else {
        top.depth = std::max(top.depth, edge.weight + mark - 1);
      }
    }
  }

  void Close() {
    frame_type done = stack_.back();
    stack_.pop_back();
    if (done.depth > kMaxTreeDepth) Asm_error();
    Mark(done.node.number, done.node.block) = uint16_t(done.depth + 1);
    edges_.resize(done.first_edge);
    if (!stack_.empty()) stack_.back().depth = std::max(stack_.back().depth, done.weight + done.depth);
  }

  Read_nodes nodes_;
  edge_collect_type collect_;
  std::vector<asm_block_type> blocks_;
  uint16_t* marks_[kAsmBlocks] = {};
  std::vector<frame_type> stack_;
  std::vector<edge_type> edges_;
};

// The class chain of a type: its parent and its interfaces (for the searches up a class hierarchy).
void Collect_class_edges(const Read_nodes& nodes, node_ref_type node, std::vector<edge_type>* edges) {
  type_type* type = nodes.At<type_type>(node.number, asm_type_block);
  if (type->kind != class_type) return;
  if (type->parent) edges->push_back({nodes.Number(type->parent, asm_type_block), asm_type_block, 1});
  for (type_reference_type* ref = type->interfaces; ref; ref = ref->next) {
    if (ref->type) edges->push_back({nodes.Number(ref->type, asm_type_block), asm_type_block, 1});
  }
}

bool Is_class(const type_type* type) { return type && type->kind == class_type; }
bool Is_struct_or_class(const type_type* type) {
  return type && (type->kind == struct_type || type->kind == class_type);
}
bool Is_struct_base(const expr_type* expr) {
  return expr && (expr->kind == struct_base || expr->kind == static_struct_base);
}

// Whether a node is unset or passes the test.
template <class T, class Test>
bool Meets(const T* node, Test test) {
  return !node || test(node);
}

// Refuses a node that is set but fails the test.
template <class T, class Test>
void Require(const T* node, Test test) {
  if (!Meets(node, test)) Asm_error();
}

// The kind rules, per family: the rule for the nodes of a kind, or null for a kind without one. The reader
// keeps every node's kind beside its block, so the nodes of kinds without a rule are never touched. The
// expression rules only read nodes and tell whether one passes.
using decl_rule = void (*)(decl_type*);
using stmt_rule = void (*)(stmt_type*);
using expr_rule = bool (*)(const expr_type*);

decl_rule Decl_rule(int32_t kind) {
  if (kind == type_decl) {
    return [](decl_type* decl) {
      if (!decl->type) Asm_error();
      decl->type->decl = decl;
    };
  }
  if (kind >= code_decl) {
    return [](decl_type* decl) {
      if (!decl->code) Asm_error();
      decl->code->decl = decl;
    };
  }
  if (kind == static_struct_decl) return [](decl_type* decl) { Require(decl->static_type, Is_struct_or_class); };
  return nullptr;
}

void Check_code(code_type* code) {
  if (!code->decl) Asm_error();
  Require(code->type, Is_class);
  if (dynamic_method_set.In(code->method_kind) && !code->type) Asm_error();
}

void Check_type(type_type* type) {
  if (type->kind == struct_type || type->kind == class_type) Require(type->base_expr, Is_struct_base);
  if (type->kind != class_type) return;
  Require(type->parent, Is_class);
  for (type_reference_type* ref = type->interfaces; ref; ref = ref->next) {
    if (!Is_class(ref->type)) Asm_error();
  }
}

bool In_set(const OVBitSet& set, const stmt_type* stmt) { return set.In(stmt->kind); }

void Check_method_call(stmt_type* stmt) {
  const method_operands_type& call = stmt->method;
  if (stmt->kind == dynamic_method_stmt || stmt->kind == interface_method_stmt) {
    const stmt_type* receiver = call.receiver_stmts;
    if (!receiver || !(simple_assign_stmt_set.In(receiver->kind) || receiver->kind == struct_assign)) Asm_error();
  }
  if (!call.shader_data) return;
  Require(call.shader_data->shader_stmt, [](const stmt_type* s) { return In_set(method_stmt_set, s); });
}

stmt_rule Stmt_rule(int32_t kind) {
  if (kind == struct_assign) {
    return [](stmt_type* stmt) {
      Require(stmt->struct_copy.struct_type, Is_struct_or_class);
      type_type* type = stmt->struct_copy.struct_type;
      if (Is_class(type) && !type->copyable) Set_copyable_class(type);
    };
  }
  if (kind == static_struct_array_assign || kind == static_struct_array_expr_assign) {
    return [](stmt_type* stmt) { Require(stmt->array_assign.element_type, Is_struct_or_class); };
  }
  if (kind == struct_base_assign) {
    return [](stmt_type* stmt) {
      Require(stmt->base_assign.lhs, Is_struct_base);
      Require(stmt->base_assign.rhs, Is_struct_base);
      Require(stmt->base_assign.parent_copier, [](const stmt_type* s) { return s->kind == struct_base_assign; });
    };
  }
  if (kind == break_stmt || kind == continue_stmt || kind == loop_label_stmt) {
    return [](stmt_type* stmt) {
      Require(stmt->jump.loop, [](const stmt_type* s) { return In_set(looping_stmt_set, s); });
    };
  }
  if (kind == for_each_loop) {
    return [](stmt_type* stmt) {
      Require(stmt->each_loop.inner_stmt,
              [](const stmt_type* s) { return s->kind == for_each_stmt || s->kind == for_each_loop; });
    };
  }
  if (method_stmt_set.In(kind)) return Check_method_call;
  return nullptr;
}

bool Is_field(const expr_type* expr) { return expr->kind == field_identifier; }

// Whether a statement kind calls a method, for the expression rules, which read no global set: they run beside
// the rest of the check.
using method_kinds_type = std::array<bool, kStmtKinds>;

method_kinds_type Method_kinds() {
  method_kinds_type kinds{};
  for (int32_t kind = 0; kind < kStmtKinds; ++kind) kinds[size_t(kind)] = method_stmt_set.In(kind);
  return kinds;
}

// The method kinds the expression rules read, set before they run.
method_kinds_type s_MethodKinds{};

expr_rule Expr_rule(int32_t kind) {
  switch (expr_kind_type(kind)) {
    case ptr_cast:
    case type_query: return [](const expr_type* expr) { return Meets(expr->type_op.type, Is_class); };
    case user_fn:
      return [](const expr_type* expr) {
        const stmt_type* call = expr->call.method_call;
        return call && size_t(call->kind) < s_MethodKinds.size() && s_MethodKinds[size_t(call->kind)];
      };
    case static_struct_array_dim:
      return [](const expr_type* expr) { return Meets(expr->array_dim.element_type, Is_struct_or_class); };
    case static_struct_array_deref:
      return [](const expr_type* expr) { return Meets(expr->array_deref.element_type, Is_struct_or_class); };
    case static_struct_array_subrange:
      return [](const expr_type* expr) { return Meets(expr->subrange.element_type, Is_struct_or_class); };
    case struct_new: return [](const expr_type* expr) { return Meets(expr->new_struct.type, Is_struct_or_class); };
    case struct_base: return [](const expr_type* expr) { return Meets(expr->base.type, Is_struct_or_class); };
    case static_struct_base:
      return [](const expr_type* expr) { return Meets(expr->static_base.type, Is_struct_or_class); };
    case new_itself: return [](const expr_type* expr) { return Meets(expr->new_self_type, Is_struct_or_class); };
    case struct_deref:
    case struct_offset: return [](const expr_type* expr) { return Meets(expr->access.field, Is_field); };
    case field_deref:
    case field_offset:
      return [](const expr_type* expr) {
        expr_kind_type base = expr->kind == field_deref ? struct_base : static_struct_base;
        return Meets(expr->access.struct_expr, [base](const expr_type* e) { return e->kind == base; }) &&
               Meets(expr->access.field, Is_field);
      };
    default: return nullptr;
  }
}

void Check_subrange(array_subrange_type* subrange) {
  Require(subrange->base_expr, [](const expr_type* e) { return e->kind == array_base; });
}

template <class T>
T* Nodes_read(asm_block_view view) {
  return static_cast<T*>(const_cast<void*>(view.nodes));
}

// Applies a check to every node read of a family, in order.
template <class T>
void Check_each(void (*check)(T*)) {
  asm_block_view view = Asm_block_view(Asm_block_of<T>::value);
  T* nodes = Nodes_read<T>(view);
  for (int64_t i = 0; i < view.read; ++i) check(&nodes[i]);
}

// Applies its kind's rule to every node read of a numbered family whose kind has one, in order.
template <class T, class Rule>
void Check_each_by_kind(Rule (*rule_of)(int32_t), int32_t kinds) {
  std::vector<Rule> rules(size_t(kinds), nullptr);
  for (int32_t kind = 0; kind < kinds; ++kind) rules[size_t(kind)] = rule_of(kind);
  constexpr asm_block_type block = Asm_block_of<T>::value;
  asm_block_view view = Asm_block_view(block);
  const uint8_t* node_kinds = Asm_block_kinds(block);
  T* nodes = Nodes_read<T>(view);
  for (int64_t i = 0; i < view.read; ++i) {
    if (Rule rule = rules[node_kinds[i]]) rule(&nodes[i]);
  }
}

// The expression rules of a tree, shared out in runs of nodes among the threads that check them.
struct expr_rule_runs {
  std::array<expr_rule, kExprKinds> rules;  // per kind, its rule or null
  const uint8_t* kinds;                     // the kinds of the expressions read
  const expr_type* nodes;                   // the expressions read
  int64_t read;                             // how many
  std::atomic<int64_t> next;                // the first node of the run not yet taken
  std::atomic<bool> passed;                 // false once a node has failed its rule
};

// Runs of this many nodes are taken at a time: few enough for the threads to end together.
constexpr int64_t kExprRun = int64_t(1) << 14;

// In static storage: a check ended by invalid data leaves its threads to finish with it.
expr_rule_runs s_ExprRuns;

void Start_expr_rule_runs() {
  expr_rule_runs& runs = s_ExprRuns;
  for (int32_t kind = 0; kind < kExprKinds; ++kind) runs.rules[size_t(kind)] = Expr_rule(kind);
  asm_block_view view = Asm_block_view(asm_expr_block);
  runs.kinds = Asm_block_kinds(asm_expr_block);
  runs.nodes = Nodes_read<expr_type>(view);
  runs.read = view.read;
  runs.next.store(0, std::memory_order_relaxed);
  runs.passed.store(true, std::memory_order_relaxed);
}

// Checks runs of expressions until none is left or one has failed.
void Check_expr_runs() {
  expr_rule_runs& runs = s_ExprRuns;
  for (;;) {
    int64_t first = runs.next.fetch_add(kExprRun, std::memory_order_relaxed);
    if (first >= runs.read || !runs.passed.load(std::memory_order_relaxed)) return;
    int64_t last = std::min(first + kExprRun, runs.read);
    for (int64_t i = first; i < last; ++i) {
      if (expr_rule rule = runs.rules[runs.kinds[i]]; rule && !rule(&runs.nodes[i])) {
        runs.passed.store(false, std::memory_order_relaxed);
        return;
      }
    }
  }
}

// The kind rules of every node read but the expressions, one family at a time.
void Check_kinds() {
  Check_each_by_kind<decl_type>(Decl_rule, kDeclKinds);
  Check_each<code_type>(Check_code);
  Check_each<type_type>(Check_type);
  Check_each_by_kind<stmt_type>(Stmt_rule, kStmtKinds);
  Check_each<array_subrange_type>(Check_subrange);
}

// From this many expressions on, a thread of their own checks their rules beside the rest of the check, which
// then joins it; fewer are checked after it, since handing them over would cost more than it saves.
constexpr int64_t kLeastExprsBeside = int64_t(1) << 16;

}  // namespace

void Check_assembled_tree(syntax_tree_type* /*root*/) {
  // The expression rules only read nodes, so they may run beside the searches and the other rules, which set
  // back links; a fault found there is reported when the rest is done. The work of a check that ended the run
  // ends first.
  Wait_asm_block_work();
  s_MethodKinds = Method_kinds();
  Start_expr_rule_runs();
  if (s_ExprRuns.read >= kLeastExprsBeside) Start_asm_block_work(Check_expr_runs);
  std::vector<asm_block_type> blocks;
  for (int block = 0; block < kAsmBlocks; ++block) blocks.push_back(asm_block_type(block));
  Cycle_search(Collect_edges, blocks, asm_heights.hold).Run();
  Cycle_search(Collect_class_edges, {asm_type_block}, false).Run();  // class chains lead from types to types only
  Check_kinds();
  Check_expr_runs();
  Wait_asm_block_work();
  if (!s_ExprRuns.passed.load(std::memory_order_relaxed)) Asm_error();
}
