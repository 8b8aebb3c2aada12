// Comparing two renderers' frames of one scene: coverage within a one-pixel band at the outlines, both ways,
// and colours inside the surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "frames.h"

namespace picture_diff {

// The pixels where two frames disagree.
struct mismatch_type {
  int pixels = 0;               // how many
  int first_h = -1, first_v = -1;  // the first, row by row from the top
  std::vector<uint8_t> mask;    // 1 at each of them
  int excused = 0;              // differing pixels left out as parts of thin features
  unsigned excused_kinds = 0;   // the thin_excuse_type bits that left them out
  int unchecked = 0;            // excused pixels that only the shapes drawn alone can tell from cracks
  int cracks = 0;               // differing pixels taken for cracks inside one shape's surface
};

// A pixel covered (not the background) in one frame with no covered pixel within one pixel of it in the other,
// or uncovered with no uncovered pixel within one pixel: an outline one pixel off agrees, more does not. A
// differing pixel that lies in a feature thinner than a pixel of its frame (both its neighbours on one line
// through it differ from it in coverage), or in two such features side by side (a run of two pixels on one
// line through it) that the other frame shows within two pixels, can be left out and counted as excused:
// anywhere, or only in the frame's outermost rows and columns, or where it is a gap: uncovered in each frame
// where it stands alone (a missing or extra line is still found). Three kinds for lines that the first frame's
// renderer (a) draws with square ends and the second's (b) without: a pixel a covers where a's line goes on at
// most two pixels past the end or side of b's, or where b leaves a thin gap (line_end_excuse); a differing
// pixel in a thin feature of its frame with a thin feature of the same coverage in the other frame within two
// pixels (thin_line_excuse); a patch of a's coverage no bigger than 3 x 3 pixels with nothing of b's within two
// pixels (lone_dot_excuse). And for a second frame (b) of exact curved surfaces that the first draws as facets:
// a differing pixel where b and `inscribed`, b's scene with those surfaces shrunk inside their facets, differ in
// coverage (facet_band_excuse): the faceted outline may lie anywhere between the two. `excuses` holds the kinds
// that apply, one bit each. With `objects`, the scene's shapes each drawn alone by both renderers, thin_excuse
// also leaves out a pixel of a frame that exactly one shape alone covers, where that shape's frame has it in
// a thin feature: a sliver of one shape that another shape's coverage beside it makes look thick. With the
// shapes' surfaces drawn alone too (shaded), hidden_line_excuse leaves out a line pixel that one frame shows and
// the other lacks, where one shape's line alone passes it in both frames and another shape's surface covers it
// in the lacking frame's drawing only and lies within a pixel of it in the other's: a line along a nearer
// outline, hidden where each renderer's sampling points meet that outline. With surface_cracks (pictures of
// surfaces), no kind but facet_band_excuse leaves out an uncovered pixel whose whole neighbourhood (inside the
// frame) one shape's surface drawn alone by the other renderer covers, once there are more than kCrackFloor of
// them: a crack inside a surface is a fault, whatever lies nearby; a few such pixels are slits of a shape
// thinner than a pixel, and so is any such pixel where that renderer's fine drawing of the shape leaves a pixel
// uncovered within a quarter of a pixel of it (an opening that its sampling points pass by in the frame).
// With the shapes' surfaces drawn alone, line_piece_excuse leaves out a line pixel that
// one frame shows and the other lacks within a pixel, in a piece of at most three such pixels, where one
// shape's line alone passes it in both frames and another shape's surface alone covers its whole neighbourhood
// in both: a line about a face's depth change over a pixel behind that face, let through at other pixels.
// And thin_surface_excuse leaves out a pixel of a frame that exactly one shape's surface drawn alone by the same
// renderer covers, in a thin feature of that surface's frame: a sliver of a surface thinner than a pixel.
// Without the shapes drawn alone, such pixels are left out and counted as unchecked.
enum thin_excuse_type : unsigned {
  no_thin_excuse = 0,
  thin_excuse = 1,
  thin_excuse_at_border = 2,
  thin_gap_excuse = 4,
  line_end_excuse = 8,
  thin_line_excuse = 16,
  lone_dot_excuse = 32,
  facet_band_excuse = 64,
  hidden_line_excuse = 128,
  surface_cracks = 256,
  line_piece_excuse = 512,
  thin_surface_excuse = 1024
};

// The most pixels of a piece of line that line_piece_excuse leaves out.
constexpr int kMostLinePiece = 3;

// The most uncovered pixels inside one shape's surface that the excuses may leave out.
constexpr int kCrackFloor = 4;
// How many times larger the shapes' fine drawings are than the frames.
constexpr int kFineScale = 4;
// One shape's frames drawn alone by the two renderers compared, its surfaces drawn shaded, and those drawn
// kFineScale times larger (each empty when not drawn).
struct object_frames_type {
  frame_type a, b;
  frame_type surface_a, surface_b;
  frame_type fine_a{}, fine_b{};
};
mismatch_type Compare_coverage(const frame_type& a, const frame_type& b, uint32_t background,
                               unsigned excuses = no_thin_excuse, const frame_type* inscribed = nullptr,
                               const std::vector<object_frames_type>* objects = nullptr);

// Leaves out the differing pixels within one pixel of a pixel that one of `shapes` (frames of shapes drawn
// alone) covers, counting them as excused.
void Excuse_near_shapes(mismatch_type* m, const frame_type& a, const std::vector<frame_type>& shapes,
                        uint32_t background);

// Pixels inside the surfaces of both frames (their whole neighbourhood covered, with no step of more than
// `tolerance` in any channel between neighbours in either frame) whose colour in one frame differs by more
// than `tolerance` in some channel from every pixel within one pixel of it in the other: a shading step one
// pixel off agrees, as an outline one pixel off does.
mismatch_type Compare_colors(const frame_type& a, const frame_type& b, uint32_t background, int tolerance);

// Leaves out the differing pixels of a and b that lights drawn in them alone change (a0 and b0: the frames
// without those lights), counting them as excused: where both frames add a light bright enough to tell its hue
// (`one_hue`: the lights share one), a pixel stays when the light a adds there has a hue unlike every light b
// adds within one pixel, or the other way round. Then adds the pixels where a0 and b0 differ in colour.
void Excuse_lit_pixels(mismatch_type* m, const frame_type& a, const frame_type& b, const frame_type& a0,
                       const frame_type& b0, uint32_t background, int tolerance, bool one_hue);

// A picture of the differing pixels: both frames side by side, then the first frame dimmed with the differing
// pixels in bright red.
frame_type Difference_picture(const frame_type& a, const frame_type& b, const mismatch_type& mismatch);

}  // namespace picture_diff
