// The video windows as the host layer sees them: the display layer installs its operations when video
// starts; until then there are no windows and the operations do nothing.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "host/window_attributes.h"

class OVHostWindow;

struct window_services_type {
  void (*init_display)();                                         // starts the display windows afresh
  int32_t (*current_window)();                                    // the current window's id, 0 when none
  int32_t (*window_count)();                                      // ids handed out since video started
  window_attribute_slots* (*attribute_slots)(int32_t window_id);  // null for an empty entry
  int32_t (*window_of_host)(const OVHostWindow* host);            // lowest id on the host window, else -1
  void (*global_to_local)(int32_t window_id, int32_t* h, int32_t* v);  // host to window coordinates
  bool (*context_valid)();                                        // the host window and its context exist
  void (*resize_current)(pixel_type size);                        // a new size for the current window
};

// Replaces the operations.
void Install_window_services(const window_services_type& services);

// The installed operations.
const window_services_type& Window_services();
