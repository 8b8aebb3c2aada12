// Textured surfaces through OpenGL's vertex-array renderer and through the software rasteriser: the same
// square, placed and textured alike, shows the same texels in the same places and covers the same pixels;
// translucent textures leave hidden-line fills, points, lines and the inside of closed surfaces (on overlay
// layers too) as the software path draws them; an alpha plane of 255 stays opaque to OpenGL.
#include <GL/gl.h>

#include <set>
#include <string>
#include <vector>

#include "../raster/z_feed.h"
#include "display/array_passes.h"
#include "display/layered_object.h"
#include "render/z_texture.h"
#include "modeller/b_rep_prims.h"
#include "modeller/clipping.h"
#include "ogl_fixture.h"
#include "host/images.h"
#include "raytrace/unit_lists.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

using ogltest::picture_type;

constexpr int32_t kSide = 33;
constexpr float kDepth = 6, kHalf = 2;  // the square: side 2 * kHalf facing the eye at depth kDepth
constexpr color_type kBlack{0, 0, 0}, kWhite{1, 1, 1};

// Texels of a 2 x 2 image, row 0 first: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) yellow.
constexpr uint8_t kTexels[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
constexpr uint32_t kPixels[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};

// A 2 x 2 image of kTexels, with the given alpha per texel when alpha is not empty.
image_type* Image(std::vector<uint8_t> alpha = {}) {
  auto* image = new image_type(2, 2);
  for (int i = 0; i < 4; i++) std::copy_n(kTexels[i], 3, image->pixels + i * 3);
  if (!alpha.empty()) std::copy(alpha.begin(), alpha.end(), image->AddAlpha());
  return image;
}

// The pixel at the middle of a quarter of the square: column h and row v of texels (v 0 at the bottom).
struct quarter_type {
  int32_t h, v;
};
constexpr quarter_type kQuarters[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

class TextureRenderers : public ogltest::OglTest {
 protected:
  void TearDown() override {
    Close();
    OglTest::TearDown();
  }

  // Opens a window of the renderer in a fresh video layer.
  void Open(const char* renderer) {
    Restart();
    Open_cleared(renderer, kSide, kSide);
    ASSERT_STREQ(current_rasterizer->name, renderer);
    Init_object_units();
    Init_state_vars();
    Init_render_traversal();
    Init_clip_planes();
    world_to_eye = unit_trans;
    ambient_color = kWhite;
    light_list = nullptr;
  }
  void Close() {
    if (material_) {
      backend.Set_material(nullptr, false);
      Free_material(material_);
    }
    if (stack_) Free_trans_stack(&stack_);
    Free_faceted_b_reps();
  }

  // The textured square (or, with block, the block whose face towards the eye lies where the square would)
  // of a material seen under white ambient light alone, drawn in the render mode through OpenGL, its
  // translucent pass included, with an opaque grey square behind it when behind is set. On an overlay layer
  // it is queued and drawn by the frame's end pass, after the translucent pass, with depth testing off.
  picture_type Ogl_picture(z_texture_type* texture, bool behind = false, render_mode_type mode = shaded,
                           bool block = false, int32_t layer = 0) {
    Open("ogl");
    Load_perspective(60, 0.5f, 100);
    setLights();
    stack_ = New_trans_stack();
    Push_trans_stack(stack_);
    material_ = New_material(kBlack, kBlack, 0, kWhite, kBlack, kBlack, kBlack, texture, false);
    object_attributes_type a;
    Set_material_attributes(&a, material_);
    a.render_mode = mode;
    a.draw_layer = layer;
    surface_type* square = block ? Block_b_rep() : Parallelogram_b_rep();
    auto draw = [&](const trans_type& T, const object_attributes_type& attributes) {
      stack_->levels[stack_->height] = T;
      if (!square->vertex_arrays.filled || !square->index_arrays.filled) FillSurfaceArrays(square, T);
      if (attributes.draw_layer > 0)
        AddOverlayObject(square, stack_, attributes);
      else
        DrawSurface(square, stack_, attributes, false);
    };
    backend.Set_material(material_, true);
    if (block)  // its face towards the eye where the square lies
      draw({{0, kDepth + kHalf, 0}, {kHalf, 0, 0}, {0, kHalf, 0}, {0, 0, kHalf}}, a);
    else
      draw({{0, kDepth, 0}, {kHalf, 0, 0}, {0, 0, kHalf}, {0, 1, 0}}, a);
    if (behind) {
      object_attributes_type grey;
      Set_color_attributes(&grey, {0.5f, 0.5f, 0.5f});
      grey.render_mode = shaded;
      draw({{0, 2 * kDepth, 0}, {4 * kHalf, 0, 0}, {0, 0, 4 * kHalf}, {0, 1, 0}}, grey);
    }
    DrawSurfaceTranparent();
    DrawToolbar();
    glDisable(GL_DEPTH_TEST);
    DrawOverlayObjectsTransparent();
    ResetOverlayObjects();
    glEnable(GL_DEPTH_TEST);
    glReadPixels(kSide / 2, kSide / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &centre_depth_);
    picture_type picture = Shown();
    Close();
    return picture;
  }

  // The same through the software rasteriser: the square's corners projected as OpenGL projects them, in
  // the colour the software shaders give it (its ambient colour), with its texture coordinates.
  picture_type T3d_picture(z_texture_type* texture, bool behind = false) {
    Open("t3d");
    Init_z_vertices();
    Init_z_pipeline();  // clipping off: the corners are given projected
    backend_projection projection = {};
    projection.near = 0.5f;
    projection.far = 100;
    backend.Set_3d_projection(projection);
    float scale = kSide / 2.0f / std::tan(float(std::numbers::pi) / 6);
    auto corner = [&](float x, float z, float depth, float u, float v) {
      return t3dtest::screen_vertex{kSide / 2.0f + x / depth * scale, kSide / 2.0f - z / depth * scale, depth,
                                    kWhite, u, v};
    };
    auto square = [&](float depth, float half) {
      return std::vector{corner(-half, -half, depth, 0, 0), corner(half, -half, depth, 1, 0),
                         corner(half, half, depth, 1, 1), corner(-half, half, depth, 0, 1)};
    };
    material_ = New_material(kBlack, kBlack, 0, kWhite, kBlack, kBlack, kBlack, texture, false);
    backend.Set_material(material_, false);
    t3dtest::list_form textured;
    textured.textured = true;
    t3dtest::Pend_polygon(square(kDepth, kHalf), textured);
    backend.Draw_3d_polygon();
    if (behind) {
      backend.Set_material(nullptr, false);
      t3dtest::list_form grey;
      grey.color = {0.5f, 0.5f, 0.5f};
      t3dtest::Pend_polygon(square(2 * kDepth, 4 * kHalf), grey);
      backend.Draw_3d_polygon();
    }
    picture_type picture = Shown();
    Close();
    return picture;
  }

  // The picture's pixel in the middle of a quarter of the square.
  static uint32_t Quarter(const picture_type& picture, quarter_type q) {
    float scale = kSide / 2.0f / std::tan(float(std::numbers::pi) / 6);
    float offset = kHalf / 2 / kDepth * scale;
    int32_t h = int32_t(kSide / 2.0f + (q.h ? offset : -offset)), v = int32_t(kSide / 2.0f - (q.v ? offset : -offset));
    return picture.At(h, v);
  }

  // The pixels not black in one picture and black in the other, away from a one-pixel band around the
  // edges of the reference's coverage.
  static int Coverage_differences(const picture_type& drawn, const picture_type& reference) {
    auto covered = [&](int32_t h, int32_t v) {
      return reference.At(std::clamp(h, 0, kSide - 1), std::clamp(v, 0, kSide - 1)) != 0;
    };
    int differences = 0;
    for (int32_t v = 0; v < kSide; v++)
      for (int32_t h = 0; h < kSide; h++) {
        bool band = false;
        for (int32_t dv = -1; dv <= 1; dv++)
          for (int32_t dh = -1; dh <= 1; dh++) band |= covered(h + dh, v + dv) != covered(h, v);
        if (!band && (drawn.At(h, v) != 0) != covered(h, v)) differences++;
      }
    return differences;
  }

  float centre_depth_ = 0;  // the depth at the centre of the last OpenGL picture
  material_type* material_ = nullptr;
  trans_stack_type* stack_ = nullptr;
};

std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", pixel);
  return text;
}

TEST_F(TextureRenderers, BothShowEachTexelInTheSameQuarter) {
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "an alpha plane of 255" : "no alpha plane");
    std::vector<uint8_t> opaque = alpha ? std::vector<uint8_t>(4, 255) : std::vector<uint8_t>{};
    z_texture_type* texture = z_texture_type::Create(Image(opaque), false, false, false);
    picture_type ogl = Ogl_picture(texture);
    picture_type t3d = T3d_picture(texture);
    texture->Release();
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(Hex(Quarter(ogl, kQuarters[i])), Hex(kPixels[i])) << "ogl, quarter " << i;
      EXPECT_EQ(Hex(Quarter(t3d, kQuarters[i])), Hex(kPixels[i])) << "t3d, quarter " << i;
    }
    EXPECT_EQ(Coverage_differences(ogl, t3d), 0);
    EXPECT_EQ(Coverage_differences(t3d, ogl), 0);
  }
}

// A texel of alpha 0 leaves its quarter uncovered in both, also in front of an opaque square, where that
// square shows through.
TEST_F(TextureRenderers, ATexelOfAlphaZeroShowsWhatLiesBehind) {
  for (bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "in front of a grey square" : "alone");
    z_texture_type* texture = z_texture_type::Create(Image({255, 255, 255, 0}), false, false, false);
    picture_type ogl = Ogl_picture(texture, behind);
    picture_type t3d = T3d_picture(texture, behind);
    texture->Release();
    uint32_t through = behind ? 0x7f7f7fu : 0u;
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(Hex(Quarter(ogl, kQuarters[i])), Hex(kPixels[i])) << "ogl, quarter " << i;
      EXPECT_EQ(Hex(Quarter(t3d, kQuarters[i])), Hex(kPixels[i])) << "t3d, quarter " << i;
    }
    uint32_t o = Quarter(ogl, kQuarters[3]), t = Quarter(t3d, kQuarters[3]);
    EXPECT_TRUE(o == through || o == through + 0x010101u) << "ogl " << Hex(o);
    EXPECT_TRUE(t == through || t == through + 0x010101u) << "t3d " << Hex(t);
    EXPECT_EQ(Coverage_differences(ogl, t3d), 0);
    EXPECT_EQ(Coverage_differences(t3d, ogl), 0);
  }
}


// A texture whose alpha plane is all 255 draws as opaque through OpenGL, also after the software rasteriser
// drew it in the same run: it writes its depth in the opaque pass, so a translucent square behind it (whose
// origin is nearer, so the translucent pass draws it last) does not show through it.
TEST_F(TextureRenderers, AnAlphaPlaneOf255StaysOpaqueInOpenGlAfterTheSoftwarePathDrewIt) {
  for (bool software_first : {false, true}) {
    SCOPED_TRACE(software_first ? "after the software path" : "OpenGL alone");
    z_texture_type* opaque = z_texture_type::Create(Image(std::vector<uint8_t>(4, 255)), false, false, false);
    z_texture_type* glass = z_texture_type::Create(Image(std::vector<uint8_t>(4, 128)), false, false, false);
    if (software_first) T3d_picture(opaque);
    Open("ogl");
    Load_perspective(60, 0.5f, 100);
    setLights();
    stack_ = New_trans_stack();
    Push_trans_stack(stack_);
    material_ = New_material(kBlack, kBlack, 0, kWhite, kBlack, kBlack, kBlack, opaque, false);
    material_type* behind = New_material(kBlack, kBlack, 0, kWhite, kBlack, kBlack, kBlack, glass, false);
    surface_type* square = Parallelogram_b_rep();
    auto draw = [&](material_type* material, const trans_type& T) {
      object_attributes_type a;
      Set_material_attributes(&a, material);
      a.render_mode = shaded;
      backend.Set_material(material, true);
      stack_->levels[stack_->height] = T;
      if (!square->vertex_arrays.filled || !square->index_arrays.filled) FillSurfaceArrays(square, T);
      DrawSurface(square, stack_, a, false);
    };
    draw(material_, {{0, kDepth, 0}, {kHalf, 0, 0}, {0, 0, kHalf}, {0, 1, 0}});
    // Slanted away: its origin is nearer than the first square, its faces behind it wherever they overlap.
    draw(behind, {{-10, 5, 0}, {16, 8, 0}, {0, 0, 16}, {-0.447f, 0.894f, 0}});
    DrawSurfaceTranparent();
    DrawToolbar();
    picture_type ogl = Shown();
    backend.Set_material(nullptr, false);
    Free_material(behind);
    Close();
    opaque->Release();
    glass->Release();
    for (int i = 0; i < 4; i++) EXPECT_EQ(Hex(Quarter(ogl, kQuarters[i])), Hex(kPixels[i])) << "quarter " << i;
  }
}


// A texture whose image is still loading, or whose load failed, draws untextured in both: the material's
// colour everywhere.
TEST_F(TextureRenderers, ATextureNotCompleteDrawsTheMaterialsColour) {
  for (bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "failed" : "loading");
    z_texture_type* texture = z_texture_type::Create(Image(), false, false, false);
    texture->complete = false;
    if (failed) {
      delete texture->image;
      texture->image = nullptr;
    }
    picture_type ogl = Ogl_picture(texture);
    picture_type t3d = T3d_picture(texture);
    texture->Release();
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(Hex(Quarter(ogl, kQuarters[i])), "ffffff") << "ogl, quarter " << i;
      EXPECT_EQ(Hex(Quarter(t3d, kQuarters[i])), "ffffff") << "t3d, quarter " << i;
    }
    EXPECT_EQ(Coverage_differences(ogl, t3d), 0);
  }
}


// A hidden-line picture's fill only hides what lies behind it, also with a translucent texture: it shows no
// colour and writes its depth, as the software hiders' fill does.
TEST_F(TextureRenderers, AHiddenLineFillWithATranslucentTextureOnlyWritesDepth) {
  for (bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent" : "opaque");
    std::vector<uint8_t> alpha = translucent ? std::vector<uint8_t>{255, 255, 255, 0} : std::vector<uint8_t>{};
    z_texture_type* texture = z_texture_type::Create(Image(alpha), false, false, false);
    picture_type ogl = Ogl_picture(texture, false, hidden_line);
    texture->Release();
    int coloured = 0;
    for (uint32_t pixel : ogl.pixels) coloured += pixel != 0;
    EXPECT_EQ(coloured, 0);
    EXPECT_LT(centre_depth_, 1.0f);
  }
}


// Points and lines of a surface show whatever its texture's alpha, as the software rasteriser draws them:
// a translucent texture covers the same pixels as the same texture without an alpha plane.
TEST_F(TextureRenderers, PointsAndLinesOfATranslucentlyTexturedSurfaceAllShow) {
  for (render_mode_type mode : {pointplot, wireframe}) {
    SCOPED_TRACE(mode == pointplot ? "point plot" : "wireframe");
    std::vector<bool> masks[2];
    for (bool translucent : {false, true}) {
      std::vector<uint8_t> alpha = translucent ? std::vector<uint8_t>{255, 255, 255, 0} : std::vector<uint8_t>{};
      z_texture_type* texture = z_texture_type::Create(Image(alpha), false, false, false);
      masks[translucent] = ogltest::Mask(Ogl_picture(texture, false, mode));
      texture->Release();
    }
    EXPECT_GT(std::count(masks[0].begin(), masks[0].end(), true), 0);
    int differing = 0;
    for (size_t i = 0; i < masks[0].size(); i++) differing += masks[1][i] != masks[0][i];
    EXPECT_EQ(differing, 0);
  }
}


// A closed surface shows only its outside, also where its texture is translucent: through a texel of alpha 0
// of the face towards the eye no inside face shows, as the software shaders draw only the front faces of a
// closed surface, also on an overlay layer. With one opaque texel of four, only one quarter of that face is
// covered.
TEST_F(TextureRenderers, ThroughATranslucentClosedSurfaceItsInsideDoesNotShow) {
  for (int32_t layer : {0, 1}) {
    SCOPED_TRACE(layer ? "on an overlay layer" : "in the scene");
    z_texture_type* texture = z_texture_type::Create(Image({0, 0, 0, 255}), false, false, false);
    picture_type ogl = Ogl_picture(texture, false, shaded, true, layer);
    texture->Release();
    std::set<int> quarters;
    int covered = 0;
    for (int32_t v = 0; v < kSide; v++)
      for (int32_t h = 0; h < kSide; h++) {
        float x = h + 0.5f - kSide / 2.0f, y = v + 0.5f - kSide / 2.0f;
        if (ogl.At(h, v) == 0 || std::abs(x) < 1.5f || std::abs(y) < 1.5f) continue;
        covered++;
        quarters.insert((x > 0) + 2 * (y > 0));
      }
    EXPECT_GT(covered, 0);
    EXPECT_EQ(quarters.size(), 1u);
  }
}

}  // namespace
