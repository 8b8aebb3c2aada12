// The display windows: a table of up to 64 windows that the renderers draw on, each shown in a video window
// and/or recording its drawing in a raster that can be read back pixel by pixel.
//
// Every drawing call goes to the backend when the current window is shown (show mode 0) and into its raster
// when it saves one (raster-save mode 0). A raster holds (width + 1) x (height + 1) values and one byte per
// 8 x 8 sector telling whether the sector still shows the clear colour, so that a clear touches only the
// sectors drawn since the previous one. Raster writes outside the raster are skipped. Engine thread only,
// except Set_window_resize, which runs under the engine lock.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "render/display_boxes.h"
#include "render/display_colors.h"

// Whether a window's video window is single or double buffered.
enum buffer_mode_type : int32_t {
  single_buffered = 0,  // drawing goes straight to the shown buffer
  double_buffered = 1,  // drawing goes to the back buffer
};

// Whether a window is shown. Any value but 0 means not shown.
enum show_mode_type : int32_t {
  show_in_video_window = 0,  // the window has a video window and draws through the backend
  show_nowhere = 1,          // no video window; only the raster records
};

// Whether a window keeps a raster.
enum save_mode_type : int32_t {
  save_raster = 0,     // drawing is also stored in the raster
  no_raster_save = 1,  // no raster
};

// A raster value at or above this is a pixel still showing the clear colour.
constexpr uint32_t kBackgroundPixelFlag = 0x1000000;

// A saved raster.
struct color_buffer_type {
  screen_box_type box;     // drawn since the last clear
  uint32_t* pixels;        // (width + 1) x (height + 1) values 0x0FRRGGBB (F the background flag); or null
  uint8_t* sectors;        // (columns + 1) x (rows + 1) bytes, 1 where the sector shows the clear colour
  color_type clear_color;  // the colour of the last clear
  uint32_t clear_pixel;    // the same as a raster value, background flag set
};

// One display window, made by Open_window.
struct display_window_type {
  pixel_type size;             // width, height
  pixel_type center;           // ((width - 1) / 2, (height - 1) / 2)
  pixel_type max;              // position + size / 2
  pixel_type min;              // position - size / 2
  int32_t id;                  // 1..64
  int32_t video_id;            // the video window, 0 when not shown
  buffer_mode_type buffer_mode;      // taken from the global mode
  show_mode_type show_mode;          // taken from the global mode
  save_mode_type raster_save_mode;   // taken from the global mode
  bool changed;                // set by every drawing call
  pixel_type pen;              // where Move_to and Draw_to left the pen
  color_type color;            // white at open
  uint32_t pixel_value;        // the raster value stored for drawn pixels, 0 (black)
  color_type background_color;  // the colour at the last clear
  color_buffer_type raster;     // the saved raster
  int32_t sector_columns;       // (width + 7) / 8
  int32_t sector_rows;          // (height + 7) / 8
};

// Most windows opened between two Init_display calls.
constexpr int32_t kMaxDisplayWindows = 64;

// Copies of the current window's fields.
extern pixel_type window_size;
extern pixel_type window_center;
extern pixel_type window_min;
extern pixel_type window_max;

// The current window's size and centre, each read whole under g_Lock unless the caller holds it: for engine
// code outside a frame, while the host thread may resize the window.
pixel_type Current_window_size();
pixel_type Current_window_center();

// Starts the video layer and empties the table: no current window, buffer mode 0, show mode 0,
// raster-save mode 1.
void Init_display();

// Frees the window records, with their rasters; their video windows are gone.
void Free_display_windows();

// Opens a window of the size centred at position (with a video window when the show mode is 0), makes it
// current and returns its id. A 65th window or a size out of range ends the run.
int32_t Open_window(const char* name, pixel_type size, pixel_type position);

// Closes a window; an empty entry is ignored, an id never handed out ends the run.
void Close_window(int32_t id);

// Makes a window current (allocating its raster when the global raster-save mode is 0); a bad id ends the
// run.
void Set_window(int32_t id);

// The current window's id, 0 when none.
int32_t Get_window();

// The current window's record, null when none.
display_window_type* Current_display_window();

// The modes that new windows take. A buffer mode other than 0 or 1 ends the run.
void Set_buffer_mode(buffer_mode_type mode);
void Set_show_mode(show_mode_type mode);
void Set_raster_save_mode(save_mode_type mode);
buffer_mode_type Get_buffer_mode();
show_mode_type Get_show_mode();
save_mode_type Get_raster_save_mode();

// Gives the current window a new size (ignored without one or for a width of 0); its raster is
// reallocated, cleared, at the new size.
void Set_window_resize(pixel_type size);

// Shows the current video window; pushes what was drawn so far.
void Show_window();
void Update_window();

// The drawing calls on the current window.
void Move_to(pixel_type pixel);
void Draw_to(pixel_type pixel);
void Draw_line(pixel_type from, pixel_type to);
void Draw_pixel(pixel_type pixel);
void Draw_h_line(int32_t from_h, int32_t to_h, int32_t v);
void Draw_span(int32_t from_h, int32_t to_h, int32_t v, color_type end_color);
void Draw_rect(pixel_type corner, pixel_type other_corner);
void Clear_window();

// The current window's colour.
color_type Get_color();

// The colour of a raster pixel: black without raster saving or outside the raster, the clear colour where
// nothing was drawn since the last clear, else the stored colour.
color_type Pixel_color(pixel_type pixel);

// Normalised screen coordinates (-1..1, y up) to raster pixels (y down), and back.
void ScreenToRaster(float* x, float* y, pixel_type size);
void RasterToScreen(float* x, float* y, pixel_type size);
