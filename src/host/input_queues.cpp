// The input event queues, least form: three vectors of events with a read mark on each event.
#include "host/input_queues.h"

#include <algorithm>
#include <vector>

#include "plugin/stack_mutex.h"

namespace {

constexpr size_t kQueueLength = 64;

// One queued event of any kind.
struct queued_event_type {
  double time;         // when the host took it
  int32_t value;       // key code, wheel delta or mouse button
  OVMouseAction action;  // mouse events: press or release
  float x, y;          // mouse events: window pixels
  uint8_t modifiers;   // the modifier bits
  bool read;           // handed out in this frame
};

// The queues of the three kinds.
struct event_queues_type {
  std::vector<queued_event_type> keys;
  std::vector<queued_event_type> clicks;
  std::vector<queued_event_type> wheels;
};

event_queues_type s_Queues;

// Appends an event; a full queue replaces its last event.
void Append(std::vector<queued_event_type>* queue, const queued_event_type& event) {
  if (queue->size() >= kQueueLength) queue->pop_back();
  queue->push_back(event);
}

// The first unread event of a queue that passes a test, or null.
template <class Test>
queued_event_type* First_unread(std::vector<queued_event_type>* queue, const Test& test) {
  for (queued_event_type& event : *queue) {
    if (!event.read && test(event)) return &event;
  }
  return nullptr;
}

queued_event_type* First_unread(std::vector<queued_event_type>* queue) {
  return First_unread(queue, [](const queued_event_type&) { return true; });
}

event_modifiers_type Modifiers_of(uint8_t bits) {
  return {(bits & kShiftModifier) != 0, (bits & kOptionModifier) != 0, (bits & kControlModifier) != 0,
          (bits & kCapsLockModifier) != 0};
}

// Hands out the next key or wheel event: its value, or 0 with three false flags when there is none.
int32_t Take_next(std::vector<queued_event_type>* queue, bool* shift, bool* option, bool* control) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  queued_event_type* event = First_unread(queue);
  event_modifiers_type modifiers = Modifiers_of(event ? event->modifiers : 0);
  *shift = modifiers.shift;
  *option = modifiers.option;
  *control = modifiers.control;
  if (!event) return 0;
  event->read = true;
  return event->value;
}

// The time of the first unread event of a queue, or a time later than any event.
double Next_time(std::vector<queued_event_type>* queue) {
  const queued_event_type* event = First_unread(queue);
  return event ? event->time : 1e300;
}

void Drop_read(std::vector<queued_event_type>* queue) {
  std::erase_if(*queue, [](const queued_event_type& event) { return event.read; });
}

void Mark_unread(std::vector<queued_event_type>* queue) {
  for (queued_event_type& event : *queue) event.read = false;
}

}  // namespace

void Init_event_queues() { s_Queues = event_queues_type{}; }

void Enqueue_key_event(double time, uint8_t key, uint8_t modifiers) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  Append(&s_Queues.keys, {time, key, 0, 0.0f, 0.0f, modifiers, false});
}

void Enqueue_mouse_event(int32_t window, double time, OVMouseAction action, int32_t button, float x, float y,
                         uint8_t modifiers) {
  if (window < 1) return;
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  Append(&s_Queues.clicks, {time, button, action, x, y, modifiers, false});
}

void Enqueue_wheel_event(double time, int32_t delta, uint8_t modifiers) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  Append(&s_Queues.wheels, {time, delta, 0, 0.0f, 0.0f, modifiers, false});
}

int32_t Get_key(bool* shift, bool* option, bool* control) { return Take_next(&s_Queues.keys, shift, option, control); }

float Get_wheel(bool* shift, bool* option, bool* control) {
  return static_cast<float>(Take_next(&s_Queues.wheels, shift, option, control));
}

click_type Get_click(int32_t button_filter) {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  queued_event_type* event = First_unread(&s_Queues.clicks, [button_filter](const queued_event_type& e) {
    return button_filter == 0 || e.value == button_filter;
  });
  if (!event) return click_type{};
  event->read = true;
  return {event->action, event->value, event->x, event->y, Modifiers_of(event->modifiers)};
}

int32_t Get_next_event_kind() {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  double key = Next_time(&s_Queues.keys);
  double click = Next_time(&s_Queues.clicks);
  double wheel = Next_time(&s_Queues.wheels);
  double first = std::min({key, click, wheel});
  if (first >= 1e300) return 0;
  if (first == key) return 1;
  return first == click ? 2 : 3;
}

void Reset_frame_events() {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  Mark_unread(&s_Queues.keys);
  Mark_unread(&s_Queues.clicks);
  Mark_unread(&s_Queues.wheels);
}

void End_frame_events() {
  OVStackMutex lock(g_Lock, !g_Lock.HeldByCaller());
  Drop_read(&s_Queues.keys);
  Drop_read(&s_Queues.clicks);
  Drop_read(&s_Queues.wheels);
}

bool Key_down(int32_t) { return false; }
