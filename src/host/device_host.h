// What the device layer asks of the platform: clocks, the keyboard map, the mouse and the cursor.
#pragma once

#include <cstdint>

// The platform under the device layer. This base is the headless one: the real clocks, no keys down, the
// mouse at (0, 0) and a cursor that is only recorded.
class OVDeviceHost {
 public:
  virtual ~OVDeviceHost() = default;

  // Microseconds of the monotonic clock.
  virtual uint64_t Microseconds();
  // Calendar seconds now (time(), as an unsigned 32-bit count).
  virtual uint32_t GetDateTime();
  // The 16-byte key map: bit c mod 8 of byte c / 8 for each Mac virtual key code c held down.
  virtual void GetKeys(uint8_t map[16]);
  // The mouse in the host window's pixels.
  virtual void GetMouse(int32_t* x, int32_t* y);
  // Cursor requests: show it, select one of the shapes 1 to 9, hide it.
  virtual void ShowCursor() {}
  virtual void SetThemeCursor(int32_t /*shape*/) {}
  virtual void HideCursor() {}
};

// The platform the device layer uses; the headless one until a host sets another.
OVDeviceHost& Device_host();

// Sets the platform (null restores the headless one); the caller keeps ownership.
void Set_device_host(OVDeviceHost* host);
