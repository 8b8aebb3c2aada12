// Concave faces and faces with holes cut into pieces for the Gouraud scan: the pieces must cover the face
// exactly, and the Gouraud scan must fill the same pixels as the flat scan of the whole face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "render/z_holes.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "render/z_triangles.h"
#include "z_fixture.h"

namespace {

using Ring = std::vector<vector_type>;

// Even-odd rule.
bool Inside(const Ring& ring, double x, double y) {
  // Casts a ray from the point towards greater x and flips at each edge it crosses. The uneven
  // pair of > tests counts a vertex shared by two edges once and skips level edges, so the
  // division never meets a zero height. For (6, 6) in the 12 by 12 square only the edge at x = 12
  // lies to the right: one flip, inside.
  bool inside = false;
  for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
    vector_type a = ring[k], b = ring[j];
    if ((a.y > y) != (b.y > y) && x < (double(b.x) - a.x) * (y - a.y) / (double(b.y) - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Works on its own copy. The shift wraps, so 5 on a ring of four starts at vertex 1; the ring must
// not be empty, as its size is the divisor.
Ring Rotated(Ring ring, size_t by) {
  std::rotate(ring.begin(), ring.begin() + long(by % ring.size()), ring.end());
  return ring;
}

struct Face {
  const char* name;
  Ring outline;
  std::vector<Ring> holes;
};

// Faces in a 12 by 12 box: concave outlines, collinear runs, holes.
const Face kFaces[] = {
    {"comb", {{0, 0, 0}, {12, 0, 0}, {12, 10, 0}, {10, 10, 0}, {10, 3, 0}, {8, 3, 0}, {8, 10, 0}, {6, 10, 0},
              {6, 3, 0}, {4, 3, 0}, {4, 10, 0}, {2, 10, 0}, {2, 3, 0}, {0, 3, 0}}, {}},
    {"star", {{6, 0, 0}, {7.5f, 4, 0}, {12, 4.5f, 0}, {8.5f, 7, 0}, {10, 11.5f, 0}, {6, 9, 0}, {2, 11.5f, 0},
              {3.5f, 7, 0}, {0, 4.5f, 0}, {4.5f, 4, 0}}, {}},
    {"collinear runs", {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}, {12, 0, 0}, {12, 4, 0}, {12, 8, 0},
                        {12, 12, 0}, {8, 12, 0}, {8, 6, 0}, {4, 6, 0}, {4, 12, 0}, {0, 12, 0}, {0, 8, 0}, {0, 4, 0}},
     {}},
    {"square with two windows", {{0, 0, 0}, {12, 0, 0}, {12, 12, 0}, {0, 12, 0}},
     {{{2, 2, 0}, {5, 2, 0}, {5, 5, 0}, {2, 5, 0}}, {{7, 6, 0}, {10, 6, 0}, {10, 10, 0}, {7, 10, 0}}}},
    {"ring", {{0, 0, 0}, {12, 0, 0}, {12, 12, 0}, {0, 12, 0}}, {{{2, 2, 0}, {10, 2, 0}, {10, 10, 0}, {2, 10, 0}}}},
    {"letter with two holes",
     {{0, 0, 0}, {9, 0, 0}, {12, 3, 0}, {12, 5, 0}, {10.5f, 6, 0}, {12, 7, 0}, {12, 9, 0}, {9, 12, 0}, {0, 12, 0}},
     {{{2, 2, 0}, {8, 2, 0}, {9, 3.5f, 0}, {8, 5, 0}, {2, 5, 0}}, {{2, 7, 0}, {8, 7, 0}, {9, 8.5f, 0}, {8, 10, 0}, {2, 10, 0}}}},
    {"concave outline with a hole in each arm",
     {{0, 0, 0}, {12, 0, 0}, {12, 12, 0}, {8, 12, 0}, {8, 5, 0}, {4, 5, 0}, {4, 12, 0}, {0, 12, 0}},
     {{{1, 6, 0}, {3, 6, 0}, {3, 10, 0}, {1, 10, 0}}, {{9, 6, 0}, {11, 6, 0}, {11, 10, 0}, {9, 10, 0}},
      {{5, 1, 0}, {7, 1, 0}, {6, 4, 0}}}},
};

// Every start of the outline and of the holes, the outline turning either way, the first hole reversed or not.
template <typename Check>
void For_each_variant(Check check) {
  // Bit 0 of turn reverses the outline and bit 1 the first hole, so the square with two windows
  // gives 4 turns by 4 starts, 16 checks. For a face without holes, turns 2 and 3 repeat 0 and 1.
  for (const Face& face : kFaces)
    for (int turn = 0; turn < 4; ++turn) {
      Ring outline = face.outline;
      if (turn & 1) std::reverse(outline.begin(), outline.end());
      for (size_t start = 0; start < outline.size(); ++start) {
        std::vector<Ring> holes;
        for (size_t h = 0; h < face.holes.size(); ++h) {
          // Adding h makes the holes start at different vertices from one another.
          Ring hole = Rotated(face.holes[h], start + h);
          // Reversing just one hole gives faces with several holes a mix of windings.
          if ((turn & 2) && h == 0) std::reverse(hole.begin(), hole.end());
          holes.push_back(hole);
        }
        check(face.name, turn, start, Rotated(outline, start), holes);
      }
    }
}

class ZGouraudFacesTest : public ztest::ZTest {};

// Each sample point off the edges lies in exactly as many pieces (even-odd within each) as it lies in the face.
TEST_F(ZGouraudFacesTest, ConvexPiecesCoverTheFaceExactly) {
  // Pure geometry, so no window is opened. Holes are merged first because Convexify_z_polygons is
  // handed only the one list; afterwards that list heads the chain of pieces.
  For_each_variant([](const char* name, int turn, size_t start, const Ring& outline, const std::vector<Ring>& holes) {
    z_vertex_list_type* list = ztest::Make_list(outline);
    z_vertex_list_type* hole_chain = ztest::Make_hole_chain(holes);
    Remove_z_holes(list, &hole_chain);
    Convexify_z_polygons(list);
    std::vector<Ring> pieces;
    // The positions are copied out because the lists are freed before the sampling starts.
    for (const z_vertex_list_type* l = list; l; l = l->next) pieces.push_back(ztest::Positions(l));
    Free_z_vertex_lists(&list);
    std::string fault;
    // The offsets keep the 0.25 grid off whole and half coordinates, where the corners lie.
    // Sampling starts below 0 and runs past 12, so a piece that sticks out of the face is caught
    // too.
    for (double y = -0.4211; y < 12.5 && fault.empty(); y += 0.25)
      for (double x = -0.377; x < 12.5; x += 0.25) {
        bool in_face = Inside(outline, x, y);
        for (const Ring& hole : holes) in_face = in_face && !Inside(hole, x, y);
        int covering = 0;
        // Counting, not just testing, tells a gap (0) from an overlap (2 or more) inside the face.
        for (const Ring& p : pieces) covering += Inside(p, x, y);
        if (covering != int(in_face)) {
          fault = "(" + std::to_string(x) + ", " + std::to_string(y) + ") lies in " + std::to_string(covering) +
                  " pieces";
          break;
        }
      }
    EXPECT_EQ(fault, "") << name << ", turn " << turn << ", from " << start << ", " << pieces.size() << " pieces";
  });
}

// The face scaled into the window and drawn flat with one colour, then Gouraud with a colour per vertex: the
// same pixels, each drawn once.
TEST_F(ZGouraudFacesTest, GouraudScanFillsThePixelsOfTheFlatScan) {
  // Scaled by 4 and shifted, the 12 by 12 box ends at 51.3 and 50.7, so no face is cut by the
  // window's edge.
  Open(56, 56);
  // Draws one picture from a cleared z-buffer and an empty recorder, so the depths and hits of the
  // picture before, drawn at the same depth, play no part.
  auto draw = [](z_mode_type mode, const Ring& outline, const std::vector<Ring>& holes) {
    Set_z_mode(mode);
    Clear_z_buffer();
    ztest::Recorded() = {};
    auto add_ring = [mode](const Ring& ring) {
      for (size_t k = 0; k < ring.size(); ++k) {
        // Channels stay within 0 to 1: vertex 4 gets (0.5, 1, 0.5).
        color_type c{float(k % 3) / 2, float(k % 5) / 4, 0.5f};
        // Flat mode keeps the white set before the polygon was begun.
        if (mode == gouraud_z_mode) Set_z_color(&c);
        // Corners are multiples of a half, so times 4 they are whole; the shifts then keep
        // vertices and upright or level edges off whole coordinates.
        vector_type p{ring[k].x * 4 + 3.3f, ring[k].y * 4 + 2.7f, 1};
        Add_z_vertex(&p);
      }
    };
    color_type white{1, 1, 1};
    Set_z_color(&white);
    Begin_z_polygon();
    add_ring(outline);
    for (const Ring& hole : holes) {
      Begin_z_hole();
      add_ring(hole);
    }
    Draw_z_polygon();
    // Returned by value, since the next draw resets the recorder.
    return ztest::Recorded().hits;
  };
  For_each_variant([&](const char* name, int turn, size_t start, const Ring& outline, const std::vector<Ring>& holes) {
    std::map<std::pair<int, int>, int> flat = draw(flat_z_mode, outline, holes);
    std::map<std::pair<int, int>, int> gouraud = draw(gouraud_z_mode, outline, holes);
    // Keeps two empty pictures from passing as equal. A failure leaves only this lambda call, and
    // the next variant still runs.
    ASSERT_GT(flat.size(), 400u) << name;
    int missing = 0, extra = 0, twice = 0;
    for (const auto& [pixel, hits] : flat) missing += gouraud.count(pixel) == 0;
    // Extra pixels are looked up the other way round, as the loop above finds only those the
    // Gouraud scan left out.
    for (const auto& [pixel, hits] : gouraud) {
      extra += flat.count(pixel) == 0;
      twice += hits > 1;
    }
    EXPECT_EQ(missing + extra + twice, 0) << name << ", turn " << turn << ", from " << start << ": " << missing
                                          << " missing, " << extra << " extra, " << twice << " drawn twice";
  });
  // The last draw left Gouraud mode selected.
  Set_z_mode(flat_z_mode);
}

}  // namespace
