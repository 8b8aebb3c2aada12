// The per-surface vertex and index arrays of the OpenGL vertex-array renderer, the small vector their
// accessors exchange, and the filling of both caches from a surface's topology and geometry.
//
// Both records live inside every surface_type; the modeller only puts them into their empty states and
// releases them. The renderer fills them when it first draws the surface.
#pragma once

#include <cstdint>

#include "foundation/transform.h"

struct surface_type;
struct topology_type;
struct geometry_type;

// Four floats; only x, y and z take part in any computation. New vectors have w 0; the compound
// assignments keep w.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  Vector4() = default;
  Vector4(float x, float y, float z) : x(x), y(y), z(z) {}
  explicit Vector4(const float* p) : x(p[0]), y(p[1]), z(p[2]) {}

  float length() const;
  Vector4& operator*=(float s);
  Vector4& operator/=(float s);
  Vector4& operator+=(const Vector4& v);
  Vector4& operator-=(const Vector4& v);
  // Divides by the length when it is above 1e-6; otherwise leaves the vector as it is.
  Vector4& normalize();
};

float dot(const Vector4& a, const Vector4& b);
Vector4 operator-(const Vector4& a);
Vector4 operator+(const Vector4& a, const Vector4& b);
Vector4 operator-(const Vector4& a, const Vector4& b);
Vector4 operator*(float s, const Vector4& a);
Vector4 operator*(const Vector4& a, float s);
Vector4 operator/(const Vector4& a, float s);
Vector4 cross(const Vector4& a, const Vector4& b);
// Writes a × b into out's x, y and z.
void cross(Vector4& out, const Vector4& a, const Vector4& b);
// a projected on b; a zero b gives non-numbers.
Vector4 Proj(const Vector4& a, const Vector4& b);

// One position, normal, texture and back texture coordinate per b-rep vertex, in vertex-id order.
struct geometryArray {
  int32_t count = -1;              // vertices held; -1 when the cache is empty
  float* vertices = nullptr;       // x, y, z per vertex
  float* normals = nullptr;        // x, y, z per vertex
  float* textures = nullptr;       // u, v per vertex
  float* back_textures = nullptr;  // u, v per vertex
  bool filled = false;             // the arrays hold the surface's data

  geometryArray() = default;
  // Count n and four uncleared arrays of n entries; not filled.
  explicit geometryArray(int n);

  // Sets the empty state (count -1, no arrays, not filled); allocates nothing.
  geometryArray& InitGeometryArray();
  // Deletes whichever arrays exist and sets the empty state; safe on an empty record.
  void FreeGeometryArray();
  // Deletes whichever arrays exist and nulls them, keeping count and filled flag.
  void FreeGeoArrays();

  // Entry i (0..count-1, unchecked); textures as (u, v, 0).
  Vector4 GetVertex(int i) const { return Vector4(vertices + 3 * i); }
  Vector4 GetNormal(int i) const { return Vector4(normals + 3 * i); }
  Vector4 GetTexture(int i) const { return {textures[2 * i], textures[2 * i + 1], 0}; }
  Vector4 GetBackTexture(int i) const { return {back_textures[2 * i], back_textures[2 * i + 1], 0}; }
  void SetVertex(int i, const Vector4& v);
  void SetNormal(int i, const Vector4& v);
  void SetTexture(int i, const Vector4& v);
  void SetBackTexture(int i, const Vector4& v);

  float* GetAllVertices() const { return vertices; }
  float* GetAllNormals() const { return normals; }
  float* GetAllTextures() const { return textures; }
  float* GetAllBackTextures() const { return back_textures; }
  void PrintGeoArray() const {}
};

// Triangles, quads and edges as vertex ids into a geometryArray.
struct topologyArray {
  uint32_t* triangles = nullptr;  // three ids per triangle
  uint32_t* quads = nullptr;      // four ids per quad
  uint32_t* edges = nullptr;      // two ids per edge
  int32_t triangle_count = 0;     // triangles held
  int32_t quad_count = 0;         // quads held (always 0: faces become triangles)
  int32_t edge_count = 0;         // edges held, only for surfaces without faces
  bool filled = false;            // the arrays hold the surface's data
  float* face_normals = nullptr;  // x, y, z of each triangle's face normal
  bool reversed = false;          // the triangles turn clockwise about their face normals, taken together
  // The triangles' corners one after another, each with its face's normal: what face shading draws, since
  // flat OpenGL shading lights a whole triangle by one corner's normal. Built on the first such draw.
  geometryArray flat;
  uint32_t* flat_triangles = nullptr;  // 0, 1, 2, ... over flat's entries, for the indexed draw

  // Sets every field to zero; allocates nothing.
  topologyArray& InitTopologyArray();
  // Deletes whichever arrays exist and zeroes every field; safe to call repeatedly.
  void FreeTopologyArray();
  // Deletes whichever arrays exist and nulls them, keeping counts and filled flag.
  void FreeTopoArrays();
  void PrintTopoArray() const {}
};

// Completes the surface's normals and uv vectors once and fills whichever cache is not filled. trans, the
// instance's own transformation, steers only the triangulation's projection. An index outside the vertex
// list is internal error 10.
void FillSurfaceArrays(surface_type* surface, trans_type trans);

// The per-vertex arrays of a bound topology and geometry.
geometryArray GeometryToGeometryArray(topology_type* topology, geometry_type* geometry);

// The triangles of the topology's faces, with their face normals, or, for a surface without faces, its edges.
topologyArray TopologyToTopologyArray(topology_type* topology, geometry_type* geometry, trans_type trans);

// The corners of the triangles in turn (3 x triangle count entries), each from the vertex arrays but with
// its triangle's face normal; filled.
geometryArray FlatGeometryArray(const geometryArray& vertices, const topologyArray& triangles);
