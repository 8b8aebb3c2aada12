// The host's window as the engine sees it: the front end sets it up and clears it to stop the engine.
#pragma once

#include <atomic>

// The window that the host gives the engine.
struct OVHostWindow {
  bool headless;  // there is no display: nothing is shown on screen
};

// The host window; null once the host has stopped the engine (and before a front end has set one up).
// Atomic: the host thread clears it while the engine thread reads it.
extern std::atomic<OVHostWindow*> mainWindow;

// Whether the host window is visible; always true on this platform, so pictures are always opened.
bool OVIsWindowVisible();
