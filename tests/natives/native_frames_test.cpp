// Every built row called through a frame as the interpreter builds it: the kind and number of the operands
// it leaves, and the message when its first parameter was left unset. Later families add their rows.
#include <string>

#include "host/device_layer.h"
#include "host/frame_tracking.h"
#include "host/script_messages.h"
#include "interpreter/console.h"
#include "interpreter/handles.h"
#include "interpreter/native_names.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"

namespace {

// A row's parameters, one letter each: s scalar, v vector, i integer, c char, x complex, t string (a char
// array handle), o an out-parameter local (left for the native); and what it leaves: a data kind and the
// number of operands (a vector is three scalars).
struct frame_case_type {
  int32_t row;
  const char* params;
  data_kind_type result;
  long operands;
  const char* unset_message;  // the first parameter left unset; null when the row reads no parameter
};

constexpr const char* kScalar = "Cannot access uninitialized scalar parameter.";
constexpr const char* kInteger = "Cannot access uninitialized integer parameter.";
constexpr const char* kChar = "Cannot access uninitialized char parameter.";

const frame_case_type kCases[] = {
    {0, "s", scalar_kind, 1, kScalar},        {1, "s", scalar_kind, 1, kScalar},
    {2, "s", scalar_kind, 1, kScalar},        {3, "s", scalar_kind, 1, kScalar},
    {4, "s", scalar_kind, 1, kScalar},        {5, "s", scalar_kind, 1, kScalar},
    {6, "s", scalar_kind, 1, kScalar},        {7, "s", scalar_kind, 1, kScalar},
    {8, "s", scalar_kind, 1, kScalar},        {9, "ss", scalar_kind, 1, kScalar},
    {10, "v", scalar_kind, 1, kScalar},       {11, "s", scalar_kind, 3, kScalar},
    {12, "ss", scalar_kind, 3, kScalar},      {13, "v", scalar_kind, 3, kScalar},
    {14, "s", integer_kind, 1, kScalar},      {15, "s", integer_kind, 1, kScalar},
    {16, "i", char_kind, 1, kInteger},        {17, "c", integer_kind, 1, kChar},
    {18, "x", scalar_kind, 1, kScalar},       {19, "x", scalar_kind, 1, kScalar},
    {20, "", integer_kind, 1, nullptr},       {21, "", integer_kind, 1, nullptr},
    {29, "i", scalar_kind, 3, kInteger},      {30, "i", boolean_kind, 1, kInteger},
    {31, "ooo", integer_kind, 1, nullptr},    {32, "i", boolean_kind, 1, kInteger},
    {35, "", error_kind, 0, nullptr},         {41, "", scalar_kind, 3, nullptr},
    {44, "tt", error_kind, 0, nullptr},       {103, "t", error_kind, 0, nullptr},
    {104, "i", error_kind, 0, kInteger},      {105, "", integer_kind, 1, nullptr},
    {106, "iioooooooo", integer_kind, 1, kInteger},
    {111, "", scalar_kind, 1, nullptr},       {112, "", error_kind, 0, nullptr},
    {113, "", error_kind, 0, nullptr},        {195, "ii", integer_kind, 1, kInteger},
    {196, "ii", integer_kind, 1, kInteger},   {197, "i", integer_kind, 1, kInteger},
    {198, "ii", integer_kind, 1, kInteger},   {199, "ii", integer_kind, 1, kInteger},
    {200, "ii", integer_kind, 1, kInteger},   {201, "ii", integer_kind, 1, kInteger},
    {212, "", scalar_kind, 1, nullptr},       {213, "ooo", error_kind, 0, nullptr},
    {244, "tt", error_kind, 0, nullptr},      {245, "tt", error_kind, 0, nullptr},
    {246, "", integer_kind, 1, nullptr},      {247, "", handle_kind, 1, nullptr},
    {260, "ooo", integer_kind, 1, nullptr},   {261, "", integer_kind, 1, nullptr},
    {262, "", integer_kind, 1, nullptr},
};

class NativeFrames : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_devices();
    Init_native_system();
  }
  void TearDown() override {
    g_ScriptCodeList.clear();
    NativeTest::TearDown();
  }

  // Opens the frame of a case and fills its parameters from the first one on.
  static void Open_frame(const char* params, size_t first) {
    long locals = 0;
    for (const char* p = params; *p; p++) locals += *p == 'v' ? 3 : *p == 'x' ? 2 : 1;
    Open_native_frame(locals);
    long local = 1;
    for (size_t i = 0; params[i]; i++) {
      bool fill = i >= first;
      switch (params[i]) {
        case 's': if (fill) Set_local_scalar(local, 0.25f); local += 1; break;
        case 'v': if (fill) Set_local_vector(local, {0.5f, 1.5f, 2.5f}); local += 3; break;
        case 'i': if (fill) Set_local_integer(local, 1); local += 1; break;
        case 'c': if (fill) Set_local_char(local, 'a'); local += 1; break;
        case 'x': if (fill) Set_local_complex(local, {1.0f, 2.0f}); local += 2; break;
        case 't': if (fill) Set_local_handle(local, New_string("text")); local += 1; break;
        default: local += 1; break;
      }
    }
  }
};

TEST_F(NativeFrames, EachRowLeavesItsResultAndNoMore) {
  for (const frame_case_type& c : kCases) {
    Open_frame(c.params, 0);
    Exec_native_method(c.row);
    EXPECT_EQ(Operand_stack_height(), c.operands) << "row " << c.row;
    if (c.operands > 0) {
      EXPECT_EQ(operand_stack_top_ptr->kind, c.result) << "row " << c.row;
    }
    if (c.result == handle_kind) {
      int32_t handle = Pop_handle_operand();
      if (handle != 0) Free_handle(&handle);
    }
    Init_operand_stacks();
    Pop_stack_frame();
  }
}

TEST_F(NativeFrames, AnUnsetFirstParameterStopsTheRunWithItsTypesMessage) {
  for (const frame_case_type& c : kCases) {
    if (!c.unset_message) continue;
    Open_frame(c.params, 1);
    runtimetest::Expect_applet_error([&c] { Exec_native_method(c.row); }, c.unset_message);
    Init_operand_stacks();
    Pop_stack_frame();
  }
}

}  // namespace
