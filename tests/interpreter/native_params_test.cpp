// Native parameters read in order from the native's frame, and the tolerant readers of engine variables.
#include "interpreter/native_params.h"

#include <complex>
#include <functional>
#include <string>

#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Expect_internal_error;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// A native's frame with `locals` locals above two globals, as a method call opens it.
class NativeParamsTest : public RuntimeTest {
 protected:
  // The globals are pushed before the frame is opened, so they lie below it and can be the target
  // of an address. The locals are numbered from 1 and stay unset until a test writes them.
  void Open_frame(long locals) {
    Push_stack(2);
    Push_stack_frame(Get_static_link());
    Push_stack(locals);
  }
};

TEST_F(NativeParamsTest, ACounterWalksThroughParametersOfEverySize) {
  // The values fill locals 1 to 15: the vector takes 2 to 4, the complex number 6 and 7, the
  // address 8 and 9, the colour 12 to 14, and the others one each. The sixteenth stays unused.
  Open_frame(16);
  int32_t text = New_row_array(1, 2, 1);
  Set_string(text, "ok");
  Set_local_boolean(1, true);
  Set_local_vector(2, {1, 2, 3});
  Set_local_integer(5, 42);
  Set_local_complex(6, {4, 5});
  Set_local_addr(8, Stack_index_to_addr(1));  // one record, yet the address takes two locals
  Set_local_scalar(10, 0.5f);
  Set_local_handle(11, text);
  Set_local_color(12, {0.25f, 0.5f, 1});
  Set_local_double(15, 3.5);
  // Each reader takes the local at the counter and moves the counter past it, so the reads must
  // follow the order of the parameters. One wrong step would make every later read start in the
  // wrong place.
  long counter = 1;
  EXPECT_TRUE(Get_boolean_param(&counter));
  EXPECT_EQ(Get_vector_param(&counter), (vector_type{1, 2, 3}));
  EXPECT_EQ(Get_integer_param(&counter), 42);
  // One boolean, three vector entries and one integer take the counter from 1 to 6.
  EXPECT_EQ(counter, 6);
  EXPECT_EQ(Get_complex_param(&counter), std::complex<float>(4, 5));
  EXPECT_TRUE(Equal_addrs(Get_addr_param(&counter), Stack_index_to_addr(1)));
  EXPECT_EQ(Get_scalar_param(&counter), 0.5f);
  std::string read;
  // The parameter itself is only a handle in local 11. The text is copied out of the array it
  // refers to, while the counter moves on by a single local.
  Get_string_param(&read, &counter);
  EXPECT_EQ(read, "ok");
  EXPECT_EQ(Get_color_param(&counter), (color_type{0.25f, 0.5f, 1}));
  EXPECT_EQ(Get_double_param(&counter), 3.5);
  EXPECT_EQ(counter, 16);
  // The readers look at the locals without popping them, so the frame keeps its height of 16.
  EXPECT_EQ(Stack_frame_height(), 16);
}

TEST_F(NativeParamsTest, EveryReaderReportsAWrongKindWithItsOwnMessage) {
  // No local is given a value, so every reader meets an entry of the wrong kind at its first step.
  // That is why the complex, vector and colour readers report a scalar: they read their parts one
  // by one as scalars.
  Open_frame(3);
  struct Case {
    const char* message;
    bool applet_error;
    std::function<void(long*)> read;
  } cases[] = {
      {"Cannot access uninitialized boolean parameter.", true, [](long* c) { Get_boolean_param(c); }},
      {"Cannot access uninitialized char parameter.", true, [](long* c) { Get_char_param(c); }},
      {"Cannot access uninitialized byte parameter.", true, [](long* c) { Get_byte_param(c); }},
      {"Cannot access uninitialized short parameter.", true, [](long* c) { Get_short_param(c); }},
      {"Cannot access uninitialized integer parameter.", true, [](long* c) { Get_integer_param(c); }},
      {"Cannot access uninitialized long parameter.", true, [](long* c) { Get_long_param(c); }},
      {"Cannot access uninitialized scalar parameter.", true, [](long* c) { Get_scalar_param(c); }},
      {"Cannot access uninitialized double parameter.", true, [](long* c) { Get_double_param(c); }},
      {"Cannot access uninitialized scalar parameter.", true, [](long* c) { Get_complex_param(c); }},
      {"Cannot access uninitialized scalar parameter.", true, [](long* c) { Get_vector_param(c); }},
      {"Cannot access uninitialized scalar parameter.", true, [](long* c) { Get_color_param(c); }},
      {"Cannot access uninitialized handle parameter.", false, [](long* c) { Get_handle_param(c); }},
      {"Cannot access uninitialized handle parameter.", false,
       [](long* c) { std::string s; Get_string_param(&s, c); }},
      {"Cannot access uninitialized stack index parameter.", false, [](long* c) { Get_stack_index_param(c); }},
      {"Cannot access uninitialized heap index parameter.", false, [](long* c) { Get_heap_index_param(c); }},
      {"Cannot access uninitialized memref parameter.", false, [](long* c) { Get_memref_param(c); }},
      {"Cannot access uninitialized reference parameter.", false, [](long* c) { Get_code_param(c); }},
      {"Cannot access uninitialized reference parameter.", false, [](long* c) { Get_type_param(c); }},
      {"Cannot access uninitialized local reference.", false, [](long* c) { Get_addr_param(c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The counter starts again at 1 for each case, so no reader depends on how far the one before
    // it moved.
    long counter = 1;
    runtimetest::Outcome outcome = Outcome_of([&] { c.read(&counter); });
    // Plain values left unset count as a mistake of the applet. Handles, indices, references and
    // addresses are reported as internal errors instead.
    EXPECT_EQ(outcome.ending, c.applet_error ? Ending::applet_error : Ending::internal_error);
    EXPECT_EQ(outcome.message, c.message);
  }
}

TEST_F(NativeParamsTest, AParameterBeyondTheFrameIsAnInternalError) {
  Open_frame(2);
  Set_local_integer(1, 1);
  Set_local_integer(2, 2);
  long counter = 2;
  // Reading the last local succeeds and leaves the counter at 3, one past the frame. The error
  // comes from the next read, not from moving the counter.
  EXPECT_EQ(Get_integer_param(&counter), 2);
  Expect_internal_error([&] { Get_integer_param(&counter); },
                        "Tried to use local 3 outside of the current frame.");
  // The integers are replaced by scalars so that the first two parts of the vector can be read.
  // Otherwise the wrong kind in local 1 would be reported before the third part reached past the
  // frame.
  Set_local_scalar(1, 1);
  Set_local_scalar(2, 2);
  counter = 1;
  Expect_internal_error([&] { Get_vector_param(&counter); }, "Tried to use local 3 outside of the current frame.");
}

TEST_F(NativeParamsTest, TolerantReadersLeaveUnsetValuesAlone) {
  // No frame is opened here: these readers take the address of a global and need no counter.
  Push_stack(6);
  Set_global_integer(1, 9);
  int32_t number = -1;
  EXPECT_TRUE(Found_integer(&number, Stack_index_to_addr(1)));
  EXPECT_EQ(number, 9);
  // The number is reset so that a 9 left from the read above cannot be mistaken for a value found
  // in the unset entry.
  number = -1;
  EXPECT_FALSE(Found_integer(&number, Stack_index_to_addr(2)));
  EXPECT_EQ(number, -1);
  Set_global_scalar(2, 1.5f);
  // An entry that holds another kind is treated like an unset one: the integer reader answers
  // false for a scalar and neither converts it nor stops the run.
  EXPECT_FALSE(Found_integer(&number, Stack_index_to_addr(2)));
  float scalar = 0;
  EXPECT_TRUE(Found_scalar(&scalar, Stack_index_to_addr(2)));
  EXPECT_EQ(scalar, 1.5f);
  bool flag = false;
  Set_global_boolean(3, true);
  EXPECT_TRUE(Found_boolean(&flag, Stack_index_to_addr(3)));
  EXPECT_TRUE(flag);
  Set_global_scalar(4, 0.25f);
  // Entry 5 is skipped on purpose, so the colour at entries 4 to 6 has red and blue but no green.
  // The parts are stored as they are read, so a caller that gets false may hold a partly changed
  // colour.
  Set_global_scalar(6, 0.75f);
  color_type colour{9, 9, 9};
  EXPECT_FALSE(Found_color(&colour, Stack_index_to_addr(4)));
  EXPECT_EQ(colour, (color_type{0.25f, 9, 9}));  // red already stored, green unset
  Set_global_scalar(5, 0.5f);
  EXPECT_TRUE(Found_color(&colour, Stack_index_to_addr(4)));
  EXPECT_EQ(colour, (color_type{0.25f, 0.5f, 0.75f}));
  // Index 0 gives the nil address. The tolerance covers only the content of an entry, so a nil
  // address still stops the run with an applet error.
  runtimetest::Expect_applet_error([&] { Found_boolean(&flag, Stack_index_to_addr(0)); },
                                   "Cannot dereference a nil variable.");
}

}  // namespace
