// Memory drawing: 2-D primitives on the current window's frame buffer in packed 0x00RRGGBB colours, bound
// per pixel depth through five pointers. The gr_ entry points clip to the window and call the pointers;
// the bound functions themselves write where they are told.
#pragma once

struct backend_window;

// The bound set; null until Init_mem_draw_functions.
extern void (*mem_plot)(int x, int y, int color);
extern void (*mem_hline)(int x0, int x1, int y, int color);
extern void (*mem_line)(int x0, int y0, int x1, int y1, int color);
extern void (*mem_span)(int x0, int x1, int y, int color0, int color1);
extern void (*mem_rect)(int x0, int y0, int x1, int y1, int color);

// Builds the dither tables and binds the 8-bit set without dither.
void Init_mem_draw_functions();

// Binds the set of the depth: 8 (dithered when the window dithers or selects colours dynamically), 16, 24
// or 32; any other depth takes the plain 8-bit set.
void Set_mem_draw_functions(backend_window* window, int depth);

// Clipped entry points.
void gr_plot(int x, int y, int color);
void gr_hline(int x0, int x1, int y, int color);
void gr_span(int x0, int x1, int y, int color0, int color1);
void gr_rect(int x0, int y0, int x1, int y1, int color);
void gr_line(int x0, int y0, int x1, int y1, int color);

// One pixel, unclipped.
void plot_8(int x, int y, int color);
void plot_dither(int x, int y, int color);
void plot_16(int x, int y, int color);
void plot_24(int x, int y, int color);

// x0..x1 of row y, unclipped; the dithered fills take their column from the pixel's byte address.
void hline_dither(int x0, int x1, int y, int color);
void hline_16(int x0, int x1, int y, int color);
void hline_24(int x0, int x1, int y, int color);

// Symmetric double-step lines between two pixels inside the window, in the plain pixel value.
void line_8(int x0, int y0, int x1, int y1, int color);
void line_16(int x0, int y0, int x1, int y1, int color);
void line_24(int x0, int y0, int x1, int y1, int color);

// x0..x1 of row y, each channel going in 8.8 fixed point from color0 to color1.
void span_dither(int x0, int x1, int y, int color0, int color1);
void span_16(int x0, int x1, int y, int color0, int color1);
void span_24(int x0, int x1, int y, int color0, int color1);

// Rows y0..y1 of columns x0..x1, unclipped.
void rect_dither(int x0, int y0, int x1, int y1, int color);
void rect_8(int x0, int y0, int x1, int y1, int color);
void rect_16(int x0, int y0, int x1, int y1, int color);
void rect_24(int x0, int y0, int x1, int y1, int color);
