// The browser's events, least form.
#include "plugin/plugin_events.h"

int16_t NPP_HandleEvent(NPP, void*) { return 0; }
