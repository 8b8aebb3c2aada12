// The frame state and the device layer over a fake device host: frame timing, the cursor, the keyboard
// snapshot and focus, the mouse buttons at frame ends, the clocks.
#include <ctime>

#include "../foundation/scoped_env.h"
#include "event_fixture.h"
#include "host/sound_output.h"

namespace {

using eventtest::EventTest;

class FrameStateTest : public EventTest {
 protected:
  // Ends a frame after the fake clock moved on by the given microseconds.
  void Frame_after(uint64_t microseconds) {
    devices_.microseconds += microseconds;
    End_frame();
  }
};

TEST_F(FrameStateTest, TheDurationIsTheTimeBetweenTwoFrameEnds) {
  Set_video_window(Open_current(100, 100));
  Frame_after(15000);
  Frame_after(40000);
  float duration;
  Get_frame_duration(&duration);
  EXPECT_NEAR(duration, 0.04, 0.001);
  Set_video_window(0);
  Get_frame_duration(&duration);
  EXPECT_EQ(duration, 0.0f) << "the tracker of no window was not timed";
}

TEST_F(FrameStateTest, WithoutAWindowTheNullTrackerIsTimed) {
  Frame_after(10000);
  Frame_after(40000);
  float duration;
  Get_frame_duration(&duration);
  EXPECT_NEAR(duration, 0.04, 0.001);
  EXPECT_EQ(GetCurrentTT(), &s_NullTimeTracker);
}

TEST_F(FrameStateTest, SecondsCountWholeMillisecondsSinceTheStart) {
  devices_.microseconds = 5000000;
  Init_devices();
  devices_.microseconds += 1234567;
  float seconds;
  Get_seconds(&seconds);
  EXPECT_FLOAT_EQ(seconds, 1.234f);
}

TEST_F(FrameStateTest, CursorRequestsAreShownAndAppliedAtTheFrameEnd) {
  Set_cursor(0);
  EXPECT_EQ(s_NextCursor, 1);
  EXPECT_EQ(devices_.cursor_calls, std::vector<std::string>{"show"});
  devices_.cursor_calls.clear();
  Set_cursor(8);
  EXPECT_EQ(s_NextCursor, 8);
  EXPECT_EQ(devices_.cursor_calls, (std::vector<std::string>{"show", "hide"}));
  EXPECT_EQ(Get_current_cursor(), 1);
  End_frame();
  EXPECT_EQ(Get_current_cursor(), 8);
  devices_.cursor_calls.clear();
  Set_cursor(2);
  EXPECT_EQ(devices_.cursor_calls, (std::vector<std::string>{"show", "theme 2"}));
}

TEST_F(FrameStateTest, ShiftIsDownOnlyWithTheFocus) {
  constexpr int32_t kMacShift = 56;
  devices_.Hold_key(kMacShift, true);
  EXPECT_FALSE(Key_down(1000)) << "no focus";
  Register_focus_event(true);
  EXPECT_FALSE(Key_down(1000)) << "one snapshot per frame";
  End_frame();
  EXPECT_TRUE(Key_down(1000));
  EXPECT_FALSE(Key_down(1001));
  devices_.Hold_key(kMacShift, false);
  devices_.Hold_key(0, true);  // the letter A
  End_frame();
  EXPECT_FALSE(Key_down(1000));
  EXPECT_TRUE(Key_down(1));
  EXPECT_FALSE(Key_down(0));
  EXPECT_FALSE(Key_down(96));
  Register_focus_event(false);
  End_frame();
  EXPECT_FALSE(Key_down(1));
}

TEST_F(FrameStateTest, ButtonsAreSampledAtFrameEnds) {
  EXPECT_FALSE(Mouse_down(0));
  EXPECT_FALSE(Mouse_down(4));
  s_bButton[0] = true;
  s_bButton[0] = false;
  End_frame();
  EXPECT_FALSE(Mouse_down(1)) << "pressed and released between two frame ends";
  s_bButton[2] = true;
  EXPECT_FALSE(Mouse_down(3)) << "not before the frame end";
  End_frame();
  EXPECT_TRUE(Mouse_down(3));
  EXPECT_FALSE(Mouse_down(4));
}

TEST_F(FrameStateTest, TheFrameEndReleasesTheQueuesAndSamplesTheMouse) {
  Enqueue_key_event(1, 6, 0);
  devices_.mouse_x = 12;
  devices_.mouse_y = 34;
  End_frame();
  bool shift, option, control;
  EXPECT_EQ(Get_key(&shift, &option, &control), 6);
  float x, y;
  Get_mouse(&x, &y);
  EXPECT_EQ(x, 12.0f);
  EXPECT_EQ(y, 34.0f);
}

TEST_F(FrameStateTest, TheFrameEndMakesEventsReadableThenUpdatesTheSoundsOnce) {
  auto sink = std::make_unique<CaptureSink>(44100);
  std::vector<std::string> keys_seen_by_sound;
  sink->on_frame_update = [&] { keys_seen_by_sound.push_back(Next_key()); };
  Init_sound_output(std::move(sink));
  Enqueue_key_event(1, 7, 0);
  End_frame();
  Init_sound_output(nullptr);
  EXPECT_EQ(keys_seen_by_sound, std::vector<std::string>{"7 000"});
}

TEST(DeviceTime, JustAfterMidnightTheHourIs0) {
  ovtest::ScopedEnv tz("TZ", "UTC");
  tzset();
  OVFakeDeviceHost devices;
  devices.microseconds = 3000250;
  devices.date_time = 86400u * 20000u + 5u;  // 00:00:05
  Set_device_host(&devices);
  float hours, minutes, seconds;
  Get_time(&hours, &minutes, &seconds);
  Set_device_host(nullptr);
  EXPECT_EQ(hours, 0.0f);
  EXPECT_EQ(minutes, 0.0f);
  EXPECT_FLOAT_EQ(seconds, 5.0f);
}

}  // namespace
