// CMesh: rounding, filtering and winding of added triangles, and their welding into vertices, edges, triangles.
#include "modeller/cmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The tests feed small hand-made triangles and points to CMesh and check each stage of its work.
// AddTriangle rounds, filters and orients triangles into the raw list, and CookMesh then removes
// duplicates and welds the rest into numbered points, signed edges and triangles, which DumpMesh
// writes out. Cooking has to come between adding and reading the welded arrays or dumping. Point
// builds corners with equal default texture and normal, so position alone decides what welds
// unless a test passes other attributes. Other tests call the rounding, edge and point routines
// directly, without cooking.
_POINT Point(double x, double y, double z, double tu = 0.0, double tv = 0.0, double nz = 1.0) {
  _POINT p = {};
  p.position[0] = x, p.position[1] = y, p.position[2] = z;
  p.texture[0] = tu, p.texture[1] = tv;
  p.normal[2] = nz;
  return p;
}

// A reference normal: its direction in the position slots.
_POINT Normal(double x, double y, double z) { return Point(x, y, z); }

// EXPECT_DOUBLE_EQ allows a few units in the last place, so rounding inside the mesh may leave
// tiny errors without failing the test.
void Expect_position(const _POINT& p, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(p.position[0], x);
  EXPECT_DOUBLE_EQ(p.position[1], y);
  EXPECT_DOUBLE_EQ(p.position[2], z);
}

// The unit square as two triangles, wound about +z.
void Add_square(CMesh* mesh) {
  // Both triangles contain the diagonal from (0, 0, 0) to (1, 1, 0), so the welded square has 4
  // points and 5 edges instead of 6 and 6.
  mesh->AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Normal(0, 0, 1));
  mesh->AddTriangle(Point(0, 0, 0), Point(1, 1, 0), Point(0, 1, 0), Normal(0, 0, 1));
}

TEST(CMeshPrecision, TruncatesToSignificantDigits) {
  const struct {
    int digits;
    double value, expected;
  } cases[] = {
      {4, 1.23456, 1.234},       {4, -1.23456, -1.234},   {4, 0.0, 0.0},          {1, 1.9, 1.0},
      {1, 23.7, 20.0},           {1, -0.0456, -0.04},     {12, 1.234567890123456, 1.23456789012},
      {12, 987654.3210987654, 987654.321098},             {15, -3.14159265358979, -3.14159265358979},
      {6, 1.0, 1.0},             {6, 0.3, 0.3},           {6, -250.0, -250.0},    {9, 0.7, 0.7},
  };
  for (const auto& c : cases) {
    CMesh mesh(c.digits, false, false, false, false);
    // The tolerance grows with the expected value, and the added 1 keeps it above zero when 0 is
    // expected. For 1.23456789012 it is about 2.2e-12, less than the 3.5e-12 that truncation
    // removes, so an untruncated value would fail.
    EXPECT_NEAR(mesh.RestrictPrecision(c.value, mesh.precision), c.expected, 1e-12 * (1 + std::fabs(c.expected)))
        << c.digits << " digits of " << c.value;
  }
}

// Seventeen significant digits already identify a double, so there is nothing to cut. With 400
// digits a scale of 10^400 would exceed the range of a double, and the value must still come back
// exactly, hence EXPECT_EQ.
TEST(CMeshPrecision, DigitsBeyondADoubleLeaveTheValueAlone) {
  for (int digits : {17, 20, 400}) {
    CMesh mesh(digits, false, false, false, false);
    EXPECT_EQ(mesh.RestrictPrecision(1.234567890123456, mesh.precision), 1.234567890123456) << digits;
    EXPECT_EQ(mesh.RestrictPrecision(-98765.4321, mesh.precision), -98765.4321) << digits;
  }
}

// The same corners are added twice with opposite references, so the second triangle must come out
// reversed. The references have length 2, so a unit vector isn't required.
TEST(CMeshAdd, WindingFollowsTheReferenceNormal) {
  CMesh mesh(6, false, false, false, false);
  mesh.AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Normal(0, 0, 2));
  mesh.AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Normal(0, 0, -2));
  ASSERT_EQ(mesh.rawCount, 2);
  // The greatest corner comes first, keeping the cyclic order, unless the reference turns the winding.
  Expect_position(mesh.rawTriangles[0].corners[0], 1, 1, 0);
  // Corners compare by x, then y: (1, 1, 0) beats (1, 0, 0) on y and leads, and (0, 0, 0) follows
  // it in the original cycle.
  Expect_position(mesh.rawTriangles[0].corners[1], 0, 0, 0);
  Expect_position(mesh.rawTriangles[0].corners[2], 1, 0, 0);
  Expect_position(mesh.rawTriangles[1].corners[0], 1, 1, 0);
  Expect_position(mesh.rawTriangles[1].corners[1], 1, 0, 0);
  Expect_position(mesh.rawTriangles[1].corners[2], 0, 0, 0);
  // Raw triangles are indexed from 0 in the order added, unlike welded points and edges, which
  // count from 1.
  EXPECT_EQ(mesh.rawTriangles[1].index, 1);
}

// The corner 0.999999 has only six digits and survives the rounding, so a distance test has to
// drop that triangle. 1.0000001 rounds to exactly 1 and coincides with its neighbour. The
// collinear corners are well apart but enclose no area.
TEST(CMeshAdd, DegenerateTrianglesDisappear) {
  const struct {
    const char* name;
    _POINT a, b, c;
    bool kept;
  } cases[] = {
      {"ordinary", Point(0, 0, 0), Point(1, 1, 0), Point(0.99, 1, 0), true},
      {"corners closer than half the precision", Point(0, 0, 0), Point(1, 1, 0), Point(0.999999, 1, 0), false},
      {"coincident corners", Point(0, 0, 0), Point(2, 0, 0), Point(2, 0, 0), false},
      {"collinear corners", Point(0, 0, 0), Point(1, 1, 1), Point(2, 2, 2), false},
      {"corners that round together", Point(0, 0, 0), Point(1, 1, 0), Point(1.0000001, 1, 0), false},
  };
  for (const auto& c : cases) {
    CMesh mesh(6, false, false, false, false);
    mesh.AddTriangle(c.a, c.b, c.c, Normal(0, 0, 1));
    EXPECT_EQ(mesh.rawCount, c.kept ? 1 : 0) << c.name;
  }
}

// Starting each raw triangle at its greatest corner gives the rotated copy the same corner
// sequence as the first, so the two compare equal.
TEST(CMeshCook, DuplicateTrianglesCollapse) {
  CMesh mesh(6, false, false, false, false);
  mesh.AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Normal(0, 0, 1));
  mesh.AddTriangle(Point(1, 0, 0), Point(1, 1, 0), Point(0, 0, 0), Normal(0, 0, 1));  // rotated
  mesh.AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Normal(0, 0, 1));  // again
  mesh.AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 2, 0), Normal(0, 0, 1));  // another
  mesh.CookMesh();
  // Cooking shrinks the raw list itself, from four entries to two. The survivors share the edge
  // from (0, 0, 0) to (1, 0, 0), which leaves 3 + 3 - 1 = 5 edges.
  EXPECT_EQ(mesh.rawCount, 2);
  EXPECT_EQ(mesh.triangleCount, 2);
  EXPECT_EQ(mesh.pointCount, 4);
  EXPECT_EQ(mesh.edgeCount, 5);
}

// Points are numbered in the order the corners were passed in, not in the raw order that starts at
// the greatest corner. The second triangle adds just (0, 1, 0), as number 4.
TEST(CMeshCook, NumbersVerticesEdgesAndTrianglesInInsertionOrder) {
  CMesh mesh(6, false, false, false, false);
  Add_square(&mesh);
  mesh.CookMesh();
  ASSERT_EQ(mesh.pointCount, 4);
  Expect_position(mesh.points[0], 0, 0, 0);
  Expect_position(mesh.points[1], 1, 0, 0);
  Expect_position(mesh.points[2], 1, 1, 0);
  Expect_position(mesh.points[3], 0, 1, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.points[k].index, k + 1);
  // Each edge is stored once, higher point number first, whichever way a triangle runs along it.
  const int32_t edges[5][2] = {{2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 3}};
  ASSERT_EQ(mesh.edgeCount, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(mesh.edges[k].high, edges[k][0]) << "edge " << k + 1;
    EXPECT_EQ(mesh.edges[k].low, edges[k][1]) << "edge " << k + 1;
    EXPECT_EQ(mesh.edges[k].number, k + 1);
  }
  // A positive number runs the edge from high to low and a negative one from low to high. So {2,
  // -1, -3} goes 3 to 1, 1 to 2, 2 to 3, and {4, -2, -5} goes 4 to 1, 1 to 3, 3 to 4.
  const int32_t triangles[2][3] = {{2, -1, -3}, {4, -2, -5}};
  ASSERT_EQ(mesh.triangleCount, 2);
  for (int t = 0; t < 2; ++t)
    for (int e = 0; e < 3; ++e) EXPECT_EQ(mesh.triangles[t].edgeNumbers[e], triangles[t][e]) << t << " " << e;
  // The shared diagonal (edge 2) runs one way in each triangle; vertices start at the highest number.
  EXPECT_EQ(mesh.GetPoint(2), 3);
  // GetPoint returns the point where a signed edge starts: the high end for a positive number, the
  // low end for a negative one.
  EXPECT_EQ(mesh.GetPoint(-1), 1);
  EXPECT_EQ(mesh.GetPoint(-3), 2);
  EXPECT_EQ(mesh.GetPoint(4), 4);
  EXPECT_EQ(mesh.GetPoint(-5), 3);
}

// The two triangles share two positions, one differing in texture and the other in normal. With
// both attributes compared, all 6 corners stay separate; ignoring one attribute merges one pair,
// giving 5, and ignoring both gives 4.
TEST(CMeshCook, AttributesKeepVerticesApartUnlessIgnored) {
  const struct {
    bool ignoreTextures, ignoreNormals;
    int32_t points;
  } cases[] = {{false, false, 6}, {true, false, 5}, {false, true, 5}, {true, true, 4}};
  for (const auto& c : cases) {
    CMesh mesh(6, c.ignoreTextures, c.ignoreNormals, false, false);
    mesh.AddTriangle(Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Normal(0, 0, 1));
    // The same square's other half with another texture at (0, 0) and another normal at (1, 1).
    mesh.AddTriangle(Point(0, 0, 0, 0.5), Point(1, 1, 0, 0, 0, 0.8), Point(0, 1, 0), Normal(0, 0, 1));
    mesh.CookMesh();
    EXPECT_EQ(mesh.pointCount, c.points) << c.ignoreTextures << c.ignoreNormals;
    EXPECT_EQ(mesh.triangleCount, 2);
  }
}

// Numbers start at 1 because the sign carries the direction and zero has none. Asking for (1, 2)
// and then (2, 1) finds the same edge with opposite signs, and edgeCount grows only for a new
// pair.
TEST(CMeshWeld, EdgesAreSignedByDirection) {
  CMesh mesh(6, false, false, false, false);
  EXPECT_EQ(mesh.AddEdgeToMesh(1, 2), -1);
  EXPECT_EQ(mesh.AddEdgeToMesh(2, 1), 1);
  EXPECT_EQ(mesh.AddEdgeToMesh(3, 2), 2);
  EXPECT_EQ(mesh.AddEdgeToMesh(1, 3), -3);
  EXPECT_EQ(mesh.AddEdgeToMesh(2, 3), -2);
  EXPECT_EQ(mesh.edgeCount, 3);
}

// At six digits, 1.000001 is close enough to 1 to return the existing number, while 1.0001 becomes
// a new point. The match is found although (0, 2, 3) was added in between.
TEST(CMeshWeld, NearlyEqualPointsWeld) {
  CMesh mesh(6, false, false, false, false);
  EXPECT_EQ(mesh.AddPointToMesh(Point(1, 2, 3)), 1);
  EXPECT_EQ(mesh.AddPointToMesh(Point(0, 2, 3)), 2);
  EXPECT_EQ(mesh.AddPointToMesh(Point(1.000001, 2, 3)), 1);
  EXPECT_EQ(mesh.AddPointToMesh(Point(1.0001, 2, 3)), 3);
  EXPECT_EQ(mesh.pointCount, 3);
}

// Vertices and triangles are written as differences from the entry before. Point 3 at (1, 1, 0)
// follows (1, 0, 0) and prints as 0 1 0; triangle 4 1 3 follows 3 1 2 and prints as 1 0 1. Normals
// are written in full, so each line repeats 0 0 1.
TEST(CMeshDump, WritesTheWeldedMesh) {
  CMesh mesh(4, false, false, true, false);
  EXPECT_FALSE(mesh.DumpMesh(stdout, "", false, false)) << "nothing to write before welding";
  Add_square(&mesh);
  mesh.CookMesh();
  char* text = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&text, &size);
  EXPECT_TRUE(mesh.DumpMesh(file, "  ", true, false));
  // The stream's text and size can be relied on only after a flush or close, so the file is closed
  // before they are read.
  std::fclose(file);
  const std::string expected =
      "  translated_triangle_mesh\n  4 // vertices\n  5 // edges\n  2 // triangles\n  [\n"
      "  < 0 0 0 > // 1\n  < 1 0 0 > // 2\n  < 0 1 0 > // 3\n  < -1 0 0 > // 4\n  ]\n  [\n"
      "  < 3 1 2 > // 1\n  < 1 0 1 > // 2\n  ] with\n"
      "  textures = [\n  < 0 0 0 > // 1\n  < 0 0 0 > // 2\n  < 0 0 0 > // 3\n  < 0 0 0 > // 4\n  ];\n"
      "  normals = [\n  < 0 0 1 > // 1\n  < 0 0 1 > // 2\n  < 0 0 1 > // 3\n  < 0 0 1 > // 4\n  ];\n"
      "  reverse_winding is true;\n  closed is false;\n  smoothing is true;\n  mending is false;\n";
  EXPECT_EQ(std::string(text, size), expected);
  // The buffer from open_memstream belongs to the caller and outlives the stream, so it is freed
  // here.
  free(text);
}

}  // namespace
