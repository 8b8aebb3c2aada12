// Z-buffers and parity buffers: a float depth per pixel, optionally a parity byte per pixel, each buffer with
// the per-row edge table that the polygon scan converter fills.
//
// A buffer of size (w, h) holds (w + 1) x (h + 1) entries, so that positions up to a quarter pixel beyond the
// window land inside it. A smaller depth is nearer; 1e38 is the depth of an entry nothing has covered since
// the last clear. Each buffer keeps the rectangle touched since its last clear, and a clear resets only that
// rectangle (inclusive of its maxima). At most 16 buffers of each kind are opened per run; ids are never
// reused. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "render/screen_box.h"

struct z_edge_type;

// How the polygon and line scan converters colour what they draw.
enum z_mode_type : int32_t {
  flat_z_mode = 0,     // each run in one colour
  gouraud_z_mode = 1,  // per-vertex colours of gouraud_z_list lists interpolated
};

// How drawing treats the parity buffer.
enum parity_mode_type : int32_t {
  no_parity = 0,   // depth test only
  set_parity = 1,  // drawing toggles the parity byte of the pixels it passes
  not_parity = 2,  // drawn only where the parity byte is 0 (and the depth passes); bytes unchanged
};

// A depth or parity buffer (both kinds share the record).
struct z_buffer_type {
  pixel_type size;           // the window's width and height in pixels
  int32_t column_stride;     // bytes from one entry to the next: 4 (depth) or 1 (parity)
  int32_t row_stride;        // bytes from one row to the next: (size.h + 1) entries
  uint8_t* data;             // (size.h + 1) x (size.v + 1) entries
  z_edge_type** edge_table;  // size.v + 1 row heads
  screen_box_type screen_box;  // touched since the last clear; empty is (0x7fff, 0x7fff, -1, -1)
  int32_t mode;              // the z mode (or parity mode) copied into the current one on selection
  int32_t id;                // 1..16
};
using parity_buffer_type = z_buffer_type;

// Most buffers of each kind opened in a run.
constexpr int32_t kMaxZBuffers = 16;

// The largest width or height of a buffer.
constexpr int32_t kMaxZBufferSide = 32767;

// The depth of an empty entry.
constexpr float infinity = 1e38f;

// The selected buffers, or null.
extern z_buffer_type* z_buffer_ptr;
extern parity_buffer_type* parity_buffer_ptr;

// The edge table of the buffer of either kind selected last.
extern z_edge_type** z_edge_table_ptr;

// The current modes.
extern z_mode_type z_buffer_mode;
extern parity_mode_type parity_mode;

// Whether polygons are pushed back behind the lines drawn on them, by their depth's change over a pixel or two
// (the hidden-line hiders' faces), as OpenGL's polygon offset does.
extern bool z_polygon_offset;

// The scan converter's active edges and its pool of edge records.
extern z_edge_type* z_active_edge_list;
extern z_edge_type* z_edge_free_list;

// The rows the edge table spans for the pending polygon; empty is y_min 0x7fff, y_max -1.
extern int32_t y_min;
extern int32_t y_max;

// No buffer selected, both tables and pools empty, no edges, modes flat_z_mode and no_parity, no offset.
void Init_z_buffer();

// Opens a buffer of the size, selects it and returns its id; a 17th ends the run ("opened too many z buffers").
int Open_z_buffer(pixel_type size);
int Open_parity_buffer(pixel_type size);

// Selects a buffer; an id that is not open ends the run ("invalid z buffer id").
void Set_z_buffer(int id);
void Set_parity_buffer(int id);

// Releases a buffer and its record; its id is not given out again. An id that is not open ends the run.
void Close_z_buffer(int id);
void Close_parity_buffer(int id);

// Gives an open buffer a new size, fully cleared, with a new edge table; the id stays. A bad id ends the run.
void Resize_z_buffer(int id, pixel_type size);
void Resize_parity_buffer(int id, pixel_type size);

// The selected buffer's id, 0 when none.
int Get_z_buffer();
int Get_parity_buffer();

// The current z mode (the selected buffer's stored mode is unchanged).
void Set_z_mode(z_mode_type mode);
z_mode_type Get_z_mode();

// The current parity mode: mode when a parity buffer is selected, else no_parity.
void Set_parity_mode(parity_mode_type mode);
parity_mode_type Get_parity_mode();

// The largest column and row that every selected buffer holds, and so the edge table (which belongs to one of
// them); (0, 0) without a z-buffer.
pixel_type Z_buffers_limit();

// The current parity mode for a scan converter; a value outside the three modes ends the run.
parity_mode_type Checked_parity_mode();

// Print the mode's name; an unknown one ends the run.
void Write_z_mode(z_mode_type mode);
void Write_parity_mode(parity_mode_type mode);

// The address of a row's head in an edge table.
z_edge_type** Index_z_edge_table(z_edge_type** table, int row);

// The address of entry (h, v); 0 <= h <= size.h and 0 <= v <= size.v.
float* Index_z_buffer(z_buffer_type* buffer, int h, int v);
uint8_t* Index_parity_buffer(parity_buffer_type* buffer, int h, int v);

// Grows the box by the pixel of p (x and y truncated towards zero) and the one beyond it.
void Update_z_screen_box(screen_box_type* box, vector_type p);

// Grows the selected z-buffer's touched box, and the selected parity buffer's when there is one, by p.
void Update_z_screen_boxes(vector_type p);

// Clears the touched rectangle of the selected z-buffer to 1e38 (one must be selected), or of the selected
// parity buffer to 0 (nothing when none is selected).
void Clear_z_buffer();
void Clear_parity_buffer();
