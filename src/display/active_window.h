// The window that input and cursor handling treat as active.
#pragma once

class OVHostWindow;

// Records the host window of the current video window, or null when none is current.
void Register_active_window(OVHostWindow* port);
