// The image natives: loading by name with and without digests by the applet's version, sizes and colours
// of a decoded 200 x 100 pattern in both coordinate modes, and freed or forged objects.
#include <gtest/gtest.h>

#include <cmath>

#include "render/video_settings.h"
#include "render/z_texture.h"
#include "natives/exec_native_images.h"
#include "host/images.h"
#include "resource_natives_support.h"

namespace {

using namespace resourcetest;
using runtimetest::Ending;

enum image_row : int32_t {
  kNew = 93, kGetColor = 94, kFree = 95, kDimensions = 202, kDownloadStatus = 203, kFinishLoading = 204,
  kTextureNew = 96, kTextureFree = 97, kTextureStatus = 107, kTextureFinishLoading = 108,
  kTextureDownloadStatus = 205,
};

// The SHA-1 digest of the fixture, and one that matches nothing.
constexpr const char* kOtherDigest = "0123456789abcdef0123456789abcdef01234567";

class ImageNatives : public ResourceNativesTest {
 protected:
  void SetUp() override {
    ResourceNativesTest::SetUp();
    ovtest::Write_file(folder_ / "pattern.png", ovtest::Read_file(OV_SOURCE_DIR "/tests/natives/fixtures/pattern.png"));
  }

  // An image object loaded by name and waited for; digests and required only for newer applets.
  int32_t Loaded(const std::string& name, std::vector<Arg> more = {}) {
    int32_t object = New_object();
    std::vector<Arg> args = {Object(object), Handle(Text(name))};
    args.insert(args.end(), more.begin(), more.end());
    Call(kNew, args);
    Call(kFinishLoading, {Object(object)});
    return object;
  }
  static vector_type Dimensions(int32_t object) {
    Call(kDimensions, {Object(object)});
    return Pop_vector_operand();
  }
  // A texture object made by "texture new" over an image object (0 for none).
  static int32_t New_texture(int32_t image) {
    int32_t texture = New_object();
    Call(kTextureNew, {Object(texture), Object(image), Boolean(true), Boolean(false), Boolean(true)});
    return texture;
  }
  // The colour at (x, y), with the mode parameter when mode is not 0.
  static color_type Color(int32_t object, float x, float y, int32_t mode, bool interpolate) {
    std::vector<Arg> args = {Object(object), Scalar(x), Scalar(y)};
    if (mode != 0) args.push_back(Integer(mode));
    args.push_back(Boolean(interpolate));
    Call(kGetColor, args);
    return Pop_color_operand();
  }
  // The colour of pixel (h, v) of the decoded pattern, whose rows count from the bottom: the file's pixel
  // (h, 99 - v), which is (h, 99 - v, h + 99 - v).
  static color_type Pattern(int h, int v) {
    int row = 99 - v;
    return {h / 255.0f, row / 255.0f, ((h + row) % 256) / 255.0f};
  }
};

TEST_F(ImageNatives, TheVersionDecidesWhichParametersAreRead) {
  struct Case {
    unsigned version;
    std::vector<Arg> more;  // after the object and the name
    int status;             // after loading
  } cases[] = {
      {2, {}, 2},                                               // no digests, required
      {3, {Handle(0), Boolean(true)}, 2},                       // an empty list: no check
      {13, {Handle(Text_list({kOtherDigest})), Boolean(false)}, 3},  // no listed digest matches
  };
  for (const Case& c : cases) {
    Applet_version(c.version);
    int32_t object = Loaded("pattern.png", c.more);
    EXPECT_EQ(Integer_of(kDownloadStatus, {Object(object)}), c.status) << c.version;
    EXPECT_EQ(Dimensions(object), (vector_type{200, 100, 0})) << c.version;
  }
}

TEST_F(ImageNatives, ADigestOfAnotherLengthEndsTheRun) {
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] {
    Loaded("pattern.png", {Handle(Text_list({kOtherDigest, std::string(39, 'a')})), Boolean(true)});
  });
  EXPECT_EQ(outcome.ending, Ending::other_error);
  EXPECT_EQ(outcome.message, "image new was called with a hash paramater that is 39 characters long, it should be "
                             "40 characters long.");
}

TEST_F(ImageNatives, ColoursInPixelAndFractionCoordinates) {
  int32_t object = Loaded("pattern.png", {Handle(0), Boolean(true)});
  struct Case {
    float x, y;
    int32_t mode;
    bool interpolate;
    color_type expected;
  } cases[] = {
      {0.5f, 0.5f, 2, false, Pattern(100, 50)},
      {100.9f, 50.2f, 1, false, Pattern(100, 50)},  // truncated toward zero
      {12, 7, 1, true, Pattern(12, 7)},             // on a pixel the blend is that pixel
      {200, 5, 1, false, {0, 0, 0}},                // past the right edge
      {-0.5f, 5, 1, false, Pattern(0, 5)},          // -0.5 truncates to 0
      {1e30f, NAN, 1, false, {0, 0, 0}},
      // Not a number or infinite, given or made by the fraction mode: black with interpolation too.
      {NAN, 5, 1, true, {0, 0, 0}},
      {12, INFINITY, 1, true, {0, 0, 0}},
      {-INFINITY, 7, 1, true, {0, 0, 0}},
      {1e38f, 0.5f, 2, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    color_type color = Color(object, c.x, c.y, c.mode, c.interpolate);
    EXPECT_NEAR(color.red, c.expected.red, 1e-6) << c.x << "," << c.y;
    EXPECT_NEAR(color.green, c.expected.green, 1e-6) << c.x << "," << c.y;
    EXPECT_NEAR(color.blue, c.expected.blue, 1e-6) << c.x << "," << c.y;
  }
  runtimetest::Expect_internal_error([&] { Color(object, 1, 1, 3, false); },
                                     "Bad value passed to Exec_get_color_image.");
}

TEST_F(ImageNatives, OldAppletsPassNoCoordinateMode) {
  Applet_version(2);
  int32_t object = Loaded("pattern.png");
  color_type color = Color(object, 3, 4, 0, false);
  EXPECT_EQ(color, Pattern(3, 4));
}

TEST_F(ImageNatives, AMissingImageFailsWithoutEndingTheRun) {
  int32_t object = Loaded("missing.png", {Handle(0), Boolean(true)});
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(object)}), 4);
  EXPECT_EQ(Dimensions(object), (vector_type{0, 0, 0}));
  for (bool interpolate : {false, true}) {
    EXPECT_EQ(Color(object, INFINITY, 0.5f, 2, interpolate), (color_type{0, 0, 0})) << interpolate;  // inf x 0
  }
}

TEST_F(ImageNatives, AFreedOrForgedImageStopsTheRun) {
  int32_t object = Loaded("pattern.png", {Handle(0), Boolean(true)});
  Call(kFree, {Object(object)});
  EXPECT_EQ(Get_memref_integer(object, 2), 0);
  Call(kFree, {Object(object)});  // a second free finds nothing
  runtimetest::Expect_applet_error([&] { Dimensions(object); }, "Tried to use a image with value \"none\".");
  Set_memref_integer(object, 2, 4711);
  runtimetest::Expect_applet_error([&] { Integer_of(kDownloadStatus, {Object(object)}); },
                                   "Tried to use a image that does not exist.");
}

TEST_F(ImageNatives, TexturesOverImagesAndOverNone) {
  uint8_t textures = g_backend_caps.textures;
  int32_t image = Loaded("pattern.png", {Handle(0), Boolean(true)});
  int32_t texture = New_texture(image);
  Call(kFree, {Object(image)});  // the texture keeps its own copy
  Call(kTextureFinishLoading, {Object(texture)});
  EXPECT_EQ(Integer_of(kTextureDownloadStatus, {Object(texture)}), 2);
  struct Case {
    bool backend_textures;
    int32_t status;
  } cases[] = {{false, 1}, {true, 5}};
  for (const Case& c : cases) {
    g_backend_caps.textures = c.backend_textures;
    EXPECT_EQ(Integer_of(kTextureStatus, {Object(texture)}), c.status) << c.backend_textures;
  }
  g_backend_caps.textures = textures;

  int32_t none = New_texture(0);
  EXPECT_EQ(Get_memref_integer(none, 2), 0);
  EXPECT_EQ(Integer_of(kTextureStatus, {Object(none)}), 2);
  EXPECT_EQ(Integer_of(kTextureDownloadStatus, {Object(none)}), 4);
  Call(kTextureFinishLoading, {Object(none)});
  size_t live = z_texture_type::sm_AllTextures.size();
  Call(kTextureFree, {Object(texture)});
  Call(kTextureFree, {Object(texture)});  // the second free finds 0
  EXPECT_EQ(z_texture_type::sm_AllTextures.size(), live - 1) << "the last reference went";
  runtimetest::Expect_applet_error([&] { New_texture(image); }, "Tried to use a image with value \"none\".");
}

}  // namespace
