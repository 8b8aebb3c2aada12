// CMesh::ApplyMapping: planar, cylindrical, spherical and box mappings, and the seam repair.
#include <gtest/gtest.h>

#include <cmath>

#include "modeller/cmesh.h"

namespace {

constexpr double kTurn = 6.283185307179586;

_POINT Point(double x, double y, double z, double nx = 0, double ny = 0, double nz = 1) {
  _POINT p = {};
  p.position[0] = x, p.position[1] = y, p.position[2] = z;
  p.texture[0] = 0.25, p.texture[1] = 0.75, p.texture[2] = 0.5;  // as a tessellator might have set them
  p.normal[0] = nx, p.normal[1] = ny, p.normal[2] = nz;
  return p;
}

_POINT Normal(double x, double y, double z) { return Point(x, y, z); }

// The texture coordinate of the raw corner at the given position (exactly), or NaN when none is there.
std::pair<double, double> Texture_at(const CMesh& mesh, double x, double y, double z) {
  for (int32_t t = 0; t < mesh.rawCount; ++t)
    for (const _POINT& p : mesh.rawTriangles[t].corners)
      if (p.position[0] == x && p.position[1] == y && p.position[2] == z) return {p.texture[0], p.texture[1]};
  return {NAN, NAN};
}

// The unit square in a coordinate plane: the two other axes run 0..1, the plane's axis stays at 0.
void Add_square(CMesh* mesh, int axis) {
  auto at = [axis](double a, double b) {
    double c[3] = {0, 0, 0};
    c[(axis + 1) % 3] = a, c[(axis + 2) % 3] = b;
    return Point(c[0], c[1], c[2]);
  };
  double n[3] = {0, 0, 0};
  n[axis] = 1;
  mesh->AddTriangle(at(0, 0), at(1, 0), at(1, 1), Normal(n[0], n[1], n[2]));
  mesh->AddTriangle(at(0, 0), at(1, 1), at(0, 1), Normal(n[0], n[1], n[2]));
}

TEST(TextureMapping, PlanarKindsProjectAlongTheirAxis) {
  const struct {
    int32_t kind;
    int axis;                  // the plane of the square
    double corner[3];          // a corner of the square
    double u, v;               // its texture coordinate
  } cases[] = {
      {kMappingPlanarZ, 2, {0, 0, 0}, 0, 0}, {kMappingPlanarZ, 2, {1, 0, 0}, 1, 0},
      {kMappingPlanarZ, 2, {0, 1, 0}, 0, 1}, {kMappingPlanarZ, 2, {1, 1, 0}, 1, 1},
      {kMappingPlanarX, 0, {0, 1, 0}, 1, 0}, {kMappingPlanarX, 0, {0, 0, 1}, 0, 1},
      {kMappingPlanarY, 1, {1, 0, 0}, 1, 0}, {kMappingPlanarY, 1, {0, 0, 1}, 0, 1},
  };
  for (const auto& c : cases) {
    CMesh mesh(6, false, false, false, false);
    Add_square(&mesh, c.axis);
    float high[3] = {1, 1, 1};
    high[c.axis] = 0;  // a box of no extent along the square's own axis
    mesh.ApplyMapping(c.kind, 0, 0, 0, high[0], high[1], high[2]);
    auto [u, v] = Texture_at(mesh, c.corner[0], c.corner[1], c.corner[2]);
    EXPECT_DOUBLE_EQ(u, c.u) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(v, c.v) << "kind " << c.kind;
    EXPECT_EQ(mesh.rawTriangles[0].corners[0].texture[2], 0.0);
  }
}

TEST(TextureMapping, ZeroExtentBoxGivesFiniteCoordinates) {
  for (int32_t kind = kMappingPlanarX; kind <= kMappingBox; ++kind) {
    CMesh mesh(6, false, false, false, false);
    Add_square(&mesh, 2);
    mesh.ApplyMapping(kind, 0, 0, 0, 1, 1, 0);
    for (int32_t t = 0; t < mesh.rawCount; ++t)
      for (const _POINT& p : mesh.rawTriangles[t].corners)
        EXPECT_TRUE(std::isfinite(p.texture[0]) && std::isfinite(p.texture[1])) << "kind " << kind;
  }
  CMesh mesh(6, false, false, false, false);
  Add_square(&mesh, 2);
  mesh.ApplyMapping(kMappingPlanarX, 0, 0, 0, 1, 1, 0);
  EXPECT_DOUBLE_EQ(Texture_at(mesh, 0, 1, 0).second, 0.5) << "no extent puts points in the middle";
}

// Boxes an applet may give with corners that are not finite: every kind still gives finite coordinates, and
// the axes that are finite keep their projection.
TEST(TextureMapping, BoxesThatAreNotFiniteGiveFiniteCoordinates) {
  const float inf = INFINITY;
  const struct {
    const char* name;
    float low[3], high[3];
  } boxes[] = {
      {"NaN low", {NAN, 0, NAN}, {1, 1, 1}},
      {"NaN high", {0, 0, 0}, {NAN, 1, NAN}},
      {"infinite both ways", {-inf, 0, -inf}, {inf, 1, inf}},
      {"infinite high", {0, 0, 0}, {inf, 1, inf}},
  };
  for (const auto& b : boxes)
    for (int32_t kind = kMappingPlanarX; kind <= kMappingBox; ++kind) {
      CMesh mesh(6, false, false, false, false);
      Add_square(&mesh, 2);
      mesh.ApplyMapping(kind, b.low[0], b.low[1], b.low[2], b.high[0], b.high[1], b.high[2]);
      for (int32_t t = 0; t < mesh.rawCount; ++t)
        for (const _POINT& p : mesh.rawTriangles[t].corners)
          EXPECT_TRUE(std::isfinite(p.texture[0]) && std::isfinite(p.texture[1])) << b.name << ", kind " << kind;
      if (kind == kMappingPlanarZ) {
        EXPECT_DOUBLE_EQ(Texture_at(mesh, 1, 1, 0).second, 1.0) << b.name;
      }
    }
}

TEST(TextureMapping, OtherKindsLeaveCoordinatesAlone) {
  for (int32_t kind : {0, 2, 3, 14, -1}) {
    CMesh mesh(6, false, false, false, false);
    Add_square(&mesh, 2);
    mesh.ApplyMapping(kind, 0, 0, 0, 1, 1, 1);
    auto [u, v] = Texture_at(mesh, 1, 1, 0);
    EXPECT_DOUBLE_EQ(u, 0.25) << kind;
    EXPECT_DOUBLE_EQ(v, 0.75) << kind;
  }
}

// A small triangle at angle fractions (first, second) about the z axis of the box (−1, −1, 0)..(1, 1, 1),
// on the unit circle, between heights 0 and 1.
void Add_wedge(CMesh* mesh, double first, double second) {
  auto at = [](double fraction, double z) { return Point(std::cos(kTurn * fraction), std::sin(kTurn * fraction), z); };
  mesh->AddTriangle(at(first, 0), at(second, 0), at(second, 1), Normal(1, 0, 0));
}

TEST(TextureMapping, WrapsGiveTheAngleAsAFractionOfATurn) {
  const struct {
    int32_t kind;
    double position[3];  // a corner in the box (−1, −1, −1)..(1, 1, 1)
    double u, v;
  } cases[] = {
      {kMappingCylindricalZ, {0, 1, 0.5}, 0.25, 0.75},   // x = 0, y = 1: a quarter turn; z = 0.5
      {kMappingCylindricalZ, {-1, 0, -1}, 0.5, 0.0},     // b = 0 with a < 0: half a turn
      {kMappingCylindricalX, {0.5, 0, 1}, 0.25, 0.75},   // y = 0, z = 1
      {kMappingCylindricalY, {0, -0.5, 1}, 0.75, 0.25},  // 1 − angle(x, z)
      {kMappingSphericalZ, {0, 0.5, 0}, 0.25, 0.5},      // the equator
      {kMappingSphericalX, {1, 0, 0.6}, 0.25, 1.0},      // the pole: v = 1
      {kMappingSphericalY, {0, -1, 0.5}, 0.75, 0.0},     // the other pole: v = 0
  };
  for (const auto& c : cases) {
    CMesh mesh(9, false, false, false, false);
    const double* p = c.position;
    // The corner with two neighbours a little way round, all off the axis.
    _POINT a = Point(p[0], p[1], p[2]);
    _POINT b = Point(p[0] + 0.01, p[1] + 0.02, p[2] + 0.015), d = Point(p[0] + 0.02, p[1] - 0.01, p[2] + 0.01);
    mesh.AddTriangle(a, b, d, Normal(1, 1, 1));
    mesh.ApplyMapping(c.kind, -1, -1, -1, 1, 1, 1);
    ASSERT_EQ(mesh.rawCount, 1);
    auto [u, v] = Texture_at(mesh, p[0], p[1], p[2]);
    EXPECT_NEAR(u, c.u, 1e-8) << "kind " << c.kind;
    EXPECT_NEAR(v, c.v, 1e-8) << "kind " << c.kind;
  }
}

TEST(TextureMapping, CornerOnTheAxisTakesItsTrianglesDirection) {
  CMesh mesh(9, false, false, false, false);
  auto rim = [](double fraction) { return Point(std::cos(kTurn * fraction), std::sin(kTurn * fraction), 0); };
  mesh.AddTriangle(Point(0, 0, 1), rim(0.2), rim(0.3), Normal(0, 0, 1));
  mesh.ApplyMapping(kMappingCylindricalZ, -1, -1, 0, 1, 1, 1);
  EXPECT_NEAR(Texture_at(mesh, 0, 0, 1).first, 0.25, 1e-9);
}

TEST(TextureMapping, TrianglesAcrossTheSeamAreSplit) {
  CMesh mesh(9, false, false, false, false);
  Add_wedge(&mesh, 0.95, 0.05);
  mesh.ApplyMapping(kMappingCylindricalZ, -1, -1, 0, 1, 1, 1);
  EXPECT_EQ(mesh.rawCount, 3);
  for (int32_t t = 0; t < mesh.rawCount; ++t) {
    const _POINT* c = mesh.rawTriangles[t].corners;
    for (int k = 0; k < 3; ++k)
      EXPECT_LT(std::fabs(c[k].texture[0] - c[(k + 1) % 3].texture[0]), 0.5) << "triangle " << t;
  }
}

TEST(TextureMapping, ACylinderKeepsNoTriangleAcrossTheSeam) {
  CMesh mesh(9, false, false, false, false);
  const int sides = 12;
  auto at = [](double fraction, double z) {
    double angle = kTurn * fraction;
    return Point(std::cos(angle), std::sin(angle), z, std::cos(angle), std::sin(angle), 0);
  };
  for (int k = 0; k < sides; ++k) {
    double a = (k + 0.5) / sides, b = (k + 1.5) / sides;  // the seam falls inside a side
    mesh.AddTriangle(at(a, 0), at(b, 0), at(b, 1), Normal(std::cos(kTurn * a), std::sin(kTurn * a), 0));
    mesh.AddTriangle(at(a, 0), at(b, 1), at(a, 1), Normal(std::cos(kTurn * a), std::sin(kTurn * a), 0));
  }
  mesh.ApplyMapping(kMappingCylindricalZ, -1, -1, 0, 1, 1, 1);
  EXPECT_GT(mesh.rawCount, 2 * sides);
  for (int32_t t = 0; t < mesh.rawCount; ++t) {
    const _POINT* c = mesh.rawTriangles[t].corners;
    for (int k = 0; k < 3; ++k)
      EXPECT_LT(std::fabs(c[k].texture[0] - c[(k + 1) % 3].texture[0]), 0.5) << "triangle " << t;
  }
}

TEST(TextureMapping, BoxProjectsEachFaceAlongItsAxis) {
  const struct {
    double a[3], b[3], c[3];  // a face triangle of the box (0, 0, 0)..(1, 2, 4)
    double normal[3];
    double u, v;              // the texture coordinate of corner a
  } cases[] = {
      {{0.25, 0.5, 4}, {1, 0.5, 4}, {0.25, 2, 4}, {0, 0, 1}, 0.75, 0.25},   // z face: u = 1 − X̂, v = Ŷ
      {{0.25, 0.5, 0}, {0.25, 2, 0}, {1, 0.5, 0}, {0, 0, -1}, 0.25, 0.25},  // mirrored
      {{0.25, 2, 1}, {1, 2, 1}, {0.25, 2, 3}, {0, 1, 0}, 0.25, 0.25},       // y face: u = X̂, v = Ẑ
      {{0.25, 0, 1}, {0.25, 0, 3}, {1, 0, 1}, {0, -1, 0}, 0.75, 0.25},      // mirrored
      {{1, 0.5, 1}, {1, 1.5, 1}, {1, 0.5, 3}, {1, 0, 0}, 0.75, 0.25},       // x face: u = 1 − Ŷ, v = Ẑ
      {{0, 0.5, 1}, {0, 0.5, 3}, {0, 1.5, 1}, {-1, 0, 0}, 0.25, 0.25},      // mirrored
  };
  for (const auto& c : cases) {
    CMesh mesh(9, false, false, false, false);
    const double* n = c.normal;
    mesh.AddTriangle(Point(c.a[0], c.a[1], c.a[2], n[0], n[1], n[2]), Point(c.b[0], c.b[1], c.b[2], n[0], n[1], n[2]),
                     Point(c.c[0], c.c[1], c.c[2], n[0], n[1], n[2]), Normal(n[0], n[1], n[2]));
    mesh.ApplyMapping(kMappingBox, 0, 0, 0, 1, 2, 4);
    auto [u, v] = Texture_at(mesh, c.a[0], c.a[1], c.a[2]);
    EXPECT_DOUBLE_EQ(u, c.u) << "normal " << n[0] << " " << n[1] << " " << n[2];
    EXPECT_DOUBLE_EQ(v, c.v) << "normal " << n[0] << " " << n[1] << " " << n[2];
  }
}

}  // namespace
