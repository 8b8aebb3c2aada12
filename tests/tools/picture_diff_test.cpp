// The differential picture test's own parts: the generator's coverage and valid program texts, the frame
// comparisons, and the shrinking of scenes. The fixed seeds themselves run as tests of their own (PictureDiff.*).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "../program/asm_test_support.h"
#include "accepted_differences.h"
#include "frame_compare.h"
#include "modeller/grid_prims.h"
#include "scene_census.h"
#include "scene_generator.h"
#include "scene_inscribed.h"
#include "scene_lights.h"
#include "scene_shapes.h"
#include "scene_shrink.h"
#include "scene_text.h"

namespace {

using namespace picture_diff;

TEST(PictureDiffGenerator, FiveHundredSeedsUseEveryKindModeLightAndTransformation) {
  // Gathers what occurs in at least one of the 500 scenes. The limits inside the loop hold for
  // each scene by itself, while the checks after it hold for all the scenes together, so a kind
  // that the generator stops making fails only at the end.
  census_type all;
  std::set<int> modes, shading_kinds, cameras;
  int clipped = 0, deepest = 0;
  for (uint32_t seed = 1; seed <= 500; seed++) {
    scene_type scene = Generate_scene(seed);
    census_type c = Census(scene);
    EXPECT_GE(c.shapes, 1) << seed;
    EXPECT_LE(c.shapes, 12 + 1) << seed;  // a grazing or inside camera's object may come on top
    EXPECT_LE(c.clips, 7) << seed;
    EXPECT_FALSE(c.warped_face) << seed;  // the renderers may differ on a face that is not flat
    for (int k = 0; k < shape_kinds; k++) all.shape_kind[k] |= c.shape_kind[k];
    all.cut_sweep |= c.cut_sweep;
    for (int k = 0; k < light_kinds; k++) all.light_kind[k] |= c.light_kind[k];
    modes.insert(scene.picture.render_mode);
    shading_kinds.insert(scene.picture.shading);
    cameras.insert(scene.picture.camera);
    clipped += c.clips > 0;
    deepest = std::max(deepest, c.depth);
    all.uneven_scale |= c.uneven_scale;
    all.shear |= c.shear;
    all.colored_light |= c.colored_light;
    all.shadow_light |= c.shadow_light;
    all.specular |= c.specular;
    all.transparent |= c.transparent;
    all.reflective |= c.reflective;
    all.emissive |= c.emissive;
  }
  for (int k = 0; k < shape_kinds; k++) EXPECT_TRUE(all.shape_kind[k]) << Shape_name(shape_kind_type(k));
  // A sweep with a cut is a variant within a shape kind, so the loop over the kinds would not
  // notice its loss.
  EXPECT_TRUE(all.cut_sweep);
  for (int k = 0; k < light_kinds; k++) EXPECT_TRUE(all.light_kind[k]) << "light kind " << k;
  EXPECT_EQ(modes.size(), size_t(render_modes));
  EXPECT_EQ(shading_kinds.size(), size_t(shadings));
  EXPECT_EQ(cameras.size(), size_t(camera_kinds));
  EXPECT_GT(clipped, 0);
  // At least one scene must nest its groups more than 32 deep; one such seed among the 500 is
  // enough.
  EXPECT_GT(deepest, 32);
  EXPECT_TRUE(all.uneven_scale && all.shear && all.colored_light && all.shadow_light);
  EXPECT_TRUE(all.specular && all.transparent && all.reflective && all.emissive);
}

TEST(PictureDiffGenerator, TheCensusFindsAMeshFaceOutOfItsPlane) {
  struct Case {
    const char* what;
    double lift;  // the height of the fourth corner of a unit square
    bool warped;
  };
  const Case cases[] = {{"flat", 0, false}, {"a corner a hundredth of the side off", 0.01, true}};
  for (const Case& c : cases) {
    scene_type scene;
    node_type mesh = New_node(shape_node);
    mesh.shape.kind = mesh_shape;
    argument_type vertices, edges, faces;
    // The first three corners lie in the plane z = 0, and the fourth at (0, 1, lift), so only lift
    // decides whether the face is flat.
    vertices.numbers = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, c.lift};
    edges.numbers = {1, 2, 2, 3, 3, 4, 1, 4};
    // The numbers count edges from 1. Edge 4 is stored from corner 1 to corner 4, but the walk 1,
    // 2, 3, 4 has to come back from 4 to 1, so its number is negative to take it backwards.
    faces.numbers = {1, 2, 3, -4};
    mesh.shape.arguments = {vertices, edges, faces};
    scene.root.members = {mesh};
    EXPECT_EQ(Census(scene).warped_face, c.warped) << c.what;
  }
}

TEST(PictureDiffGenerator, ASeedAlwaysGivesTheSameScene) {
  // The last seed does not fit a signed 32-bit number, so the whole unsigned range has to work.
  for (uint32_t seed : {1u, 77u, 4000000000u}) {
    EXPECT_EQ(Scene_text(Generate_scene(seed), 16), Scene_text(Generate_scene(seed), 16));
  }
  // Guards against a generator that ignores its seed, which would pass the check above.
  EXPECT_NE(Scene_text(Generate_scene(1), 16), Scene_text(Generate_scene(2), 16));
}

TEST(PictureDiffGenerator, EveryProgramTextReads) {
  for (uint32_t seed = 1; seed <= 200; seed++) {
    scene_type scene = Generate_scene(seed);
    // Each scene is written both with its own facet count and with 0, and both texts must
    // assemble.
    for (int facets : {scene.picture.facets, 0}) {
      std::string text = Scene_text(scene, facets);
      ovtest::ExitReport report = ovtest::Run_to_exit([&text] { asmtest::Assemble_text(text); });
      EXPECT_EQ(report.status, INT_MIN) << "seed " << seed << " facets " << facets;
    }
  }
}

// A frame of background 0 with the pixels of a rectangle set to 1.
frame_type Rectangle(int left, int top, int right, int bottom) {
  // The frame is 24 pixels wide and 16 high, stored row by row, so pixel (h, v) is at v * 24 + h.
  // All four bounds are inclusive: columns 5 to 14 are ten pixels. Rectangle(0, 0, -1, -1) runs
  // neither loop and gives the empty frame that the tests below use.
  frame_type f{24, 16, std::vector<uint32_t>(24 * 16, 0)};
  for (int v = top; v <= bottom; v++)
    for (int h = left; h <= right; h++) f.pixels[size_t(v * 24 + h)] = 1;
  return f;
}

TEST(PictureDiffCompare, CoverageAgreesWithinOnePixelOfTheOutlinesOnly) {
  struct Case {
    const char* what;
    frame_type other;
    bool agrees;
  };
  frame_type square = Rectangle(5, 5, 14, 10);
  frame_type holed = square;
  // The pixel in column 9 of row 7 has only covered neighbours in the square, so the hole cannot
  // pass for a shifted outline.
  holed.pixels[size_t(7 * 24 + 9)] = 0;
  // The square covers columns 5 to 14. Widened to column 4 each new pixel still touches it, but
  // column 3 has no covered pixel of the square within one pixel, so the fourth case must fail.
  const Case cases[] = {
      {"the same", square, true},
      {"one pixel wider", Rectangle(4, 5, 15, 10), true},
      {"one pixel narrower", Rectangle(6, 6, 13, 9), true},
      {"two pixels wider", Rectangle(3, 5, 14, 10), false},
      {"a hole of one pixel", holed, false},
      {"nothing", Rectangle(0, 0, -1, -1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compare_coverage(square, c.other, 0).pixels == 0, c.agrees) << c.what;
    // Covered and uncovered pixels are looked for in both directions, so the order of the frames
    // must not change the verdict.
    EXPECT_EQ(Compare_coverage(c.other, square, 0).pixels == 0, c.agrees) << c.what << ", frames swapped";
  }
  frame_type line = Rectangle(2, 8, 20, 8);
  EXPECT_EQ(Compare_coverage(line, Rectangle(2, 9, 20, 9), 0).pixels, 0) << "a line one row off";
  mismatch_type missing = Compare_coverage(line, Rectangle(0, 0, -1, -1), 0);
  // Columns 2 to 20 of one row are 19 pixels. The first mismatch reported is the leftmost, at
  // column 2 of row 8.
  EXPECT_EQ(missing.pixels, 19) << "a missing line";
  EXPECT_EQ(missing.first_h, 2);
  EXPECT_EQ(missing.first_v, 8);
}

TEST(PictureDiffCompare, ThinFeaturesAreExcusedOnlyWhereTheyAreThin) {
  frame_type line = Rectangle(2, 8, 20, 8);
  mismatch_type missing = Compare_coverage(line, Rectangle(0, 0, -1, -1), 0, thin_excuse);
  EXPECT_EQ(missing.pixels, 0);
  EXPECT_EQ(missing.excused, 19);
  mismatch_type bar = Compare_coverage(Rectangle(2, 8, 20, 9), Rectangle(0, 0, -1, -1), 0, thin_excuse);
  // The bar has 2 * 19 = 38 pixels, and 38 - 4 are left.
  EXPECT_EQ(bar.pixels, 34) << "a bar two pixels high is thin only at its four corners";
  frame_type cracked = Rectangle(2, 2, 20, 13);
  for (int v = 2; v <= 13; v++) cracked.pixels[size_t(v * 24 + 11)] = 0;
  mismatch_type crack = Compare_coverage(cracked, Rectangle(2, 2, 20, 13), 0, thin_excuse);
  EXPECT_EQ(crack.pixels, 0) << "a crack one pixel wide is thin";
  // The crack runs through rows 2 to 13, twelve pixels. In rows 2 and 13 the whole rectangle has
  // its own outline, with uncovered pixels next to it, so only rows 3 to 12 differ, which makes
  // ten.
  EXPECT_EQ(crack.excused, 10);
  frame_type gapped = Rectangle(10, 3, 11, 12);
  for (int v = 6; v <= 9; v++) gapped.pixels[size_t(v * 24 + 10)] = gapped.pixels[size_t(v * 24 + 11)] = 0;
  mismatch_type pair = Compare_coverage(Rectangle(10, 3, 11, 12), gapped, 0, thin_excuse);
  EXPECT_EQ(pair.pixels, 0) << "two thin lines side by side that the other frame meets two pixels on";
  // Rows 6 to 9 are cleared in both columns. Rows 6 and 9 still have a covered pixel beside them
  // in the gapped frame, so only rows 7 and 8 differ: two rows of two pixels.
  EXPECT_EQ(pair.excused, 4);
  mismatch_type inside = Compare_coverage(line, Rectangle(0, 0, -1, -1), 0, thin_excuse_at_border);
  EXPECT_EQ(inside.pixels, 19) << "a line inside the frame is not at its border";
  // Row 15 is the last of the 16 rows, so this line lies on the frame's border, while the line in
  // row 8 above does not.
  mismatch_type border = Compare_coverage(Rectangle(2, 15, 20, 15), Rectangle(0, 0, -1, -1), 0, thin_excuse_at_border);
  EXPECT_EQ(border.pixels, 0) << "a line in the last row";
}

TEST(PictureDiffCompare, GapsAreExcusedButNotLines) {
  // Lines in rows 6 and 8 with a gap in row 7 between them, against one wide line in rows 6 to 8.
  frame_type gapped = Rectangle(2, 6, 20, 8);
  // The cleared row is 19 pixels long, but its end pixels in columns 2 and 20 lie on the outline
  // of the wide line and agree within a pixel. Columns 3 to 19 remain, the 17 excused below.
  for (int h = 2; h <= 20; h++) gapped.pixels[size_t(7 * 24 + h)] = 0;
  mismatch_type closed = Compare_coverage(gapped, Rectangle(2, 6, 20, 8), 0, thin_excuse_at_border | thin_gap_excuse);
  EXPECT_EQ(closed.pixels, 0) << "a gap closed in the other frame";
  EXPECT_EQ(closed.excused, 17);
  // Two excuses are allowed, but only the one that was used may be reported.
  EXPECT_EQ(closed.excused_kinds, unsigned(thin_gap_excuse));
  mismatch_type swapped = Compare_coverage(Rectangle(2, 6, 20, 8), gapped, 0, thin_gap_excuse);
  EXPECT_EQ(swapped.pixels, 0) << "frames swapped";
  mismatch_type missing = Compare_coverage(Rectangle(2, 8, 20, 8), Rectangle(0, 0, -1, -1), 0, thin_gap_excuse);
  EXPECT_EQ(missing.pixels, 19) << "a missing line";
  mismatch_type extra = Compare_coverage(Rectangle(0, 0, -1, -1), Rectangle(2, 8, 20, 8), 0, thin_gap_excuse);
  EXPECT_EQ(extra.pixels, 19) << "an extra line";
  frame_type holed = Rectangle(2, 2, 20, 13);
  for (int v = 5; v <= 7; v++)
    for (int h = 8; h <= 10; h++) holed.pixels[size_t(v * 24 + h)] = 0;
  // All nine pixels of the hole differ, as it lies well inside the rectangle. The excuse takes the
  // four corners and leaves five.
  EXPECT_EQ(Compare_coverage(holed, Rectangle(2, 2, 20, 13), 0, thin_gap_excuse).pixels, 5)
      << "a hole three pixels wide is thin only at its four corners";
}

// Frames a (the software path's) and b (OpenGL's) that differ in some pixels, and how many of them one
// excuse kind leaves.
struct excuse_case_type {
  const char* what;
  frame_type a, b;
  int left;
};

// Runs each case with a single excuse kind, so an excuse that reaches too far shows as a wrong
// count left over.
void Expect_excuses(unsigned kind, const std::vector<excuse_case_type>& cases) {
  for (const excuse_case_type& c : cases) {
    // Frames that already agree would leave 0 pixels whatever the excuse did, and a case expecting
    // 0 would then prove nothing.
    ASSERT_GT(Compare_coverage(c.a, c.b, 0).pixels, 0) << c.what << ": the frames must differ";
    mismatch_type m = Compare_coverage(c.a, c.b, 0, kind);
    EXPECT_EQ(m.pixels, c.left) << c.what;
    EXPECT_EQ(m.excused_kinds, m.excused ? kind : 0u) << c.what;
  }
}

// Frame a with the pixels of b cleared, or set.
frame_type Without(frame_type a, const frame_type& b) {
  // Frame b serves as a mask: its nonzero pixels say where to clear. Frame a is a copy, so the
  // caller's frame stays as it was.
  for (size_t i = 0; i < a.pixels.size(); i++)
    if (b.pixels[i]) a.pixels[i] = 0;
  return a;
}

frame_type With(frame_type a, const frame_type& b) {
  // In frames of 0 and 1 the bitwise or is the union of the two coverages. It is not meant for
  // colours, whose bits it would mix.
  for (size_t i = 0; i < a.pixels.size(); i++) a.pixels[i] |= b.pixels[i];
  return a;
}

TEST(PictureDiffCompare, ThinFeaturesOfOneShapeAreExcusedWhereAnotherMakesThemLookThick) {
  // A shape whose tip, one pixel high, lies in row 7 on the corner of a block: thick in the frame of both,
  // thin in the shape's own. The other frame meets the shape without its tip and the block a pixel lower.
  frame_type body = Rectangle(12, 6, 16, 8), block_a = Rectangle(8, 8, 16, 12), block_b = Rectangle(9, 9, 16, 12);
  // The second frame has nothing within a pixel of column 10, row 7: its body starts at column 12
  // and its block at row 9. That end of the tip is a real difference, which only an excuse can
  // remove.
  frame_type tip = Rectangle(10, 7, 11, 7), b = With(block_b, body);
  struct Case {
    const char* what;
    frame_type tip, block;  // in the first frame
    unsigned excuses;
    bool drawn_alone;
    int left;
  };
  const Case cases[] = {
      {"a tip thin in its own frame", tip, block_a, thin_excuse, true, 0},
      {"the shapes not drawn alone", tip, block_a, thin_excuse, false, 1},
      {"thin gaps only", tip, block_a, thin_gap_excuse, true, 1},
      {"a tip three pixels square", Rectangle(9, 5, 11, 7), block_a, thin_excuse, true, 3},
      {"a tip that the block covers too", tip, With(block_a, Rectangle(10, 7, 10, 7)), thin_excuse, true, 1},
  };
  for (const Case& c : cases) {
    frame_type shape = With(body, c.tip), a = With(c.block, shape);
    // Each entry holds one shape drawn alone, first as in the first frame and then as in the
    // second. The shape has its tip only in the first, and the block starts one row and one column
    // later in the second. The two surface frames are left empty, as this excuse does without
    // them.
    std::vector<object_frames_type> objects = {{shape, body, {}, {}}, {c.block, block_b, {}, {}}};
    EXPECT_EQ(Compare_coverage(a, b, 0, c.excuses, nullptr, c.drawn_alone ? &objects : nullptr).pixels, c.left)
        << c.what;
  }
}

TEST(PictureDiffCompare, LinesAlongAnOutlineMetAtOtherPixelsAreExcusedWhereItIs) {
  // A line in row 8 that a nearer surface hides from column 10 in the first frame and from 12 in the second.
  frame_type line = Rectangle(2, 8, 20, 8), a = Rectangle(2, 8, 9, 8), b = Rectangle(2, 8, 11, 8);
  // The surface's outline is at column 10 in one frame and at column 12 in the other, which
  // explains why the line stops at column 9 in one and at column 11 in the other.
  frame_type surface_a = Rectangle(10, 5, 20, 12), surface_b = Rectangle(12, 5, 20, 12), empty = Rectangle(0, 0, -1, -1);
  struct Case {
    const char* what;
    std::vector<object_frames_type> objects;
    int left;
  };
  // The first two frames of an entry show a shape's lines and surface, the last two its surface
  // alone, each for the first and the second picture. The excuse needs the line whole in both
  // frames when drawn alone, and the surface of another shape whose outline moved. Each case that
  // leaves 1 takes away one of these conditions.
  const Case cases[] = {
      {"the surface met at other pixels", {{line, line, empty, empty}, {empty, empty, surface_a, surface_b}}, 0},
      {"the surface met at the same pixels", {{line, line, empty, empty}, {empty, empty, surface_a, surface_a}}, 1},
      {"the surface two pixels off in the second frame",
       {{line, line, empty, empty}, {empty, empty, surface_a, Rectangle(13, 5, 20, 12)}}, 1},
      {"the surface lost in the second frame", {{line, line, empty, empty}, {empty, empty, surface_a, empty}}, 1},
      {"the line short alone too", {{a, line, empty, empty}, {empty, empty, surface_a, surface_b}}, 1},
      {"the line's own surface", {{line, line, surface_a, surface_b}}, 1},
      {"the surfaces not drawn", {{line, line, {}, {}}, {empty, empty, {}, {}}}, 1},
  };
  for (const Case& c : cases) {
    // Column 10 of the second frame touches column 9 of the first, so only column 11 is left as a
    // difference.
    ASSERT_EQ(Compare_coverage(a, b, 0).pixels, 1);
    mismatch_type m = Compare_coverage(a, b, 0, hidden_line_excuse, nullptr, &c.objects);
    EXPECT_EQ(m.pixels, c.left) << c.what;
    EXPECT_EQ(m.excused_kinds, m.excused ? unsigned(hidden_line_excuse) : 0u) << c.what;
  }
}

TEST(PictureDiffCompare, ShortPiecesOfALineBehindAnotherShapesFaceAreExcused) {
  // A line in row 8 that a nearer face hides from column 5 on in both frames, but for a piece that the first
  // frame lets through.
  frame_type line = Rectangle(2, 8, 20, 8), b = Rectangle(2, 8, 4, 8), face = Rectangle(5, 3, 20, 13);
  frame_type empty = Rectangle(0, 0, -1, -1);
  struct Case {
    const char* what;
    frame_type piece;
    std::vector<object_frames_type> objects;
    int left;
  };
  // The line and the face must be two entries, because the excuse holds only for a face of another
  // shape. The case with both in one entry leaves its two pixels.
  const std::vector<object_frames_type> line_and_face = {{line, line, empty, empty}, {empty, empty, face, face}};
  // The limit is three pixels: a piece of four is refused whole, with all four pixels left, and
  // not shortened to one. The other cases that leave 2 have a piece of allowed length but lack the
  // hiding face inside its outline, the whole line in the second frame, or the surface frames.
  const Case cases[] = {
      {"a piece of two pixels", Rectangle(14, 8, 15, 8), line_and_face, 0},
      {"a piece of three pixels", Rectangle(14, 8, 16, 8), line_and_face, 0},
      {"a piece of four pixels", Rectangle(14, 8, 17, 8), line_and_face, 4},
      {"a piece at the face's outline in the second frame", Rectangle(14, 8, 15, 8),
       {{line, line, empty, empty}, {empty, empty, face, Rectangle(5, 3, 14, 13)}}, 2},
      {"a piece of the line not drawn alone in the second frame", Rectangle(14, 8, 15, 8),
       {{line, b, empty, empty}, {empty, empty, face, face}}, 2},
      {"a piece on the line's own face", Rectangle(14, 8, 15, 8), {{line, line, face, face}}, 2},
      {"the surfaces not drawn", Rectangle(14, 8, 15, 8), {{line, line, {}, {}}, {empty, empty, {}, {}}}, 2},
  };
  for (const Case& c : cases) {
    // The second frame stops the line at column 4, so the piece from column 14 on has nothing near
    // it there and differs in each of its pixels.
    frame_type a = With(b, c.piece);
    mismatch_type m = Compare_coverage(a, b, 0, line_piece_excuse, nullptr, &c.objects);
    EXPECT_EQ(m.pixels, c.left) << c.what;
    EXPECT_EQ(m.excused_kinds, m.excused ? unsigned(line_piece_excuse) : 0u) << c.what;
  }
}

TEST(PictureDiffCompare, SliversOfOneShapesSurfaceAreExcusedUnderItsLines) {
  // A sliver of surface one pixel wide in column 10, rows 3 to 12, that the first frame shows and the second
  // misses, with a line in row 14 that both show.
  frame_type sliver = Rectangle(10, 3, 10, 12), line = Rectangle(2, 14, 20, 14), empty = Rectangle(0, 0, -1, -1);
  struct Case {
    const char* what;
    frame_type shown;  // what the first frame shows of the surface
    std::vector<object_frames_type> objects;
    int left;
  };
  // The third frame of an entry is the shape's surface without its lines, and the thinness is
  // judged there. The sliver has ten pixels and no line within a pixel of it. The band has 3 * 10
  // = 30, of which only the four corners count as thin, so 26 are left.
  const Case cases[] = {
      {"a sliver of one surface", sliver, {{With(sliver, line), line, sliver, empty}}, 0},
      {"a sliver that two surfaces cover", sliver,
       {{With(sliver, line), line, sliver, empty}, {empty, empty, sliver, empty}}, 10},
      {"a band three pixels wide", Rectangle(9, 3, 11, 12),
       {{With(Rectangle(9, 3, 11, 12), line), line, Rectangle(9, 3, 11, 12), empty}}, 26},
      {"the surfaces not drawn", sliver, {{With(sliver, line), line, {}, {}}}, 10},
  };
  for (const Case& c : cases) {
    frame_type a = With(c.shown, line);
    mismatch_type m = Compare_coverage(a, line, 0, thin_surface_excuse, nullptr, &c.objects);
    EXPECT_EQ(m.pixels, c.left) << c.what;
    EXPECT_EQ(m.excused_kinds, m.excused ? unsigned(thin_surface_excuse) : 0u) << c.what;
  }
}

TEST(PictureDiffCompare, CracksInsideOneShapesSurfaceAreNeverExcused) {
  // A surface that the first frame shows with a slit one pixel wide in column 9, rows `top` to 12 (the
  // slit's pixels in rows 4 to 11 lie inside the surface of the second).
  frame_type square = Rectangle(5, 3, 14, 12), left = Rectangle(5, 3, 9, 12), right = Rectangle(10, 3, 14, 12);
  // With top 3 the slit is open from the square's upper outline to its lower one, and rows 4 to 11
  // differ: eight pixels. With top 9 only rows 9 to 11 differ, which is few enough to be excused.
  auto slit = [&square](int top) {
    frame_type f = square;
    for (int v = top; v <= 12; v++) f.pixels[size_t(v * 24 + 9)] = 0;
    return f;
  };
  // The square drawn kFineScale times larger, with an opening one fine pixel wide in fine column `column`.
  auto fine = [&square](int column) {
    // Each fine pixel takes the value of the picture pixel it lies in, by dividing its position by
    // kFineScale. A column of -1 matches no h, so fine(-1) is the square without an opening.
    frame_type f{24 * kFineScale, 16 * kFineScale, std::vector<uint32_t>(size_t(24 * 16 * kFineScale * kFineScale), 0)};
    for (int v = 0; v < f.height; v++)
      for (int h = 0; h < f.width; h++)
        f.pixels[size_t(v * f.width + h)] = h == column ? 0 : square.At(h / kFineScale, v / kFineScale);
    return f;
  };
  struct Case {
    const char* what;
    int top;
    unsigned excuses;
    std::vector<object_frames_type> objects;
    int left;
  };
  // The slit is column 9, whose fine columns end just before 10 * kFineScale. An opening at that
  // fine column touches the slit and explains it; one two fine columns further does not. In the
  // case of two shapes each is whole when drawn alone, so the slit is a seam between them and no
  // crack in either.
  const Case cases[] = {
      {"a crack in one shape", 3, thin_excuse | surface_cracks, {{slit(3), square, {}, {}}}, 8},
      {"a crack that the fine drawing leaves closed", 3, thin_excuse | surface_cracks,
       {{slit(3), square, {}, {}, {}, fine(-1)}}, 8},
      {"a slit that the fine drawing opens within a quarter of a pixel", 3, thin_excuse | surface_cracks,
       {{slit(3), square, {}, {}, {}, fine(10 * kFineScale)}}, 0},
      {"a slit that the fine drawing opens half a pixel away", 3, thin_excuse | surface_cracks,
       {{slit(3), square, {}, {}, {}, fine(10 * kFineScale + 2)}}, 8},
      {"a crack as a gap", 3, thin_gap_excuse | surface_cracks, {{slit(3), square, {}, {}}}, 8},
      {"a slit of a few pixels", 9, thin_excuse | surface_cracks, {{slit(9), square, {}, {}}}, 0},
      {"a slit between two shapes", 3, thin_excuse | surface_cracks, {{left, left, {}, {}}, {right, right, {}, {}}}, 0},
      {"a picture of lines", 3, thin_excuse, {{slit(3), square, {}, {}}}, 0},
  };
  for (const Case& c : cases) {
    frame_type a = slit(c.top);
    EXPECT_EQ(Compare_coverage(a, square, 0, c.excuses, nullptr, &c.objects).pixels, c.left) << c.what;
    std::vector<object_frames_type> swapped = c.objects;
    // The frames of each shape have to change places with the pictures, or the check would look
    // for the crack in the wrong one. The surface frames are empty in all these cases and need no
    // exchange.
    for (object_frames_type& o : swapped) {
      std::swap(o.a, o.b);
      std::swap(o.fine_a, o.fine_b);
    }
    EXPECT_EQ(Compare_coverage(square, a, 0, c.excuses, nullptr, &swapped).pixels, c.left) << c.what << ", swapped";
  }
  mismatch_type unchecked = Compare_coverage(slit(3), square, 0, thin_excuse | surface_cracks);
  EXPECT_EQ(unchecked.pixels, 0);
  // Without the frames of single shapes the crack check cannot be made. The pixels are then
  // excused, but counted apart so that the caller can draw the shapes and compare again.
  EXPECT_EQ(unchecked.unchecked, 8) << "without the shapes drawn alone";
}

TEST(PictureDiffCompare, DifferencesNearTheShapesARowConcernsAreExcusedAndNoOthers) {
  frame_type a = With(Rectangle(2, 2, 6, 6), Rectangle(14, 2, 18, 6)), b = Rectangle(0, 0, -1, -1);
  b.pixels.assign(a.pixels.size(), 0);
  mismatch_type m = Compare_coverage(a, b, 0);
  // Two squares of 5 * 5 pixels against an empty frame.
  ASSERT_EQ(m.pixels, 50);
  // The shape covers columns and rows 1 to 5 in the second of its frames. The first square ends at
  // 6, one pixel further, so all its 25 pixels are near enough, while the second square starts at
  // column 14.
  Excuse_near_shapes(&m, a, {b, Rectangle(1, 1, 5, 5)}, 0);
  EXPECT_EQ(m.pixels, 25) << "the shape within a pixel of the first square";
  EXPECT_EQ(m.excused, 25);
  // The position of the first mismatch has to move on to a pixel that still counts, here the upper
  // left corner of the second square.
  EXPECT_EQ(m.first_h, 14);
  EXPECT_EQ(m.first_v, 2);
}

TEST(PictureDiffCompare, LinesGoingOnPastTheEndsOfOpenGLsAreExcusedUpToTwoPixels) {
  frame_type line = Rectangle(2, 8, 12, 8), surface = Rectangle(2, 2, 20, 13);
  // The first frame is the software path's. A line three pixels too long keeps both its differing
  // pixels, columns 14 and 15, so the excuse takes an overrun whole or not at all. A line two rows
  // beside the other differs along both, 11 + 11 = 22 pixels. OpenGL's longer line stays a
  // difference, because the excuse works in one direction only.
  Expect_excuses(line_end_excuse, {
      {"two pixels further", Rectangle(2, 8, 14, 8), line, 0},
      {"three pixels further", Rectangle(2, 8, 15, 8), line, 2},
      {"two pixels past both ends", Rectangle(0, 8, 14, 8), line, 0},
      {"a line two pixels wide, its far row two pixels off", Rectangle(2, 9, 12, 10), Rectangle(2, 8, 12, 8), 0},
      {"OpenGL's line two pixels further", line, Rectangle(2, 8, 14, 8), 1},
      {"a line two pixels beside", Rectangle(2, 10, 12, 10), line, 22},
      {"a gap in OpenGL's surface that the lines close", surface, Without(surface, Rectangle(8, 7, 18, 7)), 0},
      {"a hole of three by three in OpenGL's surface", surface, Without(surface, Rectangle(8, 6, 10, 8)), 5},
  });
}

TEST(PictureDiffCompare, ThinLinesAreExcusedWhereTheOtherFrameHasOneWithinTwoPixels) {
  frame_type line = Rectangle(2, 8, 20, 8);
  frame_type notched = Without(Rectangle(2, 2, 20, 13), Rectangle(6, 7, 12, 7));
  // Lines two rows apart differ in all of their 19 + 19 pixels, and all are excused; three rows
  // apart, all 38 stay. The wide bar has 3 * 19 = 57 pixels, which with the line's 19 make 76, and
  // 12 of them are excused.
  Expect_excuses(thin_line_excuse, {
      {"two rows apart", line, Rectangle(2, 10, 20, 10), 0},
      {"frames swapped", Rectangle(2, 10, 20, 10), line, 0},
      {"three rows apart", line, Rectangle(2, 11, 20, 11), 38},
      {"against a bar three pixels wide, thin only near its corners", line, Rectangle(2, 10, 20, 12), 76 - 12},
      {"gaps two rows apart", notched, Without(Rectangle(2, 2, 20, 13), Rectangle(6, 9, 12, 9)), 0},
  });
}

TEST(PictureDiffCompare, DotsOfTheSoftwarePathAloneAreExcusedUpToThreeByThree) {
  frame_type cross = Rectangle(9, 7, 11, 7);
  for (int v : {6, 8}) cross.pixels[size_t(v * 24 + 10)] = 1;
  frame_type empty = Rectangle(0, 0, -1, -1);
  // The cross has five pixels. The dot must stand alone: a line in row 11 is three rows below its
  // lowest pixel and does no harm, but one in row 10 is too near, and all five pixels stay. Four
  // pixels in a row are longer than a dot may be.
  Expect_excuses(lone_dot_excuse, {
      {"a cross", cross, empty, 0},
      {"three by three", Rectangle(9, 6, 11, 8), empty, 0},
      {"a cross with a line three pixels off", With(cross, Rectangle(2, 11, 20, 11)), Rectangle(2, 11, 20, 11), 0},
      {"a cross with a line two pixels off", With(cross, Rectangle(2, 10, 20, 10)), Rectangle(2, 10, 20, 10), 5},
      {"four pixels long", Rectangle(9, 7, 12, 7), empty, 4},
      {"OpenGL's dot", empty, cross, 5},
  });
}

TEST(PictureDiffCompare, OutlinesBetweenTheExactAndTheInscribedSurfacesAreExcused) {
  // a: faceted, b: exact, c: the exact surfaces shrunk inside their facets.
  struct Case {
    const char* what;
    frame_type a, b, c;
    int differing, left;
  };
  frame_type square = Rectangle(5, 5, 14, 10), wider = Rectangle(3, 5, 14, 10), surface = Rectangle(2, 2, 20, 13);
  frame_type holed = Without(surface, Rectangle(8, 6, 10, 8));
  // In the first three cases ten pixels differ: the six of column 3, which the faceted frame does
  // not reach, and four of column 4, where the exact frame is covered all round. An excused pixel
  // lies where the exact and inscribed frames differ. With the inscribed outline at column 4 that
  // is column 3 alone, so 10 - 6 = 4 are left; with the two outlines equal, nothing is excused.
  const Case cases[] = {
      {"an exact outline two pixels out, the inscribed one at the faceted one", square, wider, square, 10, 0},
      {"the inscribed outline a pixel out", square, wider, Rectangle(4, 5, 14, 10), 10, 4},
      {"the inscribed outline as far out as the exact one", square, wider, wider, 10, 10},
      {"a hole of the exact surfaces that the inscribed ones close", surface, holed, surface, 9, 0},
      {"a hole that the inscribed surfaces keep", surface, holed, holed, 9, 9},
  };
  for (const Case& c : cases) {
    // Without an inscribed frame the excuse has nothing to measure the band with, so asking for it
    // must leave every difference.
    ASSERT_EQ(Compare_coverage(c.a, c.b, 0, facet_band_excuse).pixels, c.differing) << c.what;
    EXPECT_EQ(Compare_coverage(c.a, c.b, 0, no_thin_excuse, &c.c).excused, 0) << c.what << ": not asked for";
    mismatch_type m = Compare_coverage(c.a, c.b, 0, facet_band_excuse, &c.c);
    EXPECT_EQ(m.pixels, c.left) << c.what;
    EXPECT_EQ(m.excused_kinds, m.excused ? unsigned(facet_band_excuse) : 0u) << c.what;
  }
}

TEST(PictureDiffCompare, ColoursDifferOnlyInsideSurfacesBeyondTheTolerance) {
  frame_type a = Rectangle(2, 2, 20, 13), b = a;
  for (uint32_t& p : a.pixels) p = p ? 0x808080u : 0;
  // The lowest channel differs by 10, which the tolerance still allows. The next change, by 11 in
  // the middle channel, is the first one too many.
  for (uint32_t& p : b.pixels) p = p ? 0x808080u + 10 : 0;
  EXPECT_EQ(Compare_colors(a, b, 0, 10).pixels, 0) << "within the tolerance";
  for (uint32_t& p : b.pixels) p = p ? 0x808080u + (11 << 8) : 0;
  // The rectangle is 19 by 12 pixels, and without its outline 17 by 10.
  EXPECT_EQ(Compare_colors(a, b, 0, 10).pixels, 17 * 10) << "every pixel whose neighbours are all covered";
  b = a;
  b.pixels[size_t(2 * 24 + 2)] = 0xffffffu;  // an outline pixel: not inside a surface
  EXPECT_EQ(Compare_colors(a, b, 0, 10).pixels, 0);
  // A shading step of 10 at column 11 in one frame, at column 10 (or 9) and one brighter in the other.
  auto stepped = [&a](int column, uint32_t low, uint32_t high) {
    frame_type f = a;
    for (int v = 0; v < 16; v++)
      for (int h = 0; h < 24; h++)
        if (f.pixels[size_t(v * 24 + h)]) f.pixels[size_t(v * 24 + h)] = h < column ? low : high;
    return f;
  };
  frame_type step = stepped(11, 100, 110);
  // In column 10 the frames have 100 and 111, too far apart, but the first frame has 110 one
  // column further, which is within the tolerance.
  EXPECT_EQ(Compare_colors(step, stepped(10, 101, 111), 0, 10).pixels, 0) << "a step one pixel off";
  // Columns 9 and 10 have 100 against 111. Around column 9 the first frame has only 100, and
  // around column 10 the second has only 111, so neither finds a match within a pixel. Both
  // columns count in each of the ten inner rows.
  EXPECT_EQ(Compare_colors(step, stepped(9, 101, 111), 0, 10).pixels, 2 * 10) << "a step two pixels off";
}

// A surface over the rectangle of the frame (in colour `surface`) with a light adding `added` to its left half.
frame_type Lit_surface(uint32_t surface, uint32_t added) {
  frame_type f = Rectangle(2, 2, 20, 13);
  for (int v = 0; v < 16; v++)
    for (int h = 0; h < 24; h++) {
      // Columns 2 to 11 are lit and 12 to 20 are not. The sums of the colours used below stay
      // under 256 in each channel, so no carry runs into the next one.
      uint32_t& p = f.pixels[size_t(v * 24 + h)];
      if (p) p = surface + (h <= 11 ? added : 0);
    }
  return f;
}

TEST(PictureDiffCompare, PixelsThatLightsChangeAreExcusedWhereTheLightTheyAddHasOneHue) {
  const uint32_t grey = 0x404040u, orange = 0x204080u, dim_orange = 0x102040u;
  // Frame a0 is the same surface without the added light. The excuse needs such an unlit frame for
  // each side to find what the light alone adds at a pixel.
  frame_type a = Lit_surface(grey, orange), a0 = Lit_surface(grey, 0);
  struct Case {
    const char* what;
    uint32_t b_surface, b_added;
    bool one_hue;
    int left;  // differing pixels that stay
  };
  // The first case adds half of each channel, so the hue is the same. White light has another hue
  // and stays a difference when all lights share one; with lights of several hues the hue tells
  // nothing, and the pixels are excused. The light of 8 in each channel is below the tolerance of
  // 10. In the last case the middle channel differs by 0x20 before the light is added, so all 170
  // inner pixels stay.
  const Case cases[] = {
      {"half the light of the same hue", grey, dim_orange, true, 0},
      {"white light", grey, 0x404040u, true, 8 * 10},  // inside the lit half, away from its step
      {"white light among lights of several hues", grey, 0x404040u, false, 0},
      {"light too dim to tell its hue", grey, 0x080808u, true, 0},
      {"the same light on another surface colour", 0x402040u, dim_orange, true, 17 * 10},  // found unlit
  };
  for (const Case& c : cases) {
    frame_type b = Lit_surface(c.b_surface, c.b_added), b0 = Lit_surface(c.b_surface, 0);
    mismatch_type m = Compare_colors(a, b, 0, 10);
    // Takes the mismatches found before and removes those that the light explains, so it has to
    // follow Compare_colors on the same frames and with the same tolerance.
    Excuse_lit_pixels(&m, a, b, a0, b0, 0, 10, c.one_hue);
    EXPECT_EQ(m.pixels, c.left) << c.what;
  }
}

// A scene of a sphere and a block in a group, a light and a clipping plane: leaves 0 (light), 1 (sphere),
// 2 (block), 3 (plane).
scene_type Four_leaves() {
  scene_type scene;
  node_type group = New_node(group_node);
  node_type sphere = New_node(shape_node), block = New_node(shape_node);
  sphere.shape.kind = sphere_shape;
  block.shape.kind = block_shape;
  group.members = {sphere, block};
  // Leaves are numbered from 0 through the tree in the order of the members, and a group takes no
  // number itself: the light is 0, the group's two shapes 1 and 2, and the plane after the group
  // 3.
  scene.root.members = {New_node(light_node), group, New_node(clip_node)};
  return scene;
}

node_type Radii_shape(shape_kind_type kind, std::vector<double> radii) {
  node_type node = New_node(shape_node);
  node.shape.kind = kind;
  // A sphere's arguments are its centre and one radius; the other kinds have two points before
  // their radii. A cylinder with one radius gets 3 arguments and a cone with two gets 4, while the
  // places not filled here stay empty. A sphere must be given a single radius, as its list ends
  // after that.
  node.shape.arguments.resize(kind == sphere_shape ? 2 : 2 + radii.size());
  size_t first = kind == sphere_shape ? 1 : 2;
  for (size_t k = 0; k < radii.size(); k++) node.shape.arguments[first + k].numbers = {radii[k]};
  return node;
}

// The argument is counted from 0 as in Radii_shape: 1 for a sphere's radius, 2 and 3 for the radii
// of a cone.
double Radius(const node_type& node, size_t argument) { return node.shape.arguments[argument].numbers[0]; }

// The least distance from the centre of the two triangles of each of a sphere's grid cells (those at the
// poles with two corners one point).
double Least_face_distance(const grid_type* grid) {
  // Starts at the radius of the unit sphere, which no face between points of that sphere can
  // exceed.
  double least = 1;
  auto face = [&least](vector_type p, vector_type q, vector_type r) {
    vector_type n = Cross_product(q - p, r - p);
    // The distance of a plane from the origin is |n . p| / |n| for a point p on it. A triangle
    // with two corners in one point has a normal of length near 0 and no plane, so it is skipped,
    // which also avoids dividing by zero.
    if (Vector_length(n) > 1e-6f) least = std::min(least, std::fabs(double(Dot_product(n, p))) / Vector_length(n));
  };
  for (int i = 0; i < grid->width; i++)
    for (int j = 0; j < grid->height; j++) {
      // The two triangles share the diagonal from (i, j) to (i + 1, j + 1). The grid has one more
      // point than cells in each direction, so i + 1 and j + 1 stay within it.
      face(grid->points[i][j], grid->points[i + 1][j], grid->points[i + 1][j + 1]);
      face(grid->points[i][j], grid->points[i + 1][j + 1], grid->points[i][j + 1]);
    }
  return least;
}

TEST(PictureDiffInscribed, ClippedSpheresCylindersAndConesShrinkInsideTheirFacets) {
  // The clipping plane stands in the group cut, and the cylinder and the cone one group deeper, so
  // the plane has to reach into nested groups. The sphere in uncut is the control that keeps its
  // size.
  node_type cut = New_node(group_node), nested = New_node(group_node), uncut = New_node(group_node);
  nested.members = {Radii_shape(cylinder_shape, {0.5}), Radii_shape(cone_shape, {0.4, 0}),
                    Radii_shape(block_shape, {})};
  cut.members = {New_node(clip_node), Radii_shape(sphere_shape, {2}), nested};
  uncut.members = {Radii_shape(sphere_shape, {1})};
  scene_type scene;
  scene.root.members = {cut, uncut};
  ASSERT_TRUE(Clipped_quadric(scene));
  scene_type inscribed = Inscribed_scene(scene, 32);
  const node_type &sphere = inscribed.root.members[0].members[1], &inner = inscribed.root.members[0].members[2];
  // The grid built here must have the same 32 facets as the inscribed scene, or the measured
  // distances would belong to other faces.
  Set_facets(32);
  grid_type* grid = New_grid();
  Grid_sphere(grid, 0, 360, -90, 90);
  double least = Least_face_distance(grid);
  Grid_cylinder(grid, 0, 360);
  // The middle of a side of the cylinder's polygon is the point of that side nearest the axis. Its
  // z is cleared because the distance is measured from the axis and not from the origin.
  vector_type chord_middle = (grid->points[0][0] + grid->points[1][0]) * 0.5f;
  chord_middle.z = 0;
  Dispose_grid(grid);
  // Dividing by the radius given above leaves the factor alone: a sphere of radius 2 is compared
  // with faces measured on a unit sphere. The cylinder and the cone below are divided by 0.5 and
  // 0.4 in the same way.
  EXPECT_NEAR(Radius(sphere, 1) / 2, least, 1e-5) << "the faces nearest the centre";
  EXPECT_NEAR(Radius(inner.members[0], 2) / 0.5, Vector_length(chord_middle), 1e-5) << "cylinder";
  EXPECT_NEAR(Radius(inner.members[1], 2) / 0.4, Vector_length(chord_middle), 1e-5) << "cone";
  EXPECT_EQ(Radius(inner.members[1], 3), 0);
  EXPECT_EQ(Radius(inscribed.root.members[1].members[0], 1), 1) << "no clipping plane cuts it";
  // With its only clipping plane gone the same scene has no clipped sphere, cylinder or cone any
  // more, so the answer must change.
  scene.root.members[0].members.erase(scene.root.members[0].members.begin());
  EXPECT_FALSE(Clipped_quadric(scene));
}

TEST(PictureDiffShrink, KeepsTheFewestLeavesThatStillDisagree) {
  scene_type scene = Four_leaves();
  ASSERT_EQ(Leaf_count(scene), 4);
  // Stands in for a real comparison of pictures: it is true while the scene still shows the
  // disagreement. It needs the block and the plane, so the light and the sphere can go and leaves
  // 2 and 3 remain.
  auto has_block_and_plane = [](const scene_type& s) {
    census_type c = Census(s);
    return c.shape_kind[block_shape] && c.clips == 1;
  };
  EXPECT_EQ(Shrink(scene, has_block_and_plane), (std::vector<int>{2, 3}));
  scene_type only_plane_and_light = Keep_leaves(scene, {0, 3});
  // The root had three members. Without leaves 1 and 2 the group is empty and is dropped, which
  // leaves the light and the plane.
  EXPECT_EQ(only_plane_and_light.root.members.size(), 2u) << "the emptied group goes";
}

TEST(PictureDiffShrink, EachShapeAloneKeepsTheLightsAndClips) {
  std::vector<scene_type> shapes = One_shape_scenes(Four_leaves());
  ASSERT_EQ(shapes.size(), 2u);
  // Leaf 1 is the sphere and leaf 2 the block; the light 0 and the plane 3 stay in both scenes,
  // since they change how each shape looks.
  EXPECT_EQ(shapes[0].leaves, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(shapes[1].leaves, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(Leaf_count(shapes[1]), 3);
}

TEST(PictureDiffShrink, ChosenShapesKeepTheLightsAndClipsAndKnowWhereTheyStand) {
  // Leaves 0 (light), 1 (sphere), 2 (block), 3 (clipping plane of their group, whose look is shiny) and 4 (a
  // sphere outside it).
  scene_type scene = Four_leaves();
  // The group is copied out before root.members is replaced below. The plane at the root is not
  // taken over, so only the shapes inside the group are clipped.
  node_type group = scene.root.members[1];
  group.members.push_back(New_node(clip_node));
  group.appearance.has_material = true;
  group.appearance.material.specular[0] = 1;
  group.appearance.material.specular_exponent = 20;
  // The node keeps the shape kind that New_node gives it, and the second check below counts it as
  // a sphere.
  node_type outside = New_node(shape_node);
  scene.root.members = {New_node(light_node), group, outside};
  EXPECT_EQ(Keep_shapes(scene, [](const shape_type&, shape_place_type place) { return place.clipped; }).leaves,
            (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Keep_shapes(scene, [](const shape_type& s, shape_place_type) { return s.kind == sphere_shape; }).leaves,
            (std::vector<int>{0, 1, 3, 4}));
  // The group's specular look applies to the sphere and the block inside it, so only the sphere
  // outside is plain. The light 0 and the plane 3 stay in all three results, whatever the
  // predicate says.
  EXPECT_EQ(Keep_shapes(scene, [](const shape_type&, shape_place_type place) { return place.plain; }).leaves,
            (std::vector<int>{0, 3, 4}));
}

TEST(PictureDiffShrink, APrimitivesMaterialStaysInForceForTheMembersAfterItInItsGroup) {
  // Leaves 0 (shiny), 1 (no look), 2 (no look, in a group), 3 (plain) and 4 (no look) in that group, 5 (shiny,
  // in a second group) and 6 (no look, after both groups).
  auto shape = [](bool has_material, bool shiny) {
    node_type node = New_node(shape_node);
    node.shape.appearance.has_material = has_material;
    // A refraction above 0 is enough for a material not to count as plain. The flag has_material
    // decides whether the shape brings a look or takes the one in force.
    node.shape.appearance.material.refraction[0] = shiny ? 0.25 : 0;
    return node;
  };
  node_type group = New_node(group_node), second = New_node(group_node);
  group.members = {shape(false, false), shape(true, false), shape(false, false)};
  second.members = {shape(true, true)};
  scene_type scene;
  scene.root.members = {shape(true, true), shape(false, false), group, second, shape(false, false)};
  // Leaf 1 takes the look of leaf 0, and so does leaf 2 on entering the group. Leaf 3 sets a plain
  // look that holds for leaf 4 but ends with the group, so leaf 6 is again under the look of leaf
  // 0. Only leaves 3 and 4 are plain and go.
  EXPECT_EQ(Keep_shapes(scene, [](const shape_type&, shape_place_type place) { return !place.plain; }).leaves,
            (std::vector<int>{0, 1, 2, 5, 6}));
}

TEST(PictureDiffLights, PointAndSpotLightsGoDarkAndShareAHueWhenTheirColoursAreMultiples) {
  scene_type scene = Four_leaves();
  // This reference is used only before the push_back on root.members below, which may move the
  // nodes and leave it dangling.
  node_type& distant = scene.root.members[0];
  node_type point = New_node(light_node), spot = New_node(light_node);
  point.light.kind = point_light;
  spot.light.kind = spot_light;
  for (double* c : {point.light.color, spot.light.color}) c[0] = 1, c[1] = 0.5, c[2] = 0.25;
  // Half of the point light's colour in each channel, so the two lights share a hue at different
  // strengths.
  spot.light.color[0] = 0.5, spot.light.color[1] = 0.25, spot.light.color[2] = 0.125;
  distant.light.color[2] = 0;
  scene.root.members[1].members.push_back(spot);
  scene.root.members.push_back(point);
  EXPECT_TRUE(Near_lights_of_one_hue(scene)) << "a distant light of its own hue does not count";
  // The colour becomes 0.5, 0.25, 0.5, which is no multiple of the point light's 1, 0.5, 0.25.
  scene.root.members[1].members.back().light.color[2] = 0.5;
  EXPECT_FALSE(Near_lights_of_one_hue(scene));
  scene_type dark = Dark_near_lights(scene);
  auto black = [](const node_type& light) {
    return light.light.color[0] == 0 && light.light.color[1] == 0 && light.light.color[2] == 0;
  };
  EXPECT_FALSE(black(dark.root.members[0])) << "the distant light";
  EXPECT_TRUE(black(dark.root.members[1].members.back())) << "the spot light in the group";
  EXPECT_TRUE(black(dark.root.members.back())) << "the point light";
  // The lights are blackened and not removed, so the leaf numbers mean the same in both scenes.
  EXPECT_EQ(Leaf_count(dark), Leaf_count(scene));
}

// OpenGL draws no shadows: its colours are compared with the z-buffer's of the scene with no light casting them,
// drawn as it is otherwise (the picture's shadows switch on, the lights in place with their colours).
TEST(PictureDiffLights, NoLightCastsShadowsInTheShadowlessSceneWhosePictureKeepsItsSwitch) {
  scene_type scene = Four_leaves();
  node_type spot = New_node(light_node);
  spot.light.kind = spot_light;
  spot.light.color[1] = 0.5;
  scene.root.members[0].light.shadows = spot.light.shadows = true;
  scene.root.members[1].members.push_back(spot);
  scene.picture.render_mode = shaded_mode;
  scene.picture.shadows = true;
  ASSERT_TRUE(Casts_shadows(scene));
  // A picture with shadows is still compared in colour, which is why the shadowless scene is
  // needed.
  EXPECT_TRUE(Comparison_applies(scene, ogl_colors));
  scene_type shadowless = Shadowless_lights(scene);
  EXPECT_FALSE(Casts_shadows(shadowless));
  EXPECT_FALSE(shadowless.root.members[0].light.shadows) << "the distant light";
  const light_type& kept = shadowless.root.members[1].members.back().light;
  EXPECT_FALSE(kept.shadows) << "the spot light in the group";
  // Clearing the shadow flag must leave the light's colour alone, or the picture would change in
  // more than its shadows.
  EXPECT_EQ(kept.color[1], 0.5);
  EXPECT_TRUE(shadowless.picture.shadows);
  EXPECT_EQ(Leaf_count(shadowless), Leaf_count(scene));
  scene.picture.shadows = false;
  // It takes both a light that casts shadows and the picture's switch; the lights still have their
  // flags here.
  EXPECT_FALSE(Casts_shadows(scene)) << "lights casting shadows in a picture without them";
}

TEST(PictureDiffShrink, EntriesNameASeedAndTheLeavesKept) {
  scene_type whole, part;
  ASSERT_TRUE(Parse_entry("12", &whole));
  EXPECT_EQ(Entry_text(whole), "12");
  ASSERT_TRUE(Parse_entry("12:4,1", &part));
  // The leaves are written in rising order whatever order they were given in, so one scene has one
  // entry text.
  EXPECT_EQ(Entry_text(part), "12:1,4");
  EXPECT_EQ(Scene_text(part, 8), Scene_text(Keep_leaves(whole, {1, 4}), 8));
  // Leaf 1 is counted within part, which kept the seed's leaves 1 and 4, so it is the seed's leaf
  // 4. Shrinking may go on in steps like this without losing the numbers that name the scene.
  scene_type shrunk_again = Keep_leaves(part, {1});
  EXPECT_EQ(Entry_text(shrunk_again), "12:4") << "a shrunk entry names the seed's own leaves";
  EXPECT_EQ(Scene_text(shrunk_again, 8), Scene_text(Keep_leaves(whole, {4}), 8));
  // Leaves are counted from 0, so the number of leaves is the first one that does not exist.
  std::string beyond = "12:" + std::to_string(Leaf_count(whole));
  for (const std::string& bad : {std::string(""), std::string("x"), std::string("12:"), std::string("12:1,,2"),
                                 std::string("12;1"), std::string("12:a"), beyond})
    EXPECT_FALSE(Parse_entry(bad, &part)) << bad;
}

}  // namespace
