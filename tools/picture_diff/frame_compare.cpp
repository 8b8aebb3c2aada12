// Frame comparisons over 3 x 3 neighbourhoods (clamped at the frame's border).
#include "frame_compare.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace picture_diff {

namespace {

// Whether any pixel within `reach` pixels of (h, v) passes the test.
template <typename Test>
bool Any_near(const frame_type& f, int h, int v, Test test, int reach = 1) {
  for (int y = std::max(v - reach, 0); y <= std::min(v + reach, f.height - 1); y++)
    for (int x = std::max(h - reach, 0); x <= std::min(h + reach, f.width - 1); x++)
      if (test(f.At(x, y))) return true;
  return false;
}

int Channel_step(uint32_t p, uint32_t q) {
  int step = 0;
  for (int shift = 0; shift <= 16; shift += 8) step = std::max(step, std::abs(int(p >> shift & 255) - int(q >> shift & 255)));
  return step;
}

void Mark(mismatch_type* m, const frame_type& f, int h, int v) {
  if (m->pixels++ == 0 || v < m->first_v || (v == m->first_v && h < m->first_h)) {
    m->first_h = h;
    m->first_v = v;
  }
  m->mask[size_t(v) * size_t(f.width) + size_t(h)] = 1;
}

// Whether (h, v) lies inside a surface of f: every neighbour covered and none a step of more than tolerance.
bool Inside_surface(const frame_type& f, int h, int v, uint32_t background, int tolerance) {
  uint32_t centre = f.At(h, v);
  return !Any_near(f, h, v, [&](uint32_t p) { return p == background || Channel_step(p, centre) > tolerance; });
}

const int kLines[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

// How many pixels of the coverage of (h, v) run through it on the line of direction d (the frame's border
// ends a run).
int Run_through(const frame_type& f, int h, int v, const int (&d)[2], uint32_t background) {
  bool covered = f.At(h, v) != background;
  auto same = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < f.width && y < f.height && (f.At(x, y) != background) == covered;
  };
  int run = 1;
  for (int sign : {1, -1})
    for (int x = h + sign * d[0], y = v + sign * d[1]; same(x, y); x += sign * d[0], y += sign * d[1]) run++;
  return run;
}

// Whether the pixel's coverage differs from both its neighbours on a line through it (beyond the frame's
// border, every pixel differs: a feature the border cuts to a pixel is thin).
bool Thin_at(const frame_type& f, int h, int v, uint32_t background) {
  for (const auto& d : kLines)
    if (Run_through(f, h, v, d, background) == 1) return true;
  return false;
}

// Whether the pixel lies in a run of its coverage two pixels long on a line through it while the other frame
// has that coverage within two pixels: two features thinner than a pixel side by side, which the other
// frame's sampling points both pass between there but meet nearby.
bool Thin_pair_at(const frame_type& f, const frame_type& other, int h, int v, uint32_t background) {
  bool covered = f.At(h, v) != background;
  bool pair = false;
  for (const auto& d : kLines) pair |= Run_through(f, h, v, d, background) == 2;
  return pair && Any_near(other, h, v, [&](uint32_t p) { return (p != background) == covered; }, 2);
}

bool Thin_or_pair_at(const frame_type& f, const frame_type& other, int h, int v, uint32_t background) {
  return Thin_at(f, h, v, background) || Thin_pair_at(f, other, h, v, background);
}

// Whether f covers (h, v) where exactly one shape drawn alone covers it, in a thin feature of that shape's
// frame (its frames: a's if `first`, else b's).
bool Thin_in_an_object_at(const std::vector<object_frames_type>* objects, bool first, const frame_type& f, int h,
                          int v, uint32_t background) {
  if (!objects || f.At(h, v) == background) return false;
  const object_frames_type* covering = nullptr;
  for (const object_frames_type& o : *objects) {
    if ((first ? o.a : o.b).At(h, v) == background) continue;
    if (covering) return false;
    covering = &o;
  }
  return covering && (first ? Thin_or_pair_at(covering->a, covering->b, h, v, background)
                            : Thin_or_pair_at(covering->b, covering->a, h, v, background));
}

// Whether the pixel, alone in a, lies in a thin feature of a (or, for thin_excuse, of one shape of a's).
bool Thin_side(unsigned excuses, const frame_type& a, const frame_type& b, const std::vector<object_frames_type>* objects,
               bool first, int h, int v, uint32_t background) {
  return Thin_or_pair_at(a, b, h, v, background) ||
         ((excuses & thin_excuse) && Thin_in_an_object_at(objects, first, a, h, v, background));
}

// The kind among the thin-feature excuses that leaves out a pixel alone in a, in b or in both, or 0.
unsigned Thin_kind(unsigned excuses, const frame_type& a, const frame_type& b,
                   const std::vector<object_frames_type>* objects, int h, int v, uint32_t background, bool alone_in_a,
                   bool alone_in_b) {
  if (!(excuses & (thin_excuse | thin_excuse_at_border | thin_gap_excuse))) return 0;
  if (alone_in_a && !Thin_side(excuses, a, b, objects, true, h, v, background)) return 0;
  if (alone_in_b && !Thin_side(excuses, b, a, objects, false, h, v, background)) return 0;
  if (excuses & thin_excuse) return thin_excuse;
  if ((excuses & thin_excuse_at_border) && (h == 0 || v == 0 || h == a.width - 1 || v == a.height - 1))
    return thin_excuse_at_border;
  bool gap = !(alone_in_a && a.At(h, v) != background) && !(alone_in_b && b.At(h, v) != background);
  if ((excuses & thin_gap_excuse) && gap) return thin_gap_excuse;
  return 0;
}

bool Covered_at(const frame_type& f, int h, int v, uint32_t background) {
  return h >= 0 && v >= 0 && h < f.width && v < f.height && f.At(h, v) != background;
}

int Sign(int n) { return (n > 0) - (n < 0); }

// Calls visit(x, y, distance) for each covered pixel of f within two pixels of (h, v) but (h, v) itself.
template <typename Visit>
void For_covered_near(const frame_type& f, int h, int v, uint32_t background, Visit visit) {
  for (int y = v - 2; y <= v + 2; y++)
    for (int x = h - 2; x <= h + 2; x++)
      if ((x != h || y != v) && Covered_at(f, x, y, background)) visit(x, y, std::max(std::abs(x - h), std::abs(y - v)));
}

// Whether a covers (h, v) where b does not as the end of a line that reaches at most two pixels beyond the
// end or side of b's nearest line: b covers a pixel n <= 2 pixels off, a covers the pixel before (h, v) on the
// way from it, and none 3 - n pixels further on.
bool Line_end_at(const frame_type& a, const frame_type& b, int h, int v, uint32_t background) {
  if (!Covered_at(a, h, v, background) || Covered_at(b, h, v, background)) return false;
  int nearest = 3;
  For_covered_near(b, h, v, background, [&](int, int, int n) { nearest = std::min(nearest, n); });
  bool end = false;
  For_covered_near(b, h, v, background, [&](int x, int y, int n) {
    int dh = Sign(h - x), dv = Sign(v - y), beyond = 3 - n;
    end |= n == nearest && Covered_at(a, h - dh, v - dv, background) &&
           !Covered_at(a, h + beyond * dh, v + beyond * dv, background);
  });
  return end;
}

// Whether a covers (h, v) where b leaves a gap thinner than a pixel (see Thin_or_pair_at).
bool Gap_closed_at(const frame_type& a, const frame_type& b, int h, int v, uint32_t background) {
  return Covered_at(a, h, v, background) && !Covered_at(b, h, v, background) && Thin_or_pair_at(b, a, h, v, background);
}

// Whether (h, v), whose coverage in f g lacks within one pixel, lies in a thin feature of f (see Thin_or_pair_at)
// with a thin feature of that coverage in g within two pixels: the same line or gap, thinner than a pixel in
// both, met at other pixels.
bool Thin_in_both_at(const frame_type& f, const frame_type& g, int h, int v, uint32_t background) {
  bool covered = f.At(h, v) != background;
  if (!Thin_or_pair_at(f, g, h, v, background)) return false;
  for (int y = std::max(v - 2, 0); y <= std::min(v + 2, g.height - 1); y++)
    for (int x = std::max(h - 2, 0); x <= std::min(h + 2, g.width - 1); x++)
      if ((g.At(x, y) != background) == covered && Thin_or_pair_at(g, f, x, y, background)) return true;
  return false;
}

// Whether (h, v) lies in a patch of a's coverage no bigger than 3 x 3 pixels with no pixel of b's coverage
// within two pixels of it.
bool Lone_dot_at(const frame_type& a, const frame_type& b, int h, int v, uint32_t background) {
  if (!Covered_at(a, h, v, background)) return false;
  std::vector<std::pair<int, int>> patch = {{h, v}};
  int left = h, right = h, top = v, bottom = v;
  for (size_t i = 0; i < patch.size(); i++)
    for (int y = patch[i].second - 1; y <= patch[i].second + 1; y++)
      for (int x = patch[i].first - 1; x <= patch[i].first + 1; x++) {
        if (!Covered_at(a, x, y, background) || std::find(patch.begin(), patch.end(), std::make_pair(x, y)) != patch.end())
          continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        if (right - left > 2 || bottom - top > 2) return false;
        patch.emplace_back(x, y);
      }
  for (const auto& [x, y] : patch)
    if (Any_near(b, x, y, [&](uint32_t p) { return p != background; }, 2)) return false;
  return true;
}

// Whether f covers (h, v) where g lacks it, as the line of one shape drawn alone that g's drawing of it
// passes within a pixel, hidden in g by another shape whose surface g's renderer meets at (h, v) and f's does
// not (`first`: f is the first frame).
bool Hidden_at_other_pixels_at(const std::vector<object_frames_type>* objects, bool first, const frame_type& f,
                               int h, int v, uint32_t background) {
  if (!objects || !Covered_at(f, h, v, background)) return false;
  auto covered = [background](uint32_t p) { return p != background; };
  for (const object_frames_type& line : *objects) {
    const frame_type& own = first ? line.a : line.b;
    const frame_type& other = first ? line.b : line.a;
    if (!Covered_at(own, h, v, background) || !Any_near(other, h, v, covered)) continue;
    for (const object_frames_type& hider : *objects) {
      const frame_type& in_f = first ? hider.surface_a : hider.surface_b;
      const frame_type& in_g = first ? hider.surface_b : hider.surface_a;
      if (&hider != &line && !in_f.pixels.empty() && Covered_at(in_g, h, v, background) &&
          !Covered_at(in_f, h, v, background) && Any_near(in_f, h, v, covered))
        return true;
    }
  }
  return false;
}

// Whether f covers (h, v) where g lacks it within a pixel, in a piece of at most kMostLinePiece such pixels, as
// the line of one shape drawn alone that g's drawing of it passes within a pixel, where another shape's surface
// covers the whole neighbourhood in both drawings (`first`: f is the first frame).
bool Line_piece_at(const std::vector<object_frames_type>* objects, bool first, const frame_type& f,
                   const frame_type& g, int h, int v, uint32_t background) {
  if (!objects || !Covered_at(f, h, v, background)) return false;
  auto covered = [background](uint32_t p) { return p != background; };
  auto uncovered = [background](uint32_t p) { return p == background; };
  std::vector<std::pair<int, int>> piece = {{h, v}};
  for (size_t i = 0; i < piece.size(); i++)
    for (int y = piece[i].second - 1; y <= piece[i].second + 1; y++)
      for (int x = piece[i].first - 1; x <= piece[i].first + 1; x++) {
        if (!Covered_at(f, x, y, background) || Any_near(g, x, y, covered) ||
            std::find(piece.begin(), piece.end(), std::make_pair(x, y)) != piece.end())
          continue;
        if (int(piece.size()) == kMostLinePiece) return false;
        piece.emplace_back(x, y);
      }
  auto inside = [&](const frame_type& surface) { return !surface.pixels.empty() && !Any_near(surface, h, v, uncovered); };
  for (const object_frames_type& line : *objects) {
    const frame_type& own = first ? line.a : line.b;
    const frame_type& other = first ? line.b : line.a;
    if (!Covered_at(own, h, v, background) || !Any_near(other, h, v, covered)) continue;
    for (const object_frames_type& face : *objects)
      if (&face != &line && inside(face.surface_a) && inside(face.surface_b)) return true;
  }
  return false;
}

// Whether f covers (h, v) where exactly one shape's surface drawn alone by f's renderer covers it, in a thin
// feature of that surface's frame (`first`: f is the first frame).
bool Thin_surface_at(const std::vector<object_frames_type>* objects, bool first, const frame_type& f, int h, int v,
                     uint32_t background) {
  if (!objects || !Covered_at(f, h, v, background)) return false;
  const object_frames_type* covering = nullptr;
  for (const object_frames_type& o : *objects) {
    const frame_type& surface = first ? o.surface_a : o.surface_b;
    if (surface.pixels.empty() || !Covered_at(surface, h, v, background)) continue;
    if (covering) return false;
    covering = &o;
  }
  return covering && (first ? Thin_or_pair_at(covering->surface_a, covering->surface_b, h, v, background)
                            : Thin_or_pair_at(covering->surface_b, covering->surface_a, h, v, background));
}

// Whether b and the inscribed frame differ in coverage at (h, v).
bool In_facet_band(const frame_type& b, const frame_type* inscribed, int h, int v, uint32_t background) {
  return inscribed && Covered_at(b, h, v, background) != Covered_at(*inscribed, h, v, background);
}

// The kind among `excuses` that leaves out a pixel alone in a, in b or in both, or 0.
unsigned Excusing_kind(unsigned excuses, const frame_type& a, const frame_type& b, const frame_type* inscribed,
                       const std::vector<object_frames_type>* objects, int h, int v, uint32_t background,
                       bool alone_in_a, bool alone_in_b) {
  if (unsigned kind = Thin_kind(excuses, a, b, objects, h, v, background, alone_in_a, alone_in_b)) return kind;
  if ((excuses & line_end_excuse) && (Line_end_at(a, b, h, v, background) || Gap_closed_at(a, b, h, v, background)))
    return line_end_excuse;
  if ((excuses & thin_line_excuse) && (!alone_in_a || Thin_in_both_at(a, b, h, v, background)) &&
      (!alone_in_b || Thin_in_both_at(b, a, h, v, background)))
    return thin_line_excuse;
  if ((excuses & lone_dot_excuse) && Lone_dot_at(a, b, h, v, background)) return lone_dot_excuse;
  if ((excuses & facet_band_excuse) && In_facet_band(b, inscribed, h, v, background)) return facet_band_excuse;
  if ((excuses & hidden_line_excuse) && (!alone_in_a || Hidden_at_other_pixels_at(objects, true, a, h, v, background)) &&
      (!alone_in_b || Hidden_at_other_pixels_at(objects, false, b, h, v, background)))
    return hidden_line_excuse;
  if ((excuses & line_piece_excuse) && (!alone_in_a || Line_piece_at(objects, true, a, b, h, v, background)) &&
      (!alone_in_b || Line_piece_at(objects, false, b, a, h, v, background)))
    return line_piece_excuse;
  if ((excuses & thin_surface_excuse) && (!alone_in_a || Thin_surface_at(objects, true, a, h, v, background)) &&
      (!alone_in_b || Thin_surface_at(objects, false, b, h, v, background)))
    return thin_surface_excuse;
  return 0;
}

// Whether a fine drawing leaves a pixel uncovered within a quarter of a pixel of the frame's pixel (h, v).
bool Opening_near(const frame_type& fine, int h, int v, uint32_t background) {
  for (int y = std::max(kFineScale * v - 1, 0); y <= std::min(kFineScale * (v + 1), fine.height - 1); y++)
    for (int x = std::max(kFineScale * h - 1, 0); x <= std::min(kFineScale * (h + 1), fine.width - 1); x++)
      if (fine.At(x, y) == background) return true;
  return false;
}

// Whether one shape's surface drawn alone (its frame, where its surfaces were not drawn apart) covers the whole
// neighbourhood of (h, v), inside the frame, in its frame by the second renderer (`second`) or by the first,
// with no opening near it in that renderer's fine drawing of the shape, where there is one.
bool Inside_one_shape(const std::vector<object_frames_type>& objects, bool second, int h, int v, uint32_t background) {
  auto uncovered = [background](uint32_t p) { return p == background; };
  return std::any_of(objects.begin(), objects.end(), [&](const object_frames_type& o) {
    const frame_type& surface = second ? o.surface_b : o.surface_a;
    const frame_type& f = !surface.pixels.empty() ? surface : second ? o.b : o.a;
    const frame_type& fine = second ? o.fine_b : o.fine_a;
    return h > 0 && v > 0 && h < f.width - 1 && v < f.height - 1 && !Any_near(f, h, v, uncovered) &&
           (fine.pixels.empty() || !Opening_near(fine, h, v, background));
  });
}

// Keeps the differing pixels that `excused` does not leave out, counting those it does.
template <typename Excused>
void Leave_out(mismatch_type* m, const frame_type& a, Excused excused) {
  mismatch_type left;
  left.mask.assign(m->mask.size(), 0);
  left.excused = m->excused;
  left.excused_kinds = m->excused_kinds;
  left.unchecked = m->unchecked;
  for (int v = 0; v < a.height; v++)
    for (int h = 0; h < a.width; h++) {
      if (!m->mask[size_t(v) * size_t(a.width) + size_t(h)]) continue;
      if (excused(h, v)) left.excused++;
      else Mark(&left, a, h, v);
    }
  *m = left;
}

// The channel steps that rounding alone makes between two drawings of one surface.
constexpr int kRoundingStep = 2;
// The least a light must add in some channel for its hue to be told, and how far two hues may lie apart (each
// channel's share of the brightest) beyond the rounding of the dimmer light.
constexpr int kHueFloor = 24;
constexpr double kHueSlack = 0.12;
// A channel this bright may have been cut at white.
constexpr int kClipped = 250;

// The light that a frame adds at a pixel over the frame without it, by channel.
struct added_light_type {
  int channel[3] = {0, 0, 0};
  int brightest = 0;
  bool clipped = false;
};

added_light_type Added_light(const frame_type& f, const frame_type& f0, int h, int v) {
  added_light_type added;
  uint32_t p = f.At(h, v), q = f0.At(h, v);
  for (int c = 0; c < 3; c++) {
    int lit = int(p >> (8 * c) & 255);
    added.channel[c] = lit - int(q >> (8 * c) & 255);
    added.brightest = std::max(added.brightest, added.channel[c]);
    added.clipped |= lit >= kClipped;
  }
  return added;
}

// Whether two added lights may have one hue: too dim or cut at white to tell, or each channel's share alike.
bool Hues_alike(const added_light_type& p, const added_light_type& q) {
  if (p.clipped || q.clipped || p.brightest < kHueFloor || q.brightest < kHueFloor) return true;
  double slack = kHueSlack + double(kRoundingStep) / std::min(p.brightest, q.brightest);
  for (int c = 0; c < 3; c++)
    if (std::abs(double(p.channel[c]) / p.brightest - double(q.channel[c]) / q.brightest) > slack) return false;
  return true;
}

// Whether the light f adds at (h, v) may have the hue of a light g adds within one pixel of it.
bool Hue_matched(const frame_type& f, const frame_type& f0, const frame_type& g, const frame_type& g0, int h, int v) {
  added_light_type added = Added_light(f, f0, h, v);
  for (int y = std::max(v - 1, 0); y <= std::min(v + 1, g.height - 1); y++)
    for (int x = std::max(h - 1, 0); x <= std::min(h + 1, g.width - 1); x++)
      if (Hues_alike(added, Added_light(g, g0, x, y))) return true;
  return false;
}

}  // namespace

mismatch_type Compare_coverage(const frame_type& a, const frame_type& b, uint32_t background, unsigned excuses,
                               const frame_type* inscribed, const std::vector<object_frames_type>* objects) {
  mismatch_type m;
  m.mask.assign(a.pixels.size(), 0);
  std::vector<std::pair<int, int>> cracks;
  auto covered = [background](uint32_t p) { return p != background; };
  auto uncovered = [background](uint32_t p) { return p == background; };
  for (int v = 0; v < a.height; v++)
    for (int h = 0; h < a.width; h++) {
      bool in_a = covered(a.At(h, v)), in_b = covered(b.At(h, v));
      bool alone_in_a = in_a ? !Any_near(b, h, v, covered) : !Any_near(b, h, v, uncovered);
      bool alone_in_b = in_b ? !Any_near(a, h, v, covered) : !Any_near(a, h, v, uncovered);
      if (!alone_in_a && !alone_in_b) continue;
      if (unsigned kind = Excusing_kind(excuses, a, b, inscribed, objects, h, v, background, alone_in_a, alone_in_b)) {
        // Uncovered where the other frame covers the whole neighbourhood: perhaps a crack in one shape.
        bool inside = (alone_in_a && !in_a) || (alone_in_b && !in_b);
        if ((excuses & surface_cracks) && kind != facet_band_excuse && inside) {
          if (objects && Inside_one_shape(*objects, !in_a, h, v, background)) {
            cracks.emplace_back(h, v);
            continue;
          }
          m.unchecked += !objects;
        }
        m.excused++;
        m.excused_kinds |= kind;
        continue;
      }
      Mark(&m, a, h, v);
    }
  for (const auto& [h, v] : cracks)
    if (int(cracks.size()) > kCrackFloor) Mark(&m, a, h, v);
    else m.excused++;
  if (int(cracks.size()) > kCrackFloor) m.cracks = int(cracks.size());
  return m;
}

void Excuse_near_shapes(mismatch_type* m, const frame_type& a, const std::vector<frame_type>& shapes,
                        uint32_t background) {
  auto covered = [background](uint32_t p) { return p != background; };
  Leave_out(m, a, [&](int h, int v) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const frame_type& f) { return Any_near(f, h, v, covered); });
  });
}

void Excuse_lit_pixels(mismatch_type* m, const frame_type& a, const frame_type& b, const frame_type& a0,
                       const frame_type& b0, uint32_t background, int tolerance, bool one_hue) {
  Leave_out(m, a, [&](int h, int v) {
    bool lit = Channel_step(a.At(h, v), a0.At(h, v)) > kRoundingStep ||
               Channel_step(b.At(h, v), b0.At(h, v)) > kRoundingStep;
    return lit && !(one_hue && (!Hue_matched(a, a0, b, b0, h, v) || !Hue_matched(b, b0, a, a0, h, v)));
  });
  mismatch_type unlit = Compare_colors(a0, b0, background, tolerance);
  for (int v = 0; v < a.height; v++)
    for (int h = 0; h < a.width; h++) {
      size_t at = size_t(v) * size_t(a.width) + size_t(h);
      if (unlit.mask[at] && !m->mask[at]) Mark(m, a, h, v);
    }
}

mismatch_type Compare_colors(const frame_type& a, const frame_type& b, uint32_t background, int tolerance) {
  mismatch_type m;
  m.mask.assign(a.pixels.size(), 0);
  // Whether f has a colour within the tolerance of p at (h, v) or a pixel next to it.
  auto matched = [tolerance](const frame_type& f, int h, int v, uint32_t p) {
    return Any_near(f, h, v, [&](uint32_t q) { return Channel_step(p, q) <= tolerance; });
  };
  for (int v = 0; v < a.height; v++)
    for (int h = 0; h < a.width; h++)
      if (Inside_surface(a, h, v, background, tolerance) && Inside_surface(b, h, v, background, tolerance) &&
          (!matched(b, h, v, a.At(h, v)) || !matched(a, h, v, b.At(h, v))))
        Mark(&m, a, h, v);
  return m;
}

frame_type Difference_picture(const frame_type& a, const frame_type& b, const mismatch_type& mismatch) {
  frame_type out;
  out.width = 3 * a.width;
  out.height = a.height;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int v = 0; v < a.height; v++)
    for (int h = 0; h < a.width; h++) {
      size_t row = size_t(v) * size_t(out.width);
      out.pixels[row + size_t(h)] = a.At(h, v);
      out.pixels[row + size_t(a.width + h)] = b.At(h, v);
      bool differs = mismatch.mask[size_t(v) * size_t(a.width) + size_t(h)] != 0;
      out.pixels[row + size_t(2 * a.width + h)] = differs ? 0xff0000u : (a.At(h, v) >> 2 & 0x3f3f3fu);
    }
  return out;
}

}  // namespace picture_diff
