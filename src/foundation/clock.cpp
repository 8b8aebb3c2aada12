// GetMilliSeconds over the monotonic clock.
#include "foundation/clock.h"

#include <ctime>

int64_t GetMilliSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
