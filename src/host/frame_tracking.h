// The frame state: what the engine samples at each frame end (the mouse, its buttons, the frame's duration)
// and what it applies then (the cursor). Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "host/window_attributes.h"

// A window's frame timing on the Get_seconds clock. The frame start is kept in double precision so that
// durations stay exact to the millisecond however long the engine runs.
class TimeTracker : public IWindowAttributeData {
 public:
  explicit TimeTracker(double start) : frame_start(start), last_duration(0) {}
  double frame_start;    // seconds
  float last_duration;   // seconds
};

// The Get_seconds clock in double precision: whole milliseconds since Init_devices, in seconds.
double Seconds_since_start();

// Gives every window a tracker that starts now.
class TTWindowAttributeManager : public IWindowAttributeManager {
 public:
  IWindowAttributeData* NewWindowData() override { return new TimeTracker(Seconds_since_start()); }
};

extern TimeTracker s_NullTimeTracker;
extern TTWindowAttributeManager s_WindowTimeTrackerManager;

// The mouse and buttons 1-3 sampled at the last frame end, in host window pixels.
extern int32_t s_GlobalMouseX;
extern int32_t s_GlobalMouseY;
extern bool s_abMouseButton[3];

// The cursor shape the applet asked for (applied at the next frame end) and its status text.
extern int32_t s_NextCursor;
extern std::string s_strNextStatus;

// Registers s_WindowTimeTrackerManager, unless it is registered; called at start-up.
void Init_time_tracker_manager();

// Samples the mouse, asks for cursor 1 and starts the tracker of no window now.
void Init_frame_state();

// Ends a frame: applies the cursor, times the frame, ends the queues' frame, samples the mouse and updates
// the sounds, in this order.
void End_frame();

// The current window's tracker, else the tracker of no window.
TimeTracker* GetCurrentTT();

// The current window's last frame duration in seconds.
void Get_frame_duration(float* seconds);
// The mouse sampled at the last frame end, in the main window's coordinates.
void Get_mouse(float* x, float* y);
// Whether button 1, 2 or 3 was down at the last frame end; false for any other number.
bool Mouse_down(int32_t button);
// Asks for a cursor shape: 1 to 9 (8 hides it) are kept, any other value asks for 1 and only shows it.
void Set_cursor(int32_t shape);
// Keeps the status text.
void Set_status(const std::string& text);
