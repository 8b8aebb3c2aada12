// Test fixture for the input services: a clean video layer with the queue and tracker managers registered,
// a fake device host, and empty queues and inbox.
#pragma once

#include "../display/video_fixture.h"
#include "host/device_host.h"
#include "host/device_layer.h"
#include "host/event_queues.h"
#include "host/frame_tracking.h"
#include "host/host_inbox.h"
#include "platform/fake_device_host.h"

namespace eventtest {

class EventTest : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Init_event_queue_manager();
    Init_time_tracker_manager();
    Init_host_inbox();
    Set_device_host(&devices_);
    Init_devices();
  }

  void TearDown() override {
    Set_device_host(nullptr);
    VideoTest::TearDown();
  }

  // The next key as "code shift option control", e.g. "5 1 0 0".
  static std::string Next_key() {
    bool shift, option, control;
    int32_t key = Get_key(&shift, &option, &control);
    return std::to_string(key) + " " + std::to_string(shift) + std::to_string(option) + std::to_string(control);
  }

  // The next click of a button (any with 0) as "action button x y".
  static std::string Next_click(int32_t filter) {
    OVMouseAction action;
    int32_t button;
    float x, y;
    bool shift, option, control, caps;
    Get_click(filter, &action, &button, &x, &y, &shift, &option, &control, &caps);
    return std::to_string(action) + " " + std::to_string(button) + " " + std::to_string(int(x)) + " " +
           std::to_string(int(y));
  }

  OVFakeDeviceHost devices_;
};

}  // namespace eventtest
