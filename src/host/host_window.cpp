// The host's window as the engine sees it.
#include "host/host_window.h"

std::atomic<OVHostWindow*> mainWindow{nullptr};

bool OVIsWindowVisible() { return true; }
