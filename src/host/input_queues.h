// The input event queues between the host thread and the engine (least form): one first-in first-out queue
// per event kind, shared by every window, holding at most 64 events each; a full queue replaces its last
// event. Every event is readable as soon as it is queued; events read in a frame are dropped at its end.
// The host enqueues and the engine reads under g_Lock; a reader inside a frame already holds it.
#pragma once

#include <cstdint>

// The action of a mouse event: 1 a press, 3 a release; 0 is "no event" in Get_click's answers.
using OVMouseAction = int32_t;
constexpr OVMouseAction kMousePress = 1;
constexpr OVMouseAction kMouseRelease = 3;

// The modifier bits kept with each event.
constexpr uint8_t kShiftModifier = 1;
constexpr uint8_t kOptionModifier = 2;
constexpr uint8_t kControlModifier = 4;
constexpr uint8_t kCapsLockModifier = 8;

// The modifier flags of an event as the readers hand them out.
struct event_modifiers_type {
  bool shift;      // a shift key
  bool option;     // the option (Alt) key
  bool control;    // the control key
  bool caps_lock;  // caps lock
};

// A mouse event as Get_click hands it out; all zero for none.
struct click_type {
  OVMouseAction action;          // 1 press, 3 release, 0 none
  int32_t button;                // 1..3
  float x, y;                    // window pixels, y down
  event_modifiers_type modifiers;  // the modifiers at the click
};

// Empties the queues.
void Init_event_queues();

// Host side: queue a key (engine key code 1..95), a mouse event of a window (ids below 1 are dropped) or a
// wheel turn, each with the time it was taken and its modifier bits.
void Enqueue_key_event(double time, uint8_t key, uint8_t modifiers);
void Enqueue_mouse_event(int32_t window, double time, OVMouseAction action, int32_t button, float x, float y,
                         uint8_t modifiers);
void Enqueue_wheel_event(double time, int32_t delta, uint8_t modifiers);

// Engine side: the next key code (0 for none, with three false flags), the next wheel delta (0.0 for
// none), and the first mouse event of a button (any with filter 0).
int32_t Get_key(bool* shift, bool* option, bool* control);
float Get_wheel(bool* shift, bool* option, bool* control);
click_type Get_click(int32_t button_filter);

// The kind of the earliest waiting event: 0 none, 1 key, 2 mouse, 3 wheel.
int32_t Get_next_event_kind();

// Lets the events read since the last frame end be read again.
void Reset_frame_events();

// The frame end of the queues: the events read in the frame are dropped.
void End_frame_events();

// Whether a key (1..95, or 1000 shift, 1001 option, 1002 control, 1003 caps lock) is down now. This form
// has no keyboard snapshot: every key is up.
bool Key_down(int32_t code);
