// Page messages holding zero characters and bytes of every value: each one reaches the applet's char array.
#include <string>

#include "foundation/message_queue.h"
#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "native_test_support.h"

namespace {

// Pushes whole byte strings into the global queue and reads them back as applet arrays through the
// next-message native. The fixture owns the queue for the length of one test. Texts are compared
// with their full length, so a byte lost at a zero would show.
class MessageBytes : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    g_MessageQueue = new OVMessageQueue;
  }
  void TearDown() override {
    delete g_MessageQueue;
    g_MessageQueue = nullptr;
    NativeTest::TearDown();
  }
};

TEST_F(MessageBytes, ZerosInsideAMessageAreKeptAndEveryElementCanBeRead) {
  // The lengths are explicit because a string built from a bare literal stops at its first zero. A
  // message of one zero is not empty, so it must arrive as an array and not as nil.
  const std::string messages[] = {std::string("ab\0cd", 5), std::string(1, '\0'), std::string("x\0", 2)};
  for (const std::string& message : messages) g_MessageQueue->Push(message);
  Open_native_frame(0);
  for (const std::string& message : messages) {
    Exec_native_method(247);
    int32_t array = Pop_handle_operand();
    ASSERT_NE(array, 0);
    std::string text;
    Get_string(&text, array);  // reads every element
    EXPECT_EQ(text, message);
    Free_handle(&array);
  }
  Pop_stack_frame();
}

TEST_F(MessageBytes, EveryByteValueOfAPageMessageReachesTheApplet) {
  std::string message;
  // Counting down puts the zero last, where a dropped terminator would show as 255 elements
  // instead of 256.
  for (int byte = 255; byte >= 0; --byte) message.push_back(static_cast<char>(byte));  // UTF-8 or not
  g_MessageQueue->Push(message);
  Open_native_frame(0);
  Exec_native_method(247);
  int32_t array = Pop_handle_operand();
  ASSERT_NE(array, 0);
  EXPECT_EQ(Array_min(array, 0), 1);
  EXPECT_EQ(Array_max(array, 0), 256);
  std::string text;
  Get_string(&text, array);
  EXPECT_EQ(text, message);
  Free_handle(&array);
  Pop_stack_frame();
}

}  // namespace
