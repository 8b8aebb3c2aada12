// Line segments turned to run one way along the chains they make.
#include "display/segment_chains.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

namespace {

// A point's coordinates as bits, both zeros alike: equal keys are equal points.
using point_key = std::array<uint32_t, 3>;

uint32_t Key_bits(float f) { return std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f); }

// The segments' ends grouped by the point they lie at. End k is the start (k even) or the end (k odd) of
// segment k / 2.
struct end_groups {
  std::vector<uint32_t> ends;      // the ends, those at one point next to each other
  std::vector<uint32_t> first;     // per point, where its ends begin in ends; one past the last at the back
  std::vector<uint32_t> point_of;  // per end, its point
};

// An end and its point's key, sorted together: sorting the ends through keys kept apart is slower.
struct keyed_end {
  point_key key;
  uint32_t end;
};

end_groups Grouped_ends(const float* segments, uint32_t end_count) {
  std::vector<keyed_end> keyed(end_count);
  for (uint32_t k = 0; k < end_count; k++) {
    const float* p = segments + 3 * k;
    keyed[k] = {{Key_bits(p[0]), Key_bits(p[1]), Key_bits(p[2])}, k};
  }
  std::sort(keyed.begin(), keyed.end(), [](const keyed_end& a, const keyed_end& b) { return a.key < b.key; });
  end_groups g{std::vector<uint32_t>(end_count), {}, std::vector<uint32_t>(end_count)};
  for (uint32_t i = 0; i < end_count; i++) {
    if (i == 0 || keyed[i].key != keyed[i - 1].key) g.first.push_back(i);
    g.ends[i] = keyed[i].end;
    g.point_of[keyed[i].end] = uint32_t(g.first.size() - 1);
  }
  g.first.push_back(end_count);
  return g;
}

// Walks the chains: each takes, at the point it has reached, any segment there not yet taken.
class chain_walk {
 public:
  explicit chain_walk(end_groups groups)
      : g_(std::move(groups)), next_(g_.first), taken_(g_.ends.size() / 2), flipped_(g_.ends.size() / 2) {}

  // The chain through segment s, taken as it lies, both ways.
  void Walk_from(uint32_t s) {
    if (taken_[s]) return;
    taken_[s] = true;
    Extend(2 * s + 1, true);
    Extend(2 * s, false);
  }
  bool Flipped(uint32_t s) const { return flipped_[s]; }

 private:
  // From the point of end k on: forward, each segment taken starts at the point reached; backward, it ends there.
  void Extend(uint32_t k, bool forward) {
    for (int64_t e = Untaken_at(g_.point_of[k]); e >= 0; e = Untaken_at(g_.point_of[k])) {
      uint32_t s = uint32_t(e) / 2;
      taken_[s] = true;
      flipped_[s] = forward == (e % 2 == 1);
      k = uint32_t(e) ^ 1u;
    }
  }
  // An end at point p of a segment not taken yet, or -1.
  int64_t Untaken_at(uint32_t p) {
    while (next_[p] < g_.first[p + 1]) {
      uint32_t k = g_.ends[next_[p]++];
      if (!taken_[k / 2]) return k;
    }
    return -1;
  }

  end_groups g_;
  std::vector<uint32_t> next_;  // per point, the first of its ends not yet looked at
  std::vector<bool> taken_;     // per segment
  std::vector<bool> flipped_;   // per segment: to be drawn from its end to its start
};

}  // namespace

void Orient_segment_chains(float* segments, int32_t points) {
  uint32_t end_count = points > 0 ? uint32_t(points) & ~1u : 0;
  chain_walk walk(Grouped_ends(segments, end_count));
  for (uint32_t s = 0; s < end_count / 2; s++) walk.Walk_from(s);
  for (uint32_t s = 0; s < end_count / 2; s++)
    if (walk.Flipped(s)) std::swap_ranges(segments + 6 * s, segments + 6 * s + 3, segments + 6 * s + 3);
}
