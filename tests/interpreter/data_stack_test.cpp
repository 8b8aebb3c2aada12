// The data stack: growth and its limit, frames, and the three ways of naming an entry.
#include "interpreter/data_stack.h"

#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Expect_applet_error;
using runtimetest::Ending;
using runtimetest::Expect_internal_error;
using runtimetest::Outcome;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

using DataStackTest = RuntimeTest;

// Reads a local of the current frame as a plain word, so the checks below can compare numbers.
// Local l sits in entry base + 1 + l, because the frame's two links fill the first two entries:
// with base 1, local 1 is entry 3.
int32_t Local_value(long l) {
  data_type data;
  Get_local_stack(&data, l);
  return data.value.word;
}

// The top names the first free entry, so base 1 and top 3 mean two entries in use. Both are links
// of the global frame and name entry 1, the frame itself. The frame height leaves the links out
// and is therefore 0.
TEST_F(DataStackTest, AFreshStackHoldsOnlyTheGlobalFrame) {
  EXPECT_EQ(max_stack_index, 256);
  EXPECT_EQ(base_stack_index, 1);
  EXPECT_EQ(top_stack_index, 3);
  EXPECT_EQ(Stack_height(), 2);
  EXPECT_EQ(Stack_frame_height(), 0);
  EXPECT_EQ(stack[1].kind, stack_index_kind);
  EXPECT_EQ(stack[1].value.word, 1);
  EXPECT_EQ(stack[2].value.word, 1);
  EXPECT_EQ(max_stack_size, 0);
}

// The top must stay below the capacity. From top 3, 252 pushes bring it to 255, which still fits
// in 256; the next would make it 256, so the stack doubles first.
TEST_F(DataStackTest, The253rdPushDoublesTheStackAndKeepsEveryEntry) {
  for (int i = 0; i < 252; i++) Push_stack_data(Integer_to_data(i));
  EXPECT_EQ(max_stack_index, 256);
  EXPECT_EQ(top_stack_index, 255);
  Push_stack_data(Integer_to_data(252));
  EXPECT_EQ(max_stack_index, 512);
  // Growth must carry over what was pushed before it: local i + 1 still holds i, on both sides of
  // the doubling.
  for (int i = 0; i <= 252; i++) ASSERT_EQ(Local_value(i + 1), i);
  EXPECT_EQ(stack[1].value.word, 1);
}

// Capacity grows by doubling, so a limit of 32768 is reached exactly from 256. The first push
// leaves the top at 32003; 1000 more would need 33003 entries and thus a capacity beyond the
// limit.
TEST_F(DataStackTest, TheLimitStopsTheRunWithStackOverflow) {
  Set_max_stack_size(32768);
  Push_stack(32000);
  EXPECT_EQ(max_stack_index, 32768);
  Expect_applet_error([] { Push_stack(1000); }, "Stack overflow.");
  // Starts again from an empty stack, so that the second half meets the limit from exactly one
  // entry below it.
  Init_stacks();
  Set_max_stack_size(32768);
  Push_stack(32764);  // top 32767: the largest that fits
  EXPECT_EQ(max_stack_index, 32768);
  Expect_applet_error([] { Push_stack_data(Integer_to_data(1)); }, "Stack overflow.");
}

// With the top at 3, 70000 entries bring it to 70003. 65536 is too small for that, so the capacity
// becomes 131072.
TEST_F(DataStackTest, WithoutALimitTheStackGrowsOnAndPushesCheckTheirCount) {
  Push_stack(70000);
  EXPECT_EQ(max_stack_index, 131072);
  EXPECT_EQ(Stack_frame_height(), 70000);
  long top = top_stack_index;
  Push_stack(0);
  EXPECT_EQ(top_stack_index, top);
  Expect_internal_error([] { Push_stack(-1); }, "Cannot push a negative number of entries on to stack.");
}

// Builds three frames, at bases 1, 5 and 8, each with two links below its locals. Global indices
// skip the first two entries, so global g is entry g + 2.
TEST_F(DataStackTest, FramesLinkStaticallyAndDynamicallyAndCloseCleanly) {
  Push_stack(2);  // globals 1 and 2
  Set_local_stack(1, Integer_to_data(100));
  Set_local_stack(2, Integer_to_data(200));
  EXPECT_EQ(Local_index_to_global(2), 2);  // in the global frame local l is global l

  Push_stack_frame(Get_static_link());  // an outer method: base 5
  EXPECT_EQ(base_stack_index, 5);
  Push_stack(1);
  Set_local_stack(1, Integer_to_data(10));
  // Taken while the outer method's frame is current, this is that frame's base, 5. Passing it to
  // the next frame makes the outer method the enclosing one; the global frame's base here would
  // make the enclosing lookup below find 100, not 10.
  long outer = Get_static_link();
  Push_stack_frame(outer);  // a nested method: base 8
  Push_stack(2);
  Set_local_stack(1, Integer_to_data(20));
  EXPECT_EQ(Stack_frame_height(), 2);
  // Local 1 of the frame at base 8 is entry 10, and 10 - 2 gives global index 8.
  EXPECT_EQ(Local_index_to_global(1), 8);
  EXPECT_EQ(stack[8].kind, stack_index_kind);

  data_type data;
  // An address holds the local's number, then how many static links to follow, then how many
  // dynamic links. Here the caller is also the enclosing method, so both routes reach the same
  // entry, while two static links reach the global frame.
  stack_addr_type own{1, 0, 0}, caller{1, 0, 1}, enclosing{1, 1, 0}, global{2, 2, 0};
  Get_stack(&data, &own);
  EXPECT_EQ(data.value.word, 20);
  Get_stack(&data, &caller);
  EXPECT_EQ(data.value.word, 10);
  Get_stack(&data, &enclosing);
  EXPECT_EQ(data.value.word, 10);
  Get_stack(&data, &global);
  EXPECT_EQ(data.value.word, 200);
  EXPECT_EQ(Stack_addr_to_index(caller), 5);  // entry 7
  // Writing through the caller's address and reading by global index 5 shows that both name the
  // same entry.
  Set_stack(caller, Integer_to_data(11));
  Get_global_stack(&data, 5);
  EXPECT_EQ(data.value.word, 11);

  // Popping returns the base to the caller's through the dynamic link and lowers the top to the
  // popped frame's own base, 8.
  Pop_stack_frame();
  EXPECT_EQ(base_stack_index, 5);
  EXPECT_EQ(top_stack_index, 8);
  EXPECT_EQ(stack[8].kind, stack_index_kind);  // the static link stays
  for (long e = 9; e <= 11; e++) EXPECT_EQ(stack[e].kind, error_kind) << e;
  EXPECT_EQ(stack[10].value.word, 20);  // only the kind is cleared
  Pop_stack_frame();
  EXPECT_EQ(base_stack_index, 1);
  EXPECT_EQ(top_stack_index, 5);
}

// A frame opened in one step grows the stack, links and overflows as a frame opened then raised over its
// locals: from a fresh stack with the top at a given entry and a given limit (0 for none).
TEST_F(DataStackTest, AFrameOpenedWithItsLocalsMatchesOneOpenedThenRaised) {
  // What one way of opening a frame leaves behind. The links are kept as raw bits, so the whole
  // value is compared and not just the entry it names.
  struct snapshot {
    Ending ending;
    long capacity, base, top;
    uint64_t static_link, dynamic_link;
  };
  // The new frame ends with its top at top + 2 + locals, which must stay below the capacity. With
  // a limit of 512, 250 + 2 + 259 = 511 fits and 260 locals would make 512, which does not.
  struct frame_case {
    long top;
    long locals;
    long limit;
  } cases[] = {
      {20, 3, 0},        // fits
      {254, 1, 0},       // the links themselves need a larger stack
      {250, 10, 0},      // only the locals do
      {250, 1000, 0},    // several doublings
      {250, 0, 0},       // no locals
      {250, 259, 512},   // the largest that fits under the limit
      {250, 260, 512},   // one more overflows
      {254, 0, 256},     // the links overflow
  };
  for (const frame_case& c : cases) {
    snapshot results[2];
    // The first pass opens the frame and then raises it, the second does both in one call. Each
    // begins with fresh stacks and the same caller, so a difference can only come from the way of
    // opening.
    for (int in_one_step = 0; in_one_step < 2; in_one_step++) {
      Init_stacks();
      Set_max_stack_size(c.limit);
      Push_stack_frame(1);  // a caller's frame under the new one
      // The caller's frame has base 3 and top 5, so this push raises the top to exactly the entry
      // that the case asks for.
      Push_stack(c.top - top_stack_index);
      Outcome outcome = Outcome_of([&] {
        if (in_one_step) {
          Push_stack_frame_with(7, c.locals);
        } else {
          Push_stack_frame(7);
          Push_stack(c.locals);
        }
      });
      results[in_one_step] = {outcome.ending, max_stack_index, base_stack_index, top_stack_index,
                              stack[c.top].value.bits, stack[c.top + 1].value.bits};
    }
    SCOPED_TRACE(testing::Message() << "top " << c.top << ", locals " << c.locals << ", limit " << c.limit);
    EXPECT_EQ(results[1].ending, results[0].ending);
    // Capacity is compared even after an overflow: both ways must have grown the stack equally far
    // when the run stops.
    EXPECT_EQ(results[1].capacity, results[0].capacity);
    // After an overflow there is no finished frame, so its base, top and links are not compared.
    if (results[0].ending != Ending::returned) continue;
    EXPECT_EQ(results[1].base, c.top);
    EXPECT_EQ(results[1].top, c.top + 2 + c.locals);
    EXPECT_EQ(results[1].top, results[0].top);
    EXPECT_EQ(results[1].static_link, results[0].static_link);
    EXPECT_EQ(results[1].dynamic_link, results[0].dynamic_link);  // the caller's base and the frame's serial
  }
}

// The frame is opened with link 99, which lies beyond the top and names no frame. The lookup one
// level out can only find 7 once the link has been replaced by 1, the global frame's base.
TEST_F(DataStackTest, SetStaticLinkRedirectsNestedNames) {
  Push_stack(1);
  Set_local_stack(1, Integer_to_data(7));
  Push_stack_frame(99);
  Push_stack(1);
  Set_static_link(1);
  data_type data;
  stack_addr_type global{1, 1, 0};
  Get_stack(&data, &global);
  EXPECT_EQ(data.value.word, 7);
}

// The frame has base 5 and one local in entry 7, so the top is 8. Local 2 and global index 6 both
// name entry 8, the first one not in use, while local 0 and global index 0 would name a link.
TEST_F(DataStackTest, IndicesOutsideTheStackOrTheFrameEndTheRun) {
  Push_stack(2);
  Push_stack_frame(1);
  Push_stack(1);
  data_type data;
  Expect_internal_error([&] { Get_local_stack(&data, 2); }, "Tried to use local 2 outside of the current frame.");
  Expect_internal_error([&] { Set_local_stack(0, data); }, "Tried to use local 0 outside of the current frame.");
  Expect_internal_error([&] { Get_global_stack(&data, 6); }, "Tried to use stack index 6 outside of the stack.");
  Expect_internal_error([&] { Set_global_stack(0, data); }, "Tried to use stack index 0 outside of the stack.");
  Expect_internal_error([&] { Set_global_stack(-40, data); },
                        "Tried to use stack index -40 outside of the stack.");
  stack_addr_type too_far{2, 0, 0};
  Expect_internal_error([&] { Get_stack(&data, &too_far); }, "Tried to use local 2 outside of its frame.");
  stack_addr_type no_local{0, 0, 0};
  Expect_internal_error([&] { Set_stack(no_local, data); }, "Tried to use local 0 outside of its frame.");
  // A frame link overwritten with an entry beyond the stack is never followed.
  stack[base_stack_index] = Stack_index_to_data(1000);
  stack_addr_type enclosing{1, 1, 0};
  Expect_internal_error([&] { Get_stack(&data, &enclosing); }, "Tried to follow a broken frame link.");
  // The static link broken above matters only to name lookup; popping follows the dynamic link, so
  // that one is broken separately.
  stack[base_stack_index + 1] = Stack_index_to_data(-5);
  Expect_internal_error([] { Pop_stack_frame(); }, "Tried to follow a broken frame link.");
}

// The global frame's links name itself, so further levels change nothing and local 1 is still
// found. Counts of two billion would also show up a walk that took every step.
TEST_F(DataStackTest, LevelsBeyondTheGlobalFrameStayThere) {
  Push_stack(1);
  Set_local_stack(1, Integer_to_data(5));
  data_type data;
  stack_addr_type far{1, 2000000000, 2000000000};
  Get_stack(&data, &far);
  EXPECT_EQ(data.value.word, 5);
}

// Marking must cover both frames, not just the current one: the array is held by a global and the
// object by a local of the frame above it.
TEST_F(DataStackTest, TouchStackMarksHandlesAndMemrefsOfEveryFrame) {
  int32_t global_array = New_handle(1);
  int32_t local_object = New_memref(1);
  int32_t dead = New_handle(1);
  Push_stack(1);
  Set_local_stack(1, Handle_to_data(global_array));
  Push_stack_frame(1);
  Push_stack(2);
  Set_local_stack(1, Memref_to_data(local_object));
  stack[top_stack_index] = Handle_to_data(dead);  // beyond the top: not a root
  // All marks are cleared before the walk, so one that is set afterwards comes from Touch_stack.
  Untouch_handles();
  memrefs[local_object].touched = false;
  Touch_stack();
  EXPECT_TRUE(handles[global_array].touched);
  EXPECT_TRUE(memrefs[local_object].touched);
  EXPECT_FALSE(handles[dead].touched);
}

}  // namespace
