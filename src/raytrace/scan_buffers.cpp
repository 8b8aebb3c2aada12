// The scan buffer table and the stored colours.
#include "raytrace/scan_buffers.h"

#include <algorithm>
#include <memory>

#include "foundation/errors.h"

// Keeps the traced colours as bytes in a table that owns the buffers, with a borrowed pointer to
// the current one. Calls that take an id go through Checked_buffer, while colour reads and writes
// go straight to the current buffer, so one must be opened or selected first. Colours pass through
// Stored_color before they are written.
scan_buffer_type* scan_buffer_ptr = nullptr;

namespace {

std::unique_ptr<scan_buffer_type> scan_buffer_ptr_array[kMaxScanBuffers + 1];  // slots 1 to 16
int32_t scan_buffer_number = 0;                                                  // ids handed out

void Allocate(scan_buffer_type* buffer, pixel_type size) {
  buffer->width = size.h;
  buffer->height = size.v;
  buffer->bytes_per_pixel = 3;
  buffer->row_stride = size.h * 3;
  // Triple steps rows by the width alone, so pixel (4, 3) of a 4 by 3 window is triple 16 of the
  // 20 held here.
  buffer->pixels.assign(size_t(size.h + 1) * size_t(size.v + 1) * 3, 0);
}

// The open buffer of an id, or null after reporting a bad id.
scan_buffer_type* Checked_buffer(int id) {
  if (id >= 1 && id <= scan_buffer_number && scan_buffer_ptr_array[id]) return scan_buffer_ptr_array[id].get();
  OVError(kErrInternal, id, __FILE__, __LINE__, "invalid scan buffer id");
  return nullptr;
}

// A channel held to 0..1 as a byte; not a number gives 0.
uint8_t Channel(float value) { return uint8_t((value >= 0.0f ? std::min(value, 1.0f) : 0.0f) * 255.0f); }

uint8_t* Triple(pixel_type pixel) {
  return &scan_buffer_ptr->pixels[(size_t(pixel.h) + size_t(pixel.v) * size_t(scan_buffer_ptr->width)) * 3];
}

}  // namespace

void Init_scanning() {
  for (auto& slot : scan_buffer_ptr_array) slot.reset();
  scan_buffer_number = 0;
  scan_buffer_ptr = nullptr;
}

int Open_scan_buffer(pixel_type size) {
  // The count never drops on closing, so closing a buffer makes no room for another.
  if (scan_buffer_number >= kMaxScanBuffers) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "opened too many scan buffers");
    return 0;
  }
  int id = ++scan_buffer_number;
  auto buffer = std::make_unique<scan_buffer_type>();
  Allocate(buffer.get(), size);
  buffer->id = id;
  scan_buffer_ptr = buffer.get();
  scan_buffer_ptr_array[id] = std::move(buffer);
  return id;
}

void Set_scan_buffer(int id) {
  if (scan_buffer_type* buffer = Checked_buffer(id)) scan_buffer_ptr = buffer;
}

void Close_scan_buffer(int id) {
  scan_buffer_type* buffer = Checked_buffer(id);
  if (!buffer) return;
  // Cleared before the reset below frees the buffer, or the pointer would dangle.
  if (scan_buffer_ptr == buffer) scan_buffer_ptr = nullptr;
  scan_buffer_ptr_array[id].reset();
}

int Get_scan_buffer() { return scan_buffer_ptr ? scan_buffer_ptr->id : 0; }

void Resize_scan_buffer(int id, pixel_type size) {
  if (scan_buffer_type* buffer = Checked_buffer(id)) Allocate(buffer, size);
}

void Select_scan_buffer(int32_t* slot, pixel_type size) {
  if (*slot == 0) {
    *slot = Open_scan_buffer(size);
    return;
  }
  Set_scan_buffer(*slot);
  // Reallocating wipes the stored colours, so a matching size keeps them for the next scan to
  // compare against.
  if (scan_buffer_ptr->width != size.h || scan_buffer_ptr->height != size.v) Resize_scan_buffer(*slot, size);
}

// Truncation makes 0.5 (127.5) into 127, so slightly different colours can compare equal.
stored_color_type Stored_color(color_type color) {
  return {Channel(color.red), Channel(color.green), Channel(color.blue)};
}

stored_color_type Read_scan_color(pixel_type pixel) {
  const uint8_t* p = Triple(pixel);
  return {p[0], p[1], p[2]};
}

void Write_scan_color(pixel_type pixel, stored_color_type color) {
  uint8_t* p = Triple(pixel);
  p[0] = color.red;
  p[1] = color.green;
  p[2] = color.blue;
}
