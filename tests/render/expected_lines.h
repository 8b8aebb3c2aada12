// Line pictures as the tests expect them: the segments drawn, in the line colour or the weak one halfway to the
// background, traced every quarter pixel; and the check that each part of a line the eye sees shows and that no
// pixel shows a line where none is expected.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "expected_pixels.h"

namespace expectedlines {

using namespace expectedpixels;

// A segment of the picture and the colour it is drawn in.
struct line_type {
  vector_type a, b;
  bool bold;
};

// The colour of the lines: yellow, over black.
constexpr color_type kLineColor{1, 1, 0};

// Whether the pixel is in the line colour (bold) or halfway to the black background (weak), within 2 of 255.
inline bool In_colour(uint32_t pixel, bool bold) {
  const double c[3] = {bold ? 1.0 : 0.5, bold ? 1.0 : 0.5, 0};
  for (int i = 0; i < 3; i++)
    if (std::abs(Channel(pixel, i) - 255 * c[i]) > 2) return false;
  return true;
}

// A line's points every quarter pixel, each with whether the eye sees it.
struct traced_line {
  std::vector<position_type> points;
  std::vector<bool> seen;
  bool bold;
};

// The lines' points, in front of the eye, each seen where the predicate says so.
inline std::vector<traced_line> Traced(const std::vector<line_type>& lines,
                                       const std::function<bool(vector_type)>& seen) {
  std::vector<traced_line> traced;
  for (const line_type& l : lines) {
    traced_line t{{}, {}, l.bold};
    position_type a = Position_of(l.a), b = Position_of(l.b);
    int steps = std::max(1, int(std::ceil(4 * std::hypot(b.h - a.h, b.v - a.v))));
    for (int k = 0; k <= steps; k++) {
      vector_type p = l.a + (l.b - l.a) * float(double(k) / steps);
      t.points.push_back(Position_of(p));
      t.seen.push_back(seen(p));
    }
    traced.push_back(t);
  }
  return traced;
}

// The pixels within 1.5 pixels of a part of a line of each colour that the eye sees: [0] weak, [1] bold.
struct line_neighbourhood {
  std::vector<bool> near[2];

  explicit line_neighbourhood(const std::vector<traced_line>& lines) {
    for (std::vector<bool>& n : near) n.assign(size_t(kWidth) * kHeight, false);
    for (const traced_line& l : lines)
      for (size_t k = 0; k < l.points.size(); k++) {
        if (!l.seen[k]) continue;
        const position_type p = l.points[k];
        for (int v = int(std::floor(p.v - 1.5)); v <= int(p.v + 1.5); v++)
          for (int h = int(std::floor(p.h - 1.5)); h <= int(p.h + 1.5); h++) {
            double dh = std::max({h - p.h, 0.0, p.h - (h + 1)}), dv = std::max({v - p.v, 0.0, p.v - (v + 1)});
            if (h >= 0 && v >= 0 && h < kWidth && v < kHeight && std::hypot(dh, dv) <= 1.5)
              near[l.bold][size_t(v) * kWidth + h] = true;
          }
      }
  }
};

// Whether a line point is one to look for: inside the window, a pixel in from its sides; seen, as are the points
// 1.5 pixels along either way (so that it lies that far from its ends and from where it is hidden); and, on a weak
// line, no bold line near, that draws over it.
inline bool Checked(const traced_line& l, size_t k, const line_neighbourhood& lines) {
  constexpr size_t kReach = 6;  // quarter pixels
  if (k < kReach || k + kReach >= l.points.size()) return false;
  const position_type p = l.points[k];
  if (p.h < 1 || p.v < 1 || p.h >= kWidth - 1 || p.v >= kHeight - 1) return false;
  for (size_t m = k - kReach; m <= k + kReach; m++)
    if (!l.seen[m]) return false;
  return l.bold || !lines.near[1][size_t(p.v) * kWidth + size_t(p.h)];
}

// The wrong pixels of a line picture: every line pixel with no part of a line of its colour within 1.5 pixels that
// the eye sees, and every point to look for on a line with no pixel of its colour within a pixel. The first few
// described in report.
inline int Wrong_pixels(const std::vector<uint32_t>& frame, const std::vector<traced_line>& lines,
                        std::string* report) {
  const line_neighbourhood near(lines);
  int wrong = 0;
  std::ostringstream out;
  auto note = [&](const char* what, double h, double v) {
    if (wrong++ < 4) out << " " << what << " (" << h << ", " << v << ");";
  };
  for (int v = 0; v < kHeight; v++)
    for (int h = 0; h < kWidth; h++) {
      const uint32_t pixel = Pixel_at(frame, h, v);
      const size_t i = size_t(v) * kWidth + h;
      if (pixel != 0 && !(near.near[1][i] && In_colour(pixel, true)) && !(near.near[0][i] && In_colour(pixel, false)))
        note("stray pixel", h, v);
    }
  for (const traced_line& l : lines)
    for (size_t k = 0; k < l.points.size(); k++) {
      if (!Checked(l, k, near)) continue;
      const position_type p = l.points[k];
      bool found = false;
      for (int v = int(p.v) - 1; v <= int(p.v) + 1 && !found; v++)
        for (int h = int(p.h) - 1; h <= int(p.h) + 1 && !found; h++)
          found = h >= 0 && v >= 0 && h < kWidth && v < kHeight && In_colour(Pixel_at(frame, h, v), l.bold);
      if (!found) note(l.bold ? "no line at" : "no weak line at", p.h, p.v);
    }
  *report = out.str();
  return wrong;
}

}  // namespace expectedlines
