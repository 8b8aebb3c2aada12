// Direct evaluation of literals, data-stack variables, integer, long and scalar arithmetic and comparisons.
#include "interpreter/direct_values.h"

#include "interpreter/addresses.h"
#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/eval_shared.h"
#include "interpreter/expressions.h"
#include "interpreter/function_kernels.h"
#include "interpreter/handles.h"
#include "interpreter/loads_stores.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/statements.h"
#include "program/arrays.h"

bool direct_evaluation = true;

namespace {

// The record of the variable at stack index s when it holds the kind, else null.
const data_type* Record_of_kind(int32_t s, data_kind_type kind) {
  if (s < 1 || long(s) + 2 >= top_stack_index) return nullptr;
  const data_type* record = &stack[s + 2];
  return record->kind == kind ? record : nullptr;
}

// A variable of the data stack read as its typed evaluator reads it. A record of another kind (or an index
// outside the stack) goes through the address and load of the general path, which reports it.
template <class T>
[[gnu::noinline]] T Read_variable(const expr_type* e, data_kind_type kind, T (*value)(const data_type&), void (*load)(),
                T (*pop)()) {
  int32_t s = Stack_variable_index(e);
  const data_type* record = Record_of_kind(s, kind);
  if (record) return value(*record);
  Eval_addr(const_cast<expr_type*>(e));
  load();
  return pop();
}

// A variable of the data stack whose record holds the kind, found in line (a nested identifier through its
// links) with its address cached as Read_variable caches it. Null, with nothing cached, for any other
// expression, a local outside the frame or a record of another kind: the caller then reads it through its
// evaluator, which reports what is wrong.
[[gnu::always_inline]] inline const data_type* Leaf_record(const expr_type* e, data_kind_type kind) {
  if (!Is_stack_variable(e)) return nullptr;
  int32_t s;
  if (e->kind == nested_identifier) {
    s = Nested_stack_index(e);
  } else if (!Frame_variable_index(e, &s)) {
    return nullptr;
  }
  const data_type* record = Record_of_kind(s, kind);
  if (record) Cache_stack_index(s);
  return record;
}

int32_t Word_of(const data_type& d) { return d.value.word; }
char Char_of(const data_type& d) { return char(d.value.low_byte); }
float Scalar_of(const data_type& d) { return d.value.scalar; }

int32_t Integer_value(expr_type* e);

// Whether an expression is a literal or a variable of the data stack, tested in line before Is_plain's walk.
inline bool Is_plain_leaf(const expr_type* e) {
  return e && (e->kind == integer_lit || Is_stack_variable(e));
}

// Whether an operand is plain, a leaf without the call.
inline bool Is_plain_operand(const expr_type* e) { return Is_plain_leaf(e) || Is_plain(e); }

// Whether the subscripts of an element access are plain.
bool Plain_indices(const array_index_list_type* list) {
  if (!list) return false;
  for (const array_index_type* i = list->head; i; i = i->next) {
    if (i->expr && !Is_plain_operand(i->expr)) return false;
  }
  return true;
}

bool Direct_element(expr_type* e, addr_type* element);
bool Plain_integer(expr_type* e, int32_t* value);

// Plain_integer for an operand: a literal or a leaf variable read in line, anything else through the call.
[[gnu::always_inline]] inline bool Plain_operand(expr_type* e, int32_t* value) {
  if (e) {
    if (e->kind == integer_lit) {
      *value = e->integer_value;
      return true;
    }
    if (const data_type* record = Leaf_record(e, integer_kind)) {
      *value = record->value.word;
      return true;
    }
  }
  return Plain_integer(e, value);
}

// The value of a plain integer expression (a literal, a data-stack variable, negation and arithmetic over
// such operands, an integer element of an array variable with such subscripts) as Integer_value computes
// it. False at the first node that is not plain, before anything of it runs: only reads of variables and
// elements have been made then, which the general path makes again in the same order.
bool Plain_integer(expr_type* e, int32_t* value) {
  if (!e) return false;
  if (e->kind == integer_lit) {
    *value = e->integer_value;
  } else if (Is_stack_variable(e)) {
    *value = Integer_value(e);
  } else if (e->kind == integer_negate) {
    if (!Plain_operand(e->unary.operand, value)) return false;
    *value = int32_t(-int64_t(*value));
  } else if (e->kind >= integer_add && e->kind <= integer_mod) {
    int32_t left, right;
    if (!Plain_operand(e->binary.left, &left) || !Plain_operand(e->binary.right, &right)) return false;
    *value = Word_arithmetic(arithmetic_type(e->kind - integer_add), left, right);
  } else if (e->kind == integer_array_deref) {
    addr_type element;
    if (!Direct_element(e, &element)) return false;
    const data_type* record = Live_handle_entry(element.index, element.offset);
    *value = record && record->kind == integer_kind ? record->value.word : Get_addr_integer(element);
  } else {
    return false;
  }
  return true;
}

// The element of an array variable with plain subscripts, as Eval_addr reaches it: the array's handle read
// from its variable, the subscripts evaluated in order and checked against the bounds, and the element's
// address cached. The array's reference is not taken, since nothing can run between the read of the handle
// and the use of the element. False when the access is not of that shape or the variable holds no handle
// record, with nothing run but reads (the general path then reads again and reports what is wrong).
bool Direct_element(expr_type* e, addr_type* element) {
  expr_type* array = e->array_deref.array;
  if (!array || !Is_stack_variable(array) || !e->array_deref.indices) return false;
  const data_type* record = Record_of_kind(Stack_variable_index(array), handle_kind);
  if (!record) return false;
  int32_t h = record->value.word;
  for (array_index_type* i = e->array_deref.indices->head; i; i = i->next) {
    if (i->expr && !Plain_operand(i->expr, &i->value)) return false;
  }
  *element = addr_type{handle_addr, h, Deref_array(h, e->array_deref.indices, 1)};
  addr_cache = *element;
  return true;
}

// An element read straight from its handle when its record holds the kind, else through its address, or
// through the general path's address and load when it is not of the direct shape.
template <class T>
[[gnu::noinline]] T Read_element(expr_type* e, data_kind_type kind, T (*value)(const data_type&), T (*read)(addr_type),
               void (*load)(), T (*pop)()) {
  addr_type element;
  if (Direct_element(e, &element)) {
    const data_type* record = Live_handle_entry(element.index, element.offset);
    return record && record->kind == kind ? value(*record) : read(element);
  }
  Eval_addr(e);
  load();
  return pop();
}

// The shapes of a 32-bit family (integer or long): its record kind, literal, operators and evaluator.
struct word_family_type {
  data_kind_type kind;             // the variables' record kind
  expr_kind_type literal;          // the literal kind
  expr_kind_type negate;           // the negation kind
  expr_kind_type add;              // the first of the five arithmetic kinds
  void (*eval)(expr_type*);        // the family's typed evaluator
  void (*load)();                  // its load through an address
  int32_t (*pop)();                // its operand pop
};

constexpr word_family_type kIntegerFamily = {integer_kind, integer_lit, integer_negate, integer_add,
                                         Eval_integer, Load_integer_operand, Pop_integer_operand};
constexpr word_family_type kLongFamily = {long_kind, long_lit, long_negate, long_add,
                                      Eval_long, Load_long_operand, Pop_long_operand};

bool Is_direct_word(const expr_type* e, const word_family_type& f) {
  return e->kind == f.literal || e->kind == f.negate || Is_stack_variable(e) ||
         (e->kind == integer_array_deref && f.kind == integer_kind) ||
         (e->kind >= f.add && e->kind - f.add <= int32_t(modulo));
}

template <const word_family_type& f>
[[gnu::noinline]] int32_t Value_word(expr_type* e);

// The answer of a function call of the family, which the call leaves on the operand stack.
template <const word_family_type& f>
inline int32_t Word_answer(expr_type* e) {
  if constexpr (f.kind == integer_kind) {
    int32_t answer;
    if (Run_function_kernel(e->call.method_call, &answer)) return answer;
  }
  Interpret_call_value(e->call.method_call);
  return f.pop();
}

// An operand of the family: a literal or a leaf variable read in line, anything else through Value_word.
template <const word_family_type& f>
[[gnu::always_inline]] inline int32_t Word_operand(expr_type* e) {
  if (e) {
    if (e->kind == f.literal) return f.kind == integer_kind ? e->integer_value : e->long_value;
    if (const data_type* record = Leaf_record(e, f.kind)) return record->value.word;
    if (e->kind == user_fn) return Word_answer<f>(e);
  }
  return Value_word<f>(e);
}

// The value of an expression of the family, which is a template argument so that each family's evaluator
// is compiled with its kinds as constants.
template <const word_family_type& f>
int32_t Value_word(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case f.literal: return f.kind == integer_kind ? e->integer_value : e->long_value;
    case global_identifier:
    case local_identifier:
    case nested_identifier: return Read_variable(e, f.kind, Word_of, f.load, f.pop);
    case f.negate: return int32_t(-int64_t(Word_operand<f>(e->unary.operand)));
    case f.add:
    case expr_kind_type(int(f.add) + int(subtract)):
    case expr_kind_type(int(f.add) + int(multiply)):
    case expr_kind_type(int(f.add) + int(divide)):
    case expr_kind_type(int(f.add) + int(modulo)): {
      int32_t left = Word_operand<f>(e->binary.left);
      int32_t right = Word_operand<f>(e->binary.right);
      return Word_arithmetic(arithmetic_type(e->kind - f.add), left, right);
    }
    case integer_array_deref:
      if (f.kind == integer_kind) {
        return Read_element(e, integer_kind, Word_of, Get_addr_integer, Load_integer_operand, Pop_integer_operand);
      }
      break;
    case user_fn: return Word_answer<f>(e);
    default: break;
  }
  f.eval(e);
  return f.pop();
}

// A comparison of one family, both operands evaluated left to right.
template <class T, T (*value)(expr_type*)>
bool Compared(expr_type* e, expr_kind_type equal_kind) {
  T left = value(e->binary.left);
  T right = value(e->binary.right);
  return Compare(comparison_type(e->kind - equal_kind), left, right);
}

bool Is_in(expr_kind_type kind, expr_kind_type first, expr_kind_type last) { return kind >= first && kind <= last; }

char Char_value(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case char_lit: return e->char_value;
    case global_identifier:
    case local_identifier:
    case nested_identifier: return Read_variable(e, char_kind, Char_of, Load_char_operand, Pop_char_operand);
    case char_array_deref:
      return Read_element(e, char_kind, Char_of, Get_addr_char, Load_char_operand, Pop_char_operand);
    default:
      Eval_char(e);
      return Pop_char_operand();
  }
}

int32_t Integer_value(expr_type* e) { return Word_operand<kIntegerFamily>(e); }
int32_t Long_value(expr_type* e) { return Word_operand<kLongFamily>(e); }

float Scalar_value(expr_type* e);

// A scalar operand: a literal or a leaf variable read in line, anything else through Scalar_value.
inline float Scalar_operand(expr_type* e) {
  if (e) {
    if (e->kind == scalar_lit) return e->scalar_value;
    if (const data_type* record = Leaf_record(e, scalar_kind)) return record->value.scalar;
  }
  return Scalar_value(e);
}

float Scalar_value(expr_type* e) {
  Require_operand(e);
  switch (e->kind) {
    case scalar_lit: return e->scalar_value;
    case global_identifier:
    case local_identifier:
    case nested_identifier: return Read_variable(e, scalar_kind, Scalar_of, Load_scalar_operand, Pop_scalar_operand);
    case scalar_negate: return -Scalar_operand(e->unary.operand);
    case integer_to_scalar: return float(Word_operand<kIntegerFamily>(e->unary.operand));
    case scalar_add:
    case scalar_subtract:
    case scalar_multiply:
    case scalar_divide: {
      float left = Scalar_operand(e->binary.left);
      float right = Scalar_operand(e->binary.right);
      return Real_arithmetic(real_arithmetic_type(e->kind - scalar_add), left, right);
    }
    default:
      Eval_scalar(e);
      return Pop_scalar_operand();
  }
}

bool Boolean_value(expr_type* e) {
  Require_operand(e);
  if (Is_in(e->kind, integer_equal, integer_greater_equal)) {
    return Compared<int32_t, Word_operand<kIntegerFamily>>(e, integer_equal);
  }
  if (Is_in(e->kind, long_equal, long_greater_equal)) return Compared<int32_t, Long_value>(e, long_equal);
  if (Is_in(e->kind, scalar_equal, scalar_greater_equal)) return Compared<float, Scalar_operand>(e, scalar_equal);
  switch (e->kind) {
    case true_val: return true;
    case false_val: return false;
    case not_op: return !Boolean_value(e->unary.operand);
    case and_op: return Boolean_value(e->binary.left) && Boolean_value(e->binary.right);
    case or_op: return Boolean_value(e->binary.left) || Boolean_value(e->binary.right);
    default:
      Eval_boolean(e);
      return Pop_boolean_operand();
  }
}

}  // namespace

int32_t Nested_variable_index(const expr_type* e) {
  int32_t s = Nested_stack_index(e);
  Cache_stack_index(s);
  return s;
}

addr_type Variable_addr(expr_type* e) {
  if (direct_evaluation && Is_stack_variable(e)) return addr_type{stack_addr, Stack_variable_index(e), 0};
  Eval_addr(e);
  return Pop_addr_operand();
}

bool Is_plain(const expr_type* e) {
  if (!e) return false;
  switch (e->kind) {
    case integer_lit:
    case long_lit:
    case char_lit:
    case scalar_lit:
    case true_val:
    case false_val:
    case global_identifier:
    case local_identifier:
    case nested_identifier: return true;
    case not_op:
    case integer_negate:
    case long_negate:
    case scalar_negate:
    case integer_to_scalar: return Is_plain_operand(e->unary.operand);
    case integer_array_deref:
    case char_array_deref:
      return e->array_deref.array && Is_stack_variable(e->array_deref.array) &&
             Plain_indices(e->array_deref.indices);
    default:
      break;
  }
  bool binary = e->kind == and_op || e->kind == or_op || Is_in(e->kind, integer_equal, long_mod) ||
                Is_in(e->kind, scalar_equal, scalar_divide);
  return binary && Is_plain_operand(e->binary.left) && Is_plain_operand(e->binary.right);
}

bool Assign_element(expr_type* target, expr_type* value, data_kind_type kind) {
  expr_kind_type element_kind = kind == integer_kind ? integer_array_deref : char_array_deref;
  if (!direct_evaluation || !target || target->kind != element_kind || !Is_plain(value)) return false;
  addr_type element;
  if (!Direct_element(target, &element)) return false;
  data_type data = kind == integer_kind ? Integer_to_data(Integer_value(value)) : Char_to_data(Char_value(value));
  data_type* record = Live_handle_entry(element.index, element.offset);
  if (record) {
    *record = data;
  } else {
    Set_addr_data(element, data);
  }
  return true;
}

int32_t Element_memref(addr_type element) {
  const data_type* record = Live_handle_entry(element.index, element.offset);
  int32_t m = record && record->kind == memref_kind ? record->value.word : Get_addr_memref(element);
  if (m > 0 && m < MaxMemrefs && memrefs[m].size != 0) return m;  // in use: Clone_memref would give it back
  return Clone_memref(m);
}

bool Struct_element(expr_type* e, int32_t* memref) {
  addr_type element;
  if (!direct_evaluation || e->kind != struct_array_deref || !Direct_element(e, &element)) return false;
  *memref = Element_memref(element);
  return true;
}

bool Push_struct_element(expr_type* e) {
  int32_t memref;
  if (!Struct_element(e, &memref)) return false;
  Push_memref_operand(memref);
  return true;
}

bool Is_direct_integer(const expr_type* e) { return Is_direct_word(e, kIntegerFamily); }
bool Is_direct_long(const expr_type* e) { return Is_direct_word(e, kLongFamily); }

bool Is_direct_char(const expr_type* e) {
  return e->kind == char_lit || e->kind == char_array_deref || Is_stack_variable(e);
}

bool Is_direct_scalar(const expr_type* e) {
  return e->kind == scalar_lit || e->kind == scalar_negate || e->kind == integer_to_scalar ||
         Is_stack_variable(e) || Is_in(e->kind, scalar_add, scalar_divide);
}

bool Is_direct_boolean(const expr_type* e) {
  return e->kind == true_val || e->kind == false_val || e->kind == not_op || e->kind == and_op ||
         e->kind == or_op || Is_in(e->kind, integer_equal, integer_greater_equal) ||
         Is_in(e->kind, long_equal, long_greater_equal) || Is_in(e->kind, scalar_equal, scalar_greater_equal);
}

int32_t Value_integer(expr_type* e) {
  if (direct_evaluation) return Word_operand<kIntegerFamily>(e);
  Eval_integer(e);
  return Pop_integer_operand();
}

int32_t Value_long(expr_type* e) {
  if (direct_evaluation) return Long_value(e);
  Eval_long(e);
  return Pop_long_operand();
}

char Value_char(expr_type* e) {
  if (direct_evaluation) return Char_value(e);
  Eval_char(e);
  return Pop_char_operand();
}

float Value_scalar(expr_type* e) {
  if (direct_evaluation) return Scalar_operand(e);
  Eval_scalar(e);
  return Pop_scalar_operand();
}

bool Value_boolean(expr_type* e) {
  if (direct_evaluation) {  // an integer comparison, the most common condition, without Boolean_value's call
    if (e && Is_in(e->kind, integer_equal, integer_greater_equal)) {
      return Compared<int32_t, Word_operand<kIntegerFamily>>(e, integer_equal);
    }
    return Boolean_value(e);
  }
  Eval_boolean(e);
  return Pop_boolean_operand();
}
