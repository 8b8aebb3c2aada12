// The system natives over the display windows, the event queues and the frame services: clicks, the mouse
// and the wheel in both coordinate kinds, URL and script requests, the cursor, window objects and drawing
// far outside a window.
#include <cstdint>
#include <ctime>
#include <string>

#include "../display/video_fixture.h"
#include "../interpreter/runtime_test_support.h"
#include "host/device_layer.h"
#include "host/frame_tracking.h"
#include "host/event_queues.h"
#include "host/script_messages.h"
#include "interpreter/console.h"
#include "interpreter/data_stack.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_names.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/exec_native_system.h"
#include "natives/native_exec.h"
#include "foundation/stack_mutex.h"
#include "program/applet_tags.h"
#include "render/display_windows.h"

namespace {

// Runs the system natives by row number against a display, a runtime and event queues that SetUp
// starts afresh. A test opens a frame, writes the parameters into its locals from 1 up, executes
// the row, and reads the answer from the operand stack and further results from the same locals.
// Events are queued first and the frame's events ended before a native asks for them. Windows are
// objects whose fields the natives fill and clear, and the runtime stops before the display is
// torn down.
class SystemNatives : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Init_display();
    runtimetest::Start_runtime();
    Init_exec_native();
    Init_native_system();
    Init_devices();
    g_AppletTagData.Reset();
    // The queue is global, so it is emptied at both ends; the tests count its entries from zero.
    g_ScriptCodeList.clear();
    Push_stack(8);
  }
  void TearDown() override {
    g_ScriptCodeList.clear();
    runtimetest::Stop_runtime();
    VideoTest::TearDown();
  }

  // Leaves the frame open, because natives write results into these locals and the caller reads
  // them before popping it.
  static void Open_frame(long locals) {
    Push_stack_frame(Get_static_link());
    Push_stack(locals);
  }

  // Calls "get_click" (row 106) of a coordinate kind with filter 0 in a frame of its ten locals.
  static int32_t Click(int32_t kind) {
    // The frame stays open on return, with the native's results in locals 3 to 10: an integer in
    // 3, the point in 4 to 6 and four flags in 7 to 10. The caller pops it, also when the native
    // stops the run.
    Open_frame(10);
    Set_local_integer(1, kind);
    Set_local_integer(2, 0);
    Exec_native_method(106);
    return Pop_integer_operand();
  }

  // A window object of the native class: fields 1 (its type) to 7.
  static int32_t New_window_object() { return New_memref(7); }

  // Calls "window new" (row 22) on an object.
  static void Window_new(int32_t window, int32_t width, int32_t height) {
    Open_frame(6);
    Set_local_memref(1, window);
    Set_local_handle(2, New_string("drawing"));
    Set_local_integer(3, width);
    Set_local_integer(4, height);
    // The center is half the size, so a 200 by 100 window has it at pixel (100, 50), which screen
    // coordinates then take as their origin.
    Set_local_integer(5, width / 2);
    Set_local_integer(6, height / 2);
    Exec_native_method(22);
    Pop_stack_frame();
  }

  // Calls a row whose only parameter is the window object.
  static void Window_call(int32_t row, int32_t window) {
    Open_frame(1);
    Set_local_memref(1, window);
    Exec_native_method(row);
    Pop_stack_frame();
  }
};

TEST_F(SystemNatives, TheHeadlessScreenIs1024By768) {
  Open_frame(0);
  Exec_native_method(20);
  EXPECT_EQ(Pop_integer_operand(), 1024);
  Exec_native_method(21);
  EXPECT_EQ(Pop_integer_operand(), 768);
}

TEST_F(SystemNatives, AClickWithNothingPendingAnswersZerosInEveryKind) {
  // With no click pending there is no point to convert, so even odd kinds answer zero; with one
  // pending, kind 4 is a bad case in a later test.
  for (int32_t kind : {0, 1, 2, 3, 7, -1}) {
    EXPECT_EQ(Click(kind), 0) << kind;
    EXPECT_EQ(Get_local_integer(3), 0);
    EXPECT_EQ(Get_local_vector(4), (vector_type{0, 0, 0}));
    for (long flag = 7; flag <= 10; flag++) EXPECT_FALSE(Get_local_boolean(flag));
    Pop_stack_frame();
  }
}

TEST_F(SystemNatives, ScreenClicksSpanMinusOneToOneOverTheWindow) {
  int32_t window = New_window_object();
  Window_new(window, 200, 100);
  Enqueue_mouse_event(1, 1.0, kMousePress, 1, 0.0f, 0.0f, kShiftModifier | kCapsLockModifier);
  Enqueue_mouse_event(1, 2.0, kMouseRelease, 1, 100.0f, 50.0f, 0);
  Enqueue_mouse_event(1, 3.0, kMousePress, 2, 100.0f, 50.0f, 0);
  End_frame_events();
  EXPECT_EQ(Click(2), kMousePress);
  // Pixel (0, 0) becomes ((0 - 100) / 100, (50 - 0) / 50) = (-1, 1): the vertical axis is turned,
  // so the top of the window is +1.
  EXPECT_EQ(Get_local_vector(4), (vector_type{-1, 1, 0}));
  EXPECT_EQ(Get_local_integer(3), 1);
  // The first press carried two modifiers, and two of the flags are set accordingly.
  EXPECT_TRUE(Get_local_boolean(7));
  EXPECT_FALSE(Get_local_boolean(8));
  EXPECT_TRUE(Get_local_boolean(10));
  Pop_stack_frame();
  EXPECT_EQ(Click(2), kMouseRelease);
  EXPECT_EQ(Get_local_vector(4), (vector_type{0, 0, 0}));
  Pop_stack_frame();
  // The same pixel (100, 50) that the screen kind turned into the origin comes back unchanged
  // here.
  EXPECT_EQ(Click(1), kMousePress) << "raster kind keeps pixels";
  EXPECT_EQ(Get_local_vector(4), (vector_type{100, 50, 0}));
  Pop_stack_frame();
  Window_call(23, window);
}

TEST_F(SystemNatives, AClickOfAnUnknownCoordinateKindIsAnImpossibleCase) {
  int32_t window = New_window_object();
  Window_new(window, 200, 100);
  Enqueue_mouse_event(1, 1.0, kMousePress, 1, 5.0f, 5.0f, 0);
  End_frame_events();
  runtimetest::Expect_bad_case([] { Click(4); });
  // Click had opened its frame before the native stopped, so the frame is still there to pop.
  Pop_stack_frame();
  Window_call(23, window);
}

TEST_F(SystemNatives, TheMouseComesInPixelsOrScreenCoordinates) {
  int32_t window = New_window_object();
  Window_new(window, 200, 100);
  // The position is set directly rather than through an event, so this native is tested apart from
  // the click queue.
  s_GlobalMouseX = 150;
  s_GlobalMouseY = 25;
  Open_frame(1);
  Set_local_integer(1, 1);
  Exec_native_method(29);
  EXPECT_EQ(Pop_vector_operand(), (vector_type{150, 25, 0}));
  Set_local_integer(1, 2);
  Exec_native_method(29);
  // Measured from the center: (150 - 100) / 100 = 0.5 across and (50 - 25) / 50 = 0.5 up.
  EXPECT_EQ(Pop_vector_operand(), (vector_type{0.5f, 0.5f, 0}));
  Set_local_integer(1, 9);
  runtimetest::Expect_bad_case([] { Exec_native_method(29); });
  Pop_stack_frame();
  Window_call(23, window);
}

TEST_F(SystemNatives, WheelTurnsAreWholeDeltasWithTheirModifiers) {
  Enqueue_wheel_event(1.0, -3, kControlModifier);
  End_frame_events();
  Open_frame(3);
  Exec_native_method(260);
  EXPECT_EQ(Pop_integer_operand(), -3);
  EXPECT_FALSE(Get_local_boolean(1));
  EXPECT_TRUE(Get_local_boolean(3));
  // A second call finds the queue empty. It has to clear the flags as well, or local 3 would still
  // show the modifier of the first turn.
  Exec_native_method(260);
  EXPECT_EQ(Pop_integer_operand(), 0);
  for (long flag = 1; flag <= 3; flag++) EXPECT_FALSE(Get_local_boolean(flag));
}

// Wheel deltas across the integer range keep their sign: the largest turn either way answers the integer
// nearest to it.
TEST_F(SystemNatives, WheelDeltasAtTheIntegerLimitsKeepTheirSign) {
  // Single-precision floats hold integers exactly up to 16777216 and are 128 apart just below
  // 2^31. INT32_MAX - 63 is 2^31 - 64, halfway between two of them; it rounds up to 2^31, which
  // has no int32_t, so the answer must be held at INT32_MAX and not wrap to a negative number.
  const struct {
    int32_t delta, answer;
  } cases[] = {{1, 1},
               {-1, -1},
               {120, 120},
               {16777216, 16777216},
               {-16777216, -16777216},
               {INT32_MAX, INT32_MAX},
               {INT32_MAX - 63, INT32_MAX},
               {INT32_MIN, INT32_MIN},
               {INT32_MIN + 1, INT32_MIN}};
  // The deltas are queued together and taken out one per call, so the loop below also checks that
  // they come out in the order they went in.
  for (const auto& c : cases) Enqueue_wheel_event(1.0, c.delta, 0);
  End_frame_events();
  Open_frame(3);
  for (const auto& c : cases) {
    Exec_native_method(260);
    EXPECT_EQ(Pop_integer_operand(), c.answer) << c.delta;
  }
}

TEST_F(SystemNatives, SetUrlQueuesTheUrlAndTargetAndNothingForAnEmptyUrl) {
  struct url_case_type {
    const char* url;
    const char* target;
  };
  // An empty target becomes "_self"; the empty URL adds no entry even with a target, so three
  // calls leave two entries.
  const url_case_type cases[] = {{"http://x.example/", ""}, {"http://y.example/", "_top"}, {"", "_top"}};
  for (const url_case_type& c : cases) {
    Open_frame(2);
    Set_local_handle(1, New_string(c.url));
    Set_local_handle(2, New_string(c.target));
    Exec_native_method(44);
    Pop_stack_frame();
  }
  ASSERT_EQ(g_ScriptCodeList.size(), 2u);
  EXPECT_EQ(g_ScriptCodeList[0].code, "orvantium_rpc_set_url");
  // The code string names the request, and the URL and target travel joined by a bar in the
  // language field.
  EXPECT_EQ(g_ScriptCodeList[0].language, "http://x.example/|_self");
  EXPECT_EQ(g_ScriptCodeList[1].language, "http://y.example/|_top");
}

TEST_F(SystemNatives, ScriptsAreQueuedInsideAndOutsideAFrame) {
  for (bool inside : {false, true}) {
    // The flag decides whether the guard takes g_Lock, so the second pass runs with it held; the
    // script must be queued either way.
    OVStackMutex frame(g_Lock, inside);
    Open_frame(2);
    Set_local_handle(1, New_string("go()"));
    Set_local_handle(2, New_string("javascript"));
    Exec_native_method(245);
    Pop_stack_frame();
  }
  ASSERT_EQ(g_ScriptCodeList.size(), 2u);
  EXPECT_EQ(g_ScriptCodeList[1].code, "go()");
  EXPECT_EQ(g_ScriptCodeList[1].language, "javascript");
}

TEST_F(SystemNatives, CursorZeroHidesTheCursor) {
  Open_frame(1);
  Set_local_integer(1, 0);
  Exec_native_method(104);
  // The applet's cursor numbers are translated, not stored: 0 becomes 8 here and 12 becomes 1
  // below.
  EXPECT_EQ(s_NextCursor, 8);
  Set_local_integer(1, 12);
  Exec_native_method(104);
  EXPECT_EQ(s_NextCursor, 1);
}

TEST_F(SystemNatives, AWindowObjectKeepsItsFieldsUntilItCloses) {
  int32_t window = New_window_object();
  Window_new(window, 200, 100);
  EXPECT_EQ(Get_memref_integer(window, kWindowWidthField), 200);
  EXPECT_EQ(Get_memref_integer(window, kWindowCenterVField), 50);
  std::string name;
  Get_memref_string(&name, window, kWindowNameField);
  EXPECT_EQ(name, "drawing");
  int32_t id = Get_memref_integer(window, kWindowIdField);
  // Open windows have ids from 1 up, which leaves 0 to mark a closed one.
  EXPECT_GE(id, 1);
  Open_frame(0);
  // This row gets no window object and still answers the open window's width.
  Exec_native_method(261);
  EXPECT_EQ(Pop_integer_operand(), 200);
  Pop_stack_frame();
  Window_call(24, window);  // clear
  Window_call(23, window);  // close
  // Closing clears the name and the id; it is the zero id that makes the later clear stop as
  // invalid.
  EXPECT_EQ(Get_memref_handle(window, kWindowNameField), 0);
  EXPECT_EQ(Get_memref_integer(window, kWindowIdField), 0);
  runtimetest::Expect_internal_error([window] { Window_call(24, window); }, "invalid window id");
}

// A closed window object opens again: each opening takes a reference to its name and each closing drops it.
TEST_F(SystemNatives, AClosedWindowObjectOpensAgain) {
  int32_t window = New_window_object();
  // Different widths show that each opening writes the fields anew instead of keeping those of the
  // last.
  for (int32_t width : {200, 64, 320}) {
    Window_new(window, width, 100);
    EXPECT_EQ(Get_memref_integer(window, kWindowWidthField), width);
    std::string name;
    Get_memref_string(&name, window, kWindowNameField);
    EXPECT_EQ(name, "drawing");
    int32_t id = Get_memref_integer(window, kWindowIdField);
    EXPECT_GE(id, 1);
    Window_call(24, window);
    Window_call(23, window);
    EXPECT_EQ(Get_memref_handle(window, kWindowNameField), 0);
    EXPECT_EQ(Get_memref_integer(window, kWindowIdField), 0);
  }
  // The object is already closed, so another close finds id 0 and must stop rather than release
  // the name twice.
  runtimetest::Expect_internal_error([window] { Window_call(23, window); }, "invalid window id");
}

TEST_F(SystemNatives, LinesAndRectanglesFarOutsideTheWindowStayInside) {
  Set_raster_save_mode(save_raster);
  int32_t window = New_window_object();
  Window_new(window, 64, 48);
  Window_call(24, window);
  const int32_t far = 1000000;
  // Both diagonals, a horizontal and a vertical line cross the 64 by 48 window from far outside.
  // One case is a single distant point, and the last lies wholly inside. Some have their ends in
  // reversed order, which matters for rectangles.
  const int32_t ends[][4] = {{-far, -far, far, far}, {far, -far, -far, far}, {-far, 10, far, 10},
                             {10, -far, 10, far},     {-far, -far, -far, -far}, {5, 5, 60, 40}};
  for (int32_t row : {27, 28}) {
    for (const auto& e : ends) {
      Open_frame(5);
      Set_local_memref(1, window);
      // Local 1 is the window, so the four coordinates go into locals 2 to 5.
      for (long i = 0; i < 4; i++) Set_local_integer(2 + i, e[i]);
      Exec_native_method(row);
      Pop_stack_frame();
    }
  }
  Window_call(25, window);  // update
  Window_call(23, window);
}

TEST_F(SystemNatives, AnAppletOfVersionTwoHasSecondsButNotFrameDurations) {
  g_AppletTagData.SetMinAbsolutePlayerVersion(2);
  Open_frame(0);
  Exec_native_method(111);
  EXPECT_GE(Pop_scalar_operand(), 0.0f);
  runtimetest::Outcome outcome = runtimetest::Outcome_of([] { Exec_native_method(212); });
  EXPECT_EQ(outcome.ending, runtimetest::Ending::other_error);
  // The refused native must leave nothing behind: the seconds were popped above, so the operand
  // stack is empty.
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(SystemNatives, TheDateIsTheLocalCalendarDate) {
  Open_frame(3);
  Exec_native_method(213);
  // A lower bound holds on later days too, and it would catch a year still counted from 1900, such
  // as 124.
  EXPECT_GE(Get_local_integer(1), 2024);
  EXPECT_GE(Get_local_integer(2), 1);
  EXPECT_LE(Get_local_integer(2), 12);
  EXPECT_GE(Get_local_integer(3), 1);
  EXPECT_LE(Get_local_integer(3), 31);
}

// The date in zones far east and west of UTC: the calendar day of now shifted by the zone's offset.
TEST_F(SystemNatives, TheDateIsTheCalendarDayOfTheZone) {
  // The sign in a TZ string is the reverse of the offset: "ZST-14" lies 14 hours east, 14 * 3600 =
  // 50400 seconds, and "XST-5:45" gives 5 * 3600 + 45 * 60 = 20700.
  const struct {
    const char* zone;
    long offset;  // seconds east of UTC
  } cases[] = {{"UTC0", 0}, {"ZST-14", 50400}, {"YST+12", -43200}, {"XST-5:45", 20700}};
  for (const auto& c : cases) {
    ovtest::ScopedEnv tz("TZ", c.zone);
    // Makes the C library read the changed TZ.
    tzset();
    tm expected{};
    for (int attempt = 0; attempt < 2; attempt++) {  // again when a day ended in between
      // The time shifted by the offset and broken down as UTC gives the zone's calendar day
      // without using the local-time conversion.
      time_t before = time(nullptr) + c.offset;
      Open_frame(3);
      Exec_native_method(213);
      time_t after = time(nullptr) + c.offset;
      gmtime_r(&before, &expected);
      tm later{};
      gmtime_r(&after, &later);
      // Leaves the loop with the frame still open, because the checks below read its locals. The
      // second attempt leaves in any case; a retry pops the frame first.
      if (later.tm_mday == expected.tm_mday || attempt == 1) break;
      Pop_stack_frame();
    }
    // The tm structure counts years from 1900 and months from 0.
    EXPECT_EQ(Get_local_integer(1), expected.tm_year + 1900) << c.zone;
    EXPECT_EQ(Get_local_integer(2), expected.tm_mon + 1) << c.zone;
    EXPECT_EQ(Get_local_integer(3), expected.tm_mday) << c.zone;
    Pop_stack_frame();
  }
  // The last scoped zone is gone by now, so TZ is read again for the tests that follow.
  tzset();
}

}  // namespace
