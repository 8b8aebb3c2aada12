// The rasteriser table and the choice of the rasteriser that draws the run's windows.
#pragma once

struct backend_caps;
struct backend_window;

// One rasteriser.
struct rasterizer_type {
  bool (*prepare)();                     // loads its template into the backend table; null ends the table
  bool (*close)(bool release);           // releases it; true while it is still prepared
  bool (*open_window)(backend_window*);  // opens a window's side of the rasteriser
  const char* name;                      // the name -renderer and the preferences force
  bool needs_close;                      // still prepared after a failed try: close it once one works
};

// "ogl", then "t3d", then the end entry (null prepare, name ""). The "t3d" entry is an end entry until the
// software rasteriser installs itself (Install_t3d_rasterizer).
extern rasterizer_type rasterizers[3];

// The software rasteriser's window operations, through which the OpenGL rasteriser draws a window with
// persistent display. Until the software rasteriser installs itself, open fails and the others are the null
// backend's.
struct software_window_ops_type {
  bool (*open)(backend_window*);                       // gives the window its frame and depth buffers
  void (*close)(backend_window*);                      // frees them and releases the window's texture
  void (*make_current)(backend_window*);               // installs its drawing for the window
  void (*get_caps)(const backend_window*, backend_caps&);
};

extern software_window_ops_type software_window_ops;

// The chosen rasteriser; null until the first window opens.
extern rasterizer_type* current_rasterizer;

// The settings key that turns the OpenGL rasterisers off.
extern const char* const Registry_Backend_OpenGL;

// Clears the choice and every needs-close flag.
void Init_rasterizers();

// Opens the window with the chosen rasteriser, choosing one first when none is chosen. A failed open with a
// chosen rasteriser ends the run with status 1; no workable rasteriser ends it with an error.
void Open_rasterizer_window(backend_window* window);

// Closes every rasteriser left prepared and the chosen one, and loads the null backend.
void Close_rasterizers();
