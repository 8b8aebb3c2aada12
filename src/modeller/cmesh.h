// CMesh: a triangle soup rounded to significant digits and welded into numbered vertices, edges and triangles.
//
// Triangles arrive as three separate corners (AddTriangle): rounded, filtered for degenerate ones and wound to
// agree with a reference normal. CookMesh sorts them, drops duplicates and welds them: vertices numbered from 1,
// edges from 1 between two vertices, and triangles as three signed edge numbers (+k runs edge k from high to
// low, −k from low to high). While welding, points stay sorted by PointCompare and edges by (high, low); each
// records the order of first insertion in index or number. After CookMesh both are in that order.
#pragma once

#include <cstdint>
#include <cstdio>

// A corner of a triangle, or a welded vertex.
struct _POINT {
  double position[3];  // x, y, z
  double texture[3];   // texture coordinate; the third component is 0 in this system's mappings
  double normal[3];    // vertex normal
  int32_t index;       // 1-based vertex number once welded; 0 in a raw triangle
};

// An edge between two welded vertices.
struct _EDGE {
  int32_t high;    // the larger vertex index
  int32_t low;     // the smaller vertex index
  int32_t number;  // 1-based edge number
};

// A welded triangle.
struct _TRIANGLE {
  int32_t edgeNumbers[3];  // signed edge numbers; the vertices are the edges' start vertices
};

// A triangle added and not yet welded.
struct _RAWTRIANGLE {
  _POINT corners[3];  // the rounded corners
  int32_t index;      // 0-based insertion number
};

// The texture modes of the NURBS meshes and the mapping kinds of ApplyMapping.
enum MappingKind : int32_t {
  kMappingPerPatch = 2,         // every grid cell and flat piece maps the whole texture (tessellator only)
  kMappingObject = 3,           // the texture coordinate is the position (tessellator only)
  kMappingPlanarX = 4,          // planar along x: (y, z) in the box
  kMappingPlanarY = 5,          // planar along y: (x, z) in the box
  kMappingPlanarZ = 6,          // planar along z: (x, y) in the box
  kMappingCylindricalX = 7,     // cylindrical about the box's x axis
  kMappingCylindricalY = 8,     // cylindrical about the box's y axis
  kMappingCylindricalZ = 9,     // cylindrical about the box's z axis
  kMappingSphericalX = 10,      // spherical about the box's x axis
  kMappingSphericalY = 11,      // spherical about the box's y axis
  kMappingSphericalZ = 12,      // spherical about the box's z axis
  kMappingBox = 13,             // planar along each face's dominant axis
};

class CMesh {
 public:
  // An empty mesh; precision = 10^(1 − significantDigits).
  CMesh(int32_t significantDigits, bool ignoreTextures, bool ignoreNormals, bool smoothing, bool mending);
  ~CMesh();
  CMesh(const CMesh&) = delete;
  CMesh& operator=(const CMesh&) = delete;

  // Adds one raw triangle; reference's position slots hold the normal its winding must agree with.
  void AddTriangle(const _POINT& a, const _POINT& b, const _POINT& c, const _POINT& reference);
  // Welds the raw triangles into points, edges and triangles; meant to run once.
  void CookMesh();
  // Recomputes the texture coordinates of every raw triangle for a mapping kind 4 to 13 and a box.
  void ApplyMapping(int32_t kind, float minX, float minY, float minZ, float maxX, float maxY, float maxZ);

  // value truncated to the significant digits of step (step = precision keeps the mesh's digits).
  double RestrictPrecision(double value, double step) const;
  // Whether the positions of a and b are equal within a relative tolerance.
  bool PointEqual(const _POINT& a, const _POINT& b, double tolerance) const;
  // Whether positions and, unless ignored, texture coordinates and normals are equal within tolerance.
  bool PointEqualAttributes(const _POINT& a, const _POINT& b, double tolerance) const;
  // −1, 0 or 1 over position, texture and normal, in this order.
  int PointCompare(const _POINT& a, const _POINT& b) const;
  // −1, 0 or 1 over corner 0, then 1, then 2.
  int CompareRawTriangles(const _RAWTRIANGLE& a, const _RAWTRIANGLE& b) const;
  // The index of the welded vertex for p, inserting it when new.
  int32_t AddPointToMesh(const _POINT& p);
  // The signed number of the edge between two vertex indices, inserting it when new.
  int32_t AddEdgeToMesh(int32_t from, int32_t to);
  // Appends a welded triangle.
  void AddTriangleToMesh(int32_t e0, int32_t e1, int32_t e2);
  // Sorts the raw triangles by CompareRawTriangles.
  void SortRawTriangles();
  // Puts the points in index order.
  void SortPointsByIndex();
  // Puts the edges in number order.
  void SortEdgesByIndex();
  // The vertex where a signed edge starts (after CookMesh).
  int32_t GetPoint(int32_t signedEdge) const;
  // Writes the welded mesh as text, each line after prefix; false when there are no triangles.
  bool DumpMesh(FILE* file, const char* prefix, bool reverseWinding, bool closed) const;

  _POINT* points = nullptr;              // welded vertices
  int32_t pointCount = 0;                // vertices in points
  int32_t pointCapacity = 0;             // capacity of points
  _EDGE* edges = nullptr;                // edges
  int32_t edgeCount = 0;                 // edges in edges
  int32_t edgeCapacity = 0;              // capacity of edges
  _TRIANGLE* triangles = nullptr;        // welded triangles
  int32_t triangleCount = 0;             // triangles in triangles
  int32_t triangleCapacity = 0;          // capacity of triangles
  _RAWTRIANGLE* rawTriangles = nullptr;  // triangles added and not yet welded
  int32_t rawCount = 0;                  // raw triangles
  int32_t rawCapacity = 0;               // capacity of rawTriangles
  double precision = 0.0;                // 10^(1 − significant digits)
  bool ignoreTextures = false;           // welding disregards texture coordinates
  bool ignoreNormals = false;            // welding disregards normals
  bool smoothing = false;                // recorded and dumped; not used by welding
  bool mending = false;                  // recorded and dumped; not used by welding
};
