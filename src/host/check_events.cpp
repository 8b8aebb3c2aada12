// CheckEvents: the host's input delivered to the event queues, and the last-sleep time stamp.
#include "host/check_events.h"

#include <ctime>

#include "host/host_inbox.h"

namespace {

int64_t s_LastSleep = 0;  // microseconds of the monotonic clock

int64_t Microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

void CheckEvents() {
  Deliver_host_events();
  int64_t now = Microseconds();
  if (now - s_LastSleep > 999) s_LastSleep = now;
}

int64_t Last_sleep_time() { return s_LastSleep; }
