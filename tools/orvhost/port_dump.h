// Writes the browser's port as a PNG file.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels of 0x00RRGGBB, row by row from the top, as an 8-bit RGB PNG file; false when
// the file cannot be written.
bool Write_port_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height);
