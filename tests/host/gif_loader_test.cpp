// The GIF decoder: composed frames of hand-built files against ImageMagick's coalesced frames, the order
// of loads, durations, alpha and colour-map rules.
#include "image_sources.h"

using namespace imagetest;

namespace {

struct Animation {
  const char* name;
  int width, height, frames;
};

const Animation kAnimations[] = {
    {"keep", 8, 6, 3},     {"background", 8, 6, 2},        {"previous", 8, 6, 3},
    {"previous_unsaved", 8, 6, 2}, {"interlaced_local", 8, 11, 2}, {"opaque_small", 8, 6, 1},
};

// Checks a frame loaded with alpha against the reference: alpha exactly, colours where opaque.
void Expect_frame(const Opened& image, const Animation& a, int frame) {
  SCOPED_TRACE(testing::Message() << a.name << " frame " << frame);
  const std::string all = Fixture(std::string(a.name) + ".rgba");
  const size_t frame_bytes = size_t(a.width) * size_t(a.height) * 4;
  ASSERT_EQ(all.size(), frame_bytes * size_t(a.frames));
  std::vector<uint8_t> expected = Flip_rows(all.substr(frame * frame_bytes, frame_bytes), a.width, a.height, 4);
  ASSERT_EQ(image.alpha, Channels(expected, 4, 3, 1));
  for (size_t i = 0; i < image.alpha.size(); i++) {
    if (image.alpha[i] != 255) continue;
    ASSERT_EQ(image.rgb[i * 3], expected[i * 4]) << i;
    ASSERT_EQ(image.rgb[i * 3 + 1], expected[i * 4 + 1]) << i;
    ASSERT_EQ(image.rgb[i * 3 + 2], expected[i * 4 + 2]) << i;
  }
}

TEST(GifDecoder, ComposedFramesEqualTheReferenceInOrder) {
  for (const Animation& a : kAnimations) {
    Opened image(Fixture(std::string(a.name) + ".gif"));
    ASSERT_NE(image.handle, nullptr) << a.name;
    EXPECT_EQ(imagelib_width(image.handle), a.width);
    EXPECT_EQ(imagelib_height(image.handle), a.height);
    ASSERT_EQ(imagelib_frames(image.handle), a.frames);
    for (int frame = 0; frame < a.frames; frame++) {
      ASSERT_TRUE(image.Load(frame, true));
      Expect_frame(image, a, frame);
    }
  }
}

TEST(GifDecoder, FramesLoadInAnyOrder) {
  const Animation& keep = kAnimations[0];
  const Animation& previous = kAnimations[2];
  for (const Animation* a : {&keep, &previous}) {
    Opened image(Fixture(std::string(a->name) + ".gif"));
    for (int frame : {0, 2, 2, 1, 2, 0, 0}) {  // forward past a frame, the same twice, back to the start
      ASSERT_TRUE(image.Load(frame, true));
      Expect_frame(image, *a, frame);
    }
  }
}

TEST(GifDecoder, WithoutAlphaTheCanvasStartsWithTheBackgroundColour) {
  Opened image(Fixture("background.gif"));
  ASSERT_TRUE(image.Load(0, true));
  ASSERT_TRUE(image.Load(0, false));  // a new canvas without alpha
  EXPECT_TRUE(image.alpha.empty());
  // Global colour 3 (0, 0, 255) outside the frame; the frame (colour 1) at columns 1..3 of rows 1..3 from
  // the top, which are buffer rows 2..4.
  EXPECT_EQ(std::vector<uint8_t>(image.rgb.begin(), image.rgb.begin() + 3), std::vector<uint8_t>({0, 0, 255}));
  const size_t inside = (2 * 8 + 1) * 3;
  EXPECT_EQ(std::vector<uint8_t>(image.rgb.begin() + long(inside), image.rgb.begin() + long(inside) + 3),
            std::vector<uint8_t>({255, 0, 0}));
}

TEST(GifDecoder, OpaqueFramesGiveFullAlphaInsideTheirRectangleOnly) {
  Opened image(Fixture("opaque_small.gif"));
  EXPECT_FALSE(imagelib_has_alpha(image.handle));
  ASSERT_TRUE(image.Load(0, true));
  // Frame 4 x 3 at left 3, top 2 of an 8 x 6 screen: buffer rows 1..3, columns 3..6.
  for (int y = 0; y < 6; y++) {
    for (int x = 0; x < 8; x++) {
      const bool inside = x >= 3 && x <= 6 && y >= 1 && y <= 3;
      EXPECT_EQ(image.alpha[size_t(y) * 8 + size_t(x)], inside ? 255 : 0) << x << "," << y;
    }
  }
}

TEST(GifDecoder, DurationsAreTheDelaysInMilliseconds) {
  Opened keep(Fixture("keep.gif"));
  EXPECT_TRUE(imagelib_has_alpha(keep.handle));
  EXPECT_EQ(imagelib_duration(keep.handle, 0), 70);
  EXPECT_EQ(imagelib_duration(keep.handle, 1), 0);
  Opened background(Fixture("background.gif"));
  EXPECT_EQ(imagelib_duration(background.handle, 0), 100);
  EXPECT_EQ(imagelib_duration(background.handle, 1), 200);
}

TEST(GifDecoder, AnIndexBeyondTheMapIsBlack) {
  Opened image(Fixture("beyond_map.gif"));
  ASSERT_TRUE(image.Load(0, false));
  // Rows from the bottom: [5, 5, 2, 1], then [0, 1, 5, 3].
  EXPECT_EQ(image.rgb, std::vector<uint8_t>({0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0,  //
                                             9, 9, 9, 255, 0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(GifDecoder, AFrameWithoutAColourMapFailsAndTheNextLoadStartsOver) {
  Opened image(Fixture("no_map.gif"));
  ASSERT_NE(image.handle, nullptr);
  ASSERT_EQ(imagelib_frames(image.handle), 2);
  EXPECT_FALSE(image.Load(1, true));
  ASSERT_TRUE(image.Load(0, true));
  // Frame 0 alone: its local colour (1, 2, 3) over the 2 x 2 screen.
  EXPECT_EQ(image.rgb, std::vector<uint8_t>({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(image.alpha, std::vector<uint8_t>(4, 255));
  EXPECT_FALSE(image.Load(1, true));
}

TEST(GifDecoder, CutFilesFailToOpen) {
  std::string bytes = Fixture("keep.gif");
  for (size_t size : {size_t(5), size_t(13), bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_EQ(Opened(bytes.substr(0, size)).handle, nullptr) << size;
  }
}

}  // namespace
