// Typed access: every location by every value type, what it reads back, and how a wrong kind is reported.
#include "interpreter/typed_access.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <string>

#include "interpreter/arrays.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Expect_applet_error;
using runtimetest::Expect_bad_case;
using runtimetest::Expect_internal_error;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// One value type at one location: how its reader reports a wrong kind, a write, and a check of the read.
struct Access_case {
  // This also names the case in SCOPED_TRACE, so a failure in the shared Check can be traced to
  // its row of the table.
  const char* type;                  // the value type
  // Check compares the whole text for equality, so a reader that changes its wording, even by one
  // word, needs its row changed too. A composite or string row carries the text of the part it is
  // read from: scalar for complex, vector and color, handle for string.
  std::string message;               // what the reader reports for a record of another kind
  bool applet_error;                 // reported through Runtime_error, else as internal error 10
  // A writer may need the place prepared first. The string rows store a handle to text_ before
  // they write "abc", because a string goes into an array that already exists and the write does
  // not make one.
  std::function<void(long)> write;   // writes a value at a position
  // Check runs this twice: once on cleared records, where the read has to end in the error above
  // and the result is dropped, and once after write, where it has to return true.
  std::function<bool(long)> check;   // whether the reader gives it back
};

// The string readers deliver their text through a pointer. This turns such a read into a value, so
// that a string row can compare it in one return expression as the other rows do.
std::string String_of(const std::function<void(std::string*)>& reader) {
  std::string text;
  reader(&text);
  return text;
}

// Check works at position 2, so the widest values, vector and color, take positions 2 to 4 and
// stay inside the room. The tests of the upper limit depend on this number as well: a complex at
// position 6 needs position 7, and a vector at position 5 needs 5 to 7.
constexpr long kRoom = 6;

// Six places of each kind: globals, locals of a caller's frame (named by stack addresses one dynamic level
// up), locals of the current frame, entries of a handle and fields of a memref.
class TypedAccessTest : public RuntimeTest {
 protected:
  // The order of the pushes decides what each place is. The first six places are pushed before
  // either frame and serve as the globals, the next six belong to the first frame, and the last
  // six to the second, which stays current. Leaving out the second frame would take away the
  // caller's frame that At names.
  void SetUp() override {
    RuntimeTest::SetUp();
    Push_stack(kRoom);
    // The argument is evaluated before the frame is pushed, so the new frame is given the static
    // link that was current until then. The second frame is pushed in the same way.
    Push_stack_frame(Get_static_link());
    Push_stack(kRoom);
    Push_stack_frame(Get_static_link());
    Push_stack(kRoom);
    // The handle and the memref get the same room as the stack places, so one position p from 1 to
    // kRoom is valid at all five locations and Clear can go through them in one loop.
    h_ = New_handle(kRoom);
    m_ = New_memref(kRoom);
    // The array has exactly the length of the text in the string rows. A longer text there would
    // need a larger array, since a string write past the end is refused.
    text_ = New_row_array(1, 3, 1);  // room for "abc"
  }

  // Both this and Stack_index are static so that the table's lambdas can call them without
  // capturing this. The address holds the position and a last part of 1, which leads from the
  // current frame to its caller's; position p here and local p are therefore different places.
  static stack_addr_type At(long p) { return stack_addr_type{int32_t(p), 0, 1}; }
  // The globals are the first places pushed in SetUp, so a global's stack index is simply its
  // position. Clear relies on the same fact when it passes p straight to Set_global_stack.
  static long Stack_index(long p) { return p; }

  // Makes every place uninitialised.
  void Clear() {
    // Positions count from 1 and the last one is kRoom itself, so the loop runs from 1 to 6
    // inclusive.
    for (long p = 1; p <= kRoom; p++) {
      // An uninitialised place is not an empty one: it holds a record of the error kind. Typed
      // readers compare the kind they expect with the kind stored, so this record makes each of
      // them report.
      data_type error = Get_error_data();
      Set_stack(At(p), error);
      Set_local_stack(p, error);
      Set_global_stack(p, error);
      Set_handle_data(h_, p, &error);
      Set_memref_data(m_, p, error);
    }
  }

  // Each case goes through two halves. First its place is cleared and the reader must fail with
  // the stated ending and message; then the place is cleared again, written and read back. The
  // expectations do not stop the loop, so one wrong row still lets the rows after it run.
  void Check(std::initializer_list<Access_case> cases) {
    for (const Access_case& c : cases) {
      SCOPED_TRACE(c.type);
      Clear();
      // Outcome_of catches how the read ended, so an error that would end a program becomes a
      // value to compare. The result of check does not matter here, because a read that returns at
      // all shows up as a different ending.
      runtimetest::Outcome outcome = Outcome_of([&] { c.check(2); });
      EXPECT_EQ(outcome.ending, c.applet_error ? Ending::applet_error : Ending::internal_error) << outcome.output;
      EXPECT_EQ(outcome.message, c.message);
      // The second clearing gives the writer a place without a usable value, so a true check below
      // can only come from what write stored. It also shows which writers accept an uninitialised
      // place and which, like those for strings, need something put there first.
      Clear();
      c.write(2);
      EXPECT_TRUE(c.check(2));
    }
  }

  // These start at 0 and get their real values in SetUp. The lambdas in the tables capture this
  // and not the numbers, so they read the fields when they are called.
  int32_t h_ = 0;
  int32_t m_ = 0;
  int32_t text_ = 0;
  // This and type_ are made-up addresses which are only stored and compared, and must not be
  // followed. Both need more than 32 bits, so a store that kept just the low half, here
  // 0x12345678, would not compare equal on reading back. The low half of type_ has its top bit
  // set, so widening it with its sign would not restore the address either.
  code_type* code_ = reinterpret_cast<code_type*>(uintptr_t(0x7f0012345678ULL));
  type_type* type_ = reinterpret_cast<type_type*>(uintptr_t(0x7f0087654321ULL));
};

// The values are picked to show lost bits or signs. 200 does not fit a signed byte, -70000 does
// not fit 16 bits although it is written as a short, and INT32_MIN is the lowest 32-bit number.
// The fractions, such as 2.5 and -0.125, are exact in binary, so comparing them with == is sound.
// The same values are used at the other locations.
TEST_F(TypedAccessTest, StackLocationsReadWhatTheyWroteAndRefuseOtherKinds) {
  // The rows from boolean to color expect an applet error, and those from handle to addr an
  // internal error. The messages for complex, vector, color and addr are worded like those of the
  // global readers and not like the plain "uninitialized scalar" of this location.
  Check({
      {"boolean", "Cannot access uninitialized boolean.", true,
       [](long p) { Set_stack_boolean(At(p), true); },
       [](long p) { return Get_stack_boolean(At(p)) == true; }},
      {"char", "Cannot access uninitialized char.", true,
       [](long p) { Set_stack_char(At(p), char(-1)); },
       [](long p) { return Get_stack_char(At(p)) == char(-1); }},
      {"byte", "Cannot access uninitialized byte.", true,
       [](long p) { Set_stack_byte(At(p), 200); },
       [](long p) { return Get_stack_byte(At(p)) == 200; }},
      {"short", "Cannot access uninitialized short.", true,
       [](long p) { Set_stack_short(At(p), -70000); },
       [](long p) { return Get_stack_short(At(p)) == -70000; }},
      {"integer", "Cannot access uninitialized integer.", true,
       [](long p) { Set_stack_integer(At(p), 123456); },
       [](long p) { return Get_stack_integer(At(p)) == 123456; }},
      {"long", "Cannot access uninitialized long.", true,
       [](long p) { Set_stack_long(At(p), INT32_MIN); },
       [](long p) { return Get_stack_long(At(p)) == INT32_MIN; }},
      {"scalar", "Cannot access uninitialized scalar.", true,
       [](long p) { Set_stack_scalar(At(p), 2.5f); },
       [](long p) { return Get_stack_scalar(At(p)) == 2.5f; }},
      {"double", "Cannot access uninitialized double.", true,
       [](long p) { Set_stack_double(At(p), -0.125); },
       [](long p) { return Get_stack_double(At(p)) == -0.125; }},
      {"complex", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_stack_complex(At(p), std::complex<float>(1, -2)); },
       [](long p) { return Get_stack_complex(At(p)) == std::complex<float>(1, -2); }},
      {"vector", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_stack_vector(At(p), vector_type{1, 2, 3}); },
       [](long p) { return Get_stack_vector(At(p)) == vector_type{1, 2, 3}; }},
      {"color", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_stack_color(At(p), color_type{0.5f, 0.25f, 1}); },
       [](long p) { return Get_stack_color(At(p)) == color_type{0.5f, 0.25f, 1}; }},
      {"handle", "Cannot access uninitialized handle.", false,
       [](long p) { Set_stack_handle(At(p), 7); },
       [](long p) { return Get_stack_handle(At(p)) == 7; }},
      {"string", "Cannot access uninitialized handle.", false,
       [this](long p) { Set_stack_handle(At(p), text_), Set_stack_string(At(p), "abc"); },
       [](long p) { return String_of([&](std::string* s) { Get_stack_string(s, At(p)); }) == "abc"; }},
      {"heap_index", "Cannot access uninitialized heap index.", false,
       [](long p) { Set_stack_heap_index(At(p), -3); },
       [](long p) { return Get_stack_heap_index(At(p)) == -3; }},
      {"stack_index", "Cannot access uninitialized stack index.", false,
       [](long p) { Set_stack_stack_index(At(p), 9); },
       [](long p) { return Get_stack_stack_index(At(p)) == 9; }},
      {"memref", "Cannot access uninitialized memref.", false,
       [](long p) { Set_stack_memref(At(p), 11); },
       [](long p) { return Get_stack_memref(At(p)) == 11; }},
      {"code", "Cannot access uninitialized reference.", false,
       [this](long p) { Set_stack_code(At(p), code_); },
       [this](long p) { return Get_stack_code(At(p)) == code_; }},
      {"type", "Cannot access uninitialized reference.", false,
       [this](long p) { Set_stack_type(At(p), type_); },
       [this](long p) { return Get_stack_type(At(p)) == type_; }},
      {"addr", "Cannot access uninitialized global reference.", false,
       [](long p) { Set_stack_addr(At(p), Handle_addr_to_addr(5, 6)); },
       [](long p) { return Equal_addrs(Get_stack_addr(At(p)), Handle_addr_to_addr(5, 6)); }},
  });
}

// The positions are now those of the current frame, and the messages carry the word "local". Code,
// type and addr share one text, so the message alone does not tell which of the three readers
// failed.
TEST_F(TypedAccessTest, LocalLocationsReadWhatTheyWroteAndRefuseOtherKinds) {
  Check({
      {"boolean", "Cannot access uninitialized local boolean.", true,
       [](long p) { Set_local_boolean(p, true); },
       [](long p) { return Get_local_boolean(p) == true; }},
      {"char", "Cannot access uninitialized local char.", true,
       [](long p) { Set_local_char(p, char(-1)); },
       [](long p) { return Get_local_char(p) == char(-1); }},
      {"byte", "Cannot access uninitialized local byte.", true,
       [](long p) { Set_local_byte(p, 200); },
       [](long p) { return Get_local_byte(p) == 200; }},
      {"short", "Cannot access uninitialized local short.", true,
       [](long p) { Set_local_short(p, -70000); },
       [](long p) { return Get_local_short(p) == -70000; }},
      {"integer", "Cannot access uninitialized local integer.", true,
       [](long p) { Set_local_integer(p, 123456); },
       [](long p) { return Get_local_integer(p) == 123456; }},
      {"long", "Cannot access uninitialized local long.", true,
       [](long p) { Set_local_long(p, INT32_MIN); },
       [](long p) { return Get_local_long(p) == INT32_MIN; }},
      {"scalar", "Cannot access uninitialized local scalar.", true,
       [](long p) { Set_local_scalar(p, 2.5f); },
       [](long p) { return Get_local_scalar(p) == 2.5f; }},
      {"double", "Cannot access uninitialized local double.", true,
       [](long p) { Set_local_double(p, -0.125); },
       [](long p) { return Get_local_double(p) == -0.125; }},
      {"complex", "Cannot access uninitialized local scalar.", true,
       [](long p) { Set_local_complex(p, std::complex<float>(1, -2)); },
       [](long p) { return Get_local_complex(p) == std::complex<float>(1, -2); }},
      {"vector", "Cannot access uninitialized local scalar.", true,
       [](long p) { Set_local_vector(p, vector_type{1, 2, 3}); },
       [](long p) { return Get_local_vector(p) == vector_type{1, 2, 3}; }},
      {"color", "Cannot access uninitialized local scalar.", true,
       [](long p) { Set_local_color(p, color_type{0.5f, 0.25f, 1}); },
       [](long p) { return Get_local_color(p) == color_type{0.5f, 0.25f, 1}; }},
      {"handle", "Cannot access uninitialized local handle.", false,
       [](long p) { Set_local_handle(p, 7); },
       [](long p) { return Get_local_handle(p) == 7; }},
      {"string", "Cannot access uninitialized local handle.", false,
       [this](long p) { Set_local_handle(p, text_), Set_local_string(p, "abc"); },
       [](long p) { return String_of([&](std::string* s) { Get_local_string(s, p); }) == "abc"; }},
      {"heap_index", "Cannot access uninitialized local heap index.", false,
       [](long p) { Set_local_heap_index(p, -3); },
       [](long p) { return Get_local_heap_index(p) == -3; }},
      {"stack_index", "Cannot access uninitialized local stack index.", false,
       [](long p) { Set_local_stack_index(p, 9); },
       [](long p) { return Get_local_stack_index(p) == 9; }},
      {"memref", "Cannot access uninitialized local memref.", false,
       [](long p) { Set_local_memref(p, 11); },
       [](long p) { return Get_local_memref(p) == 11; }},
      {"code", "Cannot access uninitialized local reference.", false,
       [this](long p) { Set_local_code(p, code_); },
       [this](long p) { return Get_local_code(p) == code_; }},
      {"type", "Cannot access uninitialized local reference.", false,
       [this](long p) { Set_local_type(p, type_); },
       [this](long p) { return Get_local_type(p) == type_; }},
      {"addr", "Cannot access uninitialized local reference.", false,
       [](long p) { Set_local_addr(p, Handle_addr_to_addr(5, 6)); },
       [](long p) { return Equal_addrs(Get_local_addr(p), Handle_addr_to_addr(5, 6)); }},
  });
}

// The wording does not follow the location's name throughout. Rows from boolean to color say
// "stack", handle, the two index rows, memref and addr say "global", and code and type say
// neither. Compare with the stack table before changing a text, since some messages are shared
// between the two.
TEST_F(TypedAccessTest, GlobalLocationsReadWhatTheyWroteAndRefuseOtherKinds) {
  Check({
      {"boolean", "Cannot access uninitialized stack boolean.", true,
       [](long p) { Set_global_boolean(Stack_index(p), true); },
       [](long p) { return Get_global_boolean(Stack_index(p)) == true; }},
      {"char", "Cannot access uninitialized stack char.", true,
       [](long p) { Set_global_char(Stack_index(p), char(-1)); },
       [](long p) { return Get_global_char(Stack_index(p)) == char(-1); }},
      {"byte", "Cannot access uninitialized stack byte.", true,
       [](long p) { Set_global_byte(Stack_index(p), 200); },
       [](long p) { return Get_global_byte(Stack_index(p)) == 200; }},
      {"short", "Cannot access uninitialized stack short.", true,
       [](long p) { Set_global_short(Stack_index(p), -70000); },
       [](long p) { return Get_global_short(Stack_index(p)) == -70000; }},
      {"integer", "Cannot access uninitialized stack integer.", true,
       [](long p) { Set_global_integer(Stack_index(p), 123456); },
       [](long p) { return Get_global_integer(Stack_index(p)) == 123456; }},
      {"long", "Cannot access uninitialized stack long.", true,
       [](long p) { Set_global_long(Stack_index(p), INT32_MIN); },
       [](long p) { return Get_global_long(Stack_index(p)) == INT32_MIN; }},
      {"scalar", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_global_scalar(Stack_index(p), 2.5f); },
       [](long p) { return Get_global_scalar(Stack_index(p)) == 2.5f; }},
      {"double", "Cannot access uninitialized stack double.", true,
       [](long p) { Set_global_double(Stack_index(p), -0.125); },
       [](long p) { return Get_global_double(Stack_index(p)) == -0.125; }},
      {"complex", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_global_complex(Stack_index(p), std::complex<float>(1, -2)); },
       [](long p) { return Get_global_complex(Stack_index(p)) == std::complex<float>(1, -2); }},
      {"vector", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_global_vector(Stack_index(p), vector_type{1, 2, 3}); },
       [](long p) { return Get_global_vector(Stack_index(p)) == vector_type{1, 2, 3}; }},
      {"color", "Cannot access uninitialized stack scalar.", true,
       [](long p) { Set_global_color(Stack_index(p), color_type{0.5f, 0.25f, 1}); },
       [](long p) { return Get_global_color(Stack_index(p)) == color_type{0.5f, 0.25f, 1}; }},
      {"handle", "Cannot access uninitialized global handle.", false,
       [](long p) { Set_global_handle(Stack_index(p), 7); },
       [](long p) { return Get_global_handle(Stack_index(p)) == 7; }},
      {"string", "Cannot access uninitialized global handle.", false,
       [this](long p) { Set_global_handle(Stack_index(p), text_), Set_global_string(Stack_index(p), "abc"); },
       [](long p) { return String_of([&](std::string* s) { Get_global_string(s, Stack_index(p)); })
           == "abc"; }},
      {"heap_index", "Cannot access uninitialized global heap index.", false,
       [](long p) { Set_global_heap_index(Stack_index(p), -3); },
       [](long p) { return Get_global_heap_index(Stack_index(p)) == -3; }},
      {"stack_index", "Cannot access uninitialized global stack index.", false,
       [](long p) { Set_global_stack_index(Stack_index(p), 9); },
       [](long p) { return Get_global_stack_index(Stack_index(p)) == 9; }},
      {"memref", "Cannot access uninitialized global memref.", false,
       [](long p) { Set_global_memref(Stack_index(p), 11); },
       [](long p) { return Get_global_memref(Stack_index(p)) == 11; }},
      {"code", "Cannot access uninitialized reference.", false,
       [this](long p) { Set_global_code(Stack_index(p), code_); },
       [this](long p) { return Get_global_code(Stack_index(p)) == code_; }},
      {"type", "Cannot access uninitialized reference.", false,
       [this](long p) { Set_global_type(Stack_index(p), type_); },
       [this](long p) { return Get_global_type(Stack_index(p)) == type_; }},
      {"addr", "Cannot access uninitialized global reference.", false,
       [](long p) { Set_global_addr(Stack_index(p), Handle_addr_to_addr(5, 6)); },
       [](long p) { return Equal_addrs(Get_global_addr(Stack_index(p)), Handle_addr_to_addr(5, 6)); }},
  });
}

// The messages end in "element" here, and the split between applet and internal errors falls at
// the same row as for the stack, local and global tables: values up to color are applet errors,
// handles and references are internal ones.
TEST_F(TypedAccessTest, HandleLocationsReadWhatTheyWroteAndRefuseOtherKinds) {
  Check({
      {"boolean", "Cannot access uninitialized boolean element.", true,
       [this](long p) { Set_handle_boolean(h_, p, true); },
       [this](long p) { return Get_handle_boolean(h_, p) == true; }},
      {"char", "Cannot access uninitialized char element.", true,
       [this](long p) { Set_handle_char(h_, p, char(-1)); },
       [this](long p) { return Get_handle_char(h_, p) == char(-1); }},
      {"byte", "Cannot access uninitialized byte element.", true,
       [this](long p) { Set_handle_byte(h_, p, 200); },
       [this](long p) { return Get_handle_byte(h_, p) == 200; }},
      {"short", "Cannot access uninitialized short element.", true,
       [this](long p) { Set_handle_short(h_, p, -70000); },
       [this](long p) { return Get_handle_short(h_, p) == -70000; }},
      {"integer", "Cannot access uninitialized integer element.", true,
       [this](long p) { Set_handle_integer(h_, p, 123456); },
       [this](long p) { return Get_handle_integer(h_, p) == 123456; }},
      {"long", "Cannot access uninitialized long element.", true,
       [this](long p) { Set_handle_long(h_, p, INT32_MIN); },
       [this](long p) { return Get_handle_long(h_, p) == INT32_MIN; }},
      {"scalar", "Cannot access uninitialized scalar element.", true,
       [this](long p) { Set_handle_scalar(h_, p, 2.5f); },
       [this](long p) { return Get_handle_scalar(h_, p) == 2.5f; }},
      {"double", "Cannot access uninitialized double element.", true,
       [this](long p) { Set_handle_double(h_, p, -0.125); },
       [this](long p) { return Get_handle_double(h_, p) == -0.125; }},
      {"complex", "Cannot access uninitialized scalar element.", true,
       [this](long p) { Set_handle_complex(h_, p, std::complex<float>(1, -2)); },
       [this](long p) { return Get_handle_complex(h_, p) == std::complex<float>(1, -2); }},
      {"vector", "Cannot access uninitialized scalar element.", true,
       [this](long p) { Set_handle_vector(h_, p, vector_type{1, 2, 3}); },
       [this](long p) { return Get_handle_vector(h_, p) == vector_type{1, 2, 3}; }},
      {"color", "Cannot access uninitialized scalar element.", true,
       [this](long p) { Set_handle_color(h_, p, color_type{0.5f, 0.25f, 1}); },
       [this](long p) { return Get_handle_color(h_, p) == color_type{0.5f, 0.25f, 1}; }},
      {"handle", "Cannot access uninitialized handle element.", false,
       [this](long p) { Set_handle_handle(h_, p, 7); },
       [this](long p) { return Get_handle_handle(h_, p) == 7; }},
      {"string", "Cannot access uninitialized handle element.", false,
       [this](long p) { Set_handle_handle(h_, p, text_), Set_handle_string(h_, p, "abc"); },
       [this](long p) { return String_of([&](std::string* s) { Get_handle_string(s, h_, p); }) == "abc"; }},
      {"heap_index", "Cannot access uninitialized heap index element.", false,
       [this](long p) { Set_handle_heap_index(h_, p, -3); },
       [this](long p) { return Get_handle_heap_index(h_, p) == -3; }},
      {"stack_index", "Cannot access uninitialized stack index element.", false,
       [this](long p) { Set_handle_stack_index(h_, p, 9); },
       [this](long p) { return Get_handle_stack_index(h_, p) == 9; }},
      {"memref", "Cannot access uninitialized memref element.", false,
       [this](long p) { Set_handle_memref(h_, p, 11); },
       [this](long p) { return Get_handle_memref(h_, p) == 11; }},
      {"code", "Cannot access uninitialized reference element.", false,
       [this](long p) { Set_handle_code(h_, p, code_); },
       [this](long p) { return Get_handle_code(h_, p) == code_; }},
      {"type", "Cannot access uninitialized reference element.", false,
       [this](long p) { Set_handle_type(h_, p, type_); },
       [this](long p) { return Get_handle_type(h_, p) == type_; }},
      {"addr", "Cannot access uninitialized reference element.", false,
       [this](long p) { Set_handle_addr(h_, p, Handle_addr_to_addr(5, 6)); },
       [this](long p) { return Equal_addrs(Get_handle_addr(h_, p), Handle_addr_to_addr(5, 6)); }},
  });
}

// Unlike at the other four locations, a wrong kind in a field is an internal error for the plain
// values too, so applet_error is false in the whole table. The memref row also differs: it first
// stores a record for memref 0, because Set_memref_memref refuses a field that does not hold a
// memref already.
TEST_F(TypedAccessTest, MemrefLocationsReadWhatTheyWroteAndRefuseOtherKinds) {
  Check({
      {"boolean", "Cannot access uninitialized boolean field.", false,
       [this](long p) { Set_memref_boolean(m_, p, true); },
       [this](long p) { return Get_memref_boolean(m_, p) == true; }},
      {"char", "Cannot access uninitialized char field.", false,
       [this](long p) { Set_memref_char(m_, p, char(-1)); },
       [this](long p) { return Get_memref_char(m_, p) == char(-1); }},
      {"byte", "Cannot access uninitialized byte field.", false,
       [this](long p) { Set_memref_byte(m_, p, 200); },
       [this](long p) { return Get_memref_byte(m_, p) == 200; }},
      {"short", "Cannot access uninitialized short field.", false,
       [this](long p) { Set_memref_short(m_, p, -70000); },
       [this](long p) { return Get_memref_short(m_, p) == -70000; }},
      {"integer", "Cannot access uninitialized integer field.", false,
       [this](long p) { Set_memref_integer(m_, p, 123456); },
       [this](long p) { return Get_memref_integer(m_, p) == 123456; }},
      {"long", "Cannot access uninitialized long field.", false,
       [this](long p) { Set_memref_long(m_, p, INT32_MIN); },
       [this](long p) { return Get_memref_long(m_, p) == INT32_MIN; }},
      {"scalar", "Cannot access uninitialized scalar field.", false,
       [this](long p) { Set_memref_scalar(m_, p, 2.5f); },
       [this](long p) { return Get_memref_scalar(m_, p) == 2.5f; }},
      {"double", "Cannot access uninitialized double field.", false,
       [this](long p) { Set_memref_double(m_, p, -0.125); },
       [this](long p) { return Get_memref_double(m_, p) == -0.125; }},
      {"complex", "Cannot access uninitialized scalar field.", false,
       [this](long p) { Set_memref_complex(m_, p, std::complex<float>(1, -2)); },
       [this](long p) { return Get_memref_complex(m_, p) == std::complex<float>(1, -2); }},
      {"vector", "Cannot access uninitialized scalar field.", false,
       [this](long p) { Set_memref_vector(m_, p, vector_type{1, 2, 3}); },
       [this](long p) { return Get_memref_vector(m_, p) == vector_type{1, 2, 3}; }},
      {"color", "Cannot access uninitialized scalar field.", false,
       [this](long p) { Set_memref_color(m_, p, color_type{0.5f, 0.25f, 1}); },
       [this](long p) { return Get_memref_color(m_, p) == color_type{0.5f, 0.25f, 1}; }},
      {"handle", "Cannot access uninitialized handle field.", false,
       [this](long p) { Set_memref_handle(m_, p, 7); },
       [this](long p) { return Get_memref_handle(m_, p) == 7; }},
      {"string", "Cannot access uninitialized handle field.", false,
       [this](long p) { Set_memref_handle(m_, p, text_), Set_memref_string(m_, p, "abc"); },
       [this](long p) { return String_of([&](std::string* s) { Get_memref_string(s, m_, p); }) == "abc"; }},
      {"heap_index", "Cannot access uninitialized heap index field.", false,
       [this](long p) { Set_memref_heap_index(m_, p, -3); },
       [this](long p) { return Get_memref_heap_index(m_, p) == -3; }},
      {"stack_index", "Cannot access uninitialized stack index field.", false,
       [this](long p) { Set_memref_stack_index(m_, p, 9); },
       [this](long p) { return Get_memref_stack_index(m_, p) == 9; }},
      {"memref", "Cannot access uninitialized memref field.", false,
       [this](long p) { Set_memref_data(m_, p, Memref_to_data(0)), Set_memref_memref(m_, p, 11); },
       [this](long p) { return Get_memref_memref(m_, p) == 11; }},
      {"code", "Cannot access uninitialized reference field.", false,
       [this](long p) { Set_memref_code(m_, p, code_); },
       [this](long p) { return Get_memref_code(m_, p) == code_; }},
      {"type", "Cannot access uninitialized reference field.", false,
       [this](long p) { Set_memref_type(m_, p, type_); },
       [this](long p) { return Get_memref_type(m_, p) == type_; }},
      {"addr", "Cannot access uninitialized reference field.", false,
       [this](long p) { Set_memref_addr(m_, p, Handle_addr_to_addr(5, 6)); },
       [this](long p) { return Equal_addrs(Get_memref_addr(m_, p), Handle_addr_to_addr(5, 6)); }},
  });
}
// Integers are written first, so that the error kind found at the end must come from the error
// writers and not from the state a new place starts in. Position 1 is used at all five locations
// without a clash, since At(1), local 1 and global 1 lie in different parts of the stack.
TEST_F(TypedAccessTest, ErrorWritersMakeEveryLocationUninitialised) {
  Set_stack_integer(At(1), 1);
  Set_local_integer(1, 1);
  Set_global_integer(1, 1);
  Set_handle_integer(h_, 1, 1);
  Set_memref_integer(m_, 1, 1);
  Set_stack_error(At(1));
  Set_local_error(1);
  Set_global_error(1);
  Set_handle_error(h_, 1);
  Set_memref_error(m_, 1);
  // The records are read with the untyped getters, which hand over the kind as it is stored. A
  // typed reader would only report an error here and could not show which kind is in the place.
  data_type data;
  // Get_stack takes the address through a pointer, and the temporary that At returns has no
  // address to pass, so it is kept in a variable.
  stack_addr_type first = At(1);
  Get_stack(&data, &first);
  EXPECT_EQ(data.kind, error_kind);
  Get_local_stack(&data, 1);
  EXPECT_EQ(data.kind, error_kind);
  Get_global_stack(&data, 1);
  EXPECT_EQ(data.kind, error_kind);
  Get_handle_data(h_, 1, &data);
  EXPECT_EQ(data.kind, error_kind);
  EXPECT_EQ(Get_memref_data(m_, 1).kind, error_kind);
}

// The word "uninitialized" in the messages covers two situations: a place that holds a value of
// another kind, here a scalar read as an integer, and a place with no value at all. Both give the
// same error for a given reader.
TEST_F(TypedAccessTest, TheCheckIsOfKindNotOfPresence) {
  Set_local_scalar(1, 1.0f);
  Expect_applet_error([] { Get_local_integer(1); }, "Cannot access uninitialized local integer.");
  Set_local_error(1);
  Expect_applet_error([] { Get_local_scalar(1); }, "Cannot access uninitialized local scalar.");
}

// A composite is a run of scalars that starts at the given position, so its parts can be read one
// by one. The vector at global 1 has its third part at 3, the complex at 4 has its imaginary part
// at 5, and the color at 4 ends at 6, the last position there is.
TEST_F(TypedAccessTest, CompositeValuesSpanTheFollowingLocations) {
  Set_global_vector(1, {1, 2, 3});
  EXPECT_EQ(Get_global_scalar(3), 3);
  Set_stack_complex(At(4), {5, 6});
  EXPECT_EQ(Get_stack_scalar(At(5)), 6);
  Set_handle_color(h_, 4, {0.1f, 0.2f, 0.3f});
  EXPECT_EQ(Get_handle_scalar(h_, 6), 0.3f);
  // The start position is valid in both of these writes and only the end is not: the complex
  // covers 6 and 7, the vector 5, 6 and 7, with room up to 6. A range check of the first position
  // alone would let them through.
  Expect_applet_error([this] { Set_handle_complex(h_, kRoom, {1, 2}); },
                      "Tried to set data outside of a handle's valid range.");
  Expect_applet_error([this] { Set_memref_vector(m_, kRoom - 1, {1, 2, 3}); },
                      "Tried to set data outside of a memref's valid range.");
}

TEST_F(TypedAccessTest, StoredAddressesTakeOneOrTwoRecords) {
  // Clearing matters for two later steps, which count on the record after a one-record value still
  // being of the error kind: the look at data[5] and the read of an address that has only its
  // handle.
  Clear();
  Set_local_addr(1, Handle_addr_to_addr(4, 9));
  data_type first, second;
  Get_local_stack(&first, 1);
  Get_local_stack(&second, 2);
  // The address of element 9 of handle 4 is split over two places: the handle at position 1 and
  // the element's index at position 2. Whoever stores such an address must leave the following
  // place free for it.
  EXPECT_EQ(first.kind, handle_kind);
  EXPECT_EQ(first.value.word, 4);
  EXPECT_EQ(second.kind, heap_index_kind);
  EXPECT_EQ(second.value.word, 9);
  EXPECT_TRUE(Equal_addrs(Get_local_addr(1), Handle_addr_to_addr(4, 9)));
  Set_memref_addr(m_, 3, Memref_addr_to_addr(2, 1));
  EXPECT_TRUE(Equal_addrs(Get_memref_addr(m_, 3), Memref_addr_to_addr(2, 1)));
  Set_handle_addr(h_, 5, Stack_index_to_addr(8));
  // The data array counts from 0 while positions count from 1, so data[5] is position 6, the one
  // after the stored address. It is still as Clear left it.
  EXPECT_EQ(handles[h_].data[5].kind, error_kind);  // a stack address takes one record
  EXPECT_TRUE(Equal_addrs(Get_handle_addr(h_, 5), Stack_index_to_addr(8)));
  // A heap-index address can be stored but not read back as an address.
  Set_local_addr(3, Heap_index_to_addr(2));
  // The writer accepts a heap index by itself, but the reader takes that kind only as the second
  // record after a handle, not as the start of an address.
  Expect_internal_error([] { Get_local_addr(3); }, "Cannot access uninitialized local reference.");
  // The element index of an address at a stack address is read as a global.
  Set_stack_handle(At(1), 4);
  // Only the handle is stored, and the next place was cleared, so the read gets past the first
  // record and fails on the second. That is why the text speaks of a heap index and not of a
  // reference.
  Expect_internal_error([] { Get_stack_addr(At(1)); }, "Cannot access uninitialized global heap index.");
  // The cast makes an address of a kind that the writer has no case for, which it has to report
  // and not store.
  addr_type unknown{addr_kind_type(9), 0, 0};
  Expect_bad_case([&] { Set_local_addr(5, unknown); });
}

// The typed writer for memrefs looks at the old content of the field before it stores, so on a
// cleared field it fails with the reader's message. The integer writer then succeeds on the very
// same field, which shows that the demand belongs to the memref writer and not to fields in
// general.
TEST_F(TypedAccessTest, StoringAMemrefIntoAFieldNeedsAMemrefThere) {
  Clear();
  Expect_internal_error([this] { Set_memref_memref(m_, 1, 3); }, "Cannot access uninitialized memref field.");
  Set_memref_integer(m_, 1, 3);  // other writers store whatever the field held
  EXPECT_EQ(Get_memref_integer(m_, 1), 3);
}

TEST_F(TypedAccessTest, StringsNeedAnArrayLargeEnough) {
  Clear();
  // The array has room for exactly the five letters of "hello", so that text fits to the last
  // element, while the seven letters of "toolong" run over the end and are reported with the
  // handle's range error.
  Set_local_handle(1, New_row_array(1, 5, 1));
  Set_local_string(1, "hello");
  EXPECT_EQ(String_of([](std::string* s) { Get_local_string(s, 1); }), "hello");
  Expect_applet_error([] { Set_local_string(1, "toolong"); },
                      "Tried to set data outside of a handle's valid range.");
  // Handle 0 stands for "none". A read through it ends without an error, whereas a write is
  // refused whatever the length of the text, because there is no array to write into.
  Set_local_handle(2, 0);
  EXPECT_EQ(String_of([](std::string* s) { Get_local_string(s, 2); }), "");
  Expect_applet_error([] { Set_local_string(2, ""); }, "Tried to use a object with value \"none\".");
}

}  // namespace
