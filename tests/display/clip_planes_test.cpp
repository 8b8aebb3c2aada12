// Clip planes and caps on the OpenGL path: the cap polygon against a double-precision section of the
// frustum, a plane along the view axis, a cut sphere read back from both sides, and clip planes past OpenGL's.
#include "display/clip_planes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "array_scene_fixture.h"
#include "modeller/grid_prims.h"

namespace {

using namespace arraytest;

using dvec = std::array<double, 3>;

double Dot(const dvec& a, const dvec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
dvec Cross(const dvec& a, const dvec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
dvec Lerp(const dvec& a, const dvec& b, double t) {
  return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// The section in double precision: a large square in the plane clipped by the frustum's six planes
// (Sutherland-Hodgman), each plane given as a normal n and offset d keeping n·p >= d.
std::vector<dvec> Reference_section(const plane_type& plane, const vector_type& near, const vector_type& far) {
  dvec n{plane.normal.x, plane.normal.y, plane.normal.z}, q{plane.point.x, plane.point.y, plane.point.z};
  dvec helper = std::abs(n[0]) < 0.9 ? dvec{1, 0, 0} : dvec{0, 1, 0};
  dvec u = Cross(n, helper), v = Cross(n, u);
  double lu = std::sqrt(Dot(u, u)), lv = std::sqrt(Dot(v, v)), big = 1e4;
  std::vector<dvec> poly;
  for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    poly.push_back({q[0] + big * (a * u[0] / lu + b * v[0] / lv), q[1] + big * (a * u[1] / lu + b * v[1] / lv),
                    q[2] + big * (a * u[2] / lu + b * v[2] / lv)});
  double kx = double(near.x) / near.y, kz = double(near.z) / near.y;  // side planes through the eye
  const std::pair<dvec, double> half_spaces[] = {
      {{0, 1, 0}, near.y},   {{0, -1, 0}, -double(far.y)}, {{1, std::abs(kx), 0}, 0}, {{-1, std::abs(kx), 0}, 0},
      {{0, std::abs(kz), 1}, 0}, {{0, std::abs(kz), -1}, 0}};
  for (const auto& [hn, hd] : half_spaces) {
    std::vector<dvec> out;
    for (size_t i = 0; i < poly.size(); i++) {
      const dvec &a = poly[i], &b = poly[(i + 1) % poly.size()];
      double da = Dot(hn, a) - hd, db = Dot(hn, b) - hd;
      if (da >= 0) out.push_back(a);
      if ((da >= 0) != (db >= 0)) out.push_back(Lerp(a, b, da / (da - db)));
    }
    poly = out;
  }
  return poly;
}

TEST(CapPolygon, MatchesTheDoublePrecisionSectionOfTheFrustum) {
  const vector_type near{-0.3f, 0.5f, -0.2f}, far{-60, 100, -40};
  struct {
    const char* name;
    plane_type plane;
  } const cases[] = {
      {"facing the eye", {{0, 10, 0}, {0, 1, 0}}},
      {"tilted", {{0, 8, 1}, {0.3f, 1, -0.4f}}},
      {"through the near plane", {{0, 3, 0}, {0, 0.2f, 1}}},
      {"steep, beyond the far plane on one side", {{5, 60, 0}, {1, 0.5f, 0.1f}}},
      {"along the view axis", {{0.1f, 0, 0}, {1, 0, 0}}},
      {"a corner only", {{-50, 90, -30}, {-1, 1, -1}}},
  };
  for (const auto& c : cases) {
    std::vector<vector_type> cap = Cap_polygon(c.plane, near, far);
    std::vector<dvec> reference = Reference_section(c.plane, near, far);
    ASSERT_EQ(cap.size(), reference.size()) << c.name;
    for (const vector_type& p : cap) {
      double best = 1e30;
      for (const dvec& r : reference)
        best = std::min(best, std::hypot(p.x - r[0], p.y - r[1], p.z - r[2]));
      EXPECT_LT(best, 1e-3 * std::max(1.0, double(std::hypot(p.x, p.y, p.z)))) << c.name;
    }
    // Counter-clockwise about -n: the turns all agree with it.
    for (size_t i = 0; i < cap.size(); i++) {
      const vector_type &a = cap[i], &b = cap[(i + 1) % cap.size()], &d = cap[(i + 2) % cap.size()];
      EXPECT_LT(Dot_product(Cross_product(b - a, d - b), c.plane.normal), 0) << c.name << " corner " << i;
    }
  }
}

TEST(CapPolygon, APlaneMissingTheFrustumHasNone) {
  const vector_type near{-0.3f, 0.5f, -0.2f}, far{-60, 100, -40};
  EXPECT_TRUE(Cap_polygon({{0, 0.2f, 0}, {0, 1, 0}}, near, far).empty()) << "before the near plane";
  EXPECT_TRUE(Cap_polygon({{0, 200, 0}, {0, 1, 0}}, near, far).empty()) << "beyond the far plane";
}

TEST(CapPolygon, APlaneAlongTheViewAxisIsBoundedByNearAndFarCrossings) {
  const vector_type near{-0.3f, 0.5f, -0.2f}, far{-60, 100, -40};
  std::vector<vector_type> cap = Cap_polygon({{0.1f, 0, 0}, {1, 0, 0}}, near, far);
  ASSERT_EQ(cap.size(), 4u);
  for (const vector_type& p : cap) {
    EXPECT_TRUE(std::abs(p.y - near.y) < 1e-4f || std::abs(p.y - far.y) < 1e-3f) << p.y;
    EXPECT_NEAR(p.x, 0.1f, 1e-4f);
  }
}

TEST(IntersectionRayPlane, GivesTheCrossingAndItsDistanceAndNoNumberWhenParallel) {
  clipping_plane_type plane{{{0, 4, 0}, {0, 1, 0}}, nullptr};
  const double from[3] = {0, 0, 0}, to[3] = {0, 2, 2}, along[3] = {1, 0, 0};
  float out[3];
  EXPECT_NEAR(IntersectionRayPlane(&plane, from, to, out), 4 * std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(out[2], 4, 1e-5f);
  EXPECT_TRUE(std::isnan(IntersectionRayPlane(&plane, from, along, out)) ||
              std::isinf(IntersectionRayPlane(&plane, from, along, out)));
}

// Spheres of 16 facets (at the start-up count of 1 a sphere has only its poles and draws a line).
class ClipPlanes : public ArrayScene {
 protected:
  void SetUp() override {
    ArrayScene::SetUp();
    Set_facets(16);
  }
  void TearDown() override {
    ArrayScene::TearDown();
    Init_grid_prims();
  }
};

// A red sphere of radius 2 at depth 6, lit from the eye, cut through its middle by a plane facing the eye.
TEST_F(ClipPlanes, ASphereCutThroughItsMiddleShowsItsLitCapOnlyFromTheRemovedSide) {
  ambient_color = kBlack;
  Distant_lights({{0, -1, 0}});  // from the eye
  object_attributes_type red = With(Diffuse({1, 0, 0}));
  Draw(Square(), Facing(6, 1), red);
  uint32_t facing = Centre();
  ASSERT_GT(Red(facing), 200u) << "a surface facing the eye";
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  auto cut = [&](const vector_type& normal, bool solid) {
    clipping_plane_type plane{{{0, 6, 0}, normal}, nullptr};
    clipping_planes_ptr = &plane;
    doSolidClipping = solid;
    Clear();
    Draw(sphere, Scaled_at(6, 2), red);
    clipping_planes_ptr = nullptr;
    return Look();
  };
  // Keeping the far half, the eye sees the cut from the removed side.
  picture_type capped = cut({0, 1, 0}, true);
  for (int h : {kSide / 2 - 6, kSide / 2, kSide / 2 + 6})
    EXPECT_NEAR(int(Red(capped.At(h, kSide / 2))), int(Red(facing)), 3) << "the cap, normal -n, lit at " << h;
  EXPECT_LT(Red(cut({0, 1, 0}, false).At(kSide / 2, kSide / 2)), 100u)
      << "without the cap the inside shows, facing away from the light";
  // Keeping the near half, the eye is on the kept side: the front shows and no cap is drawn.
  picture_type kept = cut({0, -1, 0}, true);
  EXPECT_NEAR(int(Red(kept.At(kSide / 2, kSide / 2))), int(Red(facing)), 3) << "the sphere's front";
  EXPECT_EQ(kept.pixels, cut({0, -1, 0}, false).pixels);
  doSolidClipping = true;
}

// A hidden-line fill shows no colour and has no cap, as the software path draws it: through the cut the eye
// sees what lies inside the sphere, in front of its far half.
TEST_F(ClipPlanes, AHiddenLineFillOfACutSphereHasNoCapAndShowsWhatIsInside) {
  surface_type* sphere = Own(Sphere_b_rep(0, 360, -90, 90));
  object_attributes_type red = With(Flat({1, 0, 0})), green = With(Flat({0, 1, 0}));
  red.render_mode = hidden_line;
  clipping_plane_type plane{{{0, 6, 0}, {0, 1, 0}}, nullptr};
  doSolidClipping = true;
  clipping_planes_ptr = &plane;
  Draw(sphere, Scaled_at(6, 2), red);
  clipping_planes_ptr = nullptr;
  EXPECT_EQ(Look().At(kSide / 2, kSide / 2), 0u) << "neither fill nor cap shows";
  clipping_planes_ptr = &plane;
  Clear();
  Draw(sphere, Scaled_at(6, 2), red);
  clipping_planes_ptr = nullptr;
  Draw(Square(), Facing(7, 0.5f), green);
  EXPECT_GT(Green(Centre()), 200u) << "a square inside, between the cut and the far half";
}

TEST_F(ClipPlanes, NoCapIsDrawnWhenTheEyeIsOnTheKeptSide) {
  auto cap_at_centre = [&](const clipping_plane_type& plane) {
    Clear();
    glDisable(GL_STENCIL_TEST);
    Set_gl_depth_test(false);
    Set_gl_texturing(false);
    Set_gl_lighting(false);
    glColor3f(1, 1, 1);
    DrawClipPlane(&plane);
    Set_gl_lighting(true);
    return Centre();
  };
  EXPECT_EQ(cap_at_centre({{{0, 6, 0}, {0, -1, 0}}, nullptr}), 0u) << "n·q < 0";
  EXPECT_EQ(cap_at_centre({{{0, 6, 0}, {0, 1, 0}}, nullptr}), 0xffffffu) << "the whole section of the frustum";
}

// More planes than OpenGL has: OpenGL's clip planes take the first ones of the list, and the planes past them
// come back for the vertex arrays, which cut a square's faces and edges by them.
TEST_F(ClipPlanes, ThePlanesPastOpenGlsOwnCutTheArrays) {
  GLint count = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &count);
  ASSERT_GE(count, 6);
  // count planes that keep x <= 10, then two past them: x >= 0 (the left half goes) and z <= 0 (the top half).
  std::vector<clipping_plane_type> planes(size_t(count) + 2, {{{10, 6, 0}, {-1, 0, 0}}, nullptr});
  planes[size_t(count)].plane = {{0, 6, 0}, {1, 0, 0}};
  planes[size_t(count) + 1].plane = {{0, 6, 0}, {0, 0, -1}};
  for (size_t k = 0; k + 1 < planes.size(); k++) planes[k].next = &planes[k + 1];
  EXPECT_EQ(addClipPlane(planes.data()), &planes[size_t(count)]);
  for (GLint k = 0; k < count; k++) EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0 + GLenum(k))) << k;
  disableClipPlanes();
  for (GLint k = 0; k < count; k++) EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + GLenum(k))) << k;
  EXPECT_EQ(addClipPlane(planes.data() + 2), nullptr) << "count planes fit";
  disableClipPlanes();
  EXPECT_EQ(addClipPlane(nullptr), nullptr);
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));

  // Only the square's lower right quarter is left, lit or as its edges.
  Distant_lights({{0, -1, 0}});
  object_attributes_type white = With(Diffuse({1, 1, 1}));
  Set_color_attributes(&white, {1, 1, 1});
  surface_type* square = Square();
  auto lit_quarters = [](const picture_type& p) {
    int in_quarter = 0, elsewhere = 0;
    for (int32_t v = 0; v < kSide; v++)
      for (int32_t h = 0; h < kSide; h++)
        if (Red(p.At(h, v)) > 100) (h >= kSide / 2 - 1 && v >= kSide / 2 - 1 ? in_quarter : elsewhere)++;
    return std::pair{in_quarter, elsewhere};
  };
  clipping_planes_ptr = planes.data();
  Clear();
  Draw(square, Facing(6, 1), white);
  auto [faces, faces_elsewhere] = lit_quarters(Look());
  Clear();
  DrawEdges(Placed(square, Facing(6, 1)), stack_, white, all_orientations);
  auto [edges, edges_elsewhere] = lit_quarters(Look());
  clipping_planes_ptr = nullptr;
  EXPECT_GT(faces, 12);
  EXPECT_EQ(faces_elsewhere, 0);
  EXPECT_GT(edges, 4);
  EXPECT_EQ(edges_elsewhere, 0);
}

}  // namespace
