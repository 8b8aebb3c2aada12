// Memrefs: slot allocation with its growth policy, checked access to fields, and destruction.
#include "interpreter/memrefs.h"

#include <functional>
#include <string>

#include "foundation/memory.h"
#include "interpreter/data_stack.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Expect_applet_error;
using runtimetest::Expect_internal_error;
using runtimetest::RuntimeTest;

// Some tests make allocations fail on purpose. TearDown switches that off before the base class
// cleans up, so that a failure still pending cannot reach the cleanup or a later test.
class MemrefsTest : public RuntimeTest {
 protected:
  void TearDown() override {
    Set_allocation_failures(0, 0);
    RuntimeTest::TearDown();
  }

  // Makes globals 1 .. count hold count new memrefs, so that collections keep them.
  void Fill_globals_with_objects(long count) {
    // The stack slots must exist before globals are set. Each memref is stored before the next is
    // made, as an unreferenced one could be collected on the way.
    Push_stack(count);
    for (long g = 1; g <= count; g++) Set_global_memref(g, New_memref(1));
  }
};

constexpr char kNone[] = "Tried to use a object with value \"none\".";

// Slot 0 stands for nil, so a table of 64 has 63 usable slots. The search starts at slot 2, hands
// out 2 to 63 and then wraps round to 1.
TEST_F(MemrefsTest, TheFirstMemrefIsSlotTwoAndSlotOneComesAfterTheWrap) {
  EXPECT_EQ(MaxMemrefs, 64);
  EXPECT_EQ(New_memref(1), 2);
  for (int32_t expected = 3; expected <= 63; expected++) ASSERT_EQ(New_memref(1), expected);
  EXPECT_EQ(New_memref(1), 1);
}

// With slots 1 to 63 all held by globals, a collection frees nothing and the table grows from 64
// to 134. The new memref gets slot 65, and slot 64 stays free (size 0) until 66 to 133 are used up
// and the search wraps.
TEST_F(MemrefsTest, AFullTableCollectsOnceThenGrowsLeavingItsOldEndForLater) {
  Fill_globals_with_objects(63);
  Push_stack(1);
  int32_t m = New_memref(1);
  EXPECT_EQ(m, 65);
  EXPECT_EQ(MaxMemrefs, 134);
  EXPECT_EQ(memrefs[64].size, 0);
  Set_global_memref(64, m);
  for (int32_t expected = 66; expected <= 133; expected++) {
    Push_stack(1);
    ASSERT_EQ(New_memref(1), expected);
    Set_global_memref(top_stack_index - 3, expected);
  }
  EXPECT_EQ(New_memref(1), 64);
}

// The new size is the old one plus a tenth, rounded down, plus 64: 64 + 6 + 64 = 134, 134 + 13 +
// 64 = 211, 211 + 21 + 64 = 296.
TEST_F(MemrefsTest, TheTableGrowsByATenthAndSixtyFour) {
  Fill_globals_with_objects(63);
  int32_t sizes[] = {134, 211, 296};
  long made = 63;
  for (int32_t size : sizes) {
    int32_t before = MaxMemrefs;
    // Every memref is kept in a global of its own, so no collection can make room and growth is
    // the only way on.
    while (MaxMemrefs == before) {
      Push_stack(1);
      Set_global_memref(++made, New_memref(1));
    }
    EXPECT_EQ(MaxMemrefs, size);
  }
}

TEST_F(MemrefsTest, NewMemrefsHaveUninitialisedFieldsAndEmptyStructsGetOne) {
  int32_t m = New_memref(3);
  EXPECT_EQ(Get_memref_size(m), 3);
  for (long i = 1; i <= 3; i++) EXPECT_EQ(Get_memref_data(m, i).kind, error_kind);
  // Size 0 marks a free slot, so a memref without fields is given one; otherwise its slot would be
  // handed out again.
  int32_t empty = New_memref(0);
  EXPECT_EQ(Get_memref_size(empty), 1);
  EXPECT_NE(New_memref(1), empty);  // its slot is in use
  Expect_internal_error([] { New_memref(-1); }, "Cannot make a memref of -1 fields.");
}

TEST_F(MemrefsTest, AccessorsCheckNilOutOfTableFreeSlotsAndFieldRanges) {
  int32_t m = New_memref(2);
  int32_t freed = New_memref(1);
  // Deallocate_memref clears the variable it is given, so a copy is passed and freed keeps the
  // number of the slot that is now free.
  int32_t copy = freed;
  Deallocate_memref(&copy);
  EXPECT_EQ(copy, 0);
  data_type value = Integer_to_data(5);
  struct Case {
    const char* operation;
    std::function<void(int32_t)> call;
    std::string free;
  } cases[] = {
      {"Get_memref_size", [](int32_t x) { Get_memref_size(x); }, "Tried to get size of a free memref"},
      {"Resize_memref", [](int32_t x) { Resize_memref(x, 3); }, "Tried to resize a free memref"},
      {"Set_memref_data", [&](int32_t x) { Set_memref_data(x, 1, value); }, "Tried to set data of a free memref"},
      {"Get_memref_data", [](int32_t x) { Get_memref_data(x, 1); }, "Tried to get data of a free memref"},
  };
  // Nil is the program's own mistake and gives an applet error. A number outside the table, on
  // either side, or a freed slot is an internal error, and only the freed slot's message names the
  // operation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    Expect_applet_error([&] { c.call(0); }, kNone);
    Expect_internal_error([&] { c.call(MaxMemrefs); }, "Tried to use a free memref");
    Expect_internal_error([&] { c.call(-2); }, "Tried to use a free memref");
    Expect_internal_error([&] { c.call(freed); }, c.free);
  }
  // Fields are numbered from 1 and m has two, so 3 and 0 are the nearest numbers outside the
  // range.
  Expect_applet_error([&] { Set_memref_data(m, 3, value); },
                      "Tried to set data outside of a memref's valid range.");
  Expect_applet_error([&] { Get_memref_data(m, 0); }, "Tried to get data outside of a memref's valid range.");
  Set_memref_data(m, 2, value);
  EXPECT_EQ(Get_memref_data(m, 2).value.word, 5);
}

// Cloning hands back the same memref after checking it, and nil stays nil. Free_memref only sets
// the variable to 0, so the object is still there through m.
TEST_F(MemrefsTest, CloningChecksAndFreeingOnlyClearsTheVariable) {
  int32_t m = New_memref(1);
  EXPECT_EQ(Clone_memref(m), m);
  EXPECT_EQ(Clone_memref(0), 0);
  Expect_internal_error([] { Clone_memref(MaxMemrefs); }, "Tried to use an invalid memref");
  Expect_internal_error([] { Clone_memref(-1); }, "Tried to use an invalid memref");
  Expect_internal_error([] { Clone_memref(40); }, "Tried to clone a free memref");
  int32_t variable = m;
  Free_memref(&variable);
  EXPECT_EQ(variable, 0);
  EXPECT_EQ(Get_memref_size(m), 1);
}

// Slot 30 lies inside the table but was never handed out, so it is reported as free, whereas
// MaxMemrefs is the first number outside.
TEST_F(MemrefsTest, DeallocationChecksItsMemref) {
  int32_t nil = 0, outside = MaxMemrefs, free_slot = 30;
  Expect_applet_error([&] { Deallocate_memref(&nil); }, kNone);
  Expect_internal_error([&] { Deallocate_memref(&outside); }, "Tried to use an invalid memref");
  Expect_internal_error([&] { Deallocate_memref(&free_slot); }, "Tried to free a free memref");
}

TEST_F(MemrefsTest, ResizingKeepsFieldsAndClearsNewOnes) {
  int32_t m = New_memref(1);
  Set_memref_integer(m, 1, 9);
  Resize_memref(m, 4);
  EXPECT_EQ(Get_memref_size(m), 4);
  EXPECT_EQ(Get_memref_integer(m, 1), 9);
  EXPECT_EQ(Get_memref_data(m, 4).kind, error_kind);
  // The failure is armed inside the lambda, right before the resize, so that it strikes the resize
  // and no earlier allocation.
  Expect_applet_error([&] { Set_allocation_failures(0, 1), Resize_memref(m, 50); }, "Out of memory.");
}

// The table must be full first, because only then does New_memref have to allocate a larger one.
// Failing to grow and failing to set up the table give different messages.
TEST_F(MemrefsTest, FailedTablesStopTheRun) {
  Fill_globals_with_objects(63);
  Expect_applet_error([] { Set_allocation_failures(0, 1), New_memref(1); }, "No more memrefs");
  Expect_applet_error([] { Set_allocation_failures(0, 1), Init_memrefs(); }, "Out of memrefs.");
  // The failed set-up is followed by one that succeeds, so that the teardown finds a working
  // table.
  Init_memrefs();
}

}  // namespace
