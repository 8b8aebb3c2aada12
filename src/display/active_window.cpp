// The active window: nothing reads it until input handling records it.
#include "display/active_window.h"

void Register_active_window(OVHostWindow*) {}
