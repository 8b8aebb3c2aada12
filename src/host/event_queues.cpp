// The input event queues.
#include "host/event_queues.h"

#include "host/check_events.h"
#include "host/device_layer.h"
#include "host/window_services.h"

// Stores key, mouse and wheel events per window and hands them to the readers one frame at a time.
// Keys and wheel turns are copied into the queue of each open window and into the null queue,
// while a mouse event goes to one window's queue. The readers run CheckEvents first and then look
// only below the frame counts of the current queue. End_frame_events compacts that one queue and
// raises its frame counts; the other queues keep theirs until they are current at a frame end.
WindowEventQueue s_NullWindowQueue;
EQWindowAttributeManager s_WindowEventQueueManager;

namespace {

bool s_bFirstKeyDownCall = true;  // the next Key_down takes a keyboard snapshot

// The slot of a new entry: a full store replaces its last entry.
template <class Entry>
Entry& Append_slot(Entry* store, int32_t& count) {
  // A full store steps back from 64 to 63, so the new event overwrites slot 63 and the count
  // returns to 64; the 63 older entries survive.
  if (count == kEventStoreSize) count = kEventStoreSize - 1;
  Entry& entry = store[count++];
  // The slot may still hold an old entry. Without the reset its read flag would make the next
  // Drop_read discard the new event.
  entry = Entry{};
  return entry;
}

// Drops the entries whose read flag is set, keeping the others in order.
template <class Entry>
void Drop_read(Entry* store, int32_t& count) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i)
    if (!store[i].read) store[kept++] = store[i];
  count = kept;
}

WindowEventQueue* Queue_of(int32_t window) {
  const IWindowAttributeManager& manager = s_WindowEventQueueManager;
  bool open = window >= 1 && window <= Window_services().window_count();
  // ClientID is used only once the manager is registered, and the id is range-checked before the
  // lookup.
  if (!open || !IWindowAttributeManager::IsRegistered(&manager)) return nullptr;
  // The cast relies on NewWindowData making a WindowEventQueue for this manager's windows.
  return static_cast<WindowEventQueue*>(IWindowAttributeManager::GetWindowAttributeData(window, manager.ClientID()));
}

// Calls f on the queue of every open window and on the queue of no window.
template <class F>
void For_every_queue(F f) {
  // Each queue gets its own copy, so a key read through one window is still unread in the others.
  for (int32_t id = 1; id <= Window_services().window_count(); ++id)
    if (WindowEventQueue* queue = Queue_of(id)) f(*queue);
  f(s_NullWindowQueue);
}

void Split_modifiers(uint8_t modifiers, bool* shift, bool* option, bool* control) {
  *shift = modifiers & kShiftModifier;
  *option = modifiers & kOptionModifier;
  *control = modifiers & kControlModifier;
}

// The first mouse entry readable and not taken in this frame of the given button (any with 0); -1 for none.
int32_t First_untaken_click(const WindowEventQueue& queue, int32_t filter) {
  // Mouse events have a taken flag instead of a read cursor because a filter can pick them out of
  // order: with buttons 1, 2 stored, filter 2 returns index 1 and leaves index 0 for a later call.
  for (int32_t i = 0; i < queue.mouse_frame_count; ++i) {
    const mouse_event_type& entry = queue.mice[i];
    if (entry.taken || (filter != 0 && entry.button != filter)) continue;
    return i;
  }
  return -1;
}

// The merge of three candidates; the earlier wins, ties as the front ends have always seen them.
int32_t Earliest_of_three(double key, double mouse, double wheel) {
  // The comparisons are strict, so a tie for the earliest time falls through to 3: key 5, mouse 5,
  // wheel 9 gives 3.
  if (key < mouse && key < wheel) return 1;
  if (key > mouse && wheel > mouse) return 2;
  return 3;
}

}  // namespace

void WindowEventQueue::EndFrame() {
  // Compaction comes first because the frame counts are copied from the shortened counts. With 5
  // keys stored, 3 readable and 2 read, 3 remain and all of them become readable.
  Drop_read(keys, key_count);
  Drop_read(mice, mouse_count);
  Drop_read(wheels, wheel_count);
  key_frame_count = key_count;
  mouse_frame_count = mouse_count;
  wheel_frame_count = wheel_count;
  // The unread entries have moved to the front, so the cursors must start at 0 again.
  key_read = 0;
  wheel_read = 0;
  for (int32_t i = 0; i < mouse_count; ++i) mice[i].taken = false;
}

void Init_event_queue_manager() {
  if (!IWindowAttributeManager::IsRegistered(&s_WindowEventQueueManager))
    IWindowAttributeManager::Register(&s_WindowEventQueueManager);
}

void Init_event_queues() {
  // Zeroing the counts is enough: Append_slot clears a slot before it is used again.
  s_NullWindowQueue.key_count = s_NullWindowQueue.key_read = s_NullWindowQueue.key_frame_count = 0;
  s_NullWindowQueue.mouse_count = s_NullWindowQueue.mouse_frame_count = 0;
  s_NullWindowQueue.wheel_count = s_NullWindowQueue.wheel_read = s_NullWindowQueue.wheel_frame_count = 0;
  s_bFirstKeyDownCall = true;
}

void Enqueue_key_event(double time, uint8_t key, uint8_t modifiers) {
  For_every_queue([&](WindowEventQueue& queue) {
    // Only key_count grows here, not key_frame_count, which keeps the key unreadable until
    // EndFrame.
    key_event_type& entry = Append_slot(queue.keys, queue.key_count);
    entry.time = time;
    entry.key = key;
    entry.modifiers = modifiers;
  });
}

void Enqueue_mouse_event(int32_t window, double time, OVMouseAction action, int32_t button, float x, float y,
                         uint8_t modifiers) {
  WindowEventQueue* queue = Queue_of(window);
  if (!queue) return;
  mouse_event_type& entry = Append_slot(queue->mice, queue->mouse_count);
  entry.time = time;
  entry.action = action;
  entry.button = button;
  entry.x = x;
  entry.y = y;
  entry.modifiers = modifiers;
}

void Enqueue_wheel_event(double time, int32_t delta, uint8_t modifiers) {
  For_every_queue([&](WindowEventQueue& queue) {
    wheel_event_type& entry = Append_slot(queue.wheels, queue.wheel_count);
    entry.time = time;
    entry.delta = delta;
    entry.modifiers = modifiers;
  });
}

WindowEventQueue* GetCurrentEQ() {
  WindowEventQueue* queue = Queue_of(Window_services().current_window());
  // The result is never null, so the readers dereference it without a check.
  return queue ? queue : &s_NullWindowQueue;
}

int32_t Get_key(bool* shift, bool* option, bool* control) {
  CheckEvents();
  WindowEventQueue& queue = *GetCurrentEQ();
  if (queue.key_read >= queue.key_frame_count) {
    Split_modifiers(0, shift, option, control);
    return 0;
  }
  key_event_type& entry = queue.keys[queue.key_read++];
  // The flag makes EndFrame drop the key. Reset_frame_events rewinds only the cursor, so the key
  // can be read again in this frame but still goes at its end.
  entry.read = true;
  uint8_t modifiers = entry.modifiers;
  // Key 5 with modifiers 8 becomes 9, then 1, and reports shift; key 30 with modifiers 8 becomes 0
  // and reports nothing.
  if (modifiers & kCapsLockModifier) {
    if (entry.key >= 1 && entry.key <= 26) modifiers |= kShiftModifier;
    modifiers &= ~kCapsLockModifier;
  }
  Split_modifiers(modifiers, shift, option, control);
  return entry.key;
}

float Get_wheel(bool* shift, bool* option, bool* control) {
  CheckEvents();
  WindowEventQueue& queue = *GetCurrentEQ();
  if (queue.wheel_read >= queue.wheel_frame_count) {
    Split_modifiers(0, shift, option, control);
    return 0.0f;
  }
  wheel_event_type& entry = queue.wheels[queue.wheel_read++];
  entry.read = true;
  Split_modifiers(entry.modifiers, shift, option, control);
  return float(entry.delta);
}

void Get_click(int32_t button_filter, OVMouseAction* action, int32_t* button, float* x, float* y, bool* shift,
               bool* option, bool* control, bool* caps_lock) {
  CheckEvents();
  WindowEventQueue& queue = *GetCurrentEQ();
  int32_t index = First_untaken_click(queue, button_filter);
  // A zeroed local takes the place of a missing event, so the same writes below give 0 and false,
  // and the flags set on it are lost.
  mouse_event_type none{};
  mouse_event_type& entry = index < 0 ? none : queue.mice[index];
  // The taken flag hides the event for the rest of the frame, and the read flag drops it at the
  // frame end.
  entry.read = entry.taken = true;
  *action = entry.action;
  *button = entry.button;
  *x = entry.x;
  *y = entry.y;
  Split_modifiers(entry.modifiers, shift, option, control);
  *caps_lock = entry.modifiers & kCapsLockModifier;
}

int32_t Get_next_event_kind() {
  CheckEvents();
  const WindowEventQueue& queue = *GetCurrentEQ();
  bool has_key = queue.key_read < queue.key_frame_count;
  int32_t click = First_untaken_click(queue, 0);
  bool has_wheel = queue.wheel_read < queue.wheel_frame_count;
  double key = has_key ? queue.keys[queue.key_read].time : 0;
  double mouse = click >= 0 ? queue.mice[click].time : 0;
  double wheel = has_wheel ? queue.wheels[queue.wheel_read].time : 0;
  if (has_key && click >= 0 && has_wheel) return Earliest_of_three(key, mouse, wheel);
  // With two candidates, equal times favour the mouse over the key, the wheel over the key and the
  // mouse over the wheel.
  if (has_key && click >= 0) return key < mouse ? 1 : 2;
  if (has_key && has_wheel) return key < wheel ? 1 : 3;
  if (click >= 0 && has_wheel) return wheel < mouse ? 3 : 2;
  if (has_key) return 1;
  if (click >= 0) return 2;
  return has_wheel ? 3 : 0;
}

void Reset_frame_events() {
  WindowEventQueue& queue = *GetCurrentEQ();
  queue.key_read = 0;
  queue.wheel_read = 0;
  // Entries past the frame count have not been handed out, so they need no reset.
  for (int32_t i = 0; i < queue.mouse_frame_count; ++i) queue.mice[i].taken = false;
}

void End_frame_events() {
  // Delivering waiting events before EndFrame makes them readable in the next frame instead of one
  // later.
  CheckEvents();
  GetCurrentEQ()->EndFrame();
  s_bFirstKeyDownCall = true;
}

bool Key_down(int32_t code) {
  // The first call of a frame takes the snapshot, so later calls in that frame agree even if a key
  // changes meanwhile.
  if (s_bFirstKeyDownCall) {
    s_bFirstKeyDownCall = false;
    Grab_physical_keyboard();
  }
  if ((code >= 1 && code <= 95) || (code >= 1000 && code <= 1003)) return Is_physical_key_down(code);
  return false;
}
