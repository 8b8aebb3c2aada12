// Array handles: slot allocation and growth, reference counts, checked access, copies and swaps.
#include "interpreter/handles.h"

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/memory.h"
#include "interpreter/data_stack.h"
#include "interpreter/typed_access.h"
#include "program/addrs.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Expect_applet_error;
using runtimetest::Expect_internal_error;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// Exercises reference-counted arrays kept in a growable table and named by slot number, with 0
// standing for none. Tests create arrays, store entries through the typed setters, then check the
// effect both through the checked accessors and directly in the global tables `handles` and
// `memrefs`. A stored handle hands its reference to the entry, so a test that wants to keep its
// own must clone first. Freed slots stay inspectable, because freeing leaves the caller's number
// unchanged and sets the slot's size to 0.
class HandlesTest : public RuntimeTest {
 protected:
  void TearDown() override {
    // Turns off simulated allocation failures before the base class tears down, so a failure armed
    // by a test cannot reach the cleanup or the next test.
    Set_allocation_failures(0, 0);
    RuntimeTest::TearDown();
  }
};

constexpr char kNone[] = "Tried to use a object with value \"none\".";

// Returns the raw word of entry i, counted from 1, without looking at its kind, so it suits
// entries known to hold integers.
int32_t Entry_word(int32_t h, long i) {
  data_type data;
  Get_handle_data(h, i, &data);
  return data.value.word;
}

TEST_F(HandlesTest, SlotsFillInOrderThenOneCollectionThenTheTableDoubles) {
  // Slot 0 is never handed out, so a table of 64 slots holds 63 arrays and this loop fills it
  // exactly.
  for (int32_t expected = 1; expected <= 63; expected++) ASSERT_EQ(New_handle(1), expected);
  EXPECT_EQ(MaxHandles, 64);
  // An unreachable object found by the collection of the 64th allocation is destroyed then.
  int32_t garbage = New_memref(1);
  // Slots 1 to 63 are all referenced, so the collection gains no array slot and the table has to
  // double; 64 is the first slot of the new half.
  EXPECT_EQ(New_handle(2), 64);
  EXPECT_EQ(MaxHandles, 128);
  EXPECT_EQ(memrefs[garbage].size, 0);
  EXPECT_EQ(Get_handle_size(64), 2);
  EXPECT_EQ(Get_handle_size(63), 1);  // the old slots survive the reallocation
  EXPECT_EQ(New_handle(1), 65);
}

TEST_F(HandlesTest, AFreedSlotIsTakenOnlyWhenTheCircularSearchComesBack) {
  for (int i = 1; i <= 10; i++) New_handle(1);
  int32_t five = 5;
  Free_handle(&five);
  EXPECT_EQ(five, 5);  // the caller's number is left alone
  // The search goes on from the last slot handed out, so it gives 11 although 5 is free. It
  // reaches 5 only after passing 63, and the table need not grow.
  EXPECT_EQ(New_handle(1), 11);
  for (int32_t expected = 12; expected <= 63; expected++) ASSERT_EQ(New_handle(1), expected);
  EXPECT_EQ(New_handle(1), 5);
  EXPECT_EQ(MaxHandles, 64);
}

TEST_F(HandlesTest, TheLastOfSeveralReferencesFreesTheData) {
  int32_t h = New_handle(3);
  EXPECT_EQ(Handle_ref_count(h), 1);
  EXPECT_EQ(Clone_handle(h), h);
  EXPECT_EQ(Clone_handle(h), h);
  EXPECT_EQ(Handle_ref_count(h), 3);
  // Since `h` keeps its number, the same variable can release all three references: the count goes
  // 3, 2, 1, and the data disappears only with the last.
  Free_handle(&h);
  Free_handle(&h);
  EXPECT_NE(handles[h].data, nullptr);
  Free_handle(&h);
  EXPECT_EQ(handles[h].data, nullptr);
  EXPECT_EQ(handles[h].size, 0);
  EXPECT_EQ(Handle_ref_count(h), 0);
  // Cloning none simply gives none, whereas freeing none is an error of the applet.
  EXPECT_EQ(Clone_handle(0), 0);
  int32_t nil = 0;
  Expect_applet_error([&] { Free_handle(&nil); }, kNone);
}

// A count raised by references that were dropped without a release stops at its limit: it never wraps to
// a negative count or to 0, which would free the array while references to it remain.
TEST_F(HandlesTest, ACountAtItsLimitRefusesAnotherReference) {
  int32_t h = New_handle(1);
  // Writes the count directly, since reaching the limit by cloning would take about two billion
  // calls.
  handles[h].ref_count = INT32_MAX - 1;
  EXPECT_EQ(Clone_handle(h), h);
  EXPECT_EQ(Handle_ref_count(h), INT32_MAX);
  Expect_applet_error([&] { Clone_handle(h); }, "Too many references to an array.");
  EXPECT_EQ(Handle_ref_count(h), INT32_MAX);
  Free_handle(&h);
  EXPECT_EQ(Handle_ref_count(h), INT32_MAX - 1);
  // Brings the count back in line with the single reference that really exists.
  handles[h].ref_count = 1;
}

TEST_F(HandlesTest, TheLastReferenceReleasesTheHandlesItsEntriesHold) {
  int32_t inner = New_handle(1);
  int32_t innermost = New_handle(1);
  Set_handle_handle(inner, 1, innermost);  // inner owns innermost's reference
  int32_t shared = New_handle(1);          // also held by the test
  int32_t addressed = New_handle(2);       // held by a stored address
  int32_t object = New_memref(1);
  int32_t outer = New_handle(7);
  Set_handle_handle(outer, 1, inner);
  // Cloning raises the count to 2, one for the test and one for the entry, so releasing `outer`
  // must bring it back to 1 and not to 0.
  Set_handle_handle(outer, 2, Clone_handle(shared));
  Set_handle_addr(outer, 3, Handle_addr_to_addr(addressed, 2));  // entries 3 and 4
  Set_handle_handle(outer, 5, 0);
  Set_handle_memref(outer, 6, object);
  // Stores the same number as a plain integer. A release that went by the word and ignored the
  // entry's kind would drop `shared` once too often.
  Set_handle_integer(outer, 7, shared);  // a number in a record of another kind holds nothing
  int32_t second = Clone_handle(outer);
  Free_handle(&second);
  EXPECT_EQ(Handle_ref_count(inner), 1);  // outer is still alive
  Free_handle(&outer);
  for (int32_t gone : {outer, inner, innermost, addressed}) EXPECT_EQ(handles[gone].size, 0) << gone;
  EXPECT_EQ(Handle_ref_count(shared), 1);
  EXPECT_EQ(memrefs[object].size, 1);  // objects are left to the collector
}

TEST_F(HandlesTest, ALongChainOfNestedArraysIsReleasedWithoutRecursion) {
  // Long enough that a release using one call frame per nested array would risk exhausting the
  // thread's stack.
  const int kLength = 300000;
  int32_t head = 0;
  for (int i = 0; i < kLength; i++) {
    int32_t h = New_handle(1);
    Set_handle_handle(h, 1, head);  // each array owns the reference of the one before
    head = h;
  }
  Free_handle(&head);
  int32_t live = 0;
  for (int32_t h = 1; h < MaxHandles; h++) live += handles[h].size != 0 ? 1 : 0;
  EXPECT_EQ(live, 0);
}

TEST_F(HandlesTest, FreeingAFreeHandleIsAnInternalError) {
  int32_t h = New_handle(1);
  int32_t copy = h;
  Free_handle(&copy);
  // `h` still holds the old number after the release through `copy`, so this is a second free of
  // the same slot; the count must stay at 0 and not go negative.
  Expect_internal_error([&] { Free_handle(&h); }, "Tried to free a free handle");
  EXPECT_EQ(Handle_ref_count(h), 0);
  EXPECT_EQ(handles[h].size, 0);
}

// Entries that move to another handle take their references along, and entries overwritten or cut off
// release theirs, so every reference is released exactly once.
TEST_F(HandlesTest, EntriesThatMoveOrGoTakeTheirReferencesAlong) {
  int32_t moved = New_handle(1);
  int32_t overwritten = New_handle(1);
  int32_t from = New_handle(2);
  int32_t to = New_handle(2);
  Set_handle_handle(from, 1, moved);
  Set_handle_handle(to, 1, overwritten);
  // The arguments are source, target, first entry and count, and the entries keep their positions.
  // The source entry is cleared, so freeing `from` later does not release `moved` a second time.
  Copy_handle_data_range(from, to, 1, 1);
  EXPECT_EQ(Get_handle_handle(to, 1), moved);
  EXPECT_EQ(handles[from].data[0].kind, error_kind);
  EXPECT_EQ(handles[overwritten].size, 0);
  Copy_handle_data_range(to, to, 1, 2);  // onto itself: nothing moves
  EXPECT_EQ(Get_handle_handle(to, 1), moved);
  Free_handle(&from);
  EXPECT_EQ(Handle_ref_count(moved), 1);
  int32_t cut = New_handle(1);
  Set_handle_handle(to, 2, cut);
  Resize_handle(to, 1);
  EXPECT_EQ(handles[cut].size, 0);
  EXPECT_EQ(Handle_ref_count(moved), 1);
  Free_handle(&to);
  EXPECT_EQ(handles[moved].size, 0);
}

TEST_F(HandlesTest, NewEntriesAreUninitialisedAndEntriesAreNumberedFromOne) {
  int32_t h = New_handle(3);
  data_type data;
  for (long i = 1; i <= 3; i++) {
    Get_handle_data(h, i, &data);
    EXPECT_EQ(data.kind, error_kind);
  }
  data_type value = Integer_to_data(42);
  Set_handle_data(h, 3, &value);
  EXPECT_EQ(handles[h].data[2].value.word, 42);
  Expect_applet_error([&] { Get_handle_data(h, 4, &data); },
                      "Tried to get data outside of a handle's valid range.");
  Expect_applet_error([&] { Get_handle_data(h, 0, &data); },
                      "Tried to get data outside of a handle's valid range.");
  Expect_applet_error([&] { Set_handle_data(h, 4, &value); },
                      "Tried to set data outside of a handle's valid range.");
  // A size of 0 is how a freed slot looks, so a live array needs at least one entry.
  Expect_internal_error([] { New_handle(0); }, "Cannot make a handle of 0 entries.");
}

TEST_F(HandlesTest, EveryAccessorChecksNilOutOfTableAndFreeHandlesInOrder) {
  int32_t freed = New_handle(1);
  int32_t copy = freed;
  Free_handle(&copy);
  // A valid partner for the operations on two handles, so that only the handle under test can
  // cause the error.
  int32_t live = New_handle(1);
  data_type data = Integer_to_data(1);
  // Each row holds an operation and the messages expected for a number outside the table and for a
  // freed slot.
  struct Case {
    const char* operation;
    std::function<void(int32_t)> call;
    std::string out_of_table, free;
  } cases[] = {
      {"Get_handle_size", [](int32_t h) { Get_handle_size(h); }, "Tried to use a free handle",
       "Tried to get size of a free handle"},
      {"Resize_handle", [](int32_t h) { Resize_handle(h, 2); }, "Tried to use a free handle",
       "Tried to resize a free handle"},
      {"Set_handle_data", [&](int32_t h) { Set_handle_data(h, 1, &data); }, "Tried to use a free handle",
       "Tried to set data of a free handle"},
      {"Get_handle_data", [&](int32_t h) { Get_handle_data(h, 1, &data); }, "Tried to use a free handle",
       "Tried to get data for a free handle"},
      {"Clone_handle", [](int32_t h) { Clone_handle(h); }, "Tried to use an invalid handle",
       "Tried to use a free handle"},
      {"Copy_handle_data_range from", [&](int32_t h) { Copy_handle_data_range(h, live, 1, 1); },
       "Tried to use a free handle", "Tried to use a free handle"},
      {"Copy_handle_data_range to", [&](int32_t h) { Copy_handle_data_range(live, h, 1, 1); },
       "Tried to use a free handle", "Tried to use a free handle"},
      {"Swap_handles", [&](int32_t h) { Swap_handles(live, h); }, "Tried to use a free handle",
       "Tried to use a free handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Clone_handle is left out because it accepts none and returns it.
    if (std::string(c.operation) != "Clone_handle") Expect_applet_error([&] { c.call(0); }, kNone);
    // MaxHandles is the first number past the end of the table, and -1 below tests the other side.
    Expect_internal_error([&] { c.call(MaxHandles); }, c.out_of_table);
    Expect_internal_error([&] { c.call(-1); }, c.out_of_table);
    // The freed slot has size 0, so entry 1 is out of range as well; the expected message shows
    // that the free check comes before the range check.
    Expect_internal_error([&] { c.call(freed); }, c.free);
  }
  int32_t out_of_table = 64;
  Expect_internal_error([&] { Free_handle(&out_of_table); }, "Tried to use an invalid handle");
}

TEST_F(HandlesTest, ResizingKeepsEntriesAndClearsNewOnes) {
  int32_t h = New_handle(2);
  data_type value = Integer_to_data(7);
  Set_handle_data(h, 2, &value);
  Resize_handle(h, 5);
  EXPECT_EQ(Get_handle_size(h), 5);
  EXPECT_EQ(Entry_word(h, 2), 7);
  EXPECT_EQ(handles[h].data[4].kind, error_kind);
  Resize_handle(h, 1);
  EXPECT_EQ(Get_handle_size(h), 1);
  // The failure is armed inside the body, right before the call that must meet it. The array then
  // keeps its old size of 1.
  Expect_applet_error([&] { Set_allocation_failures(0, 1), Resize_handle(h, 100); }, "Out of memory.");
  EXPECT_EQ(Get_handle_size(h), 1);
}

TEST_F(HandlesTest, CopiesStayWithinBothHandlesAndSwapsExchangeContents) {
  int32_t a = New_handle(4);
  int32_t b = New_handle(3);
  for (long i = 1; i <= 4; i++) {
    data_type value = Integer_to_data(int32_t(10 * i));
    Set_handle_data(a, i, &value);
  }
  // Copies entries 2 and 3, the values 20 and 30, to the same positions in `b`; entry 1 of `b`
  // stays uninitialised.
  Copy_handle_data_range(a, b, 2, 2);
  EXPECT_EQ(Entry_word(b, 2), 20);
  EXPECT_EQ(Entry_word(b, 3), 30);
  EXPECT_EQ(handles[b].data[0].kind, error_kind);
  Copy_handle_data_range(a, b, 1, -3);  // a negative count copies nothing
  EXPECT_EQ(handles[b].data[0].kind, error_kind);
  // The first range covers entries 2 to 4, which fit `a` but run past the 3 entries of `b`; the
  // second starts below 1; the third names an entry that only `a` has.
  for (auto range : {std::pair{2, 3}, std::pair{0, 1}, std::pair{4, 1}}) {  // first entry, count
    Expect_applet_error([&] { Copy_handle_data_range(a, b, range.first, range.second); },
                        "Tried to copy handle data outside of valid range.");
  }
  // Gives the two slots different counts, 1 and 2, so that a swap that also exchanged the counts
  // would show.
  Clone_handle(b);
  Swap_handles(a, b);
  EXPECT_EQ(Get_handle_size(a), 3);
  EXPECT_EQ(Entry_word(a, 2), 20);
  EXPECT_EQ(Entry_word(b, 1), 10);
  EXPECT_EQ(Handle_ref_count(a), 1);  // counts stay with their slots
  EXPECT_EQ(Handle_ref_count(b), 2);
}

TEST_F(HandlesTest, FailedTablesStopTheRun) {
  // Fills the table, so the next New_handle has to enlarge it and meets the failed allocation
  // there.
  for (int i = 1; i <= 63; i++) New_handle(1);
  Push_stack(1);
  // The failures are set inside each body, after the test's own allocations.
  Expect_applet_error([] { Set_allocation_failures(0, 1), New_handle(1); }, "No more handles");
  Expect_applet_error([] { Set_allocation_failures(0, 1), Init_handles(); }, "Out of handles.");
  // Starts with an empty table again, so that the next failure hits the allocation of the array's
  // entries and not the growth of the table.
  Init_handles();
  runtimetest::Outcome outcome = Outcome_of([] { Set_allocation_failures(0, 1), New_handle(4); });
  EXPECT_EQ(outcome.ending, Ending::other_error);  // out of memory, type 8
}

}  // namespace
