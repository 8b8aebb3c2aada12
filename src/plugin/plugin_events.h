// The browser's events. Least form until browser events are built: no event is handled.
#pragma once

#include "plugin/np_interface.h"

// Answers 0: not handled.
int16_t NPP_HandleEvent(NPP instance, void* event);
