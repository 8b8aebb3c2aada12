// The start-up of the input devices and frame state.
#include "host/devices.h"

#include "host/frame_state.h"
#include "host/input_queues.h"

void Init_devices() {
  Init_frame_state();
  Init_event_queues();
}
