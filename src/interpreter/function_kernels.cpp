// Function kernels: the translation of a function's body into records over frame-relative slots, and the
// calls run through them.
#include "interpreter/function_kernels.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "host/host_stop.h"
#include "interpreter/data.h"
#include "interpreter/data_stack.h"
#include "interpreter/direct_values.h"
#include "interpreter/eval_shared.h"
#include "interpreter/interpret.h"
#include "interpreter/kernel_booleans.h"
#include "interpreter/loop_jumps.h"
#include "interpreter/method_calls.h"
#include "interpreter/native_binding.h"
#include "interpreter/native_stack.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/stmts.h"

namespace {

struct function_kernel;
struct kernel_call;
struct kernel_node;

// How an operand reaches its value: through its node's function, or in line as a literal or a variable. A
// direct caller local is one of a call's arguments, read in the callee's frame from the frame of the kernel
// that makes the call, whose size bounds the local.
enum operand_mode { node_mode = 0, literal_mode, local_mode, caller_local_mode, direct_caller_local_mode };

using integer_fn = int32_t (*)(const kernel_node*);
using boolean_fn = bool (*)(const kernel_node*);

// One expression record.
struct kernel_node {
  union {
    integer_fn integer;
    boolean_fn boolean;
  } run;                    // computes the value (the member of the node's type)
  operand_mode mode;        // how the node's value is reached as an operand
  int32_t index;            // literal: the value; local: the local of the current frame, checked against the
                            // frame size; global: the stack index, checked against the stack on each read;
                            // caller local: a local of the caller's frame
  expr_type* e;             // the expression, for the direct evaluators
  const kernel_node* left;  // the operands
  const kernel_node* right;
  const kernel_call* call;  // a call: the call, run through the callee's kernel
};

// The kinds of a statement record.
enum kernel_stmt_kind : uint8_t {
  nothing_step,    // a null statement
  assign_step,     // local or global: the target; value: the integer value
  if_step,         // value: the condition; body, other: the branches
  answer_step,     // value: the integer answer
  return_step,     // a return without a value
  walk_step,       // run (and counted) by the tree walk
};

// One statement record.
struct kernel_stmt {
  kernel_stmt_kind kind;
  bool placed;                // whether the statement has a source position
  stmt_type* stmt;            // the statement
  const kernel_stmt* next;    // the statement run after it: the next of its list, else the one after its if
  int32_t local;              // assign_step: the target's local of the frame, or 0 for a global
  int32_t global;             // assign_step: the target global's stack index
  const kernel_node* value;   // as above
  const kernel_stmt* body;
  const kernel_stmt* other;
};

// A declaration of a local of one record, made in line.
struct frame_record {
  decl_type* decl;
  int32_t local;  // the local's offset in the frame
};

// The frame records that a list of declarations makes: each a local of one record without an initialiser,
// made in line as Make_frame_record makes it; otherwise the list runs through Interpret_decls.
struct frame_decls {
  decl_type* list;                  // the declarations
  bool in_line;                     // whether every one is made in line
  std::vector<frame_record> records;  // in_line: the declarations, in order
};

// The translation of one code. A body that could not be translated runs through the tree walk.
struct function_kernel {
  code_type* code;
  stmt_type* source;           // the body it was made from, checked when a call finds the kernel
  frame_decls params;          // the parameter declarations
  frame_decls locals;          // the local declarations
  bool translated;             // whether body is the translation of the code's body
  const kernel_stmt* body;
};

// A call inside a kernel: the callee's kernel and its parameter statements, translated in the callee's frame.
struct kernel_call {
  stmt_type* stmt;
  bool placed;
  const function_kernel* callee;
  const kernel_stmt* params;
};

// Every kernel of the run and the records they are made of; records never move once made.
struct kernel_store {
  std::unordered_map<const code_type*, function_kernel*> by_code;  // null for a code no kernel takes
  std::deque<function_kernel> kernels;
  std::deque<kernel_node> nodes;
  std::deque<kernel_stmt> stmts;
  std::deque<kernel_call> calls;
};

kernel_store& Store() {
  static kernel_store store;
  return store;
}

// What a body's statement list has done.
struct call_result {
  int32_t value;  // the answer, when answered
  bool answered;  // an integer answer ran in the kernel
};

int32_t Run_call(const kernel_call* c);

// An integer variable at stack index s, its address cached; any other record goes to the direct evaluator.
[[gnu::always_inline]] inline int32_t Read_integer(const kernel_node* n, long s) {
  const data_type& record = stack[s + 2];
  if (record.kind != integer_kind) return Value_integer(n->e);
  Cache_stack_index(int32_t(s));
  return record.value.word;
}

// A caller's local, found as Nested_stack_index finds it in line; anything else goes to the direct
// evaluator, which resolves it through the general path.
[[gnu::always_inline]] inline int32_t Read_caller_local(const kernel_node* n) {
  long caller = stack[base_stack_index + 1].value.word;
  long entry = caller + n->index + 1;
  if (caller >= 1 && caller + 1 < top_stack_index && caller != base_stack_index && entry < top_stack_index) {
    return Read_integer(n, entry - 2);
  }
  return Value_integer(n->e);
}

// An integer operand reached in its mode.
template <int mode>
[[gnu::always_inline]] inline int32_t Operand(const kernel_node* n) {
  if constexpr (mode == literal_mode) return n->index;
  if constexpr (mode == local_mode) return Read_integer(n, base_stack_index + n->index - 1);
  if constexpr (mode == caller_local_mode) return Read_caller_local(n);
  if constexpr (mode == direct_caller_local_mode) {
    return Read_integer(n, stack[base_stack_index + 1].value.word + n->index - 1);
  }
  return n->run.integer(n);
}

int32_t Literal_value(const kernel_node* n) { return Operand<literal_mode>(n); }
int32_t Local_value(const kernel_node* n) { return Operand<local_mode>(n); }
int32_t Global_value(const kernel_node* n) {
  if (long(n->index) + 2 >= top_stack_index) return Value_integer(n->e);  // reported there
  return Read_integer(n, n->index);
}
int32_t Caller_local_value(const kernel_node* n) { return Operand<caller_local_mode>(n); }
int32_t Direct_caller_local_value(const kernel_node* n) { return Operand<direct_caller_local_mode>(n); }
int32_t Negate_value(const kernel_node* n) { return int32_t(-int64_t(n->left->run.integer(n->left))); }
int32_t Integer_direct(const kernel_node* n) { return Value_integer(n->e); }
int32_t Call_value(const kernel_node* n) { return Run_call(n->call); }

// Arithmetic wrapped to 32 bits as Word_arithmetic wraps it, operands left to right.
template <int op, int left_mode, int right_mode>
int32_t Arithmetic_value(const kernel_node* n) {
  int32_t left = Operand<left_mode>(n->left);
  int32_t right = Operand<right_mode>(n->right);
  if constexpr (op == add) return int32_t(uint32_t(left) + uint32_t(right));
  if constexpr (op == subtract) return int32_t(uint32_t(left) - uint32_t(right));
  if constexpr (op == multiply) return int32_t(uint32_t(left) * uint32_t(right));
  return Word_arithmetic(arithmetic_type(op), left, right);
}

template <int c, int left_mode, int right_mode>
bool Compare_value(const kernel_node* n) {
  int32_t left = Operand<left_mode>(n->left);
  int32_t right = Operand<right_mode>(n->right);
  return Compare(comparison_type(c), left, right);
}

// The function of a binary shape for the modes of its operands.
template <template <int, int, int> class Shape, int op, class Fn, int left>
Fn Binary_fn_of(operand_mode right) {
  switch (right) {
    case node_mode: return Shape<op, left, node_mode>::run;
    case literal_mode: return Shape<op, left, literal_mode>::run;
    case local_mode: return Shape<op, left, local_mode>::run;
    case caller_local_mode: return Shape<op, left, caller_local_mode>::run;
    default: return Shape<op, left, direct_caller_local_mode>::run;
  }
}

template <template <int, int, int> class Shape, int op, class Fn>
Fn Binary_fn(operand_mode left, operand_mode right) {
  switch (left) {
    case node_mode: return Binary_fn_of<Shape, op, Fn, node_mode>(right);
    case literal_mode: return Binary_fn_of<Shape, op, Fn, literal_mode>(right);
    case local_mode: return Binary_fn_of<Shape, op, Fn, local_mode>(right);
    case caller_local_mode: return Binary_fn_of<Shape, op, Fn, caller_local_mode>(right);
    default: return Binary_fn_of<Shape, op, Fn, direct_caller_local_mode>(right);
  }
}

template <int op, int l, int r>
struct arithmetic_shape {
  static constexpr integer_fn run = Arithmetic_value<op, l, r>;
};
template <int c, int l, int r>
struct comparison_shape {
  static constexpr boolean_fn run = Compare_value<c, l, r>;
};

integer_fn Arithmetic_fn(int op, operand_mode left, operand_mode right) {
  switch (op) {
    case add: return Binary_fn<arithmetic_shape, add, integer_fn>(left, right);
    case subtract: return Binary_fn<arithmetic_shape, subtract, integer_fn>(left, right);
    case multiply: return Binary_fn<arithmetic_shape, multiply, integer_fn>(left, right);
    case divide: return Binary_fn<arithmetic_shape, divide, integer_fn>(left, right);
    default: return Binary_fn<arithmetic_shape, modulo, integer_fn>(left, right);
  }
}

boolean_fn Comparison_fn(int c, operand_mode left, operand_mode right) {
  switch (c) {
    case equal: return Binary_fn<comparison_shape, equal, boolean_fn>(left, right);
    case not_equal: return Binary_fn<comparison_shape, not_equal, boolean_fn>(left, right);
    case less_than: return Binary_fn<comparison_shape, less_than, boolean_fn>(left, right);
    case greater_than: return Binary_fn<comparison_shape, greater_than, boolean_fn>(left, right);
    case less_equal: return Binary_fn<comparison_shape, less_equal, boolean_fn>(left, right);
    default: return Binary_fn<comparison_shape, greater_equal, boolean_fn>(left, right);
  }
}

// A statement entered, counted and made current as Interpret_stmt does.
[[gnu::always_inline]] inline void Enter(stmt_type* stmt, bool placed) {
  Count_statement();
  if (placed) current_stmt_ptr = stmt;
}

// An integer assignment as Exec_integer_assign makes it: the target named, then the value stored.
[[gnu::always_inline]] inline void Assign(const kernel_stmt* k) {
  if (!k->local) {
    Cache_stack_index(k->global);
    Store_stack_record(k->global, Integer_to_data(k->value->run.integer(k->value)));
    return;
  }
  long s = base_stack_index + k->local - 1;
  Cache_stack_index(int32_t(s));
  int32_t value = k->value->run.integer(k->value);
  stack[s + 2] = Integer_to_data(value);
}

// A list run as Interpret_stmts runs it, from the first statement to the end of the body (each branch of an
// if leads on to the statement after the if); it stops at an answer, a return or a jump.
void Run_list(const kernel_stmt* k, call_result* result) {
  while (k) {
    if (k->kind == walk_step) {
      Interpret_stmt(k->stmt);
      if (Jump_pending()) return;
      k = k->next;
      continue;
    }
    Enter(k->stmt, k->placed);
    switch (k->kind) {
      case assign_step: Assign(k); break;
      case if_step:
        k = k->value->run.boolean(k->value) ? k->body : k->other;
        continue;
      case answer_step:
        result->value = k->value->run.integer(k->value);
        result->answered = true;
        return;
      case return_step: return;
      case nothing_step:
      case walk_step: break;
    }
    k = k->next;
  }
}

// A call's parameter statements, which are assignments and statements of the tree walk only.
[[gnu::always_inline]] inline void Run_params(const kernel_stmt* k) {
  for (; k; k = k->next) {
    if (k->kind == walk_step) {
      Interpret_stmt(k->stmt);
      if (Jump_pending()) return;
      continue;
    }
    Enter(k->stmt, k->placed);
    Assign(k);
  }
}

// Makes a declaration list's variables as Interpret_decls makes them: nothing runs between them, so their
// records are laid down together and the declaration and address of the last are left current.
[[gnu::always_inline]] inline void Make_frame_decls(const frame_decls& decls) {
  if (decls.records.empty()) {  // as it is for a list not made in line
    if (!decls.in_line && decls.list) Interpret_decls(decls.list);
    return;
  }
  long base = base_stack_index;
  data_type* frame = stack + base;
  for (const frame_record& record : decls.records) frame[record.local + 1] = Get_error_data();
  const frame_record& last = decls.records.back();
  current_decl_ptr = last.decl;
  Cache_stack_index(int32_t(base + last.local - 1));
}

// A call as Interpret_stmt, Interpret_method_stmt and Call_plain run it, then the answer as Word_answer
// takes it. The call's parameter statements run through the tree walk when they were not translated.
int32_t Run_call(const kernel_call* c) {
  Enter(c->stmt, c->placed);
  long height = Operand_stack_height();
  Is_window_valid();
  Check_native_stack();
  const function_kernel* k = c->callee;
  code_type* code = k->code;
  call_stack[uint32_t(call_stack_height) % kCallStackSize] = {c->stmt, current_code_ptr};  // never negative
  call_stack_height++;
  Push_stack_frame_with(Static_call_link(code), code->frame_size);
  returning_from = false;
  bool apply_options = s_bFirstProcedure && g_bCanProcessStandardArguments;
  if (apply_options) s_bFirstProcedure = false;
  Make_frame_decls(k->params);
  if (c->params) {
    Run_params(c->params);
  } else {
    Run_stmt_list(c->stmt->method.param_stmts);
  }
  if (apply_options) ProcessStandardArguments();
  running_code_type caller = Run_code_here(code);
  Make_frame_decls(k->locals);
  call_result result = {0, false};
  if (k->translated) {
    Run_list(k->body, &result);
  } else {
    Run_stmt_list(code->body_stmts);
  }
  Resume_code(caller);
  returning_from = false;
  Pop_stack_frame();
  call_stack_height--;
  if (result.answered) return result.value;
  if (Operand_stack_height() <= height) Report_operand_stack_underflow();
  return Pop_integer_operand();
}

// Whether a code runs as a kernel does: a plain call's code with nothing around its body but parameters.
bool Takes_code(const code_type* code) {
  return code->kind >= verb && code->kind <= destructor && code->implementation != kNativeImplementation &&
         code->frame_size >= 0 &&
         !code->receiver_decls && !code->optional_param_decls && !code->optional_param_stmts &&
         !code->return_decls && !code->implicit_free_stmts;
}

// Whether a call statement is a plain call with nothing to run but its parameter statements.
bool Takes_call(const stmt_type* stmt) {
  return stmt && stmt->kind == static_method_stmt && stmt->method.code && !stmt->method.optional_param_stmts &&
         !stmt->method.return_stmts && !stmt->method.after_stmts;
}

// Translates bodies and the expressions in them. frame_size bounds the locals of the frame translated for.
class kernel_builder {
 public:
  explicit kernel_builder(kernel_store* store) : store_(store) {}

  // The kernel of a code, made on first use; null for a code that no kernel takes. A code being translated
  // already has its kernel, so that a recursive call finds it.
  function_kernel* Kernel(code_type* code) {
    auto found = store_->by_code.find(code);
    if (found != store_->by_code.end()) return found->second;
    if (!Takes_code(code)) {
      store_->by_code.emplace(code, nullptr);
      return nullptr;
    }
    function_kernel* k = &store_->kernels.emplace_back();
    k->code = code;
    k->source = code->body_stmts;
    store_->by_code.emplace(code, k);
    Frame_decls(code->param_decls, code->frame_size, &k->params);
    Frame_decls(code->local_decls, code->frame_size, &k->locals);
    int32_t caller_frame_size = caller_frame_size_;
    caller_frame_size_ = 0;
    k->translated = List(code->body_stmts, code->frame_size, nullptr, &k->body);
    caller_frame_size_ = caller_frame_size;
    return k;
  }

  // A call statement whose code has a kernel, made in a frame of frame_size locals, its parameter statements
  // translated in the callee's frame.
  const kernel_call* Call(stmt_type* stmt, int32_t frame_size) {
    if (!Takes_call(stmt)) return nullptr;
    function_kernel* callee = Kernel(stmt->method.code);
    if (!callee) return nullptr;
    kernel_call* c = &store_->calls.emplace_back(kernel_call{stmt, stmt->stmt_info != nullptr, callee, nullptr});
    const kernel_stmt* params = nullptr;
    int32_t caller_frame_size = caller_frame_size_;
    caller_frame_size_ = frame_size;
    if (callee->params.in_line && List(stmt->method.param_stmts, callee->code->frame_size, nullptr, &params) &&
        Only_assignments(params)) {
      c->params = params;
    }
    caller_frame_size_ = caller_frame_size;
    return c;
  }

 private:
  kernel_store* store_;
  int32_t caller_frame_size_ = 0;  // while a call's parameters are translated: the frame size of its maker

  // Whether a list holds only assignments and statements of the tree walk, as Run_params takes it.
  static bool Only_assignments(const kernel_stmt* k) {
    for (; k; k = k->next) {
      if (k->kind != assign_step && k->kind != walk_step) return false;
    }
    return true;
  }

  static void Frame_decls(decl_type* list, int32_t frame_size, frame_decls* decls) {
    decls->list = list;
    decls->in_line = true;
    for (decl_type* decl = list; decl; decl = decl->next) {
      const expr_type* variable = decl->data.var_expr;
      bool one_record = decl->kind >= boolean_decl && decl->kind <= double_decl;
      if (!one_record || decl->data.is_static || decl->data.is_native || decl->data.init_stmt || !variable ||
          variable->kind != local_identifier || variable->local_offset < 1 || variable->local_offset > frame_size) {
        decls->in_line = false;
        decls->records.clear();
        return;
      }
      decls->records.push_back({decl, variable->local_offset});
    }
  }

  kernel_node* Node(expr_type* e) {
    return &store_->nodes.emplace_back(kernel_node{{nullptr}, node_mode, 0, e, nullptr, nullptr, nullptr});
  }

  // Whether an expression is a local of the frame or a valid global.
  static bool Is_local(const expr_type* e, int32_t frame_size) {
    return e->kind == local_identifier && e->local_offset >= 1 && e->local_offset <= frame_size;
  }
  static bool Is_global(const expr_type* e) {
    return e->kind == global_identifier && e->global_index >= 1 && long(e->global_index) + 2 < top_stack_index;
  }

  const kernel_node* Integer(expr_type* e, int32_t frame_size) {
    kernel_node* n = Node(e);
    n->run.integer = Integer_direct;
    if (!e) return n;
    if (e->kind == integer_lit) {
      n->run.integer = Literal_value;
      n->mode = literal_mode;
      n->index = e->integer_value;
    } else if (Is_local(e, frame_size)) {
      n->run.integer = Local_value;
      n->mode = local_mode;
      n->index = e->local_offset;
    } else if (Is_global(e)) {
      n->run.integer = Global_value;
      n->index = e->global_index;
    } else if (e->kind == nested_identifier && e->nested_id.dynamic_levels == 1 && e->nested_id.static_levels == 0 &&
               e->nested_id.local && e->nested_id.local->kind == local_identifier &&
               e->nested_id.local->local_offset >= 1) {
      n->index = e->nested_id.local->local_offset;
      bool direct = n->index <= caller_frame_size_;
      n->run.integer = direct ? Direct_caller_local_value : Caller_local_value;
      n->mode = direct ? direct_caller_local_mode : caller_local_mode;
    } else if (e->kind == integer_negate) {
      n->run.integer = Negate_value;
      n->left = Integer(e->unary.operand, frame_size);
    } else if (e->kind >= integer_add && e->kind <= integer_mod) {
      n->left = Integer(e->binary.left, frame_size);
      n->right = Integer(e->binary.right, frame_size);
      n->run.integer = Arithmetic_fn(e->kind - integer_add, n->left->mode, n->right->mode);
    } else if (e->kind == user_fn && (n->call = Call(e->call.method_call, frame_size))) {
      n->run.integer = Call_value;
    }
    return n;
  }

  const kernel_node* Boolean(expr_type* e, int32_t frame_size) {
    kernel_node* n = Node(e);
    n->run.boolean = Direct_boolean<kernel_node>;
    if (!e) return n;
    if (e->kind >= integer_equal && e->kind <= integer_greater_equal) {
      n->left = Integer(e->binary.left, frame_size);
      n->right = Integer(e->binary.right, frame_size);
      n->run.boolean = Comparison_fn(e->kind - integer_equal, n->left->mode, n->right->mode);
    } else if (e->kind == true_val || e->kind == false_val) {
      n->run.boolean = e->kind == true_val ? True_value<kernel_node> : False_value<kernel_node>;
    } else if (e->kind == not_op) {
      n->run.boolean = Not_value<kernel_node>;
      n->left = Boolean(e->unary.operand, frame_size);
    } else if (e->kind == and_op || e->kind == or_op) {
      n->run.boolean = e->kind == and_op ? And_value<kernel_node> : Or_value<kernel_node>;
      n->left = Boolean(e->binary.left, frame_size);
      n->right = Boolean(e->binary.right, frame_size);
    }
    return n;
  }

  // A statement list, its first record stored in first, its last statement leading on to then (null at the
  // end of a body); false when it holds an implicit free, which the tree walk runs even after a jump. The
  // records are made from the last statement back, so that each knows the one it leads on to.
  bool List(stmt_type* list, int32_t frame_size, const kernel_stmt* then, const kernel_stmt** first) {
    std::vector<stmt_type*> stmts;
    for (stmt_type* stmt = list; stmt; stmt = stmt->next) {
      if (implicit_free_stmt_set.In(stmt->kind)) return false;
      stmts.push_back(stmt);
    }
    for (auto stmt = stmts.rbegin(); stmt != stmts.rend(); ++stmt) {
      kernel_stmt* k = &store_->stmts.emplace_back(
          kernel_stmt{walk_step, (*stmt)->stmt_info != nullptr, *stmt, then, 0, 0, nullptr, nullptr, nullptr});
      if (!Stmt(*stmt, frame_size, k)) return false;
      then = k;
    }
    *first = then;
    return true;
  }

  // Fills in a statement's record; false when a list in it cannot be translated.
  bool Stmt(stmt_type* stmt, int32_t frame_size, kernel_stmt* k) {
    switch (stmt->kind) {
      case null_stmt: k->kind = nothing_step; return true;
      case return_stmt: k->kind = return_step; return true;
      case integer_answer:
        k->kind = answer_step;
        k->value = Integer(stmt->answer.value, frame_size);
        return true;
      case integer_assign: {
        expr_type* target = stmt->assign.lhs;
        if (!target || !(Is_local(target, frame_size) || Is_global(target))) return true;
        k->kind = assign_step;
        k->local = Is_local(target, frame_size) ? target->local_offset : 0;
        k->global = target->global_index;
        k->value = Integer(stmt->assign.rhs, frame_size);
        return true;
      }
      case if_then_else:
        if (stmt->if_else.then_decls || stmt->if_else.else_decls) return true;
        k->kind = if_step;
        k->value = Boolean(stmt->if_else.condition, frame_size);
        return List(stmt->if_else.then_stmts, frame_size, k->next, &k->body) &&
               List(stmt->if_else.else_stmts, frame_size, k->next, &k->other);
      default: return true;
    }
  }
};

}  // namespace

bool Run_function_kernel(stmt_type* call, int32_t* answer) {
  // A pending jump (a while condition evaluated in the pass that a break ends) skips the parameters and the
  // body in the tree walk, which the kernel's lists do not test at their start.
  if (!direct_evaluation || Jump_pending() || !Takes_call(call)) return false;
  kernel_store& store = Store();
  function_kernel* k = kernel_builder(&store).Kernel(call->method.code);
  if (!k || k->source != call->method.code->body_stmts) return false;
  kernel_call entry{call, call->stmt_info != nullptr, k, nullptr};
  *answer = Run_call(&entry);
  return true;
}

void Clear_function_kernels() {
  kernel_store& store = Store();
  store.by_code.clear();
  store.kernels.clear();
  store.nodes.clear();
  store.stmts.clear();
  store.calls.clear();
}
