// Loop kernels: the translation of a loop into closures over data-stack slots, and their run.
#include "interpreter/loop_kernels.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/data.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/eval_shared.h"
#include "interpreter/kernel_booleans.h"
#include "interpreter/loop_jumps.h"
#include "interpreter/method_calls.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "program/arrays.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/stmts.h"

namespace {

struct kernel_expr;
using word_fn = int32_t (*)(const kernel_expr*);
using scalar_fn = float (*)(const kernel_expr*);
using boolean_fn = bool (*)(const kernel_expr*);

// How a node reaches its value: through its own function, or in line as a variable or a literal.
enum operand_mode { node_mode = 0, slot_mode = 1, literal_mode = 2 };

// One node of a kernel's expression tree.
struct kernel_expr {
  union {
    word_fn word;
    scalar_fn scalar;
    boolean_fn boolean;
  } run;                     // computes the value (of the run member of the node's type)
  expr_type* e;              // the expression, for the direct evaluator
  const kernel_expr* left;   // the operands (left alone for a unary node)
  const kernel_expr* right;
  operand_mode mode;
  int8_t op;                 // an arithmetic node: its operator; -1 for any other node
  int32_t last;              // the stack index of the last variable read, or -1 for none
  bool caches;               // whether every run caches a variable's address before anything that may read the
                             // cached address runs (a node of the direct evaluators: a call, itself)
  bool pure;                 // whether no node of the direct evaluators runs here
  int32_t slot;              // slot_mode: the variable's stack index
  union {
    int32_t word;
    float scalar;
  } literal;                 // literal_mode: the value
};

// The value families of a kernel: their record kind, expression kinds, run member and direct evaluator.
struct integer_family {
  using fn_type = word_fn;
  using value_type = int32_t;
  static constexpr data_kind_type kind = integer_kind;
  static constexpr expr_kind_type literal = integer_lit, negate = integer_negate, add = integer_add,
                                  last = integer_mod;
  static int32_t Literal(const expr_type* e) { return e->integer_value; }
  static int32_t Of(const data_type& d) { return d.value.word; }
  static data_type To_data(int32_t v) { return Integer_to_data(v); }
  static int32_t Direct(expr_type* e) { return Value_integer(e); }
  static int32_t Run(const kernel_expr* n) { return n->run.word(n); }
  static void Set(kernel_expr* n, word_fn f) { n->run.word = f; }
  static int32_t& Literal_of(kernel_expr* n) { return n->literal.word; }
  static int32_t Literal_of(const kernel_expr* n) { return n->literal.word; }
};

struct long_family : integer_family {
  static constexpr data_kind_type kind = long_kind;
  static constexpr expr_kind_type literal = long_lit, negate = long_negate, add = long_add, last = long_mod;
  static int32_t Literal(const expr_type* e) { return e->long_value; }
  static data_type To_data(int32_t v) { return Long_to_data(v); }
  static int32_t Direct(expr_type* e) { return Value_long(e); }
};

struct scalar_family {
  using fn_type = scalar_fn;
  using value_type = float;
  static constexpr data_kind_type kind = scalar_kind;
  static constexpr expr_kind_type literal = scalar_lit, negate = scalar_negate, add = scalar_add,
                                  last = scalar_divide;
  static float Literal(const expr_type* e) { return e->scalar_value; }
  static float Of(const data_type& d) { return d.value.scalar; }
  static data_type To_data(float v) { return Scalar_to_data(v); }
  static float Direct(expr_type* e) { return Value_scalar(e); }
  static float Run(const kernel_expr* n) { return n->run.scalar(n); }
  static void Set(kernel_expr* n, scalar_fn f) { n->run.scalar = f; }
  static float& Literal_of(kernel_expr* n) { return n->literal.scalar; }
  static float Literal_of(const kernel_expr* n) { return n->literal.scalar; }
};

// A variable's value when its record holds the family's kind, its address cached as the direct evaluator
// caches it (unless the statement caches it later, quiet); any other record goes to the direct evaluator,
// which reads it through the general path.
template <class F, bool quiet = false>
[[gnu::always_inline]] inline typename F::value_type Read_slot(const kernel_expr* n) {
  const data_type& record = stack[n->slot + 2];
  if (record.kind != F::kind) return F::Direct(n->e);
  if (!quiet) Cache_stack_index(n->slot);
  return F::Of(record);
}

// The ways of reaching an operand's value. Fetch reads a variable or a literal without caching its address
// and fails, with nothing done, for a variable whose record is not of the kind; Cache then caches it. A
// quiet variable is one of a statement that caches its last variable itself, when its value is computed.
struct from_node {
  template <class F>
  static typename F::value_type Get(const kernel_expr* n) { return F::Run(n); }
};
template <bool quiet>
struct from_variable {
  static constexpr bool is_variable = true;
  template <class F>
  static typename F::value_type Get(const kernel_expr* n) { return Read_slot<F, quiet>(n); }
  template <class F>
  [[gnu::always_inline]] static bool Fetch(const kernel_expr* n, typename F::value_type* value) {
    const data_type& record = stack[n->slot + 2];
    if (record.kind != F::kind) return false;
    *value = F::Of(record);
    return true;
  }
  static void Cache(const kernel_expr* n) {
    if (!quiet) Cache_stack_index(n->slot);
  }
};
using from_slot = from_variable<false>;
using from_quiet_slot = from_variable<true>;
struct from_literal {
  static constexpr bool is_variable = false;
  template <class F>
  static typename F::value_type Get(const kernel_expr* n) { return F::Literal_of(n); }
  template <class F>
  [[gnu::always_inline]] static bool Fetch(const kernel_expr* n, typename F::value_type* value) {
    *value = F::Literal_of(n);
    return true;
  }
  static void Cache(const kernel_expr*) {}
};

// The operand of a unary node. False, with nothing done, for a variable whose record is not of the kind: the
// caller then gives the whole node to the direct evaluator, which reads it again and reports it.
template <class F, class L>
[[gnu::always_inline]] inline bool Operand(const kernel_expr* n, typename F::value_type* value) {
  if constexpr (std::is_same_v<L, from_node>) {
    *value = F::Run(n->left);
  } else {
    if (!L::template Fetch<F>(n->left, value)) return false;
    L::Cache(n->left);
  }
  return true;
}

// The operands of a binary node, left to right, with the address of the last variable read cached as the
// direct evaluator leaves it. False, with nothing run, for a variable whose record is not of the kind when
// no operand node has run yet: the caller then gives the whole node to the direct evaluator, which reads the
// operands again (nothing runs twice) and reports it. A variable read after an operand node goes to the
// direct evaluator alone.
template <class F, class L, class R>
[[gnu::always_inline]] inline bool Operands(const kernel_expr* n, typename F::value_type* left, typename F::value_type* right) {
  if constexpr (std::is_same_v<L, from_node>) {
    *left = F::Run(n->left);
    *right = R::template Get<F>(n->right);
  } else if constexpr (std::is_same_v<R, from_node>) {
    if (!L::template Fetch<F>(n->left, left)) return false;
    L::Cache(n->left);
    *right = F::Run(n->right);
  } else {
    if (!L::template Fetch<F>(n->left, left) || !R::template Fetch<F>(n->right, right)) return false;
    if constexpr (R::is_variable) {
      R::Cache(n->right);
    } else {
      L::Cache(n->left);
    }
  }
  return true;
}

// The node functions of each shape, as templates over the family and the ways of reaching the operands.
template <class F, bool quiet>
typename F::value_type Slot_value(const kernel_expr* n) { return Read_slot<F, quiet>(n); }
template <class F>
typename F::value_type Literal_value(const kernel_expr* n) { return F::Literal_of(n); }
template <class F>
typename F::value_type Direct_value(const kernel_expr* n) { return F::Direct(n->e); }

template <class F>
struct negation_node {
  template <class L>
  static typename F::value_type Run(const kernel_expr* n) {
    typename F::value_type value;
    if (!Operand<F, L>(n, &value)) return F::Direct(n->e);
    if constexpr (F::kind == scalar_kind) {
      return -value;
    } else {
      return int32_t(-int64_t(value));
    }
  }
};

struct integer_to_scalar_node {
  template <class L>
  static float Run(const kernel_expr* n) {
    int32_t value;
    if (!Operand<integer_family, L>(n, &value)) return scalar_family::Direct(n->e);
    return float(value);
  }
};

template <class F, int op>
struct arithmetic_node {
  template <class L, class R>
  [[gnu::always_inline]] static typename F::value_type Run(const kernel_expr* n) {
    typename F::value_type left, right;
    if (!Operands<F, L, R>(n, &left, &right)) return F::Direct(n->e);
    if constexpr (F::kind == scalar_kind) {
      return Real_arithmetic(real_arithmetic_type(op), left, right);
    } else {
      return Word_arithmetic(arithmetic_type(op), left, right);
    }
  }
};

template <class F, int c>
struct comparison_node {
  template <class L, class R>
  static bool Run(const kernel_expr* n) {
    typename F::value_type left, right;
    if (!Operands<F, L, R>(n, &left, &right)) return Value_boolean(n->e);
    return Compare(comparison_type(c), left, right);
  }
};

// The function of a binary shape for the ways its operands are reached.
template <class Shape, class Fn, class Slot>
Fn Binary_fn(operand_mode left, operand_mode right) {
  switch (left * 3 + right) {
    case 0: return &Shape::template Run<from_node, from_node>;
    case 1: return &Shape::template Run<from_node, Slot>;
    case 2: return &Shape::template Run<from_node, from_literal>;
    case 3: return &Shape::template Run<Slot, from_node>;
    case 4: return &Shape::template Run<Slot, Slot>;
    case 5: return &Shape::template Run<Slot, from_literal>;
    case 6: return &Shape::template Run<from_literal, from_node>;
    case 7: return &Shape::template Run<from_literal, Slot>;
    default: return &Shape::template Run<from_literal, from_literal>;
  }
}

template <class Shape, class Fn>
Fn Binary_fn(operand_mode left, operand_mode right, bool quiet) {
  return quiet ? Binary_fn<Shape, Fn, from_quiet_slot>(left, right) : Binary_fn<Shape, Fn, from_slot>(left, right);
}

// The function of a unary shape for the way its operand is reached.
template <class Shape, class Fn>
Fn Unary_fn(operand_mode operand, bool quiet) {
  switch (operand) {
    case node_mode: return &Shape::template Run<from_node>;
    case slot_mode: return quiet ? &Shape::template Run<from_quiet_slot> : &Shape::template Run<from_slot>;
    default: return &Shape::template Run<from_literal>;
  }
}

class kernel_builder;

// One statement of a kernel.
struct kernel_stmt {
  void (*run)(const kernel_stmt*);
  stmt_type* stmt;
  bool counted;                 // false for a statement that the tree walk runs (and counts) itself
  bool placed;                  // whether the statement has a source position
  bool named;                   // whether the target's address is cached before the value is computed
  const kernel_stmt* next;      // the next statement of the list
  const kernel_stmt* body;      // a loop's body, an if's then branch
  const kernel_stmt* other;     // an if's else branch
  const kernel_expr* value;     // an assignment's value, a condition, a for loop's first value
  const kernel_expr* last;      // a for loop's last value
  int32_t slot;                 // an assignment's target, a for loop's counter
  int32_t cached;               // an assignment of a quiet value: the stack index it caches
  kernel_builder* owner;        // a call: the loop's translation, which keeps its callees' bodies
};

// A statement entered, counted and made current as Interpret_stmt does.
inline void Enter(const kernel_stmt* k) {
  Count_statement();
  if (k->placed) current_stmt_ptr = k->stmt;
}

// A list run as Interpret_stmts runs it. Only a statement of the tree walk can leave a jump pending (the
// event check runs no applet code); a kernel holds no implicit frees, so the jump skips the rest of the list.
void Run_list(const kernel_stmt* k) {
  for (; k; k = k->next) {
    if (!k->counted) {
      k->run(k);
      if (Jump_pending()) return;
      continue;
    }
    Enter(k);
    k->run(k);
  }
}

void Run_nothing(const kernel_stmt*) {}
void Run_tree_walk(const kernel_stmt* k) { Interpret_stmt(k->stmt); }

// The receiver of a virtual call that is an element of an array variable (slot) with one subscript (value),
// read as Struct_element reads it: the array's handle, then the subscript, then the element. A variable that
// holds no handle goes to the general read, which reports it.
int32_t Element_receiver(const void* context) {
  const kernel_stmt* k = static_cast<const kernel_stmt*>(context);
  expr_type* e = k->stmt->method.receiver_stmts->assign.rhs;
  const data_type& array = stack[k->slot + 2];
  if (array.kind != handle_kind) return Receiver_object(e);
  int32_t h = array.value.word;
  Cache_stack_index(k->slot);
  array_index_list_type* indices = e->array_deref.indices;
  int32_t i = integer_family::Run(k->value);
  indices->head->value = i;
  int32_t entry;
  int32_t memref;
  if (indices->max_count == 1 && Row_object_element(h, i, &entry, &memref)) {
    addr_cache = {handle_addr, h, entry};
    return memref;
  }
  addr_type element{handle_addr, h, Deref_array(h, indices, 1)};
  addr_cache = element;
  return Element_memref(element);
}

// The receiver of any other virtual call, from its receiver expression.
int32_t Expr_receiver(const void* context) {
  return Receiver_object(static_cast<const kernel_stmt*>(context)->stmt->method.receiver_stmts->assign.rhs);
}

bool Run_callee_body(const code_type* code, const void* context);

// A virtual call, entered as Interpret_stmt enters it, its callee's body run as a kernel when it is one.
template <receiver_fn receiver>
void Run_call(const kernel_stmt* k) {
  Enter(k);
  long height = Operand_stack_height();
  Interpret_dynamic_call(k->stmt, receiver, Run_callee_body, k);
  Drop_operands_above(height);  // the answer of a question called as a statement
}

// An assignment to a variable: named first, then the value computed and stored, as Exec_integer_assign and
// the others do it. A quiet value (one of variables, literals and operators only) caches no address while
// it is computed: the statement then caches the last variable read (or the target, when none is read).
template <class F, bool quiet>
[[gnu::always_inline]] inline void Assign_value(const kernel_stmt* k, typename F::value_type value) {
  stack[k->slot + 2] = F::To_data(value);
  if (quiet) Cache_stack_index(k->cached);
}

template <class F, bool quiet>
void Run_assign(const kernel_stmt* k) {
  if (!quiet && k->named) Cache_stack_index(k->slot);
  Assign_value<F, quiet>(k, F::Run(k->value));
}

// An assignment of an arithmetic node, run in line.
template <class F, int op, bool quiet>
struct assign_arithmetic {
  template <class L, class R>
  static void Run(const kernel_stmt* k) {
    if (!quiet && k->named) Cache_stack_index(k->slot);
    Assign_value<F, quiet>(k, arithmetic_node<F, op>::template Run<L, R>(k->value));
  }
};

using stmt_fn = void (*)(const kernel_stmt*);

template <class F, bool quiet>
stmt_fn Assign_fn(const kernel_expr* value) {
  if (value->op < 0) return Run_assign<F, quiet>;
  operand_mode left = value->left->mode, right = value->right->mode;
  switch (value->op) {
    case 0: return Binary_fn<assign_arithmetic<F, 0, quiet>, stmt_fn>(left, right, quiet);
    case 1: return Binary_fn<assign_arithmetic<F, 1, quiet>, stmt_fn>(left, right, quiet);
    case 2: return Binary_fn<assign_arithmetic<F, 2, quiet>, stmt_fn>(left, right, quiet);
    case 3: return Binary_fn<assign_arithmetic<F, 3, quiet>, stmt_fn>(left, right, quiet);
    default: return Binary_fn<assign_arithmetic<F, 4, quiet>, stmt_fn>(left, right, quiet);
  }
}

void Run_boolean_assign(const kernel_stmt* k) {
  if (k->named) Cache_stack_index(k->slot);
  bool value = k->value->run.boolean(k->value);
  stack[k->slot + 2] = Boolean_to_data(value);
}

void Run_if(const kernel_stmt* k) { Run_list(k->value->run.boolean(k->value) ? k->body : k->other); }

// The loops as Exec_while_loop and Exec_for_loop run them. Only a body that holds statements of the tree walk
// (walks) can leave a jump pending, so the others skip the tests for one.
template <bool walks>
void Run_while(const kernel_stmt* k) {
  while (!(walks && Jump_pending()) && k->value->run.boolean(k->value)) {
    Count_empty_pass(k->body);
    Run_list(k->body);
    if (walks) Handle_continue(k->stmt);
  }
  Handle_break(k->stmt);
}

template <bool walks>
void Run_for(const kernel_stmt* k) {
  Cache_stack_index(k->slot);
  int64_t first = integer_family::Run(k->value);
  int64_t last = integer_family::Run(k->last);
  for (int64_t v = first; v <= last && !(walks && Jump_pending()); v++) {
    stack[k->slot + 2] = Integer_to_data(int32_t(v));
    Count_empty_pass(k->body);
    Run_list(k->body);
    if (walks) Handle_continue(k->stmt);
  }
  Handle_break(k->stmt);
}

// The translation of one loop. The nodes live in vectors whose room is reserved up front, so that they never
// move; a loop that needs more room than that is translated again with more.
class kernel_builder {
 public:
  kernel_builder(size_t exprs, size_t stmts) {
    exprs_.reserve(exprs);
    stmts_.reserve(stmts);
  }

  // Whether the translation ran out of room (and is to be made again with more).
  bool full() const { return full_; }

  // A loop statement, or null when it is not one a kernel takes.
  kernel_stmt* Loop(stmt_type* stmt) {
    int walks = walks_;
    if (stmt->kind == while_loop) {
      kernel_stmt* k = stmt->block.decls ? nullptr : New_stmt(stmt, true, Run_while<true>);
      if (!k || !(k->value = Boolean(stmt->block.condition)) || !List(stmt->block.stmts, &k->body)) return nullptr;
      if (walks_ == walks) k->run = Run_while<false>;
      return k;
    }
    const decl_type* counter = stmt->for_range.counter_decl;
    int32_t slot;
    if (stmt->kind != for_loop || stmt->for_range.decls || !counter || !Slot_of(counter->data.var_expr, &slot)) {
      return nullptr;
    }
    kernel_stmt* k = New_stmt(stmt, true, Run_for<true>);
    if (!k) return nullptr;
    k->slot = slot;
    k->value = Word<integer_family>(stmt->for_range.first_expr);
    k->last = Word<integer_family>(stmt->for_range.last_expr);
    if (!k->value || !k->last || !List(stmt->for_range.stmts, &k->body)) return nullptr;
    if (walks_ == walks) k->run = Run_for<false>;
    return k;
  }

 private:
  std::vector<kernel_expr> exprs_;
  std::vector<kernel_stmt> stmts_;
  bool full_ = false;
  int walks_ = 0;    // the statements of the tree walk made so far
  int directs_ = 0;  // the nodes of the direct evaluators made so far

  kernel_expr* New_expr(expr_type* e) {
    if (exprs_.size() == exprs_.capacity()) {
      full_ = true;
      return nullptr;
    }
    return &exprs_.emplace_back(
        kernel_expr{{nullptr}, e, nullptr, nullptr, node_mode, -1, -1, false, false, 0, {0}});
  }

  kernel_stmt* New_stmt(stmt_type* stmt, bool counted, void (*run)(const kernel_stmt*)) {
    if (stmts_.size() == stmts_.capacity()) {
      full_ = true;
      return nullptr;
    }
    bool placed = stmt->stmt_info != nullptr;
    return &stmts_.emplace_back(
        kernel_stmt{run, stmt, counted, placed, true, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr});
  }

  kernel_stmt* Tree_walk(stmt_type* stmt) {
    walks_++;
    return New_stmt(stmt, false, Run_tree_walk);
  }

 public:
  // Runs the body of a code that a call of this loop selected as a kernel, translated the first time, and
  // gives true; false, with nothing run, when the body is not one a kernel takes.
  [[gnu::always_inline]] bool Run_callee_body(const code_type* code) {
    for (const callee_body& known : bodies_) {
      if (known.code != code) continue;
      if (!known.made) return false;
      Run_list(known.first);  // the entry may move meanwhile: a nested call may translate another body
      return true;
    }
    return Translate_callee_body(code);
  }

  // Run_callee_body the first time a code is selected: its body translated, then run when it is a kernel.
  [[gnu::noinline]] bool Translate_callee_body(const code_type* code) {
    const kernel_stmt* first = nullptr;
    auto builder = std::make_unique<kernel_builder>(64, 16);
    builder->frame_ = body_frame;
    builder->root_ = this;
    bool made = builder->List(code->body_stmts, &first);
    bodies_.push_back({code, std::move(builder), first, made});
    if (made) Run_list(first);
    return made;
  }

 private:
  // The frame that the expressions being translated run in: the loop's own, a callee's (a receiver, where a
  // local of the loop's frame is the callee's caller's: a nested identifier one dynamic link up, and no
  // local identifier), or a callee's body, whose frame is not known when it is translated (globals only).
  enum frame_mode { own_frame, callee_frame, body_frame };

  // A callee's body translated, or not (made), for a code.
  struct callee_body {
    const code_type* code;
    std::unique_ptr<kernel_builder> builder;
    const kernel_stmt* first;
    bool made;
  };

  frame_mode frame_ = own_frame;
  kernel_builder* root_ = this;        // the translation of the loop, which keeps the callees' bodies
  std::vector<callee_body> bodies_;

  // The stack index of a global or of a local of the current frame, checked against the stack, for an
  // expression that runs in the frame frame_ gives.
  bool Slot_of(const expr_type* e, int32_t* slot) const {
    if (frame_ != own_frame && e && e->kind != global_identifier) {
      if (frame_ == body_frame || e->kind != nested_identifier || e->nested_id.dynamic_levels != 1 ||
          e->nested_id.static_levels != 0) {
        return false;
      }
      e = e->nested_id.local;
      if (!e || e->kind != local_identifier) return false;
    }
    return e && Frame_variable_index(e, slot) && *slot >= 1 && long(*slot) + 2 < top_stack_index;
  }

  // A plain virtual call, its callee's body run as a kernel when it is one. A receiver that is an element of
  // an array variable with one subscript that calls nothing (a translation without direct nodes) is read
  // through that translation. Any other call is the tree walk's.
  kernel_stmt* Call(stmt_type* stmt) {
    if (stmt->kind != dynamic_method_stmt || !Is_plain_dynamic_call(stmt)) return Tree_walk(stmt);
    expr_type* e = stmt->method.receiver_stmts->assign.rhs;
    array_index_type* only = e && e->kind == struct_array_deref && e->array_deref.indices ? e->array_deref.indices->head
                                                                                           : nullptr;
    int32_t slot = 0;
    frame_mode frame = frame_;
    if (frame_ == own_frame) frame_ = callee_frame;
    bool element = only && !only->next && only->expr && Slot_of(e->array_deref.array, &slot);
    int directs = directs_;
    const kernel_expr* index = element ? Word<integer_family>(only->expr) : nullptr;
    frame_ = frame;
    if (element && !index) return nullptr;
    element = element && directs_ == directs;
    walks_++;
    kernel_stmt* k = New_stmt(stmt, false, element ? Run_call<Element_receiver> : Run_call<Expr_receiver>);
    if (!k) return nullptr;
    k->slot = slot;
    k->value = index;
    k->owner = root_;
    return k;
  }

  // An expression of an integer family or of scalars; quiet, its variables cache no address (see
  // Run_assign). Each node keeps the last variable it reads, if any; a shape that no node takes goes to the
  // direct evaluator, which is counted in directs_.
  template <class F>
  kernel_expr* Word(expr_type* e, bool quiet = false) {
    using fn_type = typename F::fn_type;
    kernel_expr* n = New_expr(e);
    if (!n) return nullptr;
    bool direct = false;
    if (!e) {
      direct = true;
    } else if (e->kind == F::literal) {
      n->mode = literal_mode;
      n->pure = true;
      F::Literal_of(n) = F::Literal(e);
      F::Set(n, Literal_value<F>);
    } else if (Slot_of(e, &n->slot)) {
      n->mode = slot_mode;
      n->caches = true;
      n->pure = true;
      n->last = n->slot;
      F::Set(n, quiet ? Slot_value<F, true> : Slot_value<F, false>);
    } else if (e->kind == F::negate) {
      if (!(n->left = Word<F>(e->unary.operand, quiet))) return nullptr;
      F::Set(n, Unary_fn<negation_node<F>, fn_type>(n->left->mode, quiet));
    } else if (F::kind == scalar_kind && e->kind == integer_to_scalar) {
      if (!(n->left = Word<integer_family>(e->unary.operand, quiet))) return nullptr;
      if constexpr (F::kind == scalar_kind) {
        F::Set(n, Unary_fn<integer_to_scalar_node, fn_type>(n->left->mode, quiet));
      }
    } else if (e->kind >= F::add && e->kind <= F::last) {
      if (!(n->left = Word<F>(e->binary.left, quiet)) || !(n->right = Word<F>(e->binary.right, quiet))) {
        return nullptr;
      }
      n->op = int8_t(e->kind - F::add);
      F::Set(n, Arithmetic_fn<F>(n->op, n->left->mode, n->right->mode, quiet));
    } else {
      direct = true;
    }
    if (direct) {
      F::Set(n, Direct_value<F>);
      directs_++;
    } else if (n->left) {
      Take_operands(n);
    }
    return n;
  }

  // What a node with operands reads: whether every run caches an address before anything that may read it
  // runs (the right operand runs after the left one), and the last variable it reads.
  static void Take_operands(kernel_expr* n) {
    n->pure = n->left->pure && (!n->right || n->right->pure);
    n->caches = n->left->caches || (n->right && n->left->pure && n->right->caches);
    n->last = n->right && n->right->last >= 0 ? n->right->last : n->left->last;
  }

  template <class F>
  static typename F::fn_type Arithmetic_fn(int op, operand_mode left, operand_mode right, bool quiet) {
    using fn_type = typename F::fn_type;
    switch (op) {
      case 0: return Binary_fn<arithmetic_node<F, 0>, fn_type>(left, right, quiet);
      case 1: return Binary_fn<arithmetic_node<F, 1>, fn_type>(left, right, quiet);
      case 2: return Binary_fn<arithmetic_node<F, 2>, fn_type>(left, right, quiet);
      case 3: return Binary_fn<arithmetic_node<F, 3>, fn_type>(left, right, quiet);
      default: return Binary_fn<arithmetic_node<F, 4>, fn_type>(left, right, quiet);
    }
  }

  template <class F>
  static boolean_fn Comparison_fn(int c, operand_mode left, operand_mode right) {
    switch (c) {
      case 0: return Binary_fn<comparison_node<F, 0>, boolean_fn>(left, right, false);
      case 1: return Binary_fn<comparison_node<F, 1>, boolean_fn>(left, right, false);
      case 2: return Binary_fn<comparison_node<F, 2>, boolean_fn>(left, right, false);
      case 3: return Binary_fn<comparison_node<F, 3>, boolean_fn>(left, right, false);
      case 4: return Binary_fn<comparison_node<F, 4>, boolean_fn>(left, right, false);
      default: return Binary_fn<comparison_node<F, 5>, boolean_fn>(left, right, false);
    }
  }

  // A comparison of one family.
  template <class F>
  bool Comparison(kernel_expr* n, expr_type* e, expr_kind_type equal_kind) {
    if (!(n->left = Word<F>(e->binary.left)) || !(n->right = Word<F>(e->binary.right))) return false;
    n->run.boolean = Comparison_fn<F>(e->kind - equal_kind, n->left->mode, n->right->mode);
    Take_operands(n);
    return true;
  }

  // A boolean expression.
  kernel_expr* Boolean(expr_type* e) {
    kernel_expr* n = New_expr(e);
    if (!n) return nullptr;
    n->run.boolean = Direct_boolean<kernel_expr>;
    if (!e) return n;
    bool made = true;
    switch (e->kind) {
      case true_val:
        n->run.boolean = True_value<kernel_expr>;
        n->pure = true;
        break;
      case false_val:
        n->run.boolean = False_value<kernel_expr>;
        n->pure = true;
        break;
      case not_op:
        n->run.boolean = Not_value<kernel_expr>;
        made = (n->left = Boolean(e->unary.operand));
        if (made) Take_operands(n);
        break;
      case and_op:
      case or_op:
        n->run.boolean = e->kind == and_op ? And_value<kernel_expr> : Or_value<kernel_expr>;
        made = (n->left = Boolean(e->binary.left)) && (n->right = Boolean(e->binary.right));
        if (made) {
          Take_operands(n);
          n->caches = n->left->caches;  // the right operand may be skipped
        }
        break;
      default:
        if (e->kind >= integer_equal && e->kind <= integer_greater_equal) {
          made = Comparison<integer_family>(n, e, integer_equal);
        } else if (e->kind >= long_equal && e->kind <= long_greater_equal) {
          made = Comparison<long_family>(n, e, long_equal);
        } else if (e->kind >= scalar_equal && e->kind <= scalar_greater_equal) {
          made = Comparison<scalar_family>(n, e, scalar_equal);
        }
    }
    return made ? n : nullptr;
  }

  // A statement list, its first statement stored in first; false when a statement is not one a kernel takes.
  bool List(stmt_type* list, const kernel_stmt** first) {
    const kernel_stmt** link = first;
    for (stmt_type* stmt = list; stmt; stmt = stmt->next) {
      kernel_stmt* k = Stmt(stmt);
      if (!k) return false;
      *link = k;
      link = &k->next;
    }
    return true;
  }

  // An assignment to a variable of the family's kind (the direct shape) or to anything else (the tree walk's).
  template <class F>
  kernel_stmt* Assignment(stmt_type* stmt) {
    int32_t slot;
    if (!Slot_of(stmt->assign.lhs, &slot)) return Tree_walk(stmt);
    kernel_stmt* k = New_stmt(stmt, true, Run_tree_walk);
    int directs = directs_;
    if (!k || !(k->value = Word<F>(stmt->assign.rhs, true))) return nullptr;
    k->slot = slot;
    if (directs_ == directs) {
      k->cached = k->value->last >= 0 ? k->value->last : slot;
      k->run = Assign_fn<F, true>(k->value);
      return k;
    }
    if (!(k->value = Word<F>(stmt->assign.rhs))) return nullptr;
    k->named = !k->value->caches;
    k->run = Assign_fn<F, false>(k->value);
    return k;
  }

  kernel_stmt* Stmt(stmt_type* stmt) {
    switch (stmt->kind) {
      case null_stmt: return New_stmt(stmt, true, Run_nothing);
      case integer_assign: return Assignment<integer_family>(stmt);
      case long_assign: return Assignment<long_family>(stmt);
      case scalar_assign: return Assignment<scalar_family>(stmt);
      case boolean_assign: {
        int32_t slot;
        if (!Slot_of(stmt->assign.lhs, &slot)) return Tree_walk(stmt);
        kernel_stmt* k = New_stmt(stmt, true, Run_boolean_assign);
        if (!k || !(k->value = Boolean(stmt->assign.rhs))) return nullptr;
        k->slot = slot;
        k->named = !k->value->caches;
        return k;
      }
      case if_then_else: {
        if (stmt->if_else.then_decls || stmt->if_else.else_decls) return nullptr;
        kernel_stmt* k = New_stmt(stmt, true, Run_if);
        if (!k || !(k->value = Boolean(stmt->if_else.condition))) return nullptr;
        return List(stmt->if_else.then_stmts, &k->body) && List(stmt->if_else.else_stmts, &k->other) ? k : nullptr;
      }
      case while_loop:
      case for_loop: return Loop(stmt);
      case static_method_stmt:
      case dynamic_method_stmt:
      case interface_method_stmt:
      case proto_method_stmt: return Call(stmt);
      case built_in_stmt: return Tree_walk(stmt);
      default:  // the other simple assignments
        return simple_assign_stmt_set.In(stmt->kind) ? Tree_walk(stmt) : nullptr;
    }
  }
};

bool Run_callee_body(const code_type* code, const void* context) {
  return static_cast<const kernel_stmt*>(context)->owner->Run_callee_body(code);
}

}  // namespace

bool Run_loop_kernel(stmt_type* loop) {
  if (!direct_evaluation || Jump_pending()) return false;
  for (size_t room = 64; room <= 16384; room *= 8) {
    kernel_builder builder(room, room / 4);
    kernel_stmt* kernel = builder.Loop(loop);
    if (kernel) {
      kernel->run(kernel);
      return true;
    }
    if (!builder.full()) return false;
  }
  return false;
}
