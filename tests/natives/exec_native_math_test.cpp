// The math, bit and page-message natives on the values that show their rules: degrees, single-precision
// rounding, the out-of-range integer, signed chars, shift counts modulo 32, and messages read inside and
// outside a frame.
#include <climits>
#include <cmath>
#include <string>

#include "foundation/message_queue.h"
#include "foundation/noise.h"
#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/exec_native_math.h"
#include "foundation/stack_mutex.h"

namespace {

// Runs natives by row number and compares what they leave on the operand stack. The helpers open a
// frame, fill its locals from 1, run the row and pop the frame before the answer is popped, so an
// answer outlives the frame it was worked out in. Tables of operands and answers carry the edge
// cases. The second fixture shares a queue with the natives through the global g_MessageQueue,
// filled before a test and deleted after it.
class MathNatives : public nativetest::NativeTest {
 protected:
  // Calls a row of one scalar parameter, leaving its answer on the operand stack.
  static void Call_with_scalar(int32_t row, float value) {
    Open_native_frame(1);
    Set_local_scalar(1, value);
    Exec_native_method(row);
    Pop_stack_frame();
  }
  static float Scalar_of(int32_t row, float value) {
    Call_with_scalar(row, value);
    return Pop_scalar_operand();
  }
  static int32_t Integer_of_scalar(int32_t row, float value) {
    Call_with_scalar(row, value);
    return Pop_integer_operand();
  }
  static int32_t Integer_of(int32_t row, int32_t a, int32_t b) {
    Open_native_frame(2);
    Set_local_integer(1, a);
    Set_local_integer(2, b);
    Exec_native_method(row);
    Pop_stack_frame();
    return Pop_integer_operand();
  }
};

TEST_F(MathNatives, AnglesAreInDegrees) {
  EXPECT_FLOAT_EQ(Scalar_of(0, 90.0f), 1.0f);     // sin
  EXPECT_NEAR(Scalar_of(1, 90.0f), 0.0f, 1e-6f);  // cos
  EXPECT_FLOAT_EQ(Scalar_of(2, 45.0f), 1.0f);     // tan
  EXPECT_FLOAT_EQ(Scalar_of(3, 1.0f), 90.0f);     // asin
  EXPECT_FLOAT_EQ(Scalar_of(4, 0.0f), 90.0f);     // acos
  EXPECT_FLOAT_EQ(Scalar_of(5, 1.0f), 45.0f);     // atan
  EXPECT_TRUE(std::isnan(Scalar_of(3, 2.0f))) << "outside the domain: pushed as the library gives it";
  EXPECT_EQ(Scalar_of(6, 0.0f), -INFINITY);        // ln
  EXPECT_FLOAT_EQ(Scalar_of(7, 1.0f), std::exp(1.0f));
}

// A scalar and the integer "trunc" (row 14) or "round" (row 15) gives.
struct rounding_case_type {
  int32_t row;
  float value;
  int32_t expected;
};

TEST_F(MathNatives, TruncAndRoundWorkInSinglePrecision) {
  // Halves round away from zero. 0.49999997f gives 1 because adding 0.5 in single precision lands
  // on 1.0. 2147483520 is the largest float below 2^31; 2147483647.0f becomes 2^31 as a float and
  // so falls out of range. INT_MIN answers NaN, infinity and overflow alike, yet for
  // -2147483648.0f it is the true value.
  const rounding_case_type cases[] = {
      {15, 2.5f, 3},          {15, -2.5f, -3},        {15, 0.4f, 0},          {15, 0.49999997f, 1},
      {15, 0.0f, 0},          {15, -0.0f, 0},         {14, -1.7f, -1},        {14, 1.7f, 1},
      {14, 3e9f, INT_MIN},    {14, -3e9f, INT_MIN},   {14, NAN, INT_MIN},     {15, NAN, INT_MIN},
      {15, 2147483520.0f, 2147483520},                {15, 2147483647.0f, INT_MIN},
      {14, -2147483648.0f, INT_MIN},                  {14, INFINITY, INT_MIN},
  };
  for (const rounding_case_type& c : cases) {
    EXPECT_EQ(Integer_of_scalar(c.row, c.value), c.expected) << c.row << " of " << c.value;
  }
}

TEST_F(MathNatives, CharsAreSignedBytes) {
  Open_native_frame(1);
  // The byte 200 is read as signed: 200 - 256 = -56.
  Set_local_char(1, static_cast<char>(200));
  Exec_native_method(17);  // ord
  EXPECT_EQ(Pop_integer_operand(), -56);
  // Just the low byte counts: 321 = 256 + 65, and 65 is 'A'.
  Set_local_integer(1, 321);
  Exec_native_method(16);  // chr
  EXPECT_EQ(Pop_char_operand(), 'A');
  Pop_stack_frame();
}

TEST_F(MathNatives, ComplexPartsAndNoise) {
  Open_native_frame(3);
  // Rows 18 and 19 read the same local, so running a row leaves its parameters in place. The
  // vector set later overwrites the complex number in local 1.
  Set_local_complex(1, {3.0f, -4.0f});
  Exec_native_method(18);
  EXPECT_EQ(Pop_scalar_operand(), 3.0f);
  Exec_native_method(19);
  EXPECT_EQ(Pop_scalar_operand(), -4.0f);
  Set_local_vector(1, {0.5f, 1.5f, 2.5f});
  Exec_native_method(10);
  EXPECT_EQ(Pop_scalar_operand(), Noise3({0.5f, 1.5f, 2.5f}));
  Exec_native_method(13);
  EXPECT_EQ(Pop_vector_operand(), Noise_vector3({0.5f, 1.5f, 2.5f}));
  Pop_stack_frame();
}

// A bit row, its operands and the answer.
struct bit_case_type {
  int32_t row;
  int32_t a, b;
  int32_t expected;
};

TEST_F(MathNatives, BitOperationsOnThe32BitPattern) {
  // Row 199 shifts right with the sign and row 201 without it: 0xFFFFFFF8 becomes 0x7FFFFFFC, or
  // 2147483644. Counts keep their low five bits, so 32 shifts by 0, 33 by 1 and -1 by 31.
  const bit_case_type cases[] = {
      {195, 12, 10, 8},  {196, 12, 10, 14},  {197, 0, 0, -1},   {198, 12, 10, 6},
      {199, -8, 1, -4},  {201, -8, 1, 2147483644},                {200, 1, 31, INT_MIN},
      {199, -8, 32, -8}, {200, 5, 32, 5},    {201, -8, 32, -8}, {199, -8, 33, -4},
      {200, 1, 33, 2},   {201, -8, 33, 2147483644},               {200, 1, -1, INT_MIN},
  };
  for (const bit_case_type& c : cases) {
    EXPECT_EQ(Integer_of(c.row, c.a, c.b), c.expected) << c.row << ": " << c.a << ", " << c.b;
  }
}

class MessageNatives : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    g_MessageQueue = new OVMessageQueue;
    g_MessageQueue->Push("a");
    g_MessageQueue->Push("");
  }
  void TearDown() override {
    // A test may already have deleted the queue and set the pointer to null; deleting null does
    // nothing.
    delete g_MessageQueue;
    g_MessageQueue = nullptr;
    NativeTest::TearDown();
  }

  static int32_t Count() {
    Exec_native_method(246);
    return Pop_integer_operand();
  }
  // Takes the next message as text, or "nil" for handle 0. The array's lower bound must be 1, and
  // its handle is freed once the text is copied.
  static std::string Next() {
    Exec_native_method(247);
    int32_t message = Pop_handle_operand();
    if (message == 0) return "nil";
    std::string text;
    Get_string(&text, message);
    EXPECT_EQ(Array_min(message, 0), 1);
    Free_handle(&message);
    return text;
  }

  // Reads the two messages and the empty queue, counting before each read.
  static void Read_all() {
    // An empty message and an empty queue both read as nil. The count tells them apart: it falls
    // from 1 to 0 for the message and stays 0 afterwards.
    Open_native_frame(0);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Next(), "a");
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Next(), "nil") << "the empty message is consumed as nil";
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Next(), "nil");
    Pop_stack_frame();
  }
};

TEST_F(MessageNatives, MessagesComeInOrderOutsideAFrame) { Read_all(); }

TEST_F(MessageNatives, MessagesComeInOrderInsideAFrameThatHoldsTheLock) {
  // The guard stays in scope until Read_all has returned, so the same answers are expected with
  // g_Lock held throughout.
  OVStackMutex frame(g_Lock, true);
  Read_all();
}

TEST_F(MessageNatives, WithoutAQueueThereAreNoMessages) {
  // The pointer is cleared as well as the queue deleted, since the natives and TearDown both go by
  // the global.
  delete g_MessageQueue;
  g_MessageQueue = nullptr;
  Open_native_frame(0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Next(), "nil");
  Pop_stack_frame();
}

}  // namespace
