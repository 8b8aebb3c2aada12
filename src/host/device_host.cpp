// The headless platform of the device layer.
#include "host/device_host.h"

#include <cstring>
#include <ctime>

namespace {

OVDeviceHost s_HeadlessHost;
// Never null, since Set_device_host puts the headless host in place of a null one, so Device_host
// dereferences it unchecked.
OVDeviceHost* s_DeviceHost = &s_HeadlessHost;

}  // namespace

uint64_t OVDeviceHost::Microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The seconds are widened before scaling, and part microseconds are dropped: 2 s and 1999 ns
  // give 2000001.
  return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

uint32_t OVDeviceHost::GetDateTime() { return uint32_t(time(nullptr)); }

void OVDeviceHost::GetKeys(uint8_t map[16]) { std::memset(map, 0, 16); }

void OVDeviceHost::GetMouse(int32_t* x, int32_t* y) { *x = *y = 0; }

OVDeviceHost& Device_host() { return *s_DeviceHost; }

void Set_device_host(OVDeviceHost* host) { s_DeviceHost = host ? host : &s_HeadlessHost; }
