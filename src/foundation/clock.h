// Monotonic clock readings for measuring elapsed time.
#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock; only differences between readings mean anything.
int64_t GetMilliSeconds();
