// orvplay on the OpenGL renderer without a display (an EGL pbuffer under Mesa's software renderer): its
// pictures against the software rasteriser's, the fall-back when no OpenGL context can be had, and the stop.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../platform/png_reader.h"
#include "child_process.h"
#include "ov_test.h"

namespace playertest {
namespace {

const std::string kOrvplay = OV_BUILD_DIR "/bin/orvplay";
const std::string kPicture = OV_BUILD_DIR "/examples/picture.ovvm";
const std::string kApplets = OV_BUILD_DIR "/tests/player/applets/";
const std::string kPictures = OV_BUILD_DIR "/tests/applets/pictures/";
// The images the texture applets load.
const std::string kFixtures = OV_SOURCE_DIR "/tests/applets/natives_fixtures";

// Makes libEGL find no vendor library, so that no OpenGL context opens.
const std::pair<std::string, const char*> kNoEgl = {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl.json"};

// A frame read back: 0x00RRGGBB pixels, rows from the top.
struct frame_type {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int h, int v) const { return pixels[size_t(v) * width + h]; }
  bool Covered(int h, int v) const { return At(h, v) != At(0, 0); }  // not the background of the corner
};

frame_type Read_frame(const std::filesystem::path& file) {
  frame_type frame;
  std::istringstream in(pngtest::Read_png(file));
  in >> frame.width >> frame.height;
  std::string pixel;
  while (in >> pixel) frame.pixels.push_back(uint32_t(std::stoul(pixel, nullptr, 16)));
  return frame;
}

// Whether the reference's coverage changes within one pixel of (h, v): its silhouette passes there.
bool On_silhouette(const frame_type& reference, int h, int v) {
  bool in = false, out = false;
  for (int dv = -1; dv <= 1; dv++)
    for (int dh = -1; dh <= 1; dh++) {
      int x = std::clamp(h + dh, 0, reference.width - 1), y = std::clamp(v + dv, 0, reference.height - 1);
      (reference.Covered(x, y) ? in : out) = true;
    }
  return in && out;
}

// The number of pixels whose coverage differs from the reference's away from the silhouettes of both, and the
// first: where two thick lines of one frame close the gap between them, the other's gap is within the band.
std::string Coverage_outside_band(const frame_type& drawn, const frame_type& reference) {
  int count = 0;
  std::string first;
  for (int v = 0; v < drawn.height; v++)
    for (int h = 0; h < drawn.width; h++)
      if (drawn.Covered(h, v) != reference.Covered(h, v) && !On_silhouette(reference, h, v) &&
          !On_silhouette(drawn, h, v) && count++ == 0)
        first = " from " + std::to_string(h) + "," + std::to_string(v);
  return count ? std::to_string(count) + " pixels" + first : "";
}

// Whether the frame covers a pixel within one pixel of (h, v).
bool Covered_near(const frame_type& frame, int h, int v) {
  for (int y = std::max(v - 1, 0); y <= std::min(v + 1, frame.height - 1); y++)
    for (int x = std::max(h - 1, 0); x <= std::min(h + 1, frame.width - 1); x++)
      if (frame.Covered(x, y)) return true;
  return false;
}

// The number of pixels covered in one frame with no pixel of the other covered within one pixel, both ways,
// and the first: lines a pixel off agree, a missing line does not.
std::string Coverage_beyond_band(const frame_type& drawn, const frame_type& reference) {
  int count = 0;
  std::string first;
  for (int v = 0; v < drawn.height; v++)
    for (int h = 0; h < drawn.width; h++) {
      bool beyond = (drawn.Covered(h, v) && !Covered_near(reference, h, v)) ||
                    (reference.Covered(h, v) && !Covered_near(drawn, h, v));
      if (beyond && count++ == 0) first = " from " + std::to_string(h) + "," + std::to_string(v);
    }
  return count ? std::to_string(count) + " pixels" + first : "";
}

int Covered_count(const frame_type& frame) {
  int count = 0;
  for (int v = 0; v < frame.height; v++)
    for (int h = 0; h < frame.width; h++) count += frame.Covered(h, v);
  return count;
}

class OglPlayerTest : public testing::Test {
 protected:
  std::vector<std::pair<std::string, const char*>> Environment() const {
    return {{"HOME", home_.path().c_str()},
            {"DISPLAY", nullptr},
            {"WAYLAND_DISPLAY", nullptr},
            {"ORV_FRAME_DIR", frames_.path().c_str()}};
  }

  // Plays the applet for one 160 x 120 frame with the arguments added; returns how the player ended.
  ChildResult Play(const std::string& applet, std::vector<std::string> arguments,
                   std::vector<std::pair<std::string, const char*>> environment = {}) {
    std::vector<std::string> command = {kOrvplay, applet, "-width", "160", "-height", "120", "-frames", "1"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::pair<std::string, const char*>> all = Environment();
    all.insert(all.end(), environment.begin(), environment.end());
    return Run_child(command, all);
  }

  // Plays the applet on the named renderer and returns its one frame, which then leaves the folder.
  frame_type Frame_on(const std::string& applet, const std::string& renderer) {
    ChildResult run = Play(applet, {"-renderer", renderer});
    EXPECT_TRUE(run.exited && run.status == 0) << renderer << ": " << run.output << run.errors;
    return Take_frame();
  }

  frame_type Take_frame(int number = 1) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    std::filesystem::path file = frames_ / name;
    frame_type frame = std::filesystem::exists(file) ? Read_frame(file) : frame_type{};
    std::filesystem::remove(file);
    return frame;
  }

  // Plays the applet on the renderer, its images on the resource path, for count 160 x 120 frames and returns
  // them in order; they then leave the folder.
  std::vector<frame_type> Frames_on(const std::string& applet, const std::string& renderer, int count) {
    ChildResult run = Run_child({kOrvplay, applet, "-rp", "1", kFixtures, "-width", "160", "-height", "120",
                                 "-frames", std::to_string(count), "-renderer", renderer},
                                Environment());
    EXPECT_TRUE(run.exited && run.status == 0) << renderer << ": " << run.output << run.errors;
    std::vector<frame_type> frames;
    for (int n = 1; n <= count; n++) frames.push_back(Take_frame(n));
    return frames;
  }

  // Every frame of the applet agrees on OpenGL and on the software rasteriser, and each software one covers
  // at least least_covered pixels. Returns the frames, OpenGL's first.
  std::pair<std::vector<frame_type>, std::vector<frame_type>> Agreeing_frames(const std::string& applet, int count,
                                                                              int least_covered) {
    std::vector<frame_type> ogl = Frames_on(applet, "ogl", count), t3d = Frames_on(applet, "t3d", count);
    for (int n = 0; n < count; n++) {
      SCOPED_TRACE("frame " + std::to_string(n + 1));
      EXPECT_EQ(ogl[n].pixels.size(), 160u * 120u);
      if (t3d[n].pixels.size() != 160u * 120u || ogl[n].pixels.size() != t3d[n].pixels.size()) {
        ADD_FAILURE() << "no frame";
        continue;
      }
      EXPECT_GE(Covered_count(t3d[n]), least_covered);
      EXPECT_EQ(Coverage_outside_band(ogl[n], t3d[n]), "");
      EXPECT_EQ(Coverage_beyond_band(ogl[n], t3d[n]), "");
    }
    return {ogl, t3d};
  }

  // The applet's OpenGL frame agrees with its software one: the same size, coverage within a one-pixel band
  // of the silhouette. The software frame covers at
  // least least_covered pixels.
  void Expect_agreement(const std::string& applet, int least_covered = 0) {
    frame_type ogl = Frame_on(applet, "ogl");
    frame_type t3d = Frame_on(applet, "t3d");
    ASSERT_EQ(ogl.pixels.size(), 160u * 120u);
    ASSERT_EQ(t3d.pixels.size(), 160u * 120u);
    EXPECT_GE(Covered_count(t3d), least_covered);
    EXPECT_EQ(Coverage_outside_band(ogl, t3d), "");
    EXPECT_EQ(Coverage_beyond_band(ogl, t3d), "");
    // Colours are not compared: OpenGL pictures are lit by the vertex-array renderer's fixed-function lights,
    // whose falloff differs from the software shaders', and applet shaders run only in software.
  }

  ovtest::TempDir home_;    // the player's home folder
  ovtest::TempDir frames_;  // where frames are written
};

// A 6 x 6 frame with a vertical line in column h (none when h < 0), rows 1 to 4.
frame_type Line_frame(int h) {
  frame_type frame{6, 6, std::vector<uint32_t>(36, 0)};
  for (int v = 1; v <= 4 && h >= 0; v++) frame.pixels[size_t(v) * 6 + h] = 0xffffff;
  return frame;
}

// Line pictures are all silhouette, so their coverage is compared both ways: a line missing from either
// frame, or two pixels off, does not agree.
TEST(LineCoverageTest, LinesAgreeWithinOnePixelBothWays) {
  struct {
    int drawn, reference;
    bool agree;
  } cases[] = {{2, 2, true}, {2, 3, true}, {3, 2, true}, {2, 4, false}, {-1, 2, false}, {2, -1, false}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.drawn) + " against " + std::to_string(c.reference));
    EXPECT_EQ(Coverage_beyond_band(Line_frame(c.drawn), Line_frame(c.reference)).empty(), c.agree);
  }
}

// A face-shaded lit sphere in a single-buffered window and in a double-buffered one.
TEST_F(OglPlayerTest, ShadedSurfacesAgreeWithTheSoftwareRasteriser) {
  for (const std::string& applet : {kPicture, kApplets + "sphere_double_buffered.ovvm"}) {
    SCOPED_TRACE(applet);
    Expect_agreement(applet, 160 * 120 / 10);
  }
}

class OglPicturesTest : public OglPlayerTest, public testing::WithParamInterface<const char*> {};

TEST_P(OglPicturesTest, AgreesWithTheSoftwareRasteriser) {
  Expect_agreement(OV_BUILD_DIR "/tests/applets/pictures/" + std::string(GetParam()) + ".ovvm");
}

INSTANTIATE_TEST_SUITE_P(Applets, OglPicturesTest,
                         testing::Values("empty", "sphere", "default_view", "overlap", "face", "face_turned",
                                         "right_handed", "left_handed", "square", "shader", "still",
                                         "hidden_pictures", "wireframe", "point_plot", "shadow_light",
                                         "face_hole", "hidden_line", "shaded_line",
                                         "hidden_line_double_buffered", "sphere_pixel_shaded"));

// The cone of radii -1 and 0 (pictures_test.cpp) is drawn as the cone of radii 1 and 0.
TEST_F(OglPlayerTest, AConeOfANegativeRadiusIsDrawn) {
  Expect_agreement(OV_BUILD_DIR "/tests/applets/pictures/cone_negative.ovvm", 1000);
}

// A flat face from (-1.5, -1) to (1.5, 1) with a square hole of half size 0.5 in its middle, seen face on:
// the hole shows the background, the ring around it the face.
TEST_F(OglPlayerTest, AFaceWithAHoleLeavesItsHoleUncovered) {
  frame_type ogl = Frame_on(OV_BUILD_DIR "/tests/applets/pictures/face_hole.ovvm", "ogl");
  ASSERT_EQ(ogl.pixels.size(), 160u * 120u);
  EXPECT_FALSE(ogl.Covered(80, 60)) << "the hole's middle";
  for (auto [h, v] : {std::pair{40, 60}, {120, 60}, {80, 30}, {80, 90}})
    EXPECT_TRUE(ogl.Covered(h, v)) << "the ring at " << h << "," << v;
}

// A unit sphere cut by seven planes, one every 360/7 degrees about the view axis, each 0.7 from the centre and
// tilted 0.2 towards the eye, so that the eye sees every cut from its removed side (OpenGL caps the first).
// OpenGL clips with all seven as the software rasteriser does; the seventh plane moves the outline by more
// than the band (the same scene with its seventh plane the same as its first differs beyond it).
TEST_F(OglPlayerTest, SevenClipPlanesCutWhatTheSoftwareRasteriserCuts) {
  const std::string pictures = OV_BUILD_DIR "/tests/applets/pictures/";
  Expect_agreement(pictures + "clip_planes.ovvm", 1000);
  frame_type seven = Frame_on(pictures + "clip_planes.ovvm", "t3d");
  frame_type six = Frame_on(pictures + "clip_planes_six.ovvm", "t3d");
  EXPECT_NE(Coverage_beyond_band(six, seven), "");
}

// A unit sphere cut by ten planes, one every 36 degrees about the view axis, as the seven above: more planes
// than OpenGL has. OpenGL cuts with all of them as the software rasteriser does, and the tenth plane moves the
// outline by more than the band (the same scene with its tenth plane the same as its first differs beyond it).
TEST_F(OglPlayerTest, MoreClipPlanesThanOpenGlHasCutWhatTheSoftwareRasteriserCuts) {
  Expect_agreement(kPictures + "clip_planes_ten.ovvm", 1000);
  Expect_agreement(kPictures + "clip_planes_nine.ovvm", 1000);
  EXPECT_NE(Coverage_beyond_band(Frame_on(kPictures + "clip_planes_nine.ovvm", "t3d"),
                                 Frame_on(kPictures + "clip_planes_ten.ovvm", "t3d")),
            "");
}

// Two pictures in two windows drawn in turn, first, second, first, second: each draws its own sphere (radius 1
// at the middle, radius 0.7 to the right), single- and double-buffered.
TEST_F(OglPlayerTest, TwoWindowsDrawTheirPicturesInTurn) {
  for (const char* applet : {"two_windows", "two_windows_double_buffered"}) {
    SCOPED_TRACE(applet);
    Agreeing_frames(kPictures + applet + ".ovvm", 4, 2000);
  }
}

// The sphere drawn with 16 facets and then traced in the same window, single- and double-buffered.
TEST_F(OglPlayerTest, APictureTracedInAWindowAfterAShadedOneShowsItsObjects) {
  for (const char* applet : {"sphere_then_traced", "sphere_then_traced_double_buffered"}) {
    SCOPED_TRACE(applet);
    Agreeing_frames(kPictures + applet + ".ovvm", 2, 160 * 120 / 5);
  }
}

// The lit sphere on draw layer 1 and in the scene: on OpenGL both are lit per face alike, and both cover what
// the software rasteriser covers.
TEST_F(OglPlayerTest, AnOverlayObjectIsLitAsTheSameObjectInTheScene) {
  frame_type overlay = Frame_on(kPictures + "sphere_overlay.ovvm", "ogl");
  frame_type scene = Frame_on(kPictures + "sphere.ovvm", "ogl");
  ASSERT_EQ(overlay.pixels.size(), scene.pixels.size());
  int differing = 0;
  for (size_t i = 0; i < scene.pixels.size(); i++) {
    uint32_t a = overlay.pixels[i], b = scene.pixels[i];
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > 2) {
        differing++;
        break;
      }
  }
  EXPECT_EQ(differing, 0);
  Expect_agreement(kPictures + "sphere_overlay.ovvm", 160 * 120 / 10);
}

// Whether a pixel shows mostly one channel (0 red, 1 green, 2 blue): above 200, the others below 50.
bool Shows_channel(uint32_t pixel, int channel) {
  for (int c = 0; c < 3; c++) {
    int value = int(pixel >> (16 - 8 * c) & 0xff);
    if (c == channel ? value <= 200 : value >= 50) return false;
  }
  return true;
}

// A square textured red (a 4 x 4 image) from x = -1 to 1 facing the eye at 10, lit head on; its window closed;
// then a blue texture made, and in a new window a blue square from x = -2.2 to -0.2 and the red one from 0.2
// to 2.2. Each texture shows on both renderers, the red one in the second window's context too.
TEST_F(OglPlayerTest, TexturesShowOnBothRenderersBeforeAndAfterAWindowCloses) {
  auto drawn = Agreeing_frames(kPictures + "textures.ovvm", 2, 70 * 70);
  for (const std::vector<frame_type>* frames : {&drawn.first, &drawn.second}) {
    SCOPED_TRACE(frames == &drawn.first ? "ogl" : "t3d");
    const frame_type &first = (*frames)[0], &second = (*frames)[1];
    ASSERT_EQ(first.pixels.size(), 160u * 120u);
    ASSERT_EQ(second.pixels.size(), 160u * 120u);
    EXPECT_TRUE(Shows_channel(first.At(80, 60), 0)) << std::hex << first.At(80, 60);
    EXPECT_TRUE(Shows_channel(second.At(53, 60), 2)) << std::hex << second.At(53, 60);
    EXPECT_TRUE(Shows_channel(second.At(107, 60), 0)) << std::hex << second.At(107, 60);
  }
}

// One applet with all of the above: a red-textured square and a sphere on layer 1 in a single-buffered
// window, closed; the blue and red squares in a second single-buffered window; the sphere cut by ten planes in
// a double-buffered one; a traced sphere in another; the second and third windows drawn again.
TEST_F(OglPlayerTest, WindowsTexturesLayersClipPlanesAndATracedPictureAgree) {
  Agreeing_frames(kPictures + "windows_and_layers.ovvm", 6, 2000);
}

// A red sphere of radius 0.8 about (0, 10, 0) above a mirror floor at z = -1 reaching to y = 30, in pixel
// shading with reflections on, seen from (0, -10, 0) with a field of view of 30 degrees: OpenGL draws the
// pixel-shaded sphere (flat) and traces no reflections, so the mirror, whose only colour is its reflection,
// shows the background it would reflect. The sphere's outline reaches 0.8 D / 20 = 15 pixels below the middle;
// the floor covers every row from 60 + D / 40 = 69 down.
TEST_F(OglPlayerTest, AMirrorFloorInPixelShadingShowsTheSphereAndTheBackgroundItWouldReflect) {
  frame_type ogl = Frame_on(OV_BUILD_DIR "/tests/applets/pictures/mirror_floor_facets.ovvm", "ogl");
  ASSERT_EQ(ogl.pixels.size(), 160u * 120u);
  const uint32_t background = 0x336699;  // (0.2, 0.4, 0.6)
  EXPECT_EQ(ogl.At(80, 60) & 0xffff, 0u) << std::hex << ogl.At(80, 60);
  EXPECT_GT(ogl.At(80, 60) >> 16, 100u) << "red";
  for (int v = 80; v < 120; v++)
    for (int h = 0; h < 160; h++) ASSERT_EQ(ogl.At(h, v), background) << h << ", " << v;
}

// Every frame of the coloured lights (distant, point and spot, "color" unset and set: pictures_test.cpp)
// covers on OpenGL what it covers on the software rasteriser.
TEST_F(OglPlayerTest, ColouredLightsCoverWhatTheSoftwareRasteriserCovers) {
  std::vector<frame_type> frames[2];
  for (int r = 0; r < 2; r++) {
    const char* renderer = r == 0 ? "ogl" : "t3d";
    ChildResult run =
        Play(OV_BUILD_DIR "/tests/applets/pictures/lights.ovvm", {"-renderer", renderer, "-frames", "6"});
    ASSERT_TRUE(run.exited && run.status == 0) << renderer << ": " << run.output << run.errors;
    for (int n = 1; n <= 6; n++) {
      std::filesystem::path file = frames_ / ("frame-0000" + std::to_string(n) + ".png");
      ASSERT_TRUE(std::filesystem::exists(file)) << renderer << " " << n;
      frames[r].push_back(Read_frame(file));
      std::filesystem::remove(file);
    }
  }
  for (int n = 0; n < 6; n++) {
    SCOPED_TRACE(testing::Message() << "frame " << n + 1);
    EXPECT_GT(Covered_count(frames[1][n]), 2000);
    EXPECT_EQ(Coverage_outside_band(frames[0][n], frames[1][n]), "");
    EXPECT_EQ(Coverage_beyond_band(frames[0][n], frames[1][n]), "");
  }
}

// A white sphere of radius 0.5 at (0, -5, 0), halfway from the eye to the look-at point, on black, drawn in
// stereo with the eyes 4 degrees apart about the look-at point. Each eye sits 2 degrees to its own side and
// looks at the look-at point, so it sees the nearer sphere 2 degrees towards the other side: D tan 2° = 13
// pixels from the middle. Every renderer composes the anaglyph from eyes on their own sides: the left eye's
// picture in red, the right eye's in cyan (the applet binds neither colour), so the red sphere lies right of the
// cyan one.
TEST_F(OglPlayerTest, EveryRendererComposesTheStereoAnaglyphWithTheEyesOnTheirSides) {
  std::filesystem::create_directories(home_ / ".orvantium");
  ovtest::Write_file(home_ / ".orvantium/OVRegistry.dat", "Stereo/Enable=TRUE\nStereo/EyeSeparation=4\n");
  const std::string pictures = OV_BUILD_DIR "/tests/applets/pictures/";
  constexpr double kDegree = 3.14159265358979 / 180;
  const double shift = std::hypot(80.0, 60.0) / std::tan(15 * kDegree) * std::tan(2 * kDegree);
  struct {
    const char* applet;
    const char* renderer;
  } cases[] = {{"stereo", "t3d"}, {"stereo", "ogl"}, {"stereo_traced", "t3d"}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.applet << " on " << c.renderer);
    frame_type frame = Frame_on(pictures + c.applet + ".ovvm", c.renderer);
    ASSERT_EQ(frame.pixels.size(), 160u * 120u);
    double red = 0, red_h = 0, cyan = 0, cyan_h = 0;
    for (int v = 0; v < frame.height; v++)
      for (int h = 0; h < frame.width; h++) {
        uint32_t pixel = frame.At(h, v);
        ASSERT_EQ(pixel >> 8 & 0xff, pixel & 0xff) << "the right eye's cyan at " << h << "," << v;
        if (pixel >> 16) red++, red_h += h + 0.5;
        if (pixel & 0xff) cyan++, cyan_h += h + 0.5;
      }
    ASSERT_GT(red, 1000);
    ASSERT_GT(cyan, 1000);
    EXPECT_NEAR(red_h / red, 80 + shift, 3);
    EXPECT_NEAR(cyan_h / cyan, 80 - shift, 3);
  }
}

TEST_F(OglPlayerTest, WithoutOpenGlTheDefaultRendererFallsBackToTheSoftwareOne) {
  ChildResult run = Play(kPicture, {}, {kNoEgl});
  EXPECT_TRUE(run.exited && run.status == 0) << run.output << run.errors;
  frame_type fallen_back = Take_frame();
  EXPECT_EQ(fallen_back.pixels, Frame_on(kPicture, "t3d").pixels);
}

TEST_F(OglPlayerTest, WithoutOpenGlAForcedOpenGlRendererEndsTheRun) {
  ChildResult run = Play(kPicture, {"-renderer", "ogl"}, {kNoEgl});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE((run.output + run.errors).find("Failed to find a workable rasterizer."), std::string::npos)
      << run.output << run.errors;
  EXPECT_FALSE(std::filesystem::exists(frames_ / "frame-00001.png"));
}

// The applet keeps running after its picture, its window and OpenGL context open.
TEST_F(OglPlayerTest, SigtermStopsAnAppletDrawingOnOpenGlWith143) {
  Child child({kOrvplay, kPicture, "-width", "160", "-height", "120", "-renderer", "ogl"}, Environment());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(frames_ / "frame-00001.png") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(std::filesystem::exists(frames_ / "frame-00001.png")) << "the picture was shown";
  child.Signal(SIGTERM);
  ChildResult result = child.Finish();
  EXPECT_TRUE(result.exited) << "signal " << result.status;
  EXPECT_EQ(result.status, 143);
}

// Pixels of the physics debug view's colour: strong red, little green and blue.
std::vector<std::pair<int, int>> Red_pixels(const frame_type& frame) {
  std::vector<std::pair<int, int>> red;
  for (int v = 0; v < frame.height; v++)
    for (int h = 0; h < frame.width; h++) {
      uint32_t p = frame.At(h, v);
      if ((p >> 16) > 150 && (p >> 8 & 0xff) < 80 && (p & 0xff) < 80) red.emplace_back(h, v);
    }
  return red;
}

// A static cube of half size 1 at the origin with the debug view on, seen from (0, -10, 0) with a field of
// view of 30 degrees: OpenGL draws its edges in red, in the ring between its back face's outline (34 pixels
// from the middle) and its front face's (41.5 pixels); the software renderer draws no debug view.
TEST_F(OglPlayerTest, ThePhysicsDebugViewDrawsTheBoxEdgesOnlyOnOpenGl) {
  const std::string applet = kApplets + "physics_debug.ovvm";
  std::vector<std::pair<int, int>> red = Red_pixels(Frame_on(applet, "ogl"));
  EXPECT_GT(red.size(), 200u);
  for (auto [h, v] : red) {
    double from_middle = std::max(std::abs(h + 0.5 - 80), std::abs(v + 0.5 - 60));
    ASSERT_TRUE(from_middle > 32 && from_middle < 44) << "red at " << h << "," << v;
  }
  EXPECT_EQ(Red_pixels(Frame_on(applet, "t3d")).size(), 0u);
}

// The picking applet: 40 pictures of a sphere of selection id 1 under a red text box at the top left (the
// mouse never touches it here), a last one after its answers.
TEST_F(OglPlayerTest, ThePickingAppletDrawsItsSphereUnderItsTextBox) {
  ChildResult run = Run_child({kOrvplay, OV_BUILD_DIR "/tests/applets/natives_picking.ovvm", "-renderer", "ogl",
                               "-frames", "41"},
                              Environment());
  ASSERT_TRUE(run.exited && run.status == 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("centre: TRUE 9\ncorner: FALSE -1\n"), std::string::npos) << run.output;
  frame_type boxed = Take_frame();
  ASSERT_EQ(boxed.pixels.size(), 160u * 120u);
  int left = boxed.width, top = boxed.height, count = 0;
  for (int v = 0; v < boxed.height; v++)
    for (int h = 0; h < boxed.width; h++)
      if (boxed.At(h, v) == 0xff0000u) {
        left = std::min(left, h);
        top = std::min(top, v);
        count++;
      }
  EXPECT_GT(count, 20) << "the text box";
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_TRUE(boxed.Covered(80, 60)) << "the sphere";
}

// A ray-traced unit sphere whose shader answers diffuse / 2 - normal(world) * light_number / 4, lit head on by
// one white distant light: in its middle the diffuse light is 1 and the world normal (0, -1, 0), so it shows
// (0.5, 0.75, 0.5).
TEST_F(OglPlayerTest, AShaderReadsItsLightsDiffuseLightAndNormal) {
  ChildResult run = Run_child({kOrvplay, OV_BUILD_DIR "/tests/applets/natives_shader_lights.ovvm", "-renderer",
                               "ogl", "-frames", "1"},
                              Environment());
  ASSERT_TRUE(run.exited && run.status == 0) << run.output << run.errors;
  frame_type frame = Take_frame();
  ASSERT_EQ(frame.pixels.size(), 160u * 120u);
  uint32_t middle = frame.At(80, 60);
  EXPECT_NEAR(int(middle >> 16), 127, 2);
  EXPECT_NEAR(int(middle >> 8 & 0xff), 191, 2);
  EXPECT_NEAR(int(middle & 0xff), 127, 2);
}

}  // namespace
}  // namespace playertest
