// Segments turned to run one way along their chains: each keeps its place and its two points, and at every
// point as many segments start as end there, but for the one chain end an odd number of segments leaves.
#include "display/segment_chains.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using point = std::array<float, 3>;
struct segment {
  point a, b;
};

std::vector<float> Floats(const std::vector<segment>& segments) {
  std::vector<float> floats;
  for (const segment& s : segments) floats.insert(floats.end(), {s.a[0], s.a[1], s.a[2], s.b[0], s.b[1], s.b[2]});
  return floats;
}

// Keys points by value, as the orientation joins them (both zeros alike).
std::array<float, 3> Key(const float* p) { return {p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f}; }

// Orients the segments and checks that each is the one given or the same turned, and that at every point the
// segments starting and ending there differ by the parity of their number.
void Expect_oriented(const std::vector<segment>& given, const std::string& name) {
  std::vector<float> floats = Floats(given);
  Orient_segment_chains(floats.data(), int32_t(floats.size() / 3));
  std::map<point, int> starts, ends;
  for (size_t s = 0; s < given.size(); s++) {
    const float* out = &floats[6 * s];
    point a = Key(out), b = Key(out + 3);
    bool kept = a == Key(given[s].a.data()) && b == Key(given[s].b.data());
    bool turned = a == Key(given[s].b.data()) && b == Key(given[s].a.data());
    EXPECT_TRUE(kept || turned) << name << ": segment " << s << " is not the one given";
    starts[a]++;
    ends[b]++;
  }
  for (const auto& entry : ends) starts.try_emplace(entry.first, 0);
  for (auto [p, start_count] : starts) {
    int end_count = ends[p];
    EXPECT_EQ(std::abs(start_count - end_count), (start_count + end_count) % 2)
        << name << ": at (" << p[0] << ", " << p[1] << ", " << p[2] << ") " << start_count << " start, "
        << end_count << " end";
  }
}

TEST(SegmentChains, SegmentsThatMeetRunOneWayThroughEveryPoint) {
  const point o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, xy{1, 1, 0}, far{5, 5, 5};
  const point minus_zero{-0.0f, 0, 0}, past_x{std::nextafter(1.0f, 2.0f), 0, 0};
  struct chain_case {
    std::string name;
    std::vector<segment> segments;
  };
  const std::vector<chain_case> cases = {
      {"a ring whose sides point at each other", {{o, x}, {xy, x}, {xy, y}, {o, y}}},
      {"a ring given out of order", {{xy, y}, {o, x}, {y, o}, {xy, x}}},
      {"an open chain pointing inwards from both ends", {{o, x}, {xy, x}, {xy, y}}},
      {"two lines crossing at a point, all pointing at it", {{x, o}, {y, o}, {far, o}, {xy, o}}},
      {"three ends at one point", {{x, o}, {y, o}, {xy, o}}},
      {"a ring and a chain crossing it at a corner", {{o, x}, {xy, x}, {xy, y}, {o, y}, {far, o}, {past_x, o}}},
      {"a zero-length segment on a chain", {{o, x}, {x, x}, {y, x}}},
      {"the two zeros are one point", {{x, o}, {y, minus_zero}}},
      {"a lone segment", {{o, x}}},
      {"no segments", {}},
  };
  for (const chain_case& c : cases) Expect_oriented(c.segments, c.name);
}

// Seeded nets of segments in random directions between few points (many meet at each) and between many (short
// chains, branches and lone ends).
TEST(SegmentChains, RandomNetsOfSegmentsRunOneWayThroughEveryPoint) {
  std::mt19937 random(1042);
  for (int side : {6, 40}) {
    std::uniform_int_distribution<int> coordinate(0, side - 1);
    std::vector<segment> net;
    for (int s = 0; s < 2000; s++) {
      point a{float(coordinate(random)), float(coordinate(random)), 0};
      point b{float(coordinate(random)), float(coordinate(random)), 0};
      net.push_back({a, b});
    }
    Expect_oriented(net, "a net on a grid of side " + std::to_string(side));
  }
}

}  // namespace
