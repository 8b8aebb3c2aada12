// Memory drawing's colours and the ordered dither.
#include "raster/mem_dither.h"

#include <algorithm>

int pattern[64];
int inversePattern[64];
int baseColorRed[256];
int baseColorGreen[256];
int baseColorBlue[256];
int transition[256];
int red_component[64][256];
int green_component[64][256];
int blue_component[64][256];
uint8_t dither_matrix[64];
int dither_color = -1;

namespace {

int Red_of(int color) { return color >> 16 & 0xff; }
int Green_of(int color) { return color >> 8 & 0xff; }
int Blue_of(int color) { return color & 0xff; }

// M_2n(i, j) = M_2(i div n, j div n) + 4 M_n(i mod n, j mod n), from M_2 = (0 2 / 3 1) up to order 8.
void Build_pattern() {
  const int base[2][2] = {{0, 2}, {3, 1}};
  int order[8][8] = {{0}};
  for (int n = 1; n < 8; n *= 2) {
    int next[8][8];
    for (int i = 0; i < 2 * n; i++) {
      for (int j = 0; j < 2 * n; j++) next[i][j] = base[i / n][j / n] + 4 * order[i % n][j % n];
    }
    std::copy(&next[0][0], &next[0][0] + 64, &order[0][0]);
  }
  for (int cell = 0; cell < 64; cell++) {
    pattern[cell] = order[cell / 8][cell % 8];
    inversePattern[pattern[cell]] = cell;
  }
}

void Build_channel_tables() {
  for (int k = 0; k < 256; k++) {
    baseColorRed[k] = 36 * (k / 51);
    baseColorGreen[k] = 6 * (k / 51);
    baseColorBlue[k] = k / 51 + 1;
    transition[k] = k == 0 || k == 255 ? 64 : 63 - 64 * (k % 51) / 51;
    for (int t = 0; t < 64; t++) {
      bool up = t >= transition[k];
      red_component[t][k] = baseColorRed[k] + (up ? 36 : 0);
      green_component[t][k] = baseColorGreen[k] + (up ? 6 : 0);
      blue_component[t][k] = baseColorBlue[k] + (up ? 1 : 0);
    }
  }
}

}  // namespace

void Init_mem_dither_tables() {
  Build_pattern();
  Build_channel_tables();
  dither_color = -1;
}

// The cells in matrix order take the base index, then each channel's step from its threshold on: the
// thresholds sorted, the runs between them filled in turn.
void UpdateDitherMatrix(int color) {
  struct threshold_type {
    int from;  // the first matrix value that rounds up
    int step;  // the index step of the channel
  } thresholds[3] = {{transition[Red_of(color)], 36},
                     {transition[Green_of(color)], 6},
                     {transition[Blue_of(color)], 1}};
  std::sort(thresholds, thresholds + 3, [](const threshold_type& a, const threshold_type& b) {
    return a.from < b.from;
  });
  int value = baseColorRed[Red_of(color)] + baseColorGreen[Green_of(color)] + baseColorBlue[Blue_of(color)];
  int t = 0;
  for (const threshold_type& threshold : thresholds) {
    for (; t < threshold.from; t++) dither_matrix[inversePattern[t]] = uint8_t(value);
    value += threshold.step;
  }
  for (; t < 64; t++) dither_matrix[inversePattern[t]] = uint8_t(value);
  dither_color = color;
}

uint8_t Mem_pixel8(int color) {
  return uint8_t(1 + 36 * (Red_of(color) / 51) + 6 * (Green_of(color) / 51) + Blue_of(color) / 51);
}

uint8_t Mem_dithered_pixel8(int color, int t) {
  return uint8_t(red_component[t][Red_of(color)] + green_component[t][Green_of(color)] +
                 blue_component[t][Blue_of(color)]);
}

uint16_t Mem_pixel16(int color) {
  return uint16_t((Red_of(color) / 8) << 11 | (Green_of(color) / 8) << 6 | Blue_of(color) / 8);
}
