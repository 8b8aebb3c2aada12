// The input event queues: one set per engine window and one of no window. Events arriving during a frame
// become readable at its end, stay readable through the next frame and are dropped at the frame end after
// they were read. The Enqueue_ operations and the readers run on the engine thread: the host thread posts
// its events to the inbox (host_inbox.h), which the readers deliver here first.
#pragma once

#include <cstdint>

#include "host/window_attributes.h"

// The action of a mouse event: 1 a press, 3 a release; 0 is "no event" in Get_click's answers.
using OVMouseAction = int32_t;
constexpr OVMouseAction kMousePress = 1;
constexpr OVMouseAction kMouseRelease = 3;

// The modifier bits kept with each event.
constexpr uint8_t kShiftModifier = 1;
constexpr uint8_t kOptionModifier = 2;
constexpr uint8_t kControlModifier = 4;
constexpr uint8_t kCapsLockModifier = 8;

// The entries kept per kind and queue.
constexpr int32_t kEventStoreSize = 64;

struct key_event_type {
  bool read;
  double time;
  uint8_t key;
  uint8_t modifiers;
};

struct mouse_event_type {
  bool read;
  bool taken;  // handed out in this frame
  double time;
  OVMouseAction action;
  int32_t button;
  float x, y;
  uint8_t modifiers;
};

struct wheel_event_type {
  bool read;
  double time;
  int32_t delta;
  uint8_t modifiers;
};

// The queues of one window. Entries 0 .. frame count - 1 are readable in the current frame; later ones
// wait for the frame end.
class WindowEventQueue : public IWindowAttributeData {
 public:
  // Drops what was read and makes every stored event readable in the next frame.
  void EndFrame();

  key_event_type keys[kEventStoreSize];
  int32_t key_count = 0, key_read = 0, key_frame_count = 0;
  mouse_event_type mice[kEventStoreSize];
  int32_t mouse_count = 0, mouse_frame_count = 0;
  wheel_event_type wheels[kEventStoreSize];
  int32_t wheel_count = 0, wheel_read = 0, wheel_frame_count = 0;
};

// Gives every window an empty queue.
class EQWindowAttributeManager : public IWindowAttributeManager {
 public:
  IWindowAttributeData* NewWindowData() override { return new WindowEventQueue(); }
};

// The queue of no window, and the manager of the windows' queues.
extern WindowEventQueue s_NullWindowQueue;
extern EQWindowAttributeManager s_WindowEventQueueManager;

// Registers s_WindowEventQueueManager, unless it is registered; called at start-up.
void Init_event_queue_manager();

// Empties the queue of no window and asks the next Key_down for a fresh keyboard snapshot.
void Init_event_queues();

// Appends a key to every window's queue and to the queue of no window.
void Enqueue_key_event(double time, uint8_t key, uint8_t modifiers);
// Appends a mouse event to the queue of one window; a window id below 1 or without a queue drops it.
void Enqueue_mouse_event(int32_t window, double time, OVMouseAction action, int32_t button, float x, float y,
                         uint8_t modifiers);
// Appends a wheel turn to every window's queue and to the queue of no window.
void Enqueue_wheel_event(double time, int32_t delta, uint8_t modifiers);

// The current video window's queue, else the queue of no window.
WindowEventQueue* GetCurrentEQ();

// The next readable key (0 and three false flags for none); caps lock adds shift to a letter.
int32_t Get_key(bool* shift, bool* option, bool* control);
// The next readable wheel delta (0.0 and three false flags for none).
float Get_wheel(bool* shift, bool* option, bool* control);
// The first readable mouse event not taken in this frame, of the given button unless the filter is 0; every
// out value is 0 or false for none.
void Get_click(int32_t button_filter, OVMouseAction* action, int32_t* button, float* x, float* y, bool* shift,
               bool* option, bool* control, bool* caps_lock);
// The kind of the earliest readable event: 0 none, 1 key, 2 mouse, 3 wheel. Reads nothing.
int32_t Get_next_event_kind();
// Lets the current frame's events be read again; read flags stay.
void Reset_frame_events();
// The frame end of the current queue.
void End_frame_events();
// Whether a key (1..95, or 1000 shift, 1001 option, 1002 control, 1003 caps lock) is down, from one
// keyboard snapshot per frame.
bool Key_down(int32_t code);
