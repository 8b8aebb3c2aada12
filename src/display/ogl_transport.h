// The OpenGL rasteriser's entry in the rasteriser table.
#pragma once

struct backend_window;

// Loads the OpenGL template into the backend table; false when no OpenGL context can be had.
bool Prepare_transport_ogl();

// Releases the rasteriser (release: for good); true while it stays prepared.
bool Close_transport_ogl(bool release);

// Opens a window's OpenGL side; false when it cannot.
bool Open_ogl_window(backend_window* window);
