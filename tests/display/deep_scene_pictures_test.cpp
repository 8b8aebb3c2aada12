// Scenes that reach thousands of times further than their nearest object, drawn by the software renderer and by
// OpenGL at 200 x 200: a small sphere close to the eye in front of a wall 10,000 away, and a floor running from
// under the eye to that wall. OpenGL draws the near objects as the software renderer does, their lines in a
// shaded-line picture too, and the far wall; and it picks the near sphere where it shows.
#include <functional>
#include <tuple>

#include "shaded_pictures.h"

namespace {

using shadedpictures::kSide;
constexpr color_type kRed{1, 0, 0}, kGreen{0, 1, 0};

uint8_t Red(uint32_t p) { return uint8_t(p >> 16); }
uint8_t Green(uint32_t p) { return uint8_t(p >> 8); }
uint8_t Blue(uint32_t p) { return uint8_t(p); }

// Pixels of the red object and of the green wall, lit by the grey ambient light alone.
bool Red_pixel(uint32_t p) { return Red(p) > 0 && Green(p) == 0 && Blue(p) == 0; }
bool Green_pixel(uint32_t p) { return Green(p) > 0 && Red(p) == 0 && Blue(p) == 0; }

// A picture as a mask of the pixels that pass a test.
using mask_type = std::vector<bool>;

mask_type Mask(const std::vector<uint32_t>& frame, bool (*test)(uint32_t)) {
  mask_type mask;
  for (uint32_t p : frame) mask.push_back(test(p));
  return mask;
}

int Covered(const mask_type& mask) {
  int n = 0;
  for (bool b : mask) n += b;
  return n;
}

// The pixels where the masks differ with no outline of the reference within a pixel.
int Differing_outside_band(const mask_type& drawn, const mask_type& reference) {
  auto at = [&](int h, int v) { return reference[size_t(v) * kSide + size_t(h)]; };
  int n = 0;
  for (int v = 1; v + 1 < kSide; v++)
    for (int h = 1; h + 1 < kSide; h++) {
      bool in = false, out = false;
      for (int dv = -1; dv <= 1; dv++)
        for (int dh = -1; dh <= 1; dh++) (at(h + dh, v + dv) ? in : out) = true;
      if (in && out) continue;
      n += drawn[size_t(v) * kSide + size_t(h)] != at(h, v);
    }
  return n;
}

class DeepScenePictures : public shadedpictures::ShadedPictures {
 protected:
  static constexpr int32_t kWallId = 6, kObjectId = 5;
  render_mode_type mode_ = shaded;  // the render mode of the pictures

  // The shaded picture, under a grey ambient light, of a green wall 10,000 ahead that fills the window and of
  // the red object that make gives, with the selection ids kWallId and kObjectId; ask runs before the frame.
  std::vector<uint32_t> Picture(const char* renderer, const std::function<object_inst_type*()>& make,
                                const std::function<void()>& ask = [] {}) {
    object_attributes_type* top = Open_picture(renderer, mode_);
    Set_edge_mode_attributes(top, all_edges);
    object_decl_type* root = Open_frame();
    Set_color_attributes(top, kGreen);
    Set_selection_attributes(top, kWallId);
    Inst_geom_prim(Init_parallelogram({-10000, 10000, -10000}, {20000, 0, 0}, {0, 0, 20000}));
    Set_color_attributes(top, kRed);
    Set_selection_attributes(top, kObjectId);
    Inst_geom_prim(make());
    Close_frame(root);
    ask();
    return Draw(16);
  }

  // Compares the renderers' pictures of the red object: the same pixels within a pixel of the outlines, and the
  // wall drawn around it.
  void Expect_same_coverage(const std::function<object_inst_type*()>& make, int least_red) {
    std::vector<uint32_t> software = Picture("t3d", make), opengl = Picture("ogl", make);
    mask_type software_red = Mask(software, Red_pixel), opengl_red = Mask(opengl, Red_pixel);
    EXPECT_GT(Covered(software_red), least_red);
    EXPECT_EQ(Differing_outside_band(opengl_red, software_red), 0)
        << "red pixels: software " << Covered(software_red) << ", OpenGL " << Covered(opengl_red);
    int wall = Covered(Mask(software, Green_pixel));
    EXPECT_GT(wall, 1000);
    EXPECT_NEAR(Covered(Mask(opengl, Green_pixel)), wall, kSide * 4) << "the far wall";
  }
};

// A sphere whose radius is a fifth of its distance, a little off the view's axis, at 0.5, 0.15 and 0.05.
TEST_F(DeepScenePictures, ASphereNearTheEyeShowsWholeInFrontOfAFarWall) {
  for (float distance : {0.5f, 0.15f, 0.05f}) {
    SCOPED_TRACE(testing::Message() << "sphere at " << distance);
    Expect_same_coverage(
        [distance] { return Init_sphere({0.2f * distance, distance, 0.1f * distance}, 0.2f * distance, 0, 360, -90, 90); },
        4000);
  }
}

// In a shaded-line picture the lines of the sphere at 0.05 show as the software renderer draws them.
TEST_F(DeepScenePictures, TheLinesOfASphereNearTheEyeShowInAShadedLinePicture) {
  mode_ = shaded_line;
  auto sphere = [] { return Init_sphere({0.01f, 0.05f, 0.005f}, 0.01f, 0, 360, -90, 90); };
  auto lines = [](const std::vector<uint32_t>& frame) {
    return Mask(frame, [](uint32_t p) { return p == 0xff0000; });
  };
  mask_type software = lines(Picture("t3d", sphere)), opengl = lines(Picture("ogl", sphere));
  EXPECT_GT(Covered(software), 300);
  EXPECT_NEAR(Covered(opengl), Covered(software), Covered(software) / 50);
}

// The sphere at 0.05 in front of the wall is the object picked at its middle on OpenGL, the wall beside it.
TEST_F(DeepScenePictures, ASphereNearTheEyeInFrontOfAFarWallIsPicked) {
  auto sphere = [] { return Init_sphere({0.01f, 0.05f, 0.005f}, 0.01f, 0, 360, -90, 90); };
  for (auto [at_h, at_v, id] : {std::tuple{135, 83, kObjectId}, {30, 170, kWallId}}) {
    int h = at_h, v = at_v;
    SCOPED_TRACE(testing::Message() << "at " << h << "," << v);
    std::vector<uint32_t> frame = Picture("ogl", sphere, [h, v] {
      picking_shape = true;
      for (int32_t listed : {kWallId, kObjectId}) pickingObjects_shape->pushObject(listed);
      s_GlobalMouseX = h;
      s_GlobalMouseY = v;
    });
    EXPECT_EQ(selectedObject_shape, id);
    EXPECT_EQ(Red_pixel(frame[size_t(v) * kSide + size_t(h)]), id == kObjectId) << "what the picture shows there";
  }
}

// A floor a little below the eye from just in front of it to the wall: it crosses every depth between, and shows
// no gap where OpenGL's depth buffer would lack the range.
TEST_F(DeepScenePictures, AFloorFromNearTheEyeToAFarWallShowsWhole) {
  Expect_same_coverage([] { return Init_parallelogram({-5000, 0.01f, -0.02f}, {10000, 0, 0}, {0, 9990, 0}); }, 4000);
}

}  // namespace
