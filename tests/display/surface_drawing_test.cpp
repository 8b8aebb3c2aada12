// Surface drawing and array-renderer lights through OpenGL, read back from small headless pictures: the
// translucent queue, face shading, winding under mirroring, two-sided lighting, points, the selection pass,
// silhouettes, solid clipping beside the overlay mask, light loading, material modes and shadows.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "array_scene_fixture.h"
#include "display/array_passes.h"
#include "render/z_texture.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/clipping.h"
#include "modeller/grid_prims.h"
#include "modeller/polygon_b_rep.h"
#include "render/graphics_pipeline.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

using ogltest::picture_type;

using arraytest::kBlack;
using arraytest::kSide;
using arraytest::kWhite;

// Object-to-eye: the unit square (xy plane) facing the eye at depth y, side 2 * half; turned shows its back.
trans_type Facing(float y, float half, bool turned = false) {
  return {{0, y, 0}, {half, 0, 0}, {0, 0, half}, {0, turned ? -1.0f : 1.0f, 0}};
}

trans_type Sphere_at(float y, float r, bool mirrored = false) {
  return {{0, y, 0}, {mirrored ? -r : r, 0, 0}, {0, r, 0}, {0, 0, r}};
}

class SurfaceDrawing : public arraytest::EyeView {
 protected:
  void SetUp() override {
    EyeView::SetUp();
    ambient_color = kWhite;
    Set_facets(16);  // at the start-up count of 1 a sphere has only its poles
    Clear();
  }
  void TearDown() override {
    Init_grid_prims();
    for (light_type*& l : lights_) delete l;
    light_list = nullptr;
    for (material_type*& m : materials_) Free_material(m);
    for (surface_type*& s : owned_) Free_surface(&s);
    Free_faceted_b_reps();
    EyeView::TearDown();
  }

  // Starts a picture: colour and depth cleared, the lights loaded again (showing turns lighting off).
  void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    glClear(GL_DEPTH_BUFFER_BIT);
    setLights();
  }

  // A material seen under white ambient light alone: its ambient colour.
  material_type* Flat(color_type c, z_texture_type* texture = nullptr) {
    materials_.push_back(New_material(kBlack, kBlack, 0, c, kBlack, kBlack, kBlack, texture, false));
    return materials_.back();
  }
  object_attributes_type With(material_type* m) {
    object_attributes_type a;
    Set_material_attributes(&a, m);
    a.render_mode = shaded;
    return a;
  }

  void Draw(surface_type* s, const trans_type& T, const object_attributes_type& a, bool back = false) {
    stack_->levels[stack_->height] = T;
    if (!s->vertex_arrays.filled || !s->index_arrays.filled) FillSurfaceArrays(s, T);
    DrawSurface(s, stack_, a, back);
  }

  light_type* Light(light_kind_type kind, vector_type at, color_type intensity) {
    auto* l = new light_type{};
    l->kind = kind;
    l->location = at;
    l->direction = at;
    l->intensity = intensity;
    lights_.push_back(l);
    return l;
  }
  // Makes the list of the given lights, in order, and loads it.
  void Load(std::vector<light_type*> list) {
    light_list = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      (*it)->next = light_list;
      light_list = *it;
    }
    setLights();
  }

  static uint32_t Red(uint32_t p) { return p >> 16 & 0xff; }
  static uint32_t Green(uint32_t p) { return p >> 8 & 0xff; }
  static uint32_t Blue(uint32_t p) { return p & 0xff; }
  // The frame shown; showing leaves the pixel projection loaded, so the perspective is loaded again.
  picture_type Look() {
    picture_type picture = Shown();
    Load_perspective(60, 0.5f, 100);
    return picture;
  }
  uint32_t Centre() { return Look().At(kSide / 2, kSide / 2); }

  surface_type* Own(surface_type* s) {
    owned_.push_back(s);
    return s;
  }
  // The square -1..1 of the xy plane; its corners go round the other way when turned.
  surface_type* Square(bool turned = false) {
    polygon_type* p = New_polygon();
    for (vector2_type c : Corners(turned)) Add_polygon_vertex(p, {c.x, c.y, 0}, {0, 0, 1});
    surface_type* s = Polygon_b_rep(p);
    Free_polygon(&p);
    return Own(s);
  }
  // The same square with a normal of its own at each corner (its face normal is +z).
  surface_type* Shaded_square(vector_type (*normal)(vector2_type corner)) {
    shaded_polygon_type* p = New_shaded_polygon();
    for (vector2_type c : Corners(false)) Add_shaded_polygon_vertex(p, {c.x, c.y, 0}, normal(c), {0, 0, 1});
    surface_type* s = Shaded_polygon_b_rep(p);
    Free_shaded_polygon(&p);
    return Own(s);
  }
  static std::vector<vector2_type> Corners(bool turned) {
    std::vector<vector2_type> corners = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (turned) std::reverse(corners.begin(), corners.end());
    return corners;
  }
  // A material lit by the lights alone: diffuse only.
  material_type* Diffuse(color_type c) {
    materials_.push_back(New_material(c, kBlack, 0, kBlack, kBlack, kBlack, kBlack, nullptr, false));
    return materials_.back();
  }
  // White hidden-line attributes with silhouettes, made current, with b-reps made anew at facets.
  object_attributes_type White_line_picture(int facets) {
    object_attributes_type a = With(Diffuse(kWhite));
    Set_color_attributes(&a, kWhite);
    a.render_mode = hidden_line;
    a.edge_mode = silhouette_edges;
    attributes = a;
    g_pipeline.SetupPipeline(&attributes);
    Free_faceted_b_reps();
    Set_facets(facets);
    return a;
  }
  // The colours of a picture other than black.
  static std::set<uint32_t> Colours(const picture_type& picture) {
    std::set<uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    colours.erase(0);
    return colours;
  }

  std::vector<light_type*> lights_;
  std::vector<material_type*> materials_;
  std::vector<surface_type*> owned_;
};

TEST_F(SurfaceDrawing, TranslucentSurfacesAreDrawnAfterTheOpaquesFarthestFirstWithoutDepth) {
  z_texture_type& clear = *z_texture_type::Create(nullptr, false, false, false);  // the materials end it
  clear.transparent = true;
  surface_type* square = Square();
  Draw(square, Facing(5, 2), With(Flat({1, 0, 0}, &clear)));
  EXPECT_EQ(numAlphaSurfaces, 1);
  Draw(square, Facing(10, 6), With(Flat({0, 1, 0}, &clear)));
  Draw(square, Facing(20, 16), With(Flat({0, 0, 1})));  // opaque, behind both
  EXPECT_EQ(numAlphaSurfaces, 2) << "the translucent ones wait";
  DrawSurfaceTranparent();
  EXPECT_EQ(numAlphaSurfaces, 0);
  Draw(square, Facing(7, 1), With(Flat({1, 1, 1})));
  picture_type picture = Look();
  EXPECT_EQ(picture.At(kSide / 2 + 7, kSide / 2), 0xff0000u) << "depth 10 drawn first, then depth 5 over it";
  EXPECT_EQ(picture.At(kSide / 2 + 14, kSide / 2), 0x00ff00u) << "depth 10 over the opaque one";
  EXPECT_EQ(picture.At(kSide / 2, kSide / 2), 0xffffffu) << "the translucent surfaces wrote no depth";
  clear.Release();
}

TEST_F(SurfaceDrawing, OneTwoAndThreePointsAllShow) {
  for (int n = 1; n <= 3; n++) {
    Clear();
    points_type* points = New_points();
    for (int i = 0; i < n; i++) Add_point_vertex(points, {float(i - 1), 0, 0});
    surface_type* s = Own(Point_b_rep(points));
    Free_points(&points);
    Draw(s, Facing(8, 1), With(Flat(kWhite)));
    picture_type picture = Look();
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 0xffffffu), n) << n << " points";
  }
}

TEST_F(SurfaceDrawing, TheSelectionPassDrawsOnlySelectableSurfacesAndQueuesNothing) {
  z_texture_type& clear = *z_texture_type::Create(nullptr, false, false, false);  // the material ends it
  clear.transparent = true;
  processPicking = true;
  object_attributes_type a = With(Flat(kWhite, &clear));
  Draw(Square(), Facing(5, 2), a);
  EXPECT_EQ(Centre(), 0u) << "selection id 0";
  EXPECT_EQ(numAlphaSurfaces, 0);
  Set_selection_attributes(&a, 7);
  backend.Set_color(1, 1, 1);
  Draw(Square(), Facing(5, 2), a);
  processPicking = false;
  EXPECT_NE(Centre(), 0u);
  EXPECT_EQ(numAlphaSurfaces, 0);
  clear.Release();
}

TEST_F(SurfaceDrawing, SolidClippingLeavesTheOverlayMaskAlone) {
  // The overlay marks the left half in stencil bit 1, as the frame's overlay pass does.
  Begin_overlay_stencil();
  Draw(Parallelogram_b_rep(), {{-4, 10, 0}, {4, 0, 0}, {0, 0, 8}, {0, 1, 0}}, With(Flat({1, 0, 0})));
  Mask_overlays();
  clipping_plane_type plane{{{0, 6, 0}, {0, 1, 0}}, nullptr};  // keeps the far half of the sphere
  clipping_planes_ptr = &plane;
  // Across the middle, about 10 pixels either side of it: its cap shows only right of the overlay.
  Draw(Own(Sphere_b_rep(0, 360, -90, 90)), Sphere_at(6, 1.5f), With(Flat({0, 1, 0})));
  clipping_planes_ptr = nullptr;
  Draw(Parallelogram_b_rep(), Facing(8, 8), With(Flat({0, 0, 1})));
  End_overlay_stencil();
  picture_type picture = Look();
  for (int32_t v = 2; v < kSide - 2; v += 5) {
    EXPECT_EQ(picture.At(2, v), 0xff0000u) << "overlay pixel, row " << v;
    EXPECT_EQ(picture.At(kSide - 3, v), 0x0000ffu) << "scene pixel, row " << v;
  }
  EXPECT_EQ(picture.At(kSide / 2 - 4, kSide / 2), 0xff0000u) << "the overlay over the cap";
  EXPECT_EQ(picture.At(kSide / 2 + 4, kSide / 2), 0x00ff00u) << "the cap";
}

TEST_F(SurfaceDrawing, LightsFillLightsZeroToSevenAndTheRestAreOff) {
  std::vector<light_type*> ten;
  for (int i = 0; i < 10; i++) ten.push_back(Light(point_light_kind, {0, 0, float(i)}, {0.1f * float(i), 0, 0}));
  Load(ten);
  auto diffuse = [](int light) {
    GLfloat c[4];
    glGetLightfv(GL_LIGHT0 + GLenum(light), GL_DIFFUSE, c);
    return c[0];
  };
  for (int i = 0; i < 7; i++) EXPECT_FLOAT_EQ(diffuse(i), 0.1f * float(i)) << i;
  EXPECT_FLOAT_EQ(diffuse(7), 0.9f) << "the tenth overwrites light 7";
  Load({});
  EXPECT_EQ(diffuse(0), 0.0f);
  for (int i = 1; i < 8; i++) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + GLenum(i))) << i;

  light_type* spot = Light(spot_light_kind, {0, 0, 0}, kWhite);
  for (auto [angle, cutoff] : {std::pair{60.0f, 30.0f}, std::pair{200.0f, 90.0f}}) {
    spot->spot_angle = angle;
    Load({spot});
    GLfloat c = 0;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &c);
    EXPECT_EQ(c, cutoff) << angle;
  }
  EXPECT_FALSE(castShadow());
  spot->shadows = true;
  EXPECT_TRUE(castShadow());
  spot->kind = point_light_kind;
  EXPECT_FALSE(castShadow()) << "point lights never count";
}

TEST_F(SurfaceDrawing, PointLightsFallOffAsOneOver0Point75PlusDPlus2DSquaredAndExponentZeroHasNoHighlight) {
  ambient_color = kBlack;
  Load({Light(point_light_kind, {0, 0, 0}, kWhite)});  // at the eye, 1 before a small square facing it
  Draw(Square(), Facing(1, 0.05f), With(Diffuse(kWhite)));
  EXPECT_NEAR(double(Green(Centre())), 255 / 3.75, 2);
  material_type* shiny = materials_.emplace_back(New_material(kWhite, kWhite, 0, kBlack, kBlack, kBlack, kBlack,
                                                              nullptr, false));
  object_attributes_type a = With(shiny);
  applyMaterial(&a, false);
  GLfloat specular[4];
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  EXPECT_EQ(specular[0], 0.0f);
}

TEST_F(SurfaceDrawing, ClosedSpheresShowTheirOutsideEvenMirrored) {
  ambient_color = kBlack;
  Load({Light(distant_light_kind, {0, -1, 0}, kWhite)});  // from the eye
  material_type* white = materials_.emplace_back(New_material(kWhite, kBlack, 0, kBlack, kBlack, kBlack, kBlack,
                                                              nullptr, false));
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  for (bool mirrored : {false, true}) {
    Clear();
    Draw(sphere, Sphere_at(6, 2, mirrored), With(white));
    EXPECT_GT(Green(Centre()), 200u) << "mirrored " << mirrored;
  }
}

TEST_F(SurfaceDrawing, AFrameWithFewerLightsLooksLikeAFreshOne) {
  ambient_color = kBlack;
  material_type* white = materials_.emplace_back(New_material(kWhite, kBlack, 0, kBlack, kBlack, kBlack, kBlack,
                                                              nullptr, false));
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  auto frame = [&](std::vector<light_type*> list) {
    Clear();
    Load(list);
    Draw(sphere, Sphere_at(6, 2), With(white));
    return Look().pixels;
  };
  light_type* key = Light(distant_light_kind, {1, -1, 0}, {0.6f, 0.6f, 0.6f});
  std::vector<uint32_t> fresh = frame({key});
  frame({key, Light(distant_light_kind, {-1, -1, 0}, kWhite), Light(point_light_kind, {0, 3, 0}, kWhite)});
  EXPECT_EQ(frame({key}), fresh);
}

// Both draw flags false: the segments are still collected (over what the array held), nothing is drawn and
// the array is left empty; with the silhouette flag the same call draws lines.
TEST_F(SurfaceDrawing, DrawSilhouetteWithBothFlagsFalseStillCollectsAndResets) {
  projection_type* projection = New_projection(perspective, 60, {0, 0, kSide, kSide}, 1.0f);
  current_projection_ptr = projection;
  attributes = null_attributes;
  g_pipeline.SetupPipeline(&attributes);
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  stack_->levels[stack_->height] = Sphere_at(6, 2);
  FillSurfaceArrays(sphere, Sphere_at(6, 2));
  EdgeArray& e = sphere->edge_arrays;
  constexpr float kUntouched = 12345;
  e.sils[0] = kUntouched;
  object_attributes_type a = With(Diffuse(kWhite));
  Set_color_attributes(&a, kWhite);
  DrawSilhouette(sphere, stack_, a, false, false, true);
  EXPECT_NE(e.sils[0], kUntouched) << "collected";
  EXPECT_EQ(e.sil_count, 0);
  EXPECT_EQ(e.edge_count, 0);
  EXPECT_FALSE(e.draw_sils);
  EXPECT_TRUE(Colours(Look()).empty());
  DrawSilhouette(sphere, stack_, a, false, true, true);
  EXPECT_EQ(e.sil_count, 0);
  EXPECT_EQ(Colours(Look()), std::set<uint32_t>{0xffffffu});
  current_projection_ptr = nullptr;
  Free_projection(&projection);
}

// A hidden-line object's lines as the software hiders draw them: an open plane shows its inner edges from
// either side, and its silhouette (its border) two pixels wide.
TEST_F(SurfaceDrawing, AnOpenSurfaceOfALinePictureShowsItsEdgesFromBothSidesAndWideSilhouettes) {
  projection_type* projection = New_projection(perspective, 60, {0, 0, kSide, kSide}, 1.0f);
  current_projection_ptr = projection;
  object_attributes_type a = White_line_picture(4);
  surface_type* plane = Plane_b_rep();
  auto lines = [&](bool turned) {
    Clear();
    stack_->levels[stack_->height] = Facing(6, 2, turned);
    FillSurfaceArrays(plane, Facing(6, 2, turned));
    DrawSilhouette(plane, stack_, a, true, true, true);
    return Look();
  };
  picture_type front = lines(false);
  ASSERT_NE(front.At(kSide / 2, kSide / 2), 0u) << "the plane's inner edges cross at its centre";
  EXPECT_EQ(lines(true).pixels, front.pixels) << "seen from its back";
  int h = 0;
  while (h < kSide && front.At(h, kSide / 2 + 3) == 0) h++;
  EXPECT_EQ(front.At(h + 1, kSide / 2 + 3), 0xffffffu) << "two pixels of the left border at column " << h;
  EXPECT_EQ(front.At(h + 2, kSide / 2 + 3), 0u);
  attributes = null_attributes;
  current_projection_ptr = nullptr;
  Free_projection(&projection);
}

// A small sphere's outline in a hidden-line picture is made of segments shorter than a pixel, which meet end
// to end in either sense: it is a closed ring, with no gap where two segments end together.
TEST_F(SurfaceDrawing, AnOutlineOfSegmentsShorterThanAPixelIsUnbroken) {
  projection_type* projection = New_projection(perspective, 60, {0, 0, kSide, kSide}, 1.0f);
  current_projection_ptr = projection;
  object_attributes_type a = White_line_picture(64);
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  for (float r : {1.3f, 1.7f, 2.1f}) {
    Clear();
    stack_->levels[stack_->height] = Sphere_at(9, r);
    FillSurfaceArrays(sphere, Sphere_at(9, r));
    DrawSilhouette(sphere, stack_, a, false, true, true);
    picture_type ring = Look();
    ASSERT_EQ(ring.At(kSide / 2, kSide / 2), 0u);
    // Walks out from the centre in 64 directions: each meets the ring before it leaves the picture.
    int breaks = 0;
    for (int step = 0; step < 64; step++) {
      float angle = float(step) * 6.2831853f / 64.0f;
      bool met = false;
      for (float d = 0; d < kSide / 2.0f && !met; d += 0.25f) {
        int h = int(kSide / 2.0f + d * std::cos(angle)), v = int(kSide / 2.0f + d * std::sin(angle));
        met = ring.At(h, v) != 0;
      }
      breaks += !met;
    }
    EXPECT_EQ(breaks, 0) << "radius " << r;
  }
  attributes = null_attributes;
  current_projection_ptr = nullptr;
  Free_projection(&projection);
}

// A quad whose corner normals lean apart, face shaded under a light from the eye's right: every pixel of it
// takes the colour of its face normal, which meets the light at 45 degrees.
TEST_F(SurfaceDrawing, FaceShadedQuadsShowOneColourPerFace) {
  ambient_color = kBlack;
  Load({Light(distant_light_kind, {1, -1, 0}, kWhite)});
  surface_type* quad = Shaded_square([](vector2_type c) { return vector_type{0.8f * c.x, 0, 1}; });
  struct Case {
    render_mode_type mode;
    shading_type shading;
  };
  for (Case c : {Case{shaded, face_shading}, {shaded_line, face_shading}, {shaded, pixel_shading}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", shading " << c.shading);
    Clear();
    object_attributes_type a = With(Diffuse(kWhite));
    a.render_mode = c.mode;
    a.shading = c.shading;
    Draw(quad, Facing(6, 2, true), a);
    std::set<uint32_t> colours = Colours(Look());
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_NEAR(double(Green(*colours.begin())), 255 * std::sqrt(0.5), 2);
  }
  Clear();
  object_attributes_type a = With(Diffuse(kWhite));
  a.shading = vertex_shading;
  Draw(quad, Facing(6, 2, true), a);
  EXPECT_GT(Colours(Look()).size(), 4u) << "vertex shading follows the corner normals";
}

// Squares wound either way round against their normal, seen from both sides with a light at the eye.
TEST_F(SurfaceDrawing, OpenSurfacesAreLitOnBothSidesHoweverTheyAreWound) {
  ambient_color = kBlack;
  Load({Light(distant_light_kind, {0, -1, 0}, kWhite)});
  object_attributes_type a = With(Diffuse(kWhite));
  for (bool wound : {false, true}) {
    surface_type* square = Square(wound);
    for (bool turned : {false, true}) {
      Clear();
      Draw(square, Facing(6, 2, turned), a);
      EXPECT_GT(Green(Centre()), 250u) << "wound " << wound << ", turned " << turned;
    }
  }
  EXPECT_NE(owned_[0]->index_arrays.reversed, owned_[1]->index_arrays.reversed);
}

// A square with a white front material and a textured green back one, drawn as the traversal draws it: the
// back pass, then the front pass. Each side shows its own material.
TEST_F(SurfaceDrawing, AWhiteFrontAndATexturedBackMaterialTakeTwoPasses) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLubyte white[4] = {255, 255, 255, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  z_texture_type& texture = *z_texture_type::Create(nullptr, false, false, false);  // the material ends it
  texture.backend_data = name;
  texture.complete = true;
  object_attributes_type a = With(Flat(kWhite));
  Set_back_material_attributes(&a, Flat({0, 1, 0}, &texture));
  ASSERT_TRUE(HasTwoMaterials(a) && !HasTwoMaterialsNoTextures(a));
  surface_type* square = Square();
  for (auto [turned, seen] : {std::pair{false, 0xffffffu}, std::pair{true, 0x00ff00u}}) {
    Clear();
    Draw(square, Facing(6, 2, turned), a, true);
    Draw(square, Facing(6, 2, turned), a, false);
    EXPECT_EQ(Centre(), seen) << "turned " << turned;
  }
  texture.Release();
  glDeleteTextures(1, &name);
}

// The renderer's shadow switch on and a distant light that casts shadows: lights are loaded and materials
// applied the shadowed way, and the sphere is lit as without shadows.
TEST_F(SurfaceDrawing, ShadowsOnWithAShadowCastingDistantLightStillLightTheScene) {
  ambient_color = kBlack;
  light_type* light = Light(distant_light_kind, {0, -1, 0}, kWhite);
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  object_attributes_type a = With(Diffuse(kWhite));
  std::vector<uint32_t> pictures[2];
  for (bool on : {false, true}) {
    shadows = on;
    light->shadows = on;
    Clear();
    Load({light});
    Draw(sphere, Sphere_at(6, 2), a);
    pictures[on] = Look().pixels;
  }
  shadows = false;
  EXPECT_TRUE(castShadow());
  EXPECT_EQ(pictures[1], pictures[0]);
  EXPECT_GT(Green(pictures[1][size_t(kSide / 2 * kSide + kSide / 2)]), 200u);
}

}  // namespace
