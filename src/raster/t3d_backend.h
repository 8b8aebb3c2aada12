// The software rasteriser as a backend: its rasteriser entry, its window operations (each t3d window owns
// a frame buffer of dibDepth pixels and a depth buffer, made at open and remade when the size changes) and
// the installation of its drawing into the backend table.
#pragma once

#include "render/backend.h"

// The rasteriser's template: its four window operations, then the null operations.
extern const backend_type t3d_transport;

// Makes the software rasteriser the "t3d" entry of the rasteriser table and gives the OpenGL rasteriser its
// window operations. Every program that opens windows calls it at start-up.
void Install_t3d_rasterizer();

// Copies t3d_transport over the whole table; returns true.
bool Prepare_transport_t3d();

// Returns false (the rasteriser keeps nothing prepared).
bool Close_transport_t3d(bool release);

// Gives the window its frame buffer (dibDepth 32 when no depth is chosen yet) and depth buffer.
bool Open_t3d_window(backend_window* window);

// Slot 0: frees the window's frame and depth buffers and releases its current texture.
void Close_t3d_window(backend_window* window);

// Slot 1: for a window, remakes its buffers when its size changed and installs the drawing; for null,
// installs the null operations. Then the argument is the current window.
void Make_t3d_window_current(backend_window* window);

// Fills slots 4 to 8, 10 to 14 and 16 to 34 for the window at dibDepth.
void InstallBackendFuncs(backend_window* window);

// Sets slot 24 from the window's texture and dibDepth.
void Install3DPolygonFunctions(backend_window* window);

// Slot 3: a drawing backend with textures, no hardware projection or fog.
void Get_t3d_caps(const backend_window* window, backend_caps& caps);

// Slot 4: presents the frame buffer to the window's host window.
void Show_t3d_window();

// Slot 5: a single-buffered window counts as changed everywhere.
void Restore_t3d_window();

// Slot 6: a single-buffered window takes its pending box into the current box; nothing is presented.
void Update_t3d_window();

// Slot 7: the eyes of a stereo picture (1 left, 2 right, 0 both): the frame becomes the anaglyph of the
// pictures the two eyes drew in turn.
void Set_t3d_stereo_buffer(int buffer);

// Slots 11, 12 and 13: nothing to do.
void Set_t3d_dynamic_color_selection();
void Set_t3d_normal_color_selection();
void Set_t3d_dither(bool flag);

// Slot 8: stores the flag in the current window.
void Set_t3d_double_buffer(bool flag);
