// The frame state and the device layer over a fake device host: frame timing, the cursor, the keyboard
// snapshot and focus, the mouse buttons at frame ends, the clocks.
#include <cstdint>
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

// Every cursor request across the integer range: the shape kept for the next frame end and the host calls.
TEST_F(FrameStateTest, CursorShapesAcrossTheIntegerRange) {
  const struct {
    int32_t shape, kept;
    std::vector<std::string> calls;
  } cases[] = {
      {1, 1, {"show", "theme 1"}}, {2, 2, {"show", "theme 2"}}, {7, 7, {"show", "theme 7"}},
      {8, 8, {"show", "hide"}},    {9, 9, {"show", "theme 9"}}, {0, 1, {"show"}},
      {10, 1, {"show"}},           {-1, 1, {"show"}},           {INT32_MIN, 1, {"show"}},
      {INT32_MAX, 1, {"show"}},
  };
  for (const auto& c : cases) {
    Set_cursor(5);
    End_frame();
    devices_.cursor_calls.clear();
    Set_cursor(c.shape);
    EXPECT_EQ(s_NextCursor, c.kept) << c.shape;
    EXPECT_EQ(devices_.cursor_calls, c.calls) << c.shape;
    EXPECT_EQ(Get_current_cursor(), 5) << "applied at the frame end only";
    End_frame();
    EXPECT_EQ(Get_current_cursor(), c.kept) << c.shape;
  }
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

// Frame durations late in a long run, with and without a window: each is the time between its two frame
// ends to the microsecond of a float, however long the engine has run.
TEST_F(FrameStateTest, DurationsStayExactLateInLongRuns) {
  constexpr uint64_t kHour = 3600ull * 1000000ull;
  const struct {
    uint64_t run;    // microseconds since Init_devices at the first frame end
    uint64_t frame;  // microseconds to the second
    bool window;
  } cases[] = {
      {0, 1000, false},          {0, 16000, true},          {kHour, 16000, false},     {10 * kHour, 10000, true},
      {48 * kHour, 10000, false}, {48 * kHour, 1000, true},  {720 * kHour, 16000, false}, {720 * kHour, 0, true},
      {24 * kHour, 2500000, false}, {8760 * kHour, 40000, true},
  };
  const uint64_t start = devices_.microseconds;
  for (const auto& c : cases) {
    Set_video_window(c.window ? Open_current(100, 100) : 0);
    devices_.microseconds = start + c.run;
    End_frame();
    Frame_after(c.frame);
    float duration;
    Get_frame_duration(&duration);
    EXPECT_NEAR(duration, double(c.frame) / 1e6, 1e-6) << "after " << c.run / kHour << " h, window " << c.window;
    if (c.window) Close_video_window(Get_video_window());
  }
}

// The time of day against the calendar: from the time base on, the clock's microseconds since its zero give
// the local hour, minute and second with its milliseconds, in zones east and west of UTC.
TEST(DeviceTime, TheTimeOfDayFollowsTheCalendar) {
  OVFakeDeviceHost devices;
  devices.microseconds = 3000250;
  devices.date_time = 86400u * 20000u + 5u;  // the base of the first call, when this is it
  Set_device_host(&devices);
  uint32_t base;
  uint64_t base_useconds;
  OVGetTimeBase(&base, &base_useconds);
  const time_t midnight = (time_t(base) / 86400 + 2) * 86400;  // a UTC midnight after the base
  const struct {
    const char* zone;
    long offset;       // seconds east of UTC
    time_t when;       // calendar seconds
    uint32_t useconds;  // into that second
  } cases[] = {
      {"UTC0", 0, midnight, 0},
      {"UTC0", 0, midnight - 1, 999999},
      {"UTC0", 0, midnight + 12 * 3600 + 34 * 60 + 56, 789500},
      {"UTC0", 0, midnight + 59 * 86400 + 86399, 1000},
      {"XST-5:30", 19800, midnight - 19800, 0},
      {"XST-5:30", 19800, midnight + 3600, 250000},
      {"YST+10", -36000, midnight + 36000 - 1, 999000},
      {"ZST-14", 50400, midnight + 366 * 86400 + 7, 1},
  };
  for (const auto& c : cases) {
    ovtest::ScopedEnv tz("TZ", c.zone);
    tzset();
    devices.microseconds = uint64_t(c.when - time_t(base)) * 1000000u + c.useconds;
    float hours, minutes, seconds;
    Get_time(&hours, &minutes, &seconds);
    time_t local = c.when + c.offset;
    tm expected{};
    gmtime_r(&local, &expected);
    EXPECT_EQ(hours, float(expected.tm_hour)) << c.zone << " " << c.when;
    EXPECT_EQ(minutes, float(expected.tm_min)) << c.zone << " " << c.when;
    EXPECT_FLOAT_EQ(seconds, float(expected.tm_sec + (c.useconds / 1000) / 1000.0)) << c.zone << " " << c.when;
  }
  tzset();
  Set_device_host(nullptr);
}

}  // namespace
