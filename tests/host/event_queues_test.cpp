// The input event queues: overflow, what each frame sees, clicks by button, re-reading, caps lock, the
// merge of kinds, and the queue of no window.
#include <optional>
#include <string>

#include "event_fixture.h"

namespace {

using eventtest::EventTest;

// Adds no state of its own. The fixture leaves no video window selected, so a test that uses
// clicks must open and select one first, while key and wheel tests can run on the queue of no
// window.
class EventQueueTest : public EventTest {};

// Seventy keys go into a store of 64. Keys 1 to 63 keep their slots and each later key overwrites
// the last one, so 64 to 69 are lost and 70 remains.
TEST_F(EventQueueTest, AFullStoreKeepsTheFirst63AndTheNewest) {
  for (int key = 1; key <= 70; ++key) Enqueue_key_event(key, uint8_t(key), 0);
  End_frame_events();
  for (int key = 1; key <= 63; ++key) EXPECT_EQ(Next_key(), std::to_string(key) + " 000");
  EXPECT_EQ(Next_key(), "70 000");
  // An empty queue answers with code 0 and cleared modifiers, which is how a reader knows to stop.
  EXPECT_EQ(Next_key(), "0 000");
}

TEST_F(EventQueueTest, AKeyIsReadableInTheFrameAfterItArrivedUntilItIsRead) {
  Enqueue_key_event(1, 7, 0);
  EXPECT_EQ(Next_key(), "0 000") << "frame N";
  End_frame_events();
  // Key 8 arrives while key 7 is readable, and must not join the frame already being read.
  Enqueue_key_event(2, 8, 0);
  EXPECT_EQ(Next_key(), "7 000") << "frame N+1";
  EXPECT_EQ(Next_key(), "0 000") << "key 8 waits for the frame end";
  End_frame_events();
  EXPECT_EQ(Next_key(), "8 000") << "frame N+2: 7 is gone";
  // The reset rewinds past key 8, but nobody reads it again. The frame end still drops it, because
  // having been read once in the frame is enough.
  Reset_frame_events();
  End_frame_events();
  EXPECT_EQ(Next_key(), "0 000");
}

// Only reading marks a key for removal, so further frame ends neither drop nor reorder one that
// nobody took.
TEST_F(EventQueueTest, AnUnreadKeyStaysFirstFrameAfterFrame) {
  Enqueue_key_event(1, 9, 0);
  End_frame_events();
  End_frame_events();
  End_frame_events();
  EXPECT_EQ(Next_key(), "9 000");
}

TEST_F(EventQueueTest, ResetLetsTheFramesKeysBeReadAgainAndStillDropsThem) {
  Enqueue_key_event(1, 3, 0);
  Enqueue_key_event(2, 4, 0);
  End_frame_events();
  EXPECT_EQ(Next_key(), "3 000");
  EXPECT_EQ(Next_key(), "4 000");
  Reset_frame_events();
  EXPECT_EQ(Next_key(), "3 000");
  EXPECT_EQ(Next_key(), "4 000");
  End_frame_events();
  EXPECT_EQ(Next_key(), "0 000");
}

// Caps lock comes back as the shift flag, and only for letters: code 5 gives "5 100", while code
// 27 stays "27 000". Other modifiers pass through, so 26 with control reads as "26 101".
TEST_F(EventQueueTest, CapsLockShiftsLettersOnlyAndIsNotReported) {
  struct {
    uint8_t key, modifiers;
    const char* expected;
  } cases[] = {
      {5, kCapsLockModifier, "5 100"},                    // E
      {27, kCapsLockModifier, "27 000"},                  // the digit 1
      {26, kCapsLockModifier | kControlModifier, "26 101"},  // Z with control
      {27, kShiftModifier | kOptionModifier, "27 110"},
  };
  // All four keys carry the same time, so the reads below also rely on equal times keeping arrival
  // order.
  for (const auto& c : cases) Enqueue_key_event(1, c.key, c.modifiers);
  End_frame_events();
  for (const auto& c : cases) EXPECT_EQ(Next_key(), c.expected);
}

TEST_F(EventQueueTest, WheelTurnsAreReadInOrderWithTheirModifiers) {
  Enqueue_wheel_event(1, -3, kShiftModifier);
  End_frame_events();
  bool shift, option, control;
  EXPECT_EQ(Get_wheel(&shift, &option, &control), -3.0f);
  EXPECT_TRUE(shift);
  // With no turn left the call returns 0 and also overwrites the flags, so shift does not keep its
  // value from the previous read.
  EXPECT_EQ(Get_wheel(&shift, &option, &control), 0.0f);
  EXPECT_FALSE(shift);
}

TEST_F(EventQueueTest, AFilteredClickLeavesOtherButtonsForLater) {
  Set_video_window(Open_current(100, 100));
  int32_t window = Get_video_window();
  Enqueue_mouse_event(window, 1, kMousePress, 1, 10, 11, 0);
  Enqueue_mouse_event(window, 2, kMousePress, 2, 20, 21, 0);
  Enqueue_mouse_event(window, 3, kMouseRelease, 2, 30, 31, 0);
  End_frame_events();
  // The filter takes the oldest click of button 2 from behind the click of button 1. Filter 0 then
  // returns what is left, oldest first, and skips the one already taken.
  EXPECT_EQ(Next_click(2), "1 2 20 21");
  EXPECT_EQ(Next_click(0), "1 1 10 11");
  EXPECT_EQ(Next_click(0), "3 2 30 31");
  EXPECT_EQ(Next_click(0), "0 0 0 0");
  End_frame_events();
  EXPECT_EQ(Next_click(0), "0 0 0 0") << "read clicks are dropped at the frame end";
}

TEST_F(EventQueueTest, AClickTakenButNotRereadComesBackAfterReset) {
  Set_video_window(Open_current(100, 100));
  Enqueue_mouse_event(Get_video_window(), 1, kMousePress, 3, 5, 6, 0);
  End_frame_events();
  EXPECT_EQ(Next_click(0), "1 3 5 6");
  EXPECT_EQ(Next_click(0), "0 0 0 0");
  Reset_frame_events();
  // The reset rewinds clicks for every filter: one taken with filter 0 can be taken again by its
  // own button number.
  EXPECT_EQ(Next_click(3), "1 3 5 6");
}

// The kind the merge names for candidate times (none when the kind has no event).
TEST_F(EventQueueTest, TheMergeNamesTheEarliestKindWithItsTies) {
  using T = std::optional<double>;
  // Expected kinds are 0 none, 1 key, 2 mouse, 3 wheel. With two kinds present, the mouse wins its
  // ties and the key loses its own. With all three present, key or mouse is named only when
  // strictly earlier than both others, otherwise the wheel: times 1, 1, 2 give 3, although the
  // wheel is last.
  struct {
    T key, mouse, wheel;
    int32_t expected;
  } cases[] = {
      {{}, {}, {}, 0},
      {1, {}, {}, 1},
      {{}, 1, {}, 2},
      {{}, {}, 1, 3},
      {1, 2, {}, 1},
      {2, 1, {}, 2},
      {1, 1, {}, 2},  // mouse wins a tie with a key
      {1, {}, 2, 1},
      {2, {}, 1, 3},
      {1, {}, 1, 3},  // wheel wins a tie with a key
      {{}, 1, 2, 2},
      {{}, 2, 1, 3},
      {{}, 1, 1, 2},  // mouse wins a tie with a wheel
      {1, 2, 3, 1},
      {2, 1, 3, 2},
      {3, 2, 1, 3},
      {1, 1, 1, 3},  // a three-way tie
      {1, 1, 2, 3},  // key and mouse tie before the wheel
      {1, 2, 1, 3},
      {2, 1, 1, 3},  // mouse and wheel tie after the key
      {2, 1, 2, 2},
  };
  Set_video_window(Open_current(100, 100));
  for (const auto& c : cases) {
    WindowEventQueue& queue = *GetCurrentEQ();
    // Asking for the next kind consumes nothing, so unread events of one case would stay into the
    // next without a fresh queue.
    queue = WindowEventQueue();
    if (c.key) Enqueue_key_event(*c.key, 1, 0);
    if (c.mouse) Enqueue_mouse_event(Get_video_window(), *c.mouse, kMousePress, 1, 0, 0, 0);
    if (c.wheel) Enqueue_wheel_event(*c.wheel, 1, 0);
    End_frame_events();
    EXPECT_EQ(Get_next_event_kind(), c.expected)
        << c.key.value_or(-1) << " " << c.mouse.value_or(-1) << " " << c.wheel.value_or(-1);
  }
}

// Reads every readable event in the order the merge names their kinds: "k<code>", "m<button>", "w<delta>".
std::string Read_in_merged_order() {
  std::string order;
  bool shift, option, control;
  // Each pass must consume one event of the named kind, or the same kind would be named forever.
  for (int32_t kind; (kind = Get_next_event_kind()) != 0;) {
    if (kind == 1) order += "k" + std::to_string(Get_key(&shift, &option, &control)) + " ";
    if (kind == 2) {
      OVMouseAction action;
      int32_t button;
      float x, y;
      bool caps;
      Get_click(0, &action, &button, &x, &y, &shift, &option, &control, &caps);
      order += "m" + std::to_string(button) + " ";
    }
    if (kind == 3) order += "w" + std::to_string(int(Get_wheel(&shift, &option, &control))) + " ";
  }
  return order;
}

TEST_F(EventQueueTest, InterleavedKindsComeOutByTimeFrameByFrame) {
  Set_video_window(Open_current(100, 100));
  int32_t window = Get_video_window();
  // Times are mixed between the kinds but never fall within one kind. At time 6 the wheel is
  // already used up, so the tie is between mouse and key, and m3 comes before k12.
  struct {
    char kind;
    double time;
    int32_t value;
  } arrivals[] = {{'w', 3, 30}, {'k', 1, 10}, {'m', 2, 2}, {'k', 4, 11}, {'m', 6, 3}, {'w', 5, 31}, {'k', 6, 12}};
  for (const auto& a : arrivals) {
    if (a.kind == 'k') Enqueue_key_event(a.time, uint8_t(a.value), 0);
    if (a.kind == 'm') Enqueue_mouse_event(window, a.time, kMousePress, a.value, 0, 0, 0);
    if (a.kind == 'w') Enqueue_wheel_event(a.time, a.value, 0);
  }
  EXPECT_EQ(Read_in_merged_order(), "") << "nothing is readable in the frame of arrival";
  End_frame_events();
  // Its time of 0.5 is the earliest of all, yet the frame end decides what is readable, so it
  // waits and is read alone as k13.
  Enqueue_key_event(0.5, 13, 0);  // arrives during the frame, with an early time
  EXPECT_EQ(Read_in_merged_order(), "k10 m2 w30 k11 w31 m3 k12 ");
  Reset_frame_events();
  EXPECT_EQ(Read_in_merged_order(), "k10 m2 w30 k11 w31 m3 k12 ") << "a reset gives the frame again";
  End_frame_events();
  EXPECT_EQ(Read_in_merged_order(), "k13 ");
  End_frame_events();
  EXPECT_EQ(Read_in_merged_order(), "");
}

TEST_F(EventQueueTest, ClicksLeftByAFilterKeepTheirOrderAcrossFrames) {
  Set_video_window(Open_current(100, 100));
  int32_t window = Get_video_window();
  const int32_t buttons[] = {1, 2, 1, 3, 2, 1};
  // The x position repeats the index, so each expected string shows which click came back: button
  // 2 was pressed at 1 and 4.
  for (int32_t i = 0; i < 6; ++i) Enqueue_mouse_event(window, i, kMousePress, buttons[i], float(i), 0, 0);
  End_frame_events();
  EXPECT_EQ(Next_click(2), "1 2 1 0");
  EXPECT_EQ(Next_click(2), "1 2 4 0");
  EXPECT_EQ(Next_click(2), "0 0 0 0");
  // Drops the two clicks taken from the middle and closes the gaps without changing the order of
  // the other four.
  End_frame_events();
  const char* expected[] = {"1 1 0 0", "1 1 2 0", "1 3 3 0", "1 1 5 0", "0 0 0 0"};
  for (const char* click : expected) EXPECT_EQ(Next_click(0), click);
}

// Each kind's store keeps its 63 oldest events and the newest, whatever the other kinds hold.
TEST_F(EventQueueTest, EveryKindOverflowsOnItsOwn) {
  Set_video_window(Open_current(100, 100));
  int32_t window = Get_video_window();
  for (int32_t i = 1; i <= 100; ++i) {
    Enqueue_mouse_event(window, i, kMousePress, 1, float(i), 0, 0);
    Enqueue_wheel_event(i, i, 0);
    // Keys stop at exactly 64 to show that a full store loses nothing until one more event
    // arrives.
    if (i <= 64) Enqueue_key_event(i, uint8_t(i), 0);
  }
  End_frame_events();
  bool shift, option, control;
  for (int32_t i = 1; i <= 64; ++i) {
    // The 64th slot of the mouse and wheel stores was overwritten by each event from 65 on, so it
    // holds number 100.
    int32_t expected = i == 64 ? 100 : i;
    EXPECT_EQ(Next_click(0), "1 1 " + std::to_string(expected) + " 0");
    EXPECT_EQ(Get_wheel(&shift, &option, &control), float(expected));
    EXPECT_EQ(Next_key(), std::to_string(i) + " 000") << "a store of exactly 64 loses nothing";
  }
  EXPECT_EQ(Get_next_event_kind(), 0);
  End_frame_events();
  Enqueue_key_event(200, 65, 0);
  End_frame_events();
  EXPECT_EQ(Next_key(), "65 000") << "the frame end freed the store";
}

TEST_F(EventQueueTest, WithoutAWindowKeysReachTheNullQueueAndClicksAreDropped) {
  ASSERT_EQ(Get_video_window(), 0);
  Enqueue_key_event(1, 12, 0);
  Enqueue_mouse_event(0, 1, kMousePress, 1, 0, 0, 0);
  // No window is open in this test, so a click naming window 1 has no queue to go to, just like
  // one naming window 0.
  Enqueue_mouse_event(1, 1, kMousePress, 1, 0, 0, 0);
  End_frame_events();
  EXPECT_EQ(GetCurrentEQ(), &s_NullWindowQueue);
  EXPECT_EQ(Next_key(), "12 000");
  EXPECT_EQ(Get_next_event_kind(), 0);
  EXPECT_EQ(Next_click(0), "0 0 0 0");
}

TEST_F(EventQueueTest, OnlyTheCurrentWindowsQueueEndsItsFrame) {
  int32_t first = Open_current(100, 100);
  int32_t second = Open_current(100, 100);
  // Both open windows get their own copy of the key, and reading it in one leaves it in the other.
  Enqueue_key_event(1, 2, 0);
  Set_video_window(first);
  End_frame_events();
  EXPECT_EQ(Next_key(), "2 000");
  Set_video_window(second);
  EXPECT_EQ(Next_key(), "0 000") << "the second window's frame has not ended";
  End_frame_events();
  EXPECT_EQ(Next_key(), "2 000");
}

TEST_F(EventQueueTest, PostedEventsReachTheMainWindowsQueueInArrivalOrder) {
  Set_video_window(Open_current(100, 100));
  Post_key_event(1, 4, 0);
  Post_mouse_event(2, kMousePress, 1, 7, 8, 0);
  Post_wheel_event(3, 2, 0);
  // One frame end is enough to make posted events readable, the same as for events enqueued
  // directly.
  End_frame_events();
  EXPECT_EQ(Get_next_event_kind(), 1);
  EXPECT_EQ(Next_key(), "4 000");
  EXPECT_EQ(Get_next_event_kind(), 2);
  EXPECT_EQ(Next_click(0), "1 1 7 8");
  EXPECT_EQ(Get_next_event_kind(), 3);
}

}  // namespace
