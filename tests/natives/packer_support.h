// Calls of the packer natives for the tests: a container object's row called with integers, asked for an
// integer, packing an applet array and unpacking into a new one.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/exec_native_packer.h"

namespace nativetest {

class PackerTest : public NativeTest {
 protected:
  // Calls a row with parameter 1 the object, then the integers, then extra unset locals.
  static void Call(int32_t row, int32_t object, std::vector<int32_t> integers = {}, long extra_locals = 0) {
    Open_native_frame(1 + long(integers.size()) + extra_locals);
    Set_local_memref(1, object);
    for (size_t i = 0; i < integers.size(); i++) Set_local_integer(long(i) + 2, integers[i]);
    Exec_native_method(row);
    Pop_stack_frame();
  }
  // The integer a row answers for the object.
  static int32_t Question(int32_t row, int32_t object) {
    Call(row, object);
    return Pop_integer_operand();
  }
  static void Pack(int32_t row, int32_t object, int32_t array) {
    Open_native_frame(2);
    Set_local_memref(1, object);
    Set_local_handle(2, array);
    Exec_native_method(row);
    Pop_stack_frame();
  }
  // Unpacks count elements: the result array (owned by the caller) and the number read.
  static int32_t Unpack(int32_t row, int32_t object, int32_t count, int32_t* got) {
    Open_native_frame(3);
    Set_local_memref(1, object);
    Set_local_integer(2, count);
    Exec_native_method(row);
    *got = Get_local_integer(3);
    Pop_stack_frame();
    return Pop_handle_operand();
  }
};

}  // namespace nativetest
