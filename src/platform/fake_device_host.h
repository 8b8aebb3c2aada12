// A device host for unit tests: a settable clock and calendar, settable keys and mouse, and a record of
// the cursor calls.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host/device_host.h"

class OVFakeDeviceHost : public OVDeviceHost {
 public:
  uint64_t Microseconds() override { return microseconds; }
  uint32_t GetDateTime() override { return date_time; }
  void GetKeys(uint8_t map[16]) override { std::memcpy(map, key_map, 16); }
  void GetMouse(int32_t* x, int32_t* y) override {
    *x = mouse_x;
    *y = mouse_y;
  }
  void ShowCursor() override { cursor_calls.push_back("show"); }
  void SetThemeCursor(int32_t shape) override { cursor_calls.push_back("theme " + std::to_string(shape)); }
  void HideCursor() override { cursor_calls.push_back("hide"); }

  // Holds a Mac virtual key code down or lets it up.
  void Hold_key(int32_t mac_code, bool down) {
    uint8_t bit = uint8_t(1u << (mac_code % 8));
    key_map[mac_code / 8] = down ? key_map[mac_code / 8] | bit : key_map[mac_code / 8] & ~bit;
  }

  uint64_t microseconds = 0;
  uint32_t date_time = 0;
  uint8_t key_map[16] = {};
  int32_t mouse_x = 0, mouse_y = 0;
  std::vector<std::string> cursor_calls;
};
