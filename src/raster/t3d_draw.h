// The software rasteriser's 2-D drawing on the current window's frame buffer, one set per pixel depth
// (8, 16, and 24 for both 24 and 32). Every drawing records its pixels in the current dirty box. No
// operation writes outside the frame buffer: what lies outside the window is left out, and what lies inside
// is drawn as if nothing were left out.
#pragma once

// Sets the current colour (channels clamped to 0..1): floats, packed 0x00RRGGBB and the depth's pixel value.
void Set_t3d_color8(float r, float g, float b);
void Set_t3d_color16(float r, float g, float b);
void Set_t3d_color(float r, float g, float b);

// Sets the pen.
void T3D_Move_to(int x, int y);

// Draws a line from the pen to (x, y) and moves the pen there.
void T3D_Draw_to8(int x, int y);
void T3D_Draw_to16(int x, int y);
void T3D_Draw_to24(int x, int y);

// Draws a midpoint line with both ends; an end on x = width or y = height is moved onto the last column or
// row, and a decision value of 0 takes the diagonal step.
void Draw_t3d_line8(int x0, int y0, int x1, int y1);
void Draw_t3d_line16(int x0, int y0, int x1, int y1);
void Draw_t3d_line24(int x0, int y0, int x1, int y1);

// Fills x0..x1 of row y (nothing when x1 < x0).
void Draw_t3d_h_line8(int x0, int x1, int y);
void Draw_t3d_h_line16(int x0, int x1, int y);
void Draw_t3d_h_line24(int x0, int x1, int y);

// Draws x0..x1 of row y in colours going from the current colour to (r, g, b), which then becomes current.
void Draw_t3d_span8(int x0, int x1, int y, float r, float g, float b);
void Draw_t3d_span16(int x0, int x1, int y, float r, float g, float b);
void Draw_t3d_span24(int x0, int x1, int y, float r, float g, float b);

// Fills the rectangle between two corners (in either order), both inclusive.
void Draw_t3d_rect8(int x0, int y0, int x1, int y1);
void Draw_t3d_rect16(int x0, int y0, int x1, int y1);
void Draw_t3d_rect24(int x0, int y0, int x1, int y1);

// Writes one pixel inside the window; outside it does nothing.
void Draw_t3d_pixel8(int x, int y);
void Draw_t3d_pixel16(int x, int y);
void Draw_t3d_pixel24(int x, int y);

// Erases what was drawn since the last clear in the same colour (a new colour erases the whole window),
// then clears the whole depth buffer.
void Clear_t3d_window8();
void Clear_t3d_window16();
void Clear_t3d_window24();
