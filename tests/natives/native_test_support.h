// Helpers for the natives' tests: a fresh runtime and engine state, and a call frame of a native built the
// way the interpreter builds one (globals, then a frame whose locals are the parameters).
#pragma once

#include "../interpreter/runtime_test_support.h"
#include "interpreter/data_stack.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "natives/native_exec.h"
#include "program/applet_tags.h"
#include "program/codes.h"

namespace nativetest {

// A test with a fresh runtime, an unbound native table and a default applet (minimum version 13).
class NativeTest : public runtimetest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Init_exec_native();
    g_AppletTagData.Reset();
    Push_stack(kGlobals);
  }
  void TearDown() override {
    current_code_ptr = nullptr;
    g_AppletTagData.Reset();
    RuntimeTest::TearDown();
  }

  // Opens a native's frame of n locals, unset until the test writes them.
  static void Open_native_frame(long locals) {
    Push_stack_frame(Get_static_link());
    Push_stack(locals);
  }

  // Calls a row in the name of a code of the given kind, as the interpreter does.
  static void Call_row(int32_t row, code_type* code) {
    current_code_ptr = code;
    Exec_native_method(row);
    current_code_ptr = nullptr;
  }

  static constexpr long kGlobals = 40;  // globals the tests may use: stack indices 1 to 40
};

}  // namespace nativetest
