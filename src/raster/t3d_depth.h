// The software rasteriser's depth buffer: one unsigned 32-bit entry per pixel with a border of
// kZBufferBorder entries on every side, and the mapping of eye depth onto the full 32-bit range.
//
// 0xFFFFFFFF means nothing drawn. A pixel passes when its depth is strictly below the stored entry; until a
// projection is set every depth maps to 0, so the first pixel drawn at a place wins.
#pragma once

#include <cstdint>

#include "render/backend.h"

struct backend_window;

// Entries of border on each side of the depth buffer.
constexpr int32_t kZBufferBorder = 10;

// Allocates the window's depth buffer, every entry (border included) 0xFFFFFFFF, with scale and offset 0;
// a failed allocation ends the run with an out-of-memory error.
void Allocate_z_buffer(backend_window* window);

// Frees the window's depth buffer.
void Free_z_buffer(backend_window* window);

// Sets the entries of the window's pixels to 0xFFFFFFFF; the border keeps its values.
void Clear_z_buffer(backend_window* window);

// Slot 23: keeps the projection in the current window (equal near and far become near - 0.5 and
// far + 0.5) and sets the depth mapping from its near and far distances.
void Set_t3d_3d_projection(const backend_projection& projection);

// The depth of eye depth z: 0 at or before near, 0xFFFFFFFF at or beyond far, else linear and truncated.
uint32_t Z_buffer_depth(const backend_window& window, float z);

// The depth test: when depth lies strictly below *entry, stores it there and returns true.
bool Z_buffer_test(uint32_t* entry, uint32_t depth);
