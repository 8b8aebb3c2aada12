// Pictures as users see them: each hand-written picture applet is played by orvplay without a display, with
// ORV_FRAME_DIR a fresh folder; the frames it writes are read back and checked against what the scene's
// settings make each pixel.
//
// Unless a case says otherwise the scenes share one camera: the eye at (0, -10, 0) looks at the origin along +y,
// field of view 30 degrees, right-handed (world x to the right, z up), 160 x 120 pixels. Pixels are square (the
// headless screen's pixel aspect equals its physical aspect), and the view axis meets the window at the middle
// of its pixel box. The image plane lies at D = (half the window's diagonal) / tan(half the field of view)
// pixels, so a point at lateral offset x and depth y from the eye lands x D / y pixels from the middle. One
// distant white light of brightness 1 shines from the eye's side along -y, unless a case says otherwise; its
// colour is normalised to length 1 and its brightness scaled by the same factor, so its intensity is 1 in each
// channel (to single precision: just below 1, so a fully lit channel of 1 gives 254). The window layer makes a
// pixel of a colour by truncating each channel from 0..1 to 0..255.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/png_reader.h"
#include "child_process.h"
#include "ov_test.h"

namespace playertest {
namespace {

const std::string kOrvplay = OV_BUILD_DIR "/bin/orvplay";
const std::string kPictures = OV_BUILD_DIR "/tests/applets/pictures/";
const double kPi = 3.14159265358979;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The image plane's distance in pixels for a window and a field of view.
double Plane_distance(int width, int height, double field_of_view) {
  return std::hypot(width / 2.0, height / 2.0) / std::tan(Radians(field_of_view / 2));
}

// One frame read back: its size and its 0x00RRGGBB pixels, row by row from the top.
struct frame_type {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int h, int v) const { return pixels[size_t(v) * width + h]; }
};

frame_type Parse_frame(const std::string& text) {
  frame_type frame;
  std::istringstream in(text);
  in >> frame.width >> frame.height;
  std::string pixel;
  while (in >> pixel) frame.pixels.push_back(uint32_t(std::stoul(pixel, nullptr, 16)));
  return frame;
}

// The window layer's pixel of a colour: each channel truncated from 0..1 to 0..255.
uint32_t Pixel_of(double r, double g, double b) {
  return uint32_t(r * 255) << 16 | uint32_t(g * 255) << 8 | uint32_t(b * 255);
}

uint32_t Red(uint32_t pixel) { return pixel >> 16; }
uint32_t Green(uint32_t pixel) { return pixel >> 8 & 0xff; }
uint32_t Blue(uint32_t pixel) { return pixel & 0xff; }

// The pixels that differ from the background: their number, the centre of their pixel boxes and their extent.
struct silhouette_type {
  double count = 0, h = 0, v = 0;
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

silhouette_type Silhouette(const frame_type& frame, uint32_t background) {
  silhouette_type s;
  for (int v = 0; v < frame.height; v++)
    for (int h = 0; h < frame.width; h++)
      if (frame.At(h, v) != background) {
        s.count++;
        s.h += h + 0.5;
        s.v += v + 0.5;
        s.left = std::min(s.left, h);
        s.right = std::max(s.right, h);
        s.top = std::min(s.top, v);
        s.bottom = std::max(s.bottom, v);
      }
  if (s.count > 0) {
    s.h /= s.count;
    s.v /= s.count;
  }
  return s;
}

// A rectangle of pixel coordinates (edges included).
struct box_type {
  double left, top, right, bottom;
};

// Checks every pixel whose centre lies inside the box, shrunk by margin on each side.
template <typename Check>
void For_pixels_inside(const frame_type& frame, box_type box, double margin, Check check) {
  for (int v = int(std::ceil(box.top + margin)); v + 0.5 <= box.bottom - margin; v++)
    for (int h = int(std::ceil(box.left + margin)); h + 0.5 <= box.right - margin; h++) check(h, v, frame.At(h, v));
}

// Whether a pixel of that colour lies within one pixel of (h, v).
bool Near_pixel(const frame_type& frame, double h, double v, uint32_t pixel) {
  for (int dv = -1; dv <= 1; dv++)
    for (int dh = -1; dh <= 1; dh++) {
      int x = int(h) + dh, y = int(v) + dv;
      if (x >= 0 && y >= 0 && x < frame.width && y < frame.height && frame.At(x, y) == pixel) return true;
    }
  return false;
}

// Expects lines of that colour along the four edges of the box, sampled every pixel.
void Expect_outline(const frame_type& frame, box_type box, uint32_t pixel) {
  for (double h = box.left; h <= box.right; h++) {
    EXPECT_TRUE(Near_pixel(frame, h, box.top, pixel)) << "top edge at h " << h;
    EXPECT_TRUE(Near_pixel(frame, h, box.bottom, pixel)) << "bottom edge at h " << h;
  }
  for (double v = box.top; v <= box.bottom; v++) {
    EXPECT_TRUE(Near_pixel(frame, box.left, v, pixel)) << "left edge at v " << v;
    EXPECT_TRUE(Near_pixel(frame, box.right, v, pixel)) << "right edge at v " << v;
  }
}

// An applet of a table of cases, with the number that distinguishes it.
struct Case {
  const char* applet;
  double value;
};

class Pictures : public testing::Test {
 protected:
  // Plays the applet for that many frames at width x height with the software rasteriser into an emptied frame
  // folder; expects exit status 0 and exactly those frame files, each of that size, and returns the frames.
  std::vector<frame_type> Play_frames(const std::string& applet, int width, int height, int frames) {
    for (const auto& entry : std::filesystem::directory_iterator(frames_.path())) std::filesystem::remove(entry);
    ChildResult run = Run_child({kOrvplay, kPictures + applet + ".ovvm", "-width", std::to_string(width), "-height",
                                 std::to_string(height), "-frames", std::to_string(frames), "-renderer", "t3d"},
                                Environment());
    EXPECT_TRUE(run.exited && run.status == 0) << run.output << run.errors;
    std::vector<std::string> files, expected;
    for (const auto& entry : std::filesystem::directory_iterator(frames_.path()))
      files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    for (int n = 1; n <= frames; n++) expected.push_back("frame-0000" + std::to_string(n) + ".png");
    EXPECT_EQ(files, expected);
    std::vector<frame_type> read;
    for (const std::string& file : files) {
      read.push_back(Parse_frame(pngtest::Read_png(frames_ / file)));
      EXPECT_EQ(read.back().width, width);
      EXPECT_EQ(read.back().height, height);
      EXPECT_EQ(read.back().pixels.size(), size_t(width) * height);
    }
    return read;
  }
  frame_type Play(const std::string& applet, int width, int height) {
    std::vector<frame_type> frames = Play_frames(applet, width, height, 1);
    return frames.empty() ? frame_type{} : frames.front();
  }

  std::vector<std::pair<std::string, const char*>> Environment() const {
    return {{"HOME", home_.path().c_str()},
            {"DISPLAY", nullptr},
            {"WAYLAND_DISPLAY", nullptr},
            {"ORV_FRAME_DIR", frames_.path().c_str()}};
  }

  ovtest::TempDir home_;    // the player's home folder
  ovtest::TempDir frames_;  // where the frames are written
};

TEST_F(Pictures, APictureWithoutObjectsShowsItsBackgroundEverywhere) {
  frame_type frame = Play("empty", 40, 30);
  uint32_t background = Pixel_of(0.2, 0.4, 0.6);  // the applet's "background"
  for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, background);
}

// A unit sphere at the origin on a black background, 16 facets, at the case's field of view: "sphere" binds 30,
// "default_view" binds none, which counts as 60 degrees.
TEST_F(Pictures, TheSphereSitsOnTheViewAxisWithTheAreaOfItsSilhouette) {
  for (const Case& c : {Case{"sphere", 30}, Case{"default_view", 60}}) {
    SCOPED_TRACE(c.applet);
    frame_type frame = Play(c.applet, 160, 120);
    EXPECT_EQ(frame.At(0, 0), 0u) << "a black background";
    silhouette_type s = Silhouette(frame, 0);
    ASSERT_GT(s.count, 0);
    EXPECT_NEAR(s.h, 80.0, 1.0);
    EXPECT_NEAR(s.v, 60.0, 1.0);
    // The silhouette cone has half-angle asin(1 / 10), so the outline is a circle of radius
    // R = D tan(asin(0.1)) = D / sqrt(99). The tessellated sphere lies inside that circle; at 16 facets its
    // outline holds at least the regular 16-gon inscribed in it, of area 8 R² sin(22.5°). Each bound is taken
    // one pixel beyond the outline.
    double r = Plane_distance(160, 120, c.value) / std::sqrt(99.0);
    EXPECT_GE(s.count, 8 * (r - 1) * (r - 1) * std::sin(Radians(22.5)));
    EXPECT_LE(s.count, kPi * (r + 1) * (r + 1));
  }
}

// The red unit sphere at the origin with a green box in front of it: x from 0 to 2, y from -3 to -2.5, z from
// -0.5 to 0.5. Both are lit straight on, so every visible face of either keeps its own hue.
TEST_F(Pictures, WhereTheBoxCoversTheSphereTheBoxsColourShows) {
  frame_type frame = Play("overlap", 160, 120);
  double d = Plane_distance(160, 120, 30);
  // The box's front face, 7 from the eye, covers h from 80 to 80 + 2 D / 7 (beyond the window) and v within
  // 0.5 D / 7 of 60. The sphere's outline is the circle of radius D / sqrt(99) about (80, 60), and its 16-gon
  // reaches at least cos(11.25°) of that radius.
  box_type face{80, 60 - 0.5 * d / 7, 80 + 2 * d / 7, 60 + 0.5 * d / 7};
  double inner = d / std::sqrt(99.0) * std::cos(Radians(11.25)) - 1;
  uint32_t box = frame.At(150, 60);  // the box beside the sphere
  EXPECT_EQ(Red(box), 0u);
  EXPECT_GT(Green(box), 0u);
  int overlap = 0, sphere = 0;
  For_pixels_inside(frame, {80 - inner, 60 - inner, 80 + inner, 60 + inner}, 0, [&](int h, int v, uint32_t pixel) {
    if (std::hypot(h + 0.5 - 80, v + 0.5 - 60) > inner) return;
    if (h + 0.5 > face.left + 1 && v + 0.5 > face.top + 1 && v + 0.5 < face.bottom - 1) {
      overlap++;
      EXPECT_EQ(pixel, box) << "the box in front at " << h << ", " << v;
    } else if (h + 0.5 < face.left - 1) {
      sphere++;
      EXPECT_TRUE(Red(pixel) > 0 && Green(pixel) == 0) << "the sphere at " << h << ", " << v;
    }
  });
  EXPECT_GT(overlap, 500);
  EXPECT_GT(sphere, 1000);
}

// A plate 2 wide, 0.1 deep and 2 high centred at the origin, colour (0.6, 0.4, 0.2), ambient light 0.1, in face
// shading. Its wide front face is turned by the case's angle in degrees about z from facing the eye (and the
// light). Fast Lambert shading gives the face colour × (cos(angle) × intensity 1 + ambient), the same at every
// pixel of the face: 255 times that is (168.3, 112.2, 56.1) facing and (91.8, 61.2, 30.6) turned, far enough
// from whole numbers for single-precision rounding not to matter. The middle of the window lies on that face in
// both cases: the turned face still spans a lateral half width of about 0.5 about the axis, some 18 pixels each
// way.
TEST_F(Pictures, AFlatFaceHasItsLambertColourAtBothAngles) {
  for (const Case& c : {Case{"face", 0}, Case{"face_turned", 60}}) {
    SCOPED_TRACE(c.applet);
    frame_type frame = Play(c.applet, 160, 120);
    double lit = std::cos(Radians(c.value)) + 0.1;
    uint32_t expected = Pixel_of(0.6 * lit, 0.4 * lit, 0.2 * lit);
    For_pixels_inside(frame, {75, 55, 85, 65}, 0, [&](int h, int v, uint32_t pixel) {
      EXPECT_EQ(pixel, expected) << h << ", " << v;
    });
  }
}

// The unit sphere moved to (1, 0, 0): its centre lies alpha = atan(1 / 10) off the axis, and its silhouette
// cone has half-angle beta = asin(1 / sqrt(101)), so the outline spans D tan(alpha - beta) to D tan(alpha + beta)
// from the middle, about the middle of those, on the case's side (+1 right, -1 left). Right-handed it lies right
// of the window's middle; with "coord_system" left unbound the camera is left-handed and world x is mirrored,
// so it lies as far left.
TEST_F(Pictures, TheMovedSphereFollowsTheHandednessOfTheWorld) {
  double d = Plane_distance(160, 120, 30);
  double alpha = std::atan(0.1), beta = std::asin(1 / std::sqrt(101.0));
  double offset = d * (std::tan(alpha + beta) + std::tan(alpha - beta)) / 2;
  for (const Case& c : {Case{"right_handed", 1}, Case{"left_handed", -1}}) {
    SCOPED_TRACE(c.applet);
    silhouette_type s = Silhouette(Play(c.applet, 160, 120), 0);
    ASSERT_GT(s.count, 0);
    EXPECT_NEAR(s.h, 80 + c.value * offset, 1.5);
    EXPECT_NEAR(s.v, 60.0, 1.0);
  }
}

// The sphere in a 120 x 120 window: square pixels make its outline as wide as it is high, 2 R with
// R = D / sqrt(99), less at most 2 R (1 - cos(11.25°)) where the 16-gon cuts the circle, and a pixel either way.
TEST_F(Pictures, InASquareWindowTheSphereIsAsWideAsItIsHigh) {
  silhouette_type s = Silhouette(Play("square", 120, 120), 0);
  ASSERT_GT(s.count, 0);
  double r = Plane_distance(120, 120, 30) / std::sqrt(99.0);
  int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
  for (int extent : {width, height}) {
    EXPECT_GE(extent, 2 * r * std::cos(Radians(11.25)) - 1);
    EXPECT_LE(extent, 2 * r + 1);
  }
  EXPECT_NEAR(width, height, 2 * r * (1 - std::cos(Radians(11.25))) + 1);
}

// The sphere's shape call carries an applet shader that answers (0.25, 0.5, 0.75): every pixel of the sphere
// has that colour, whatever the light and the sphere's own colour.
TEST_F(Pictures, AnAppletShaderColoursItsObject) {
  frame_type frame = Play("shader", 160, 120);
  uint32_t shaded = Pixel_of(0.25, 0.5, 0.75);
  EXPECT_EQ(frame.At(80, 60), shaded);
  for (uint32_t pixel : frame.pixels) ASSERT_TRUE(pixel == 0 || pixel == shaded) << std::hex << pixel;
}

// The red unit sphere behind a box of colour (0, 0.8, 0): x from -0.2 to 1, y from -3 to -2.5, z from -0.5 to
// 0.5, on the background (0.2, 0.4, 0.6), lit from (0, -1, 1). Of the box only the front face, 7 from the eye,
// is seen: it spans h from 80 - 0.2 D / 7 to 80 + D / 7 and v within 0.5 D / 7 of 60. Its back edges and the
// sphere's lines lie behind it.
box_type Front_face() {
  double d = Plane_distance(160, 120, 30);
  return {80 - 0.2 * d / 7, 60 - 0.5 * d / 7, 80 + d / 7, 60 + 0.5 * d / 7};
}

// Hidden line: faces are drawn in the background colour and edges in their object's colour, so the picture
// holds only those three colours; the box shows its outline and, inside it, nothing.
TEST_F(Pictures, HiddenLinePicturesDrawVisibleEdgesInTheObjectsColours) {
  frame_type frame = Play("hidden_line", 160, 120);
  uint32_t background = Pixel_of(0.2, 0.4, 0.6), box = Pixel_of(0, 0.8, 0), sphere = Pixel_of(1, 0, 0);
  int sphere_pixels = 0;
  for (uint32_t pixel : frame.pixels) {
    ASSERT_TRUE(pixel == background || pixel == box || pixel == sphere) << std::hex << pixel;
    sphere_pixels += pixel == sphere;
  }
  EXPECT_GT(sphere_pixels, 100) << "the sphere's lines beside the box";
  For_pixels_inside(frame, Front_face(), 2, [&](int h, int v, uint32_t pixel) {
    EXPECT_EQ(pixel, background) << "nothing inside the front face at " << h << ", " << v;
  });
  Expect_outline(frame, Front_face(), box);
}

// Shaded line: the same scene with faces shaded and edges drawn over them in the object's colour. The front
// face's normal (0, -1, 0) meets the light's direction at 45 degrees: fast Lambert gives 0.8 cos 45° in green.
TEST_F(Pictures, ShadedLinePicturesDrawShadedFacesWithEdgesInTheObjectsColour) {
  frame_type frame = Play("shaded_line", 160, 120);
  uint32_t face = Pixel_of(0, 0.8 * std::cos(Radians(45)), 0);
  For_pixels_inside(frame, Front_face(), 2, [&](int h, int v, uint32_t pixel) {
    EXPECT_EQ(pixel, face) << h << ", " << v;
  });
  Expect_outline(frame, Front_face(), Pixel_of(0, 0.8, 0));
}

// The plate of "face" moved back to y from 1 to 1.1 (its front face 1 from the origin, facing the eye), in
// pixel shading with no ambient light on a grey (0.1) background, one frame per case. Each frame makes one
// light of colour (0, 0.6, 0.8) and brightness 1 before the plate: a distant light along -y (frames 1 and 4), a
// point light at the origin (2 and 5) or a spot light there shining along +y with a cone of 90 degrees (3 and
// 6). Frames 1 to 3 leave "color" unset, frames 4 to 6 set it to red before the light, and frame 5 sets it to
// white after its light. A light takes its own colour whatever "color" holds, and the shapes after it take
// that colour too unless "color" is set again: the plate is (0, 0.6, 0.8) lit by (0, 0.6, 0.8), so green /
// blue = 0.36 / 0.64, but white in frame 5 (0.6 / 0.8); never red. Each light's falloff and cone scale both
// channels alike; the distant light's straight on gives exactly (0, 0.36, 0.64).
TEST_F(Pictures, ALightTakesItsOwnColourAndLeavesItToTheShapesAfterIt) {
  for (const char* applet : {"lights", "lights_traced"}) {
    SCOPED_TRACE(applet);
    std::vector<frame_type> frames = Play_frames(applet, 160, 120, 6);
    ASSERT_EQ(frames.size(), 6u);
    for (int f = 0; f < 6; f++) {
      SCOPED_TRACE(testing::Message() << "frame " << f + 1);
      double ratio = f == 4 ? 0.6 / 0.8 : 0.36 / 0.64;
      For_pixels_inside(frames[f], {75, 55, 85, 65}, 0, [&](int h, int v, uint32_t pixel) {
        SCOPED_TRACE(testing::Message() << h << ", " << v << ": " << std::hex << pixel);
        EXPECT_EQ(Red(pixel), 0u);
        ASSERT_GT(Blue(pixel), 60u);
        EXPECT_NEAR(double(Green(pixel)) / Blue(pixel), ratio, 0.025);
        if (f % 3 == 0) {
          EXPECT_EQ(pixel, Pixel_of(0, 0.36, 0.64)) << "the distant light straight on";
        }
      });
    }
  }
}

// Six frames of up to three spheres of radius 0.5 at x = -1.2, 0 and 1.2, lit straight on by a white distant
// light with ambient light 0.2 on a grey (0.2) background. The frames add, remove and recolour them (the table:
// each sphere's colour, 0 for none), and frame 5 places none. At 16 facets, ray traced (0 facets) and at -4
// facets, in a single- and a double-buffered window, every frame shows its own spheres only: in the middle of
// a sphere each channel its colour has is bright and each other 0; where no sphere is, the background shows.
TEST_F(Pictures, EveryFrameOfAnAnimationShowsItsOwnSpheres) {
  constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00, kWhite = 0xffffff;
  const uint32_t spheres[6][3] = {{kRed, 0, kGreen}, {kRed, kBlue, 0}, {kGreen, kBlue, 0},
                                  {0, kYellow, kGreen}, {0, 0, 0},  {0, 0, kWhite}};
  const uint32_t background = Pixel_of(0.2, 0.2, 0.2);
  const double apart = Plane_distance(160, 120, 30) * 1.2 / 10;  // pixels between the spheres' middles
  for (const char* facets : {"animation", "animation_traced", "animation_negative"}) {
    for (const char* buffering : {"", "_double_buffered"}) {
      std::string applet = std::string(facets) + buffering;
      SCOPED_TRACE(applet);
      std::vector<frame_type> frames = Play_frames(applet, 160, 120, 6);
      ASSERT_EQ(frames.size(), 6u);
      for (int f = 0; f < 6; f++) {
        for (int s = 0; s < 3; s++) {
          SCOPED_TRACE(testing::Message() << "frame " << f + 1 << ", sphere " << s + 1);
          double h = 80 + (s - 1) * apart;
          uint32_t colour = spheres[f][s];
          For_pixels_inside(frames[f], {h - 3, 57, h + 3, 63}, 0, [&](int x, int y, uint32_t pixel) {
            SCOPED_TRACE(testing::Message() << x << ", " << y << ": " << std::hex << pixel);
            if (colour == 0) {
              EXPECT_EQ(pixel, background);
              return;
            }
            for (int shift : {16, 8, 0}) {
              uint32_t channel = pixel >> shift & 0xff;
              if (colour >> shift & 0xff) {
                EXPECT_GT(channel, 200u);
              } else {
                EXPECT_EQ(channel, 0u);
              }
            }
          });
        }
      }
    }
  }
}

// A cone from (0, 1, 0) to (0, -1, 0), its point towards the eye, whose radii are given as -1 and 0 is the cone
// of radii 1 and 0, drawn by the z-buffer and ray traced: radii count by their magnitude, as a sphere's and a
// cylinder's do.
TEST_F(Pictures, AConeOfANegativeRadiusIsTheConeOfItsMagnitude) {
  for (std::string drawing : {"", "_traced"}) {
    SCOPED_TRACE("cone" + drawing);
    frame_type positive = Play("cone" + drawing, 160, 120), negative = Play("cone_negative" + drawing, 160, 120);
    EXPECT_GT(Silhouette(positive, 0).count, 1000);
    EXPECT_TRUE(negative.pixels == positive.pixels);
  }
}

TEST_F(Pictures, TwoFramesOfAStillSceneAreEqual) {
  std::vector<frame_type> frames = Play_frames("still", 160, 120, 2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_GT(Silhouette(frames[0], 0).count, 0);
  EXPECT_TRUE(frames[0].pixels == frames[1].pixels);
}

// The applet sets "show_pictures" false before its picture, which opens the window and draws: once the program
// ends, the run ends instead of keeping the window for the host (no -frames; guarded by a time limit).
TEST_F(Pictures, ARunWithAWindowOpenButPicturesHiddenEnds) {
  ChildResult run = Run_child(
      {"/usr/bin/timeout", "60", kOrvplay, kPictures + "hidden_pictures.ovvm", "-renderer", "t3d"}, Environment());
  EXPECT_TRUE(run.exited && run.status == 0) << run.status << run.output << run.errors;
  EXPECT_TRUE(std::filesystem::exists(frames_ / "frame-00001.png")) << "the window was open";
}

// Traced pictures (facets 0) against the z-buffer's (facets 16) on one scene: the red unit sphere at the origin,
// a green unit box from (-2.8, -0.5, -0.5) to (-1.8, 0.5, 0.5) and a grey (0.5) plane z = -1.2, on the background
// (0.2, 0.4, 0.6), no ambient light, vertex shading, lit by a distant light shining along the view axis (shadows
// off). The traced plane is infinite: it fills every row below the horizon, the window's middle row, while the
// z-buffer draws it as a finite square. Above the horizon both show the sphere and the box: their coverage agrees
// outside the sphere's band between its 16-gon and its circle (radius R = D / sqrt(99) about (80, 60), the
// 16-gon reaching at least R cos(11.25°)) and a one-pixel band at the z-buffer's silhouettes. The sphere's middle
// faces the light: Lambert gives a full red channel (254 at an intensity just below 1) in both.
TEST_F(Pictures, ATracedPictureCoversWhatTheZBufferDrawsWithTheSameColours) {
  frame_type traced = Play("traced_scene", 160, 120);
  frame_type drawn = Play("traced_scene_facets", 160, 120);
  const uint32_t background = Pixel_of(0.2, 0.4, 0.6);
  ASSERT_EQ(traced.At(0, 0), background);
  ASSERT_EQ(drawn.At(0, 0), background);
  const double r = Plane_distance(160, 120, 30) / std::sqrt(99.0);
  auto covered = [background](const frame_type& f, int h, int v) { return f.At(h, v) != background; };
  auto on_silhouette = [&](int h, int v) {
    bool in = false, out = false;
    for (int dv = -1; dv <= 1; dv++)
      for (int dh = -1; dh <= 1; dh++) {
        int x = std::clamp(h + dh, 0, 159), y = std::clamp(v + dv, 0, 119);
        (covered(drawn, x, y) ? in : out) = true;
      }
    return in && out;
  };
  int compared = 0, box = 0;
  for (int v = 0; v + 0.5 < 59; v++)
    for (int h = 0; h < 160; h++) {
      double from_middle = std::hypot(h + 0.5 - 80, v + 0.5 - 60);
      if (from_middle > r * std::cos(Radians(11.25)) - 1 && from_middle < r + 1) continue;
      if (on_silhouette(h, v)) continue;
      compared++;
      box += covered(drawn, h, v) && Green(drawn.At(h, v)) > 0;
      EXPECT_EQ(covered(traced, h, v), covered(drawn, h, v)) << h << ", " << v;
    }
  EXPECT_GT(compared, 5000);
  EXPECT_GT(box, 100) << "the box is seen";
  for (int v = 62; v < 120; v++)
    for (int h = 0; h < 160; h++) ASSERT_TRUE(covered(traced, h, v)) << "the plane at " << h << ", " << v;
  for (const frame_type* frame : {&traced, &drawn})
    for (auto [h, v] : {std::pair{79, 59}, std::pair{80, 60}}) {
      EXPECT_NEAR(int(Red(frame->At(h, v))), 254, 2) << h << ", " << v;
      EXPECT_EQ(frame->At(h, v) & 0xffff, 0u) << h << ", " << v;
    }
}

// The covered pixels of a frame (those that differ from the background) with no covered pixel of the other
// frame within reach pixels.
int Strays(const frame_type& a, const frame_type& b, uint32_t background, int reach) {
  auto covered_near = [&](int h, int v) {
    for (int y = std::max(v - reach, 0); y <= std::min(v + reach, b.height - 1); y++)
      for (int x = std::max(h - reach, 0); x <= std::min(h + reach, b.width - 1); x++)
        if (b.At(x, y) != background) return true;
    return false;
  };
  int strays = 0;
  for (int v = 0; v < a.height; v++)
    for (int h = 0; h < a.width; h++) strays += a.At(h, v) != background && !covered_near(h, v);
  return strays;
}

// A mesh and a polygon on the background (0.2, 0.4, 0.6), lit as the traced scene: a red open pyramid of four
// triangles on a square base from (-1.8, -0.6) to (-0.6, 0.6) at z = -0.6, its apex (-1.2, 0, 0.9), and a green
// flat pentagon at y = 0.3 on the right. Traced (facets 0) and drawn by the z-buffer (facets 8), both are the
// same flat faces: every covered pixel of either has one of the other within one pixel. The tracer samples a
// pixel at its centre and the z-buffer's fill at its lower right corner, half a pixel apart, so a point the two
// round differently (the pyramid's steep left edge passes within 1e-5 pixels of (21, 57)) moves an outline by
// no more than one pixel.
TEST_F(Pictures, TracedMeshesAndPolygonsCoverWhatTheZBufferDraws) {
  frame_type traced = Play("traced_meshes", 160, 120);
  frame_type drawn = Play("traced_meshes_facets", 160, 120);
  const uint32_t background = Pixel_of(0.2, 0.4, 0.6);
  for (const frame_type* frame : {&traced, &drawn}) {
    int red = 0, green = 0;
    for (uint32_t pixel : frame->pixels) {
      red += Red(pixel) > 0 && (pixel & 0xffff) == 0;
      green += Green(pixel) > 0 && (pixel & 0xff00ff) == 0;
    }
    EXPECT_GT(red, 500) << "the pyramid";
    EXPECT_GT(green, 500) << "the pentagon";
    EXPECT_EQ(frame->At(0, 0), background);
    EXPECT_EQ(frame->At(80, 60), background) << "between them";
  }
  EXPECT_EQ(Strays(traced, drawn, background, 1), 0);
  EXPECT_EQ(Strays(drawn, traced, background, 1), 0);
}

// The traced scene above lit from (0, -1, 1), shadows on in the picture and in the light. The sphere's shadow
// on the plane is its unit disc carried along (0, 1, -1): about (0, 1.2, -1.2) it reaches 1 across, so (0.7,
// 1.2, -1.2) lies in it and (1.6, 1.2, -1.2) does not; both are seen, at v = 60 + 1.2 D / 11.2 (100), h = 80 +
// 0.7 D / 11.2 (103) and 80 + 1.6 D / 11.2 (133). A lit point of the plane has Lambert's 0.5 cos 45°; the
// shadowed one nothing (no ambient light). With the plane's own shadows attribute false it is lit there too.
// Drawn by the z-buffer in pixel shading, each pixel of the plane sends its own shadow ray: the same. The
// z-buffer's plane is a finite square, which (1.6, 1.2, -1.2) lies beyond; the lit point before the sphere seen
// through pixel (80, 107), about (0, -0.57, -1.2), lies on it.
TEST_F(Pictures, ALightAnOpaqueSphereBlocksLeavesItsShadowUnlessTheObjectTakesNoShadows) {
  const uint32_t lit = Pixel_of(0.5 * std::cos(Radians(45)), 0.5 * std::cos(Radians(45)), 0.5 * std::cos(Radians(45)));
  const struct {
    const char* applet;
    uint32_t shadowed;
    int lit_h, lit_v;
  } cases[] = {{"shadows", 0, 133, 100}, {"shadows_unshadowed_plane", lit, 133, 100}, {"shadows_faceted", 0, 80, 107}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.applet);
    frame_type frame = Play(c.applet, 160, 120);
    EXPECT_EQ(frame.At(103, 100), c.shadowed);
    EXPECT_EQ(frame.At(c.lit_h, c.lit_v), lit);
  }
}

// Where a ray from the eye (0, -10, 0) through the centre of pixel (h, v), its direction (h + 0.5 - 80, D,
// 60 - v - 0.5), meets a box after one mirror bounce off the unit sphere at the origin: false when it misses the
// sphere or the box.
bool Mirrored_into_box(double h, double v, double d, const double low[3], const double high[3]) {
  double o[3] = {0, -10, 0}, r[3] = {h + 0.5 - 80, d, 60 - v - 0.5};
  double b = o[0] * r[0] + o[1] * r[1] + o[2] * r[2], a = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  double disc = b * b - a * (o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - 1);
  if (disc < 0) return false;
  double t = (-b - std::sqrt(disc)) / a, p[3], along = 0;
  for (int k = 0; k < 3; k++) {
    p[k] = o[k] + t * r[k];  // the hit, also the unit normal there
    along += r[k] * p[k];
  }
  double t_in = 0, t_out = 1e30;
  for (int k = 0; k < 3; k++) {
    double m = r[k] - 2 * along * p[k];  // the mirrored direction
    double t1 = (low[k] - p[k]) / m, t2 = (high[k] - p[k]) / m;
    t_in = std::max(t_in, std::min(t1, t2));
    t_out = std::min(t_out, std::max(t1, t2));
  }
  return t_in < t_out;
}

// A mirror sphere (reflection 1, nothing else) at the origin, traced, with a red wall behind the eye: x from -6
// to 6, y from -13 to -12, z from -2 to 6, its face towards the sphere lit straight on. Each pixel shows red
// exactly where the mirrored ray meets the wall, and the background elsewhere (pixels where that changes
// between neighbours are left out).
TEST_F(Pictures, AMirrorSphereShowsTheBoxWhereGeometryPutsIt) {
  frame_type frame = Play("mirror", 160, 120);
  const double d = Plane_distance(160, 120, 30), low[3] = {-6, -13, -2}, high[3] = {6, -12, 6};
  int red = 0;
  for (int v = 1; v < 119; v++)
    for (int h = 1; h < 159; h++) {
      bool wall = Mirrored_into_box(h, v, d, low, high), edge = false;
      for (int dv = -1; dv <= 1; dv++)
        for (int dh = -1; dh <= 1; dh++) edge |= Mirrored_into_box(h + dh, v + dv, d, low, high) != wall;
      if (edge) continue;
      red += wall;
      uint32_t pixel = frame.At(h, v);
      if (wall)
        EXPECT_TRUE(Red(pixel) >= 250 && (pixel & 0xffff) == 0) << std::hex << pixel << std::dec << " at " << h << ", " << v;
      else
        EXPECT_EQ(pixel, Pixel_of(0.2, 0.4, 0.6)) << h << ", " << v;
    }
  EXPECT_GT(red, 100);
}

// Whether the ray from the eye (0, -10, 0) through pixel (h, v) meets the sphere of that centre and radius, either
// straight or after one bounce off the mirror square z = -1, x from -8 to 8, y from -8 to 30.
bool Sees_sphere_or_its_mirror_image(double h, double v, double d, const double centre[3], double radius) {
  double o[3] = {0, -10, 0}, r[3] = {h - 80, d, 60 - v};
  auto meets_sphere = [&] {
    double oc[3] = {o[0] - centre[0], o[1] - centre[1], o[2] - centre[2]};
    double a = r[0] * r[0] + r[1] * r[1] + r[2] * r[2], b = oc[0] * r[0] + oc[1] * r[1] + oc[2] * r[2];
    double disc = b * b - a * (oc[0] * oc[0] + oc[1] * oc[1] + oc[2] * oc[2] - radius * radius);
    return disc >= 0 && -b + std::sqrt(disc) > 0;
  };
  if (meets_sphere()) return true;
  if (r[2] >= 0) return false;
  double t = (-1 - o[2]) / r[2], x = o[0] + t * r[0], y = o[1] + t * r[1];
  if (std::fabs(x) > 8 || y < -8 || y > 30) return false;
  o[0] = x;
  o[1] = y;
  o[2] = -1;
  r[2] = -r[2];
  return meets_sphere();
}

// A red sphere of radius 0.8 about (0, 10, 0), lit along the view axis, above a mirror square (reflection 1,
// nothing else) at z = -1 reaching from before the eye's feet to y = 30, in pixel shading with reflections on.
// Traced (facets 0), a pixel differs from the background exactly where its ray, straight or mirrored, meets the
// sphere (pixels where that changes between neighbours are left out). Drawn by the z-buffer at 8 facets, the
// square is one large polygon whose every pixel sends its own mirrored ray into the ray structures, which hold
// the sphere's facets: its image lies where the traced one does, to within the facets' two pixels.
TEST_F(Pictures, AMirrorFloorShowsTheSphereWhereGeometryPutsItAlsoThroughTheZBuffer) {
  frame_type traced = Play("mirror_floor", 160, 120);
  frame_type drawn = Play("mirror_floor_facets", 160, 120);
  const double d = Plane_distance(160, 120, 30), centre[3] = {0, 10, 0};
  const uint32_t background = Pixel_of(0.2, 0.4, 0.6);
  int mirrored = 0;
  for (int v = 1; v < 119; v++)
    for (int h = 1; h < 159; h++) {
      bool sphere = Sees_sphere_or_its_mirror_image(h, v, d, centre, 0.8), edge = false;
      for (int dv = -1; dv <= 1; dv++)
        for (int dh = -1; dh <= 1; dh++)
          edge |= Sees_sphere_or_its_mirror_image(h + dh, v + dv, d, centre, 0.8) != sphere;
      if (edge) continue;
      mirrored += sphere && v > 60;
      EXPECT_EQ(traced.At(h, v) != background, sphere) << h << ", " << v;
    }
  EXPECT_GT(mirrored, 300) << "the mirror image, about (80, 60 + 2 D / 20)";
  for (const frame_type* frame : {&traced, &drawn}) {
    const uint32_t middle = frame->At(80, int(60 + 2 * d / 20));
    EXPECT_TRUE(Red(middle) > 0 && (middle & 0xffff) == 0) << std::hex << middle;
  }
  EXPECT_EQ(Strays(traced, drawn, background, 2), 0);
  EXPECT_EQ(Strays(drawn, traced, background, 2), 0);
}

// Glass (refraction 0.5 at index 1, nothing else) on the background (0.2, 0.4, 0.6): a unit block from x -1.6,
// y -0.5, z -0.5, and a torus about (1.2, 0, 0) facing the eye, hole radius 0.3, outer radius 0.9, its tube swept
// 0 to 360 degrees. A ray through either passes two surfaces, each weighting what lies behind by 0.5: the
// background times 0.25. The block's front face, 9.5 from the eye, spans h from 80 - 1.6 D / 9.5 to
// 80 - 0.6 D / 9.5 and v within 0.5 D / 9.5 of 60. The torus's hole, about h = 80 + 1.2 D / 10, shows the
// background; its tube's middle circle lies 0.6 D / 10 pixels about that. No ray passes only one surface, nor
// with the block turned.
TEST_F(Pictures, GlassWeightsWhatLiesBehindByItsTransmissionTwice) {
  const frame_type frame = Play("glass", 160, 120);
  const double d = Plane_distance(160, 120, 30);
  const uint32_t behind = Pixel_of(0.2, 0.4, 0.6), twice = Pixel_of(0.05, 0.1, 0.15);
  auto near = [](uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(pixel >> shift & 0xff) - int(colour >> shift & 0xff)) > 1) return false;
    return true;
  };
  const frame_type turned = Play("glass_turned", 160, 120);
  for (const frame_type* seen : {&frame, &turned}) {
    int twice_seen = 0, once_seen = 0;
    for (uint32_t pixel : seen->pixels) {
      twice_seen += near(pixel, twice);
      once_seen += near(pixel, Pixel_of(0.1, 0.2, 0.3));
    }
    EXPECT_GT(twice_seen, 1500) << (seen == &turned ? "turned" : "");
    EXPECT_EQ(once_seen, 0) << (seen == &turned ? "turned" : "");
  }
  int inside = 0;
  For_pixels_inside(frame, {80 - 1.6 * d / 9.5, 60 - 0.5 * d / 9.5, 80 - 0.6 * d / 9.5, 60 + 0.5 * d / 9.5}, 2,
                    [&](int h, int v, uint32_t pixel) {
                      inside++;
                      for (int shift : {0, 8, 16})
                        EXPECT_NEAR(int(pixel >> shift & 0xff), int(twice >> shift & 0xff), 1) << h << ", " << v;
                    });
  EXPECT_GT(inside, 500);
  const double torus = 80 + 1.2 * d / 10, ring = 0.6 * d / 10;
  EXPECT_EQ(frame.At(int(torus), 60), behind) << "the hole";
  for (double degrees : {45, 135, 180, 225, 315}) {
    int h = int(torus + ring * std::cos(Radians(degrees))), v = int(60 - ring * std::sin(Radians(degrees)));
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(frame.At(h, v) >> shift & 0xff), int(twice >> shift & 0xff), 1) << "the tube at " << degrees;
  }
}

// A glass ball whose applet shader answers refract(1, (0.9, 0.9, 0.9)) at (-0.375, 1, 0), radius 0.3, between a
// white wall y = 4 and a point light at the origin that casts shadows; a green ball of radius 0.4 lies beyond the
// light on the same line, at (1.125, -3, 0). The wall point about (-1.48, 4, 0), pixel (40, 60), is lit through
// the glass: light goes no further than the light itself, so the ball beyond it changes nothing, and the point
// shows what it shows with that ball moved off the line. The wall point (0, 4, 1.48), pixel (80, 20), as far
// from the light and as turned to it, has a free way: the glass lets through less than all of its light.
TEST_F(Pictures, NothingBeyondTheLightShadowsAPointLitThroughGlass) {
  const frame_type blocked = Play("glass_shadow", 160, 120);
  const frame_type open = Play("glass_shadow_open", 160, 120);
  const uint32_t through = blocked.At(40, 60), free = blocked.At(80, 20);
  EXPECT_EQ(through, open.At(40, 60)) << std::hex << through;
  EXPECT_GT(Green(through), 0u);
  EXPECT_LT(Green(through), Green(free));
  EXPECT_GT(Green(free), 100u);
}

}  // namespace
}  // namespace playertest
