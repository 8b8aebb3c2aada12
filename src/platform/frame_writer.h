// Frames written as PNG files: how tests and users look at pictures shown without a display.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels of 0x00RRGGBB, stride pixels a row from the top, as the process's next frame:
// an 8-bit RGB PNG file dir/frame-NNNNN.png, numbered from 00001, written to a temporary file in dir and then
// renamed. A failed write ends the run with a file error naming the file.
void Write_numbered_frame(const std::string& dir, const uint32_t* pixels, int32_t width, int32_t height,
                          int32_t stride);

// Numbers the next frame 00001 again, as at the start of a process.
void Reset_frame_numbers();
