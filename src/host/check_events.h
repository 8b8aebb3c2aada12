// The engine's periodic event hook, called from long loops so that the host stays responsive.
#pragma once

#include <cstdint>

// Input arrives from the host thread, so nothing is pumped here: the hook delivers what the host posted to
// the event queues and refreshes the engine's last-sleep time stamp when more than 999 microseconds have
// passed.
void CheckEvents();

// The time stamp of the last refresh, in microseconds of the monotonic clock.
int64_t Last_sleep_time();
