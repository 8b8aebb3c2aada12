// The software rasteriser's depth buffer.
#include "raster/t3d_depth.h"

#include <algorithm>
#include <cstring>

#include "render/backend_window.h"
#include "render/video_settings.h"
#include "foundation/errors.h"
#include "foundation/memory.h"

// Keeps a window's per-pixel depth entries and maps eye depth onto them. Setting a projection
// stores an offset and a scale in the window, which turn an eye depth into the value the test
// compares with an entry. Allocation zeroes that mapping, so a projection has to be set after it.
void Allocate_z_buffer(backend_window* window) {
  size_t stride = size_t(window->width) + 2 * kZBufferBorder;
  size_t rows = size_t(window->height) + 2 * kZBufferBorder;
  auto* block = static_cast<uint32_t*>(OVMalloc(stride * rows * sizeof(uint32_t)));
  Check_allocation(block, __FILE__, __LINE__);
  std::memset(block, 0xff, stride * rows * sizeof(uint32_t));
  window->z_allocation = block;
  window->z_stride = int32_t(stride);
  window->z_origin = block + kZBufferBorder * stride + kZBufferBorder;
  window->z_scale = 0;
  window->z_offset = 0;
}

void Free_z_buffer(backend_window* window) {
  // Frees through the block's start, because z_origin points inside it; with z_origin null a later
  // clear returns at once.
  OVFree(window->z_allocation);
  window->z_allocation = window->z_origin = nullptr;
}

void Clear_z_buffer(backend_window* window) {
  if (!window->z_origin) return;
  for (int32_t y = 0; y < window->height; y++) {
    uint32_t* row = window->z_origin + ptrdiff_t(y) * window->z_stride;
    std::fill(row, row + window->width, 0xffffffffu);
  }
}

void Set_t3d_3d_projection(const backend_projection& projection) {
  backend_window* window = current_window_ptr;
  window->projection = projection;
  backend_projection& kept = window->projection;
  if (kept.near == kept.far) {
    kept.near -= 0.5f;
    kept.far += 0.5f;
  }
  window->z_offset = -kept.near;
  window->z_scale = float(4294967295.0 / (double(kept.far) - double(kept.near)));
}

uint32_t Z_buffer_depth(const backend_window& window, float z) {
  float product = (z + window.z_offset) * window.z_scale;
  // Written as a negation so that NaN also gives 0.
  if (!(product > 0)) return 0;
  // With near 1 and far 2 the scale rounds up to 4294967296 as a float, so z = 2 gives a product
  // that uint32_t cannot hold.
  if (product >= 4294967296.0f) return 0xffffffffu;
  return uint32_t(product);
}

bool Z_buffer_test(uint32_t* entry, uint32_t depth) {
  if (depth >= *entry) return false;
  *entry = depth;
  return true;
}
