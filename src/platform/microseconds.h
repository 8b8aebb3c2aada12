// The platform's microsecond clock.
#pragma once

#include <cstdint>

// Microseconds of the monotonic clock; only differences between readings mean anything.
uint64_t Microseconds();
