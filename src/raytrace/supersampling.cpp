// Supersampling marks, the colour test and the sample placement.
#include "raytrace/supersampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/errors.h"
#include "render/display_windows.h"

namespace {

// Decides which pixels need extra samples and where in the pixel each sample falls. Entering
// ss_marking allocates a map of marks for the current window, Find_ss_pixels fills it by comparing
// finished pixel colours, and Supersampling_required reads it until ss_off frees it. Sample
// placement uses none of this state and depends on the pixel and sample number alone.
ss_mode_type ss_mode = ss_off;
std::vector<uint8_t> ss_buffer;  // (W + 1) × (H + 1) marks of the window it was made for
pixel_type ss_size{};            // that window's W and H

// Jitter multipliers by sample number 1 to 16.
constexpr int64_t primes2x[17] = {0,      54601,  66923,  79379,  92033,  104743, 117779, 130687, 143879,
                                  157133, 170689, 184043, 197507, 210961, 224743, 238657, 143879};
constexpr int64_t primes2y[17] = {0,      43913,  55949,  68219,  80657,  106243, 132257, 145459, 172169,
                                  198839, 226267, 240139, 253823, 274583, 198437, 96857,  171233};

// Offsets of the quarter-pixel cells of samples 1 to 4.
constexpr vector2_type kQuarterCells[5] = {{0, 0}, {0.25f, 0.25f}, {0.25f, 0}, {0, 0.25f}, {0, 0}};

bool In_marks(pixel_type p) { return p.h >= 0 && p.v >= 0 && p.h <= ss_size.h && p.v <= ss_size.v; }
uint8_t& Mark(pixel_type p) { return ss_buffer[size_t(p.h) + size_t(p.v) * size_t(ss_size.h + 1)]; }

// The test is symmetric, so both pixels beside a colour edge get marked when both are inside the
// border.
bool Differs_from_a_neighbour(pixel_type p) {
  color_type c = Pixel_color(p);
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++)
      if ((dx || dy) && Colors_different(c, Pixel_color({p.h + dx, p.v + dy}))) return true;
  return false;
}

// Remainder over modulus scaled into [0, 0.98); the product stays in 64 bits.
float Jitter(int64_t product, int64_t modulus) {
  int64_t r = product % modulus;
  // C++ remainders take the sign of the product, so negative pixel coordinates need this shift to
  // stay in range.
  if (r < 0) r += modulus;
  return float(double(r) / double(modulus) * 0.98);
}

}  // namespace

void Init_supersampling() {
  ss_buffer.clear();
  // Clearing alone would keep the memory; this asks for its release.
  ss_buffer.shrink_to_fit();
  ss_mode = ss_off;
}

void Set_ss_mode(ss_mode_type mode) {
  ss_mode = mode;
  switch (mode) {
    case ss_marking:
      // Marks that already exist are kept, along with the size they were made for, so entering the
      // mode again loses nothing.
      if (ss_buffer.empty()) {
        ss_size = window_size;
        ss_buffer.assign(size_t(ss_size.h + 1) * size_t(ss_size.v + 1), 0);
      }
      return;
    case ss_off:
      Init_supersampling();
      return;
  }
  OVError(kErrBadCase, mode, __FILE__, __LINE__, nullptr);
}

ss_mode_type Get_ss_mode() { return ss_mode; }

// Channels are judged one by one and not summed: with max_delta 0.1, a difference of 0.09 in all
// three does not count.
bool Colors_different(color_type a, color_type b) {
  return std::fabs(a.red - b.red) >= max_delta || std::fabs(a.green - b.green) >= max_delta ||
         std::fabs(a.blue - b.blue) >= max_delta;
}

// The empty test must come first, because ss_size survives the freeing of the marks and In_marks
// alone could still accept a pixel.
bool Supersampling_required(pixel_type pixel) { return !ss_buffer.empty() && In_marks(pixel) && Mark(pixel); }

void Find_ss_pixels() {
  if (ss_buffer.empty()) return;
  std::fill(ss_buffer.begin(), ss_buffer.end(), 0);
  // Leaves out the outermost pixels so that all eight neighbours lie within the map's range.
  for (int y = 1; y <= ss_size.v - 1; y++)
    for (int x = 1; x <= ss_size.h - 1; x++)
      if (Differs_from_a_neighbour({x, y})) Mark({x, y}) = 1;
}

vector2_type Subpixel_placement(pixel_type pixel, int sample) {
  sample = std::clamp(sample, 1, 16);
  int64_t x = pixel.h, y = pixel.v, p = primes2x[sample], q = primes2y[sample];
  float jx = Jitter(x * p + y * q, 70783), jy = Jitter(y * (p + q), 70901);
  // The first four samples take one quarter of the pixel each, with the jitter shrunk to fit.
  // Pixel (1, 0), sample 1, gives jitters of about 0.756 and 0, hence (1.439, 0.25). Later samples
  // range over the whole pixel.
  if (sample <= 4) {
    vector2_type c = kQuarterCells[sample];
    return {float(x) + c.x + jx * 0.25f, float(y) + c.y + jy * 0.25f};
  }
  return {float(x) + jx, float(y) + jy};
}
