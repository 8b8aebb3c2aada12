// Z-buffers and parity buffers: the two tables, selection, modes and the touched-rectangle clear.
#include "render/z_buffers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "render/display_boxes.h"
#include "render/z_scan.h"

z_buffer_type* z_buffer_ptr = nullptr;
parity_buffer_type* parity_buffer_ptr = nullptr;
z_edge_type** z_edge_table_ptr = nullptr;
z_mode_type z_buffer_mode = flat_z_mode;
parity_mode_type parity_mode = no_parity;
bool z_polygon_offset = false;
z_edge_type* z_active_edge_list = nullptr;
z_edge_type* z_edge_free_list = nullptr;
int32_t y_min = 0x7fff;
int32_t y_max = -1;

namespace {

// One kind of buffer: its table, count and pool, and the texts and entry size that set it apart.
struct buffer_table_type {
  z_buffer_type* ptr_array[kMaxZBuffers + 1];  // by id; entry 0 unused
  int32_t number;                             // the highest id given out
  const char* too_many;                       // the text of a 17th open
  const char* invalid_id;                     // the text of a bad id
  int32_t column_stride;                      // bytes per entry
};

buffer_table_type z_buffers;       // z_buffer_ptr_array and z_buffer_number
buffer_table_type parity_buffers;  // the same for parity buffers

// Releases a chain of edge records.
void Free_z_edges(z_edge_type** chain) {
  while (z_edge_type* edge = *chain) {
    *chain = edge->next;
    OVFree(edge);
  }
}

// Releases the entries and the edge table with the edges left in it.
void Free_storage(z_buffer_type* buffer) {
  if (z_edge_table_ptr == buffer->edge_table) y_min = 0x7fff, y_max = -1;
  for (int v = 0; buffer->edge_table && v <= buffer->size.v; v++) Free_z_edges(&buffer->edge_table[v]);
  OVFree(buffer->data);
  OVFree(buffer->edge_table);
  buffer->data = nullptr;
  buffer->edge_table = nullptr;
}

// Releases every open buffer of the table and empties it.
void Reset_table(buffer_table_type* table, const char* too_many, const char* invalid_id, int32_t stride) {
  for (z_buffer_type* buffer : table->ptr_array) {
    if (buffer) Free_storage(buffer);
    OVFree(buffer);
  }
  *table = {};
  table->too_many = too_many;
  table->invalid_id = invalid_id;
  table->column_stride = stride;
}

// A closed buffer's record is released, so an id is given out once and the count only grows.
z_buffer_type* New_buffer_record(buffer_table_type* table) {
  if (table->number >= kMaxZBuffers) OVError(kErrApplication, 0, __FILE__, __LINE__, "%s", table->too_many);
  auto* buffer = static_cast<z_buffer_type*>(OVMalloc(sizeof(z_buffer_type)));
  Check_allocation(buffer, __FILE__, __LINE__);
  return buffer;
}

// Fills the buffer's entries (every one) with the empty value of its kind.
void Fill_entries(z_buffer_type* buffer, const screen_box_type& box) {
  for (int v = box.v_min; v <= box.v_max; v++) {
    uint8_t* row = buffer->data + static_cast<size_t>(v) * buffer->row_stride;
    if (buffer->column_stride == 1) {
      std::memset(row + box.h_min, 0, box.h_max - box.h_min + 1);
    } else {
      std::fill(reinterpret_cast<float*>(row) + box.h_min, reinterpret_cast<float*>(row) + box.h_max + 1, infinity);
    }
  }
}

// Allocates the entries and edge table of the size; the box covers the whole block.
void Make_storage(z_buffer_type* buffer, pixel_type size, int32_t column_stride) {
  if (size.h < 0 || size.v < 0 || size.h > kMaxZBufferSide || size.v > kMaxZBufferSide)
    OVError(kErrInternal, 0, __FILE__, __LINE__, "invalid z buffer size");
  buffer->size = size;
  buffer->column_stride = column_stride;
  buffer->row_stride = (size.h + 1) * column_stride;
  size_t entries = static_cast<size_t>(size.h + 1) * static_cast<size_t>(size.v + 1);
  buffer->data = static_cast<uint8_t*>(OVCalloc(entries, column_stride));
  Check_allocation(buffer->data, __FILE__, __LINE__);
  buffer->edge_table = static_cast<z_edge_type**>(OVCalloc(size.v + 1, sizeof(z_edge_type*)));
  Check_allocation(buffer->edge_table, __FILE__, __LINE__);
  buffer->screen_box = {0, 0, size.h, size.v};
}

int Open_buffer(buffer_table_type* table, pixel_type size, int32_t mode) {
  z_buffer_type* buffer = New_buffer_record(table);
  buffer->id = ++table->number;
  table->ptr_array[buffer->id] = buffer;
  buffer->mode = mode;
  Make_storage(buffer, size, table->column_stride);
  return buffer->id;
}

// The open buffer of the id; a bad or closed id ends the run.
z_buffer_type* Checked_buffer(buffer_table_type* table, int id) {
  if (id < 1 || id > table->number || !table->ptr_array[id])
    OVError(kErrInternal, 0, __FILE__, __LINE__, "%s", table->invalid_id);
  return table->ptr_array[id];
}

void Close_buffer(buffer_table_type* table, int id, z_buffer_type** selected) {
  z_buffer_type* buffer = Checked_buffer(table, id);
  if (z_edge_table_ptr == buffer->edge_table) z_edge_table_ptr = nullptr;
  if (*selected == buffer) *selected = nullptr;
  Free_storage(buffer);
  table->ptr_array[id] = nullptr;
  OVFree(buffer);
}

void Resize_buffer(buffer_table_type* table, int id, pixel_type size) {
  z_buffer_type* buffer = Checked_buffer(table, id);
  bool table_selected = z_edge_table_ptr == buffer->edge_table;
  Free_storage(buffer);
  Make_storage(buffer, size, table->column_stride);
  Fill_entries(buffer, {0, 0, size.h, size.v});
  buffer->screen_box = kEmptyScreenBox;
  if (table_selected) z_edge_table_ptr = buffer->edge_table;
}

void Clear_buffer(z_buffer_type* buffer) {
  screen_box_type& box = buffer->screen_box;
  box.h_min = std::max(box.h_min, 0);
  box.v_min = std::max(box.v_min, 0);
  box.h_max = std::min(box.h_max, buffer->size.h);
  box.v_max = std::min(box.v_max, buffer->size.v);
  if (box.h_min < box.h_max && box.v_min < box.v_max) {
    Fill_entries(buffer, box);
    box = kEmptyScreenBox;
  }
}

void Bad_mode(int mode) { OVError(kErrBadCase, 0, __FILE__, __LINE__, "mode %d", mode); }

}  // namespace

void Init_z_buffer() {
  Reset_table(&z_buffers, "opened too many z buffers", "invalid z buffer id", sizeof(float));
  Reset_table(&parity_buffers, "opened too many parity buffers", "invalid parity buffer id", 1);
  z_buffer_ptr = parity_buffer_ptr = nullptr;
  z_edge_table_ptr = nullptr;
  Free_z_edges(&z_active_edge_list);
  Free_z_edges(&z_edge_free_list);
  y_min = 0x7fff;
  y_max = -1;
  z_buffer_mode = flat_z_mode;
  parity_mode = no_parity;
  z_polygon_offset = false;
}

int Open_z_buffer(pixel_type size) {
  int id = Open_buffer(&z_buffers, size, flat_z_mode);
  Set_z_buffer(id);
  return id;
}

int Open_parity_buffer(pixel_type size) {
  int id = Open_buffer(&parity_buffers, size, no_parity);
  Set_parity_buffer(id);
  return id;
}

void Set_z_buffer(int id) {
  z_buffer_ptr = Checked_buffer(&z_buffers, id);
  z_edge_table_ptr = z_buffer_ptr->edge_table;
  z_buffer_mode = static_cast<z_mode_type>(z_buffer_ptr->mode);
}

void Set_parity_buffer(int id) {
  parity_buffer_ptr = Checked_buffer(&parity_buffers, id);
  z_edge_table_ptr = parity_buffer_ptr->edge_table;
  parity_mode = static_cast<parity_mode_type>(parity_buffer_ptr->mode);
}

void Close_z_buffer(int id) { Close_buffer(&z_buffers, id, &z_buffer_ptr); }
void Close_parity_buffer(int id) {
  Close_buffer(&parity_buffers, id, &parity_buffer_ptr);
  if (!parity_buffer_ptr) parity_mode = no_parity;
}
void Resize_z_buffer(int id, pixel_type size) { Resize_buffer(&z_buffers, id, size); }
void Resize_parity_buffer(int id, pixel_type size) { Resize_buffer(&parity_buffers, id, size); }

int Get_z_buffer() { return z_buffer_ptr ? z_buffer_ptr->id : 0; }
int Get_parity_buffer() { return parity_buffer_ptr ? parity_buffer_ptr->id : 0; }

void Set_z_mode(z_mode_type mode) { z_buffer_mode = mode; }
z_mode_type Get_z_mode() { return z_buffer_mode; }

void Set_parity_mode(parity_mode_type mode) { parity_mode = parity_buffer_ptr ? mode : no_parity; }
parity_mode_type Get_parity_mode() { return parity_mode; }

pixel_type Z_buffers_limit() {
  pixel_type limit = z_buffer_ptr ? z_buffer_ptr->size : pixel_type{0, 0};
  if (parity_buffer_ptr) {
    limit.h = std::min(limit.h, parity_buffer_ptr->size.h);
    limit.v = std::min(limit.v, parity_buffer_ptr->size.v);
  }
  return limit;
}

parity_mode_type Checked_parity_mode() {
  switch (parity_mode) {
    case no_parity:
    case set_parity:
    case not_parity:
      return parity_mode;
  }
  Bad_mode(parity_mode);
  return no_parity;
}

void Write_z_mode(z_mode_type mode) {
  switch (mode) {
    case flat_z_mode: OVPrintf("flat_z_mode"); return;
    case gouraud_z_mode: OVPrintf("gouraud_z_mode"); return;
  }
  Bad_mode(mode);
}

void Write_parity_mode(parity_mode_type mode) {
  switch (mode) {
    case no_parity: OVPrintf("no_parity"); return;
    case set_parity: OVPrintf("set_parity"); return;
    case not_parity: OVPrintf("not_parity"); return;
  }
  Bad_mode(mode);
}

z_edge_type** Index_z_edge_table(z_edge_type** table, int row) { return table + row; }

float* Index_z_buffer(z_buffer_type* buffer, int h, int v) {
  return reinterpret_cast<float*>(buffer->data + h * buffer->column_stride +
                                  static_cast<ptrdiff_t>(v) * buffer->row_stride);
}

uint8_t* Index_parity_buffer(parity_buffer_type* buffer, int h, int v) {
  return buffer->data + h * buffer->column_stride + static_cast<ptrdiff_t>(v) * buffer->row_stride;
}

// Coordinates are held to a range wide enough for every buffer before truncation, so that huge or
// non-finite positions cannot overflow; the clear clamps the box to the buffer.
void Update_z_screen_box(screen_box_type* box, vector_type p) {
  constexpr float kLimit = 1e6f;
  float x = std::isnan(p.x) ? 0.0f : std::clamp(p.x, -kLimit, kLimit);
  float y = std::isnan(p.y) ? 0.0f : std::clamp(p.y, -kLimit, kLimit);
  int32_t h = static_cast<int32_t>(x), v = static_cast<int32_t>(y);
  box->h_min = std::min(box->h_min, h);
  box->h_max = std::max(box->h_max, h + 1);
  box->v_min = std::min(box->v_min, v);
  box->v_max = std::max(box->v_max, v + 1);
}

void Update_z_screen_boxes(vector_type p) {
  if (z_buffer_ptr) Update_z_screen_box(&z_buffer_ptr->screen_box, p);
  if (parity_buffer_ptr) Update_z_screen_box(&parity_buffer_ptr->screen_box, p);
}

void Clear_z_buffer() {
  assert(z_buffer_ptr);
  Clear_buffer(z_buffer_ptr);
}

void Clear_parity_buffer() {
  if (parity_buffer_ptr) Clear_buffer(parity_buffer_ptr);
}
