// Faces with holes merged into their outline and cut into triangles: the triangles must cover the face
// exactly, whatever vertex each ring starts at and whichever way the holes turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "render/z_holes.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "render/z_triangles.h"
#include "z_fixture.h"

namespace {

using Ring = std::vector<vector_type>;

// Shoelace sum over x and y, closed by the modulo; z is ignored. The sign tells which way the ring
// turns: (0, 0), (10, 0), (10, 10), (0, 10) sums to 0 + 100 + 100 + 0 = 200, and the reversed ring
// gives -200.
double Twice_area(const Ring& ring) {
  double sum = 0.0;
  for (size_t k = 0; k < ring.size(); ++k) {
    vector_type a = ring[k], b = ring[(k + 1) % ring.size()];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return sum;
}

// Even-odd rule.
bool Inside(const Ring& ring, double x, double y) {
  // Each edge crossed at an x greater than the point's flips the answer, so the ring may be
  // concave and turn either way. Level edges fail the first test, which also guards the division.
  bool inside = false;
  for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
    vector_type a = ring[k], b = ring[j];
    if ((a.y > y) != (b.y > y) && x < (double(b.x) - a.x) * (y - a.y) / (double(b.y) - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Twice the signed area of a, b and the point (x, y).
double Twice_area(vector_type a, vector_type b, double x, double y) {
  // Cross product of b - a and the point - a: zero on the line, with opposite signs on its two
  // sides. From (0, 0) to (4, 0), the point (1, 3) gives 4 * 3 = 12.
  return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
}

// Accepts triangles of either winding. A point on an edge makes one term zero and counts as
// outside, and a triangle without area contains nothing.
bool Strictly_in(vector_type a, vector_type b, vector_type c, double x, double y) {
  double d1 = Twice_area(a, b, x, y), d2 = Twice_area(b, c, x, y), d3 = Twice_area(c, a, x, y);
  return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// Callers pass shifts longer than the ring: 7 on a ring of four wraps to vertex 3.
Ring Rotated(Ring ring, size_t by) {
  std::rotate(ring.begin(), ring.begin() + long(by % ring.size()), ring.end());
  return ring;
}

class ZHoleFacesTest : public ztest::ZTest {
 protected:
  // Only the chain behind head_ is freed, as head_ itself is a member; this comes before the base
  // class resets the pipeline.
  void TearDown() override {
    Free_z_triangles(head_.next);
    ZTest::TearDown();
  }

  // Merges the holes into the outline, cuts it and returns the first fault of the cut, or "".
  std::string Cut_fault(const Ring& outline, const std::vector<Ring>& holes) {
    z_vertex_list_type* list = ztest::Make_list(outline);
    z_vertex_list_type* hole_chain = ztest::Make_hole_chain(holes);
    Remove_z_holes(list, &hole_chain);
    // head_ lives as long as the test, so each cut first hands back the triangles of the one
    // before.
    Recycle_z_triangles(&head_);
    Triangulate_z_polygons(list, &head_);
    std::vector<Ring> triangles;
    // The chain can be longer than this cut, so the walk ends at the first triangle not in use.
    // Triangles point at their vertices, hence the positions are copied before the list is freed.
    for (const z_triangle_type* t = &head_; t && t->in_use; t = t->next)
      triangles.push_back({t->a->position, t->b->position, t->c->position});
    Free_z_vertex_list(&list);
    std::string fault = Triangle_fault(outline, holes, triangles);
    if (fault.empty()) return fault;
    // On a fault the message also lists the corners of the triangles.
    for (const Ring& t : triangles) {
      fault += "\n ";
      for (vector_type p : t) fault += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }
    return fault;
  }

  // Checks winding, then total area, then sample points. The area alone would miss an overlap that
  // makes up for a gap of the same size.
  static std::string Triangle_fault(const Ring& outline, const std::vector<Ring>& holes,
                                    const std::vector<Ring>& triangles) {
    // Areas stay doubled throughout: a 10 by 10 square with two 2 by 2 windows expects 200 - 8 - 8
    // = 184.
    double sense = Twice_area(outline) > 0 ? 1.0 : -1.0, expected = std::fabs(Twice_area(outline)), sum = 0.0;
    // Holes may turn either way, so their sign is dropped.
    for (const Ring& hole : holes) expected -= std::fabs(Twice_area(hole));
    for (size_t k = 0; k < triangles.size(); ++k) {
      double twice = Twice_area(triangles[k]);
      // The product is negative only for opposite windings; a triangle without area gives 0 and
      // passes.
      if (sense * twice < 0) return "triangle " + std::to_string(k) + " turns against the outline";
      sum += std::fabs(twice);
    }
    if (std::fabs(sum - expected) > 1e-6 * expected)
      return "twice the area is " + std::to_string(sum) + " instead of " + std::to_string(expected);
    // Sample points off the edges and diagonals of these faces.
    for (double y = -0.4211; y < 11; y += 0.5)
      for (double x = -2.377; x < 13; x += 0.5) {
        bool in_face = Inside(outline, x, y);
        for (const Ring& hole : holes) in_face = in_face && !Inside(hole, x, y);
        int covering = 0;
        // Strict tests keep neighbouring triangles from both claiming a point on their shared
        // edge.
        for (const Ring& t : triangles) covering += Strictly_in(t[0], t[1], t[2], x, y);
        if (covering != int(in_face))
          return "(" + std::to_string(x) + ", " + std::to_string(y) + ") lies in " + std::to_string(covering) +
                 " triangles";
      }
    return "";
  }

  z_triangle_type head_{};  // the caller's chain head
};

// Every start vertex of the outline and of each hole, holes turning either way, outline turning either way.
TEST_F(ZHoleFacesTest, FacesWithHolesAreCoveredExactly) {
  // The last face's hole lies on one line, so it takes nothing away and the triangles must fill
  // the whole square.
  const struct {
    const char* name;
    Ring outline;
    std::vector<Ring> holes;
  } faces[] = {
      {"square with two square windows",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {{{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}, {{6, 2, 0}, {8, 2, 0}, {8, 4, 0}, {6, 4, 0}}}},
      {"square with four windows",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {{{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 4, 0}},
        {{6, 1, 0}, {9, 1, 0}, {9, 4, 0}, {6, 4, 0}},
        {{6, 6, 0}, {9, 6, 0}, {9, 9, 0}, {6, 9, 0}},
        {{1, 6, 0}, {4, 6, 0}, {4, 9, 0}, {1, 9, 0}}}},
      {"ring", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}}},
      {"letter with two holes",
       {{0, 0, 0}, {8, 0, 0}, {10, 2, 0}, {10, 4, 0}, {9, 5, 0}, {10, 6, 0}, {10, 8, 0}, {8, 10, 0}, {0, 10, 0}},
       {{{2, 2, 0}, {7, 2, 0}, {8, 3, 0}, {7, 4, 0}, {2, 4, 0}}, {{2, 6, 0}, {7, 6, 0}, {8, 7, 0}, {7, 8, 0}, {2, 8, 0}}}},
      {"pentagon with two square holes",
       {{0, 0, 0}, {10, 0, 0}, {12, 6, 0}, {5, 10, 0}, {-2, 6, 0}},
       {{{1, 3, 0}, {3, 3, 0}, {3, 5, 0}, {1, 5, 0}}, {{4, 1, 0}, {6, 1, 0}, {6, 3, 0}, {4, 3, 0}}}},
      {"concave outline with a hole in each arm",
       {{0, 0, 0}, {12, 0, 0}, {12, 10, 0}, {8, 10, 0}, {8, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}},
       {{{1, 5, 0}, {3, 5, 0}, {3, 8, 0}, {1, 8, 0}}, {{9, 5, 0}, {11, 5, 0}, {11, 8, 0}, {9, 8, 0}},
        {{5, 1, 0}, {7, 1, 0}, {6, 3, 0}}}},
      {"square with a hole without area",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {{{2, 2, 0}, {4, 4, 0}, {6, 6, 0}}}},
  };
  for (const auto& face : faces) {
    // Bit 0 reverses the outline, bit 1 the holes with an even index, so with several holes both
    // windings meet in one face.
    for (int turn = 0; turn < 4; ++turn) {
      Ring outline = face.outline;
      if (turn & 1) std::reverse(outline.begin(), outline.end());
      for (size_t start = 0; start < outline.size(); ++start)
        for (size_t hole_start = 0; hole_start < 5; ++hole_start) {
          std::vector<Ring> holes;
          for (size_t h = 0; h < face.holes.size(); ++h) {
            // Five starts reach each vertex of the longest holes here, which have five; shorter
            // ones wrap round.
            Ring hole = Rotated(face.holes[h], hole_start + h);
            if ((turn & 2) && h % 2 == 0) std::reverse(hole.begin(), hole.end());
            holes.push_back(hole);
          }
          EXPECT_EQ(Cut_fault(Rotated(outline, start), holes), "")
              << face.name << ", turn " << turn << ", outline from " << start << ", holes from " << hole_start;
        }
    }
  }
}

// With clipping on, holes are merged before projection, in eye x and y, where a face turned to the eye is a
// line: the hole must still be merged, and the projected face drawn without it.
TEST_F(ZHoleFacesTest, AFaceTurnedToTheEyeKeepsItsHoleWithClippingOn) {
  // Set_viewing takes its frame from the z-buffer opened here.
  Open(100, 80);
  Set_viewing(60);
  Enable_z_clipping();
  // Every corner has y = 5, so in x and y both rings collapse onto a line and their area there is
  // 0.
  const Ring outline{{-1, 5, -1}, {1, 5, -1}, {1, 5, 1}, {-1, 5, 1}};
  const Ring hole{{-0.4f, 5, -0.4f}, {0.4f, 5, -0.4f}, {0.4f, 5, 0.4f}, {-0.4f, 5, 0.4f}};
  auto draw = [](const Ring& ring, const Ring* inner) {
    ztest::Recorded() = {};
    Clear_z_buffer();
    ztest::Feed_polygon(ring, {1, 1, 1});
    // Feed_polygon has left the polygon open, so the hole can still join it.
    if (inner) {
      Begin_z_hole();
      for (vector_type p : *inner) Add_z_vertex(&p);
    }
    Draw_z_polygon();
    std::vector<std::pair<int, int>> pixels;
    // The map yields pixels in sorted order, which set_difference below relies on.
    for (const auto& [pixel, hits] : ztest::Recorded().hits) pixels.push_back(pixel);
    return pixels;
  };
  std::vector<std::pair<int, int>> face = draw(outline, nullptr), inside = draw(hole, nullptr), expected;
  // The expected picture is the full face less the pixels the hole fills when drawn as a face of
  // its own.
  std::set_difference(face.begin(), face.end(), inside.begin(), inside.end(), std::back_inserter(expected));
  // Without this, a hole that drew nothing would leave the comparison with nothing to prove.
  ASSERT_GT(inside.size(), 50u);
  EXPECT_EQ(draw(outline, &hole), expected);
  Disable_z_clipping();
}

}  // namespace
