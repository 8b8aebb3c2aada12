// Helpers for the tests of expression evaluation and statement execution: a fresh runtime and statement
// state, a global frame for the program's variables, and expressions and statements held in the program
// (so that it frees them) while the test evaluates or runs them directly.
#pragma once

#include <complex>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/direct_values.h"
#include "interpreter/expressions.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"
#include "tree_builder.h"

namespace exectest {

class ExecTest : public runtimetest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Init_exec_stmts();
    Init_event_counter();
    returning_from = false;
  }

  void TearDown() override {
    Init_exec_stmts();
    returning_from = false;
    direct_evaluation = true;  // a test may have run the plain walk alone
    RuntimeTest::TearDown();
  }

  // Opens the global frame for the variables declared so far.
  void Open_globals() { Push_stack(b.Tree()->data_size); }

  // The stack index of a global variable.
  static int32_t Index(const decl_type* global) { return global->data.var_expr->global_index; }

  // Hangs an expression into the program, which frees it; returns it.
  expr_type* Keep(expr_type* e) {
    stmt_type* holder = New_stmt(with_stmt);
    holder->block.condition = e;
    b.Main({holder});
    return e;
  }

  // Hangs statements into the program and runs them as one list.
  void Run(std::initializer_list<stmt_type*> stmts) {
    stmt_type* holder = New_stmt(with_stmt);
    holder->block.stmts = TreeBuilder::Link(stmts);
    b.Main({holder});
    Interpret_stmts(holder->block.stmts);
  }

  // The values of expressions, each popped from the operand stack.
  bool Boolean(expr_type* e) {
    Eval_boolean(Keep(e));
    return Pop_boolean_operand();
  }
  char Char(expr_type* e) {
    Eval_char(Keep(e));
    return Pop_char_operand();
  }
  unsigned char Byte(expr_type* e) {
    Eval_byte(Keep(e));
    return Pop_byte_operand();
  }
  int32_t Short(expr_type* e) {
    Eval_short(Keep(e));
    return Pop_short_operand();
  }
  int32_t Integer(expr_type* e) {
    Eval_integer(Keep(e));
    return Pop_integer_operand();
  }
  int32_t Long(expr_type* e) {
    Eval_long(Keep(e));
    return Pop_long_operand();
  }
  float Scalar(expr_type* e) {
    Eval_scalar(Keep(e));
    return Pop_scalar_operand();
  }
  double Double(expr_type* e) {
    Eval_double(Keep(e));
    return Pop_double_operand();
  }
  std::complex<float> Complex(expr_type* e) {
    Eval_complex(Keep(e));
    return Pop_complex_operand();
  }
  vector_type Vector(expr_type* e) {
    Eval_vector(Keep(e));
    return Pop_vector_operand();
  }
  addr_type Address(expr_type* e) {
    Eval_addr(Keep(e));
    return Pop_addr_operand();
  }
  addr_type Reference(expr_type* e) {
    Eval_reference(Keep(e));
    return Pop_addr_operand();
  }

  // A new integer row array from min holding the values, with one reference.
  static int32_t Integer_array(int32_t min, std::initializer_list<int32_t> values) {
    int32_t h = New_row_array(min, min + int32_t(values.size()) - 1, 1);
    long entry = 4;
    for (int32_t v : values) Set_handle_integer(h, entry++, v);
    return h;
  }

  // The integer elements of a row array.
  static std::vector<int32_t> Integer_elements(int32_t h) {
    std::vector<int32_t> values;
    for (long entry = 4; h != 0 && entry <= Get_handle_size(h); entry++) values.push_back(Get_handle_integer(h, entry));
    return values;
  }

  static int32_t Live_handles() { return runtimetest::Handles_in_use(); }

  // An object of a class, its type in field 1 and its other fields uninitialised.
  static int32_t Object(type_type* type) {
    int32_t m = New_memref(type->data_size);
    Set_memref_type(m, 1, type);
    return m;
  }

  TreeBuilder b;  // the program
};

}  // namespace exectest
