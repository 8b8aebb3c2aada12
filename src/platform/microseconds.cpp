// The platform's microsecond clock.
#include "platform/microseconds.h"

#include <ctime>

// Scales seconds up and nanoseconds down, dropping any fraction of a microsecond.
uint64_t Microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}
