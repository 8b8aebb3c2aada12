// The image library's scaler: bilinear sampling while both steps are below 2, else the mean of the 2 x 2
// block at each sample; the first and last target pixels fall on the first and last source pixels.
#include <cstddef>

#include "host/imagelib.h"

namespace {

// A plane of interleaved channels.
struct Plane {
  const unsigned char* bytes;  // rows of width x channels bytes
  int width;                   // columns
  int channels;                // bytes per pixel
  unsigned char at(int x, int y, int c) const { return bytes[(size_t(y) * width + x) * channels + c]; }
};

// The distance between source samples of neighbouring target pixels.
float Scale_step(int source, int target) {
  return target <= 1 ? float(source - 1) : float(source - 1) / float(target - 1);
}

// The sample's cell: x0, y0 the truncated position, x1 and y1 the next column and row within the source.
struct Cell {
  int x0, y0, x1, y1;  // corners
  float fx, fy;        // fractional parts
};

Cell Cell_at(float sx, float sy, int source_width, int source_height) {
  Cell cell;
  cell.x0 = int(sx) < source_width ? int(sx) : source_width - 1;
  cell.y0 = int(sy) < source_height ? int(sy) : source_height - 1;
  cell.x1 = cell.x0 + 1 < source_width ? cell.x0 + 1 : source_width - 1;
  cell.y1 = cell.y0 + 1 < source_height ? cell.y0 + 1 : source_height - 1;
  cell.fx = sx - float(cell.x0);
  cell.fy = sy - float(cell.y0);
  return cell;
}

// a x (1 - f) + b x f, written so that equal ends give exactly that value (a plane of 255 stays 255).
float Blend(float a, float b, float f) { return a + (b - a) * f; }

unsigned char Bilinear(const Plane& p, const Cell& s, int c) {
  float top = Blend(p.at(s.x0, s.y0, c), p.at(s.x1, s.y0, c), s.fx);
  float bottom = Blend(p.at(s.x0, s.y1, c), p.at(s.x1, s.y1, c), s.fx);
  return static_cast<unsigned char>(int(Blend(top, bottom, s.fy)));
}

// The mean of the distinct pixels x0..x1 by y0..y1.
unsigned char Box_mean(const Plane& p, const Cell& s, int c) {
  int sum = 0;
  int count = 0;
  for (int y = s.y0; y <= s.y1; y++) {
    for (int x = s.x0; x <= s.x1; x++, count++) sum += p.at(x, y, c);
  }
  return static_cast<unsigned char>(sum / count);
}

void Scale_plane(const Plane& source, int source_height, unsigned char* target, int target_width,
                 int target_height) {
  const float step_x = Scale_step(source.width, target_width);
  const float step_y = Scale_step(source_height, target_height);
  const bool box = step_x >= 2.0f || step_y >= 2.0f;
  unsigned char* out = target;
  for (int y = 0; y < target_height; y++) {
    for (int x = 0; x < target_width; x++) {
      Cell cell = Cell_at(float(x) * step_x, float(y) * step_y, source.width, source_height);
      for (int c = 0; c < source.channels; c++) *out++ = box ? Box_mean(source, cell, c) : Bilinear(source, cell, c);
    }
  }
}

}  // namespace

void imagelib_scale(int sourceWidth, int sourceHeight, unsigned char* sourceRgb, unsigned char* sourceAlpha,
                    int targetWidth, int targetHeight, unsigned char* targetRgb, unsigned char* targetAlpha) {
  if (sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1) return;
  if (sourceRgb != nullptr && targetRgb != nullptr) {
    Scale_plane({sourceRgb, sourceWidth, 3}, sourceHeight, targetRgb, targetWidth, targetHeight);
  }
  if (sourceAlpha != nullptr && targetAlpha != nullptr) {
    Scale_plane({sourceAlpha, sourceWidth, 1}, sourceHeight, targetAlpha, targetWidth, targetHeight);
  }
}
