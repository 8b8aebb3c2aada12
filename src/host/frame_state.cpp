// The frame state and device services, least form.
#include "host/frame_state.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "foundation/clock.h"
#include "host/input_queues.h"
#include "host/script_messages.h"

// Keeps a millisecond clock, the frame timing measured on it, and the mouse, cursor and status
// values that callers ask for. Init_frame_state sets the clock's zero, and End_frame closes the
// event queues' frame before it takes the time. The mouse variables are reset here but not
// sampled, so Get_mouse and Mouse_down return whatever was last stored in them.
int32_t s_GlobalMouseX = 0;
int32_t s_GlobalMouseY = 0;
bool s_abMouseButton[3] = {false, false, false};
int32_t s_NextCursor = 1;
std::string s_strNextStatus;

namespace {

// The clock's zero in milliseconds, and the clock at the last two frame ends.
int64_t s_InitMilliseconds = GetMilliSeconds();
float s_LastFrameEnd = 0.0f;
float s_LastFrameDuration = 0.0f;

constexpr int32_t kArrowCursor = 1;
constexpr int32_t kLastCursor = 9;

}  // namespace

void Init_frame_state() {
  s_InitMilliseconds = GetMilliSeconds();
  s_LastFrameEnd = 0.0f;
  s_LastFrameDuration = 0.0f;
  s_GlobalMouseX = 0;
  s_GlobalMouseY = 0;
  for (bool& button : s_abMouseButton) button = false;
  s_NextCursor = kArrowCursor;
  s_strNextStatus.clear();
}

void End_frame() {
  End_frame_events();
  float now = Get_seconds();
  // The first frame end after Init_frame_state measures from the clock's zero: an end at 0.25
  // gives 0.25, and a next one at 0.5 gives 0.25 again.
  s_LastFrameDuration = now - s_LastFrameEnd;
  s_LastFrameEnd = now;
}

// The start is subtracted before the narrowing to float, so float's limited precision is spent on
// the elapsed time and not on the clock's full count.
float Get_seconds() { return static_cast<float>(GetMilliSeconds() - s_InitMilliseconds) / 1000.0f; }

float Get_frame_duration() { return s_LastFrameDuration; }

void Get_mouse(float* x, float* y) {
  *x = static_cast<float>(s_GlobalMouseX);
  *y = static_cast<float>(s_GlobalMouseY);
}

bool Mouse_down(int32_t button) { return button >= 1 && button <= 3 && s_abMouseButton[button - 1]; }

void Set_cursor(int32_t shape) { s_NextCursor = shape >= kArrowCursor && shape <= kLastCursor ? shape : kArrowCursor; }

void Set_status(const std::string& text) { s_strNextStatus = text; }

void Get_time(float* hours, float* minutes, float* seconds) {
  // One reading supplies both the whole seconds and the fraction, so they belong together; the
  // fraction is cut to milliseconds, 250999 microseconds giving 0.25.
  timeval now{};
  gettimeofday(&now, nullptr);
  time_t whole = now.tv_sec;
  tm local{};
  localtime_r(&whole, &local);
  *hours = static_cast<float>(local.tm_hour);
  *minutes = static_cast<float>(local.tm_min);
  *seconds = static_cast<float>(local.tm_sec) + static_cast<float>(now.tv_usec / 1000) / 1000.0f;
}

void Sound_beep() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

void Set_url(const std::string& url, const std::string& target) {
  if (url.empty()) return;
  ExeScript("orvantium_rpc_set_url", url + "|" + target);
}

void Set_frame_url(const std::string&, const std::string&) {}
