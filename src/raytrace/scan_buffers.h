// Scan buffers: per ray-traced picture, the colour last traced at each sampled pixel, so that a scan repaints
// only blocks whose colour changed. Ids 1 to 16 are handed out in order and never reused.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

// A traced colour as stored: each channel clamped to 0..1, times 255, truncated.
struct stored_color_type {
  uint8_t red, green, blue;

  friend bool operator==(const stored_color_type&, const stored_color_type&) = default;
};

// One picture's buffer.
struct scan_buffer_type {
  int32_t width;                 // W, the window width it was opened for
  int32_t height;                // H
  int32_t bytes_per_pixel;       // 3
  int32_t row_stride;            // W × 3
  std::vector<uint8_t> pixels;   // (W + 1) × (H + 1) triples, pixel (x, y) at x + y × W; black when opened
  int32_t id;                    // 1 to 16
};

constexpr int32_t kMaxScanBuffers = 16;

// The current buffer; null before the first is opened.
extern scan_buffer_type* scan_buffer_ptr;

// Closes every buffer and hands ids out from 1 again.
void Init_scanning();

// A black buffer for a window of size.h × size.v pixels, made current; its id. The 17th is error type 9
// "opened too many scan buffers" and gives 0.
int Open_scan_buffer(pixel_type size);
// Makes the buffer current; an id not handed out or closed is error type 10 "invalid scan buffer id".
void Set_scan_buffer(int id);
// Frees the buffer; the id stays used. The same errors as Set_scan_buffer.
void Close_scan_buffer(int id);
// The current buffer's id, 0 with none.
int Get_scan_buffer();
// Reallocates buffer id black for a window of the new size.
void Resize_scan_buffer(int id, pixel_type size);
// Makes the buffer whose id *slot holds current, reallocated black when its size is not size, or opens one
// of size and stores its id there (*slot 0).
void Select_scan_buffer(int32_t* slot, pixel_type size);

stored_color_type Stored_color(color_type color);
// The stored colour at a window pixel of the current buffer, and its replacement.
stored_color_type Read_scan_color(pixel_type pixel);
void Write_scan_color(pixel_type pixel, stored_color_type color);
