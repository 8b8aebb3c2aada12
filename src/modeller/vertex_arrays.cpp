// The per-surface vertex and index arrays and their filling.
#include "modeller/vertex_arrays.h"

#include <cmath>

#include "modeller/array_triangulation.h"
#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/mesh_normals.h"
#include "modeller/topology.h"

// Small vector arithmetic comes first, then the flat float and index arrays that a surface's
// linked topology is copied into for drawing. FillSurfaceArrays drives the work: it binds the
// geometry, completes normals and uv vectors, copies the vertices, then triangulates the faces
// into indices and checks these against the vertex count. Index entries are vertex ids, so they
// are usable only while a vertex's id equals its position in the topology's list. The array
// records own raw memory but have no destructor, so copying one shares its arrays and releasing
// them takes an explicit Free call.
float Vector4::length() const { return std::sqrt(x * x + y * y + z * z); }

Vector4& Vector4::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

Vector4& Vector4::operator/=(float s) {
  x /= s;
  y /= s;
  z /= s;
  return *this;
}

Vector4& Vector4::operator+=(const Vector4& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

Vector4& Vector4::operator-=(const Vector4& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

Vector4& Vector4::normalize() {
  float l = length();
  // The threshold keeps a nearly zero vector from being blown up or turned into non-numbers; (3,
  // 4, 0) has length 5 and becomes (0.6, 0.8, 0).
  if (l > 1e-6f) *this /= l;
  return *this;
}

float dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z}; }
Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector4 operator*(float s, const Vector4& a) { return {s * a.x, s * a.y, s * a.z}; }
Vector4 operator*(const Vector4& a, float s) { return s * a; }
Vector4 operator/(const Vector4& a, float s) { return {a.x / s, a.y / s, a.z / s}; }

Vector4 cross(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - a.y * b.x};
}

void cross(Vector4& out, const Vector4& a, const Vector4& b) {
  // The product is finished in a temporary before out is written, so out may be the same object as
  // a or b.
  Vector4 c = cross(a, b);
  out.x = c.x;
  out.y = c.y;
  out.z = c.z;
}

// Scales b by the share of a that lies along it: (2, 3, 0) on (4, 0, 0) gives 8 / 16 = 0.5 and so
// (2, 0, 0).
Vector4 Proj(const Vector4& a, const Vector4& b) { return b * (dot(a, b) / dot(b, b)); }

// n is widened to size_t before the multiplication, so the element count is not computed in int.
geometryArray::geometryArray(int n)
    : count(n), vertices(new float[size_t(n) * 3]), normals(new float[size_t(n) * 3]),
      textures(new float[size_t(n) * 2]), back_textures(new float[size_t(n) * 2]) {}

// Overwrites the pointers without deleting what they refer to, so arrays still owned must be
// released first.
geometryArray& geometryArray::InitGeometryArray() {
  *this = geometryArray{};
  return *this;
}

void geometryArray::FreeGeometryArray() {
  // Has to precede the reset, which would otherwise lose the only pointers to the arrays.
  FreeGeoArrays();
  InitGeometryArray();
}

void geometryArray::FreeGeoArrays() {
  delete[] vertices;
  delete[] normals;
  delete[] textures;
  delete[] back_textures;
  // Nulling makes a repeated call harmless, since delete[] on null does nothing.
  vertices = normals = textures = back_textures = nullptr;
}

namespace {

void Store3(float* to, const Vector4& v) {
  to[0] = v.x;
  to[1] = v.y;
  to[2] = v.z;
}

void Store2(float* to, const Vector4& v) {
  to[0] = v.x;
  to[1] = v.y;
}

Vector4 From(const vector_type& v) { return {v.x, v.y, v.z}; }

// Twice the triangle's area along its normal, counter-clockwise.
vector_type Turn(const triangle* t) {
  vector_type a = t->vertices[0]->point->point_geometry->position;
  vector_type b = t->vertices[1]->point->point_geometry->position;
  vector_type c = t->vertices[2]->point->point_geometry->position;
  return Cross_product(b - a, c - a);
}

}  // namespace

void geometryArray::SetVertex(int i, const Vector4& v) { Store3(vertices + 3 * i, v); }
void geometryArray::SetNormal(int i, const Vector4& v) { Store3(normals + 3 * i, v); }
void geometryArray::SetTexture(int i, const Vector4& v) { Store2(textures + 2 * i, v); }
void geometryArray::SetBackTexture(int i, const Vector4& v) { Store2(back_textures + 2 * i, v); }

topologyArray& topologyArray::InitTopologyArray() {
  *this = topologyArray{};
  return *this;
}

void topologyArray::FreeTopologyArray() {
  FreeTopoArrays();
  InitTopologyArray();
}

void topologyArray::FreeTopoArrays() {
  delete[] quads;
  delete[] triangles;
  delete[] edges;
  delete[] face_normals;
  quads = triangles = edges = nullptr;
  delete[] flat_triangles;
  face_normals = nullptr;
  flat_triangles = nullptr;
  // The flat copy is derived from these triangles, so it goes with them, and its own filled flag
  // is cleared too.
  flat.FreeGeometryArray();
}

// Sized by the topology's vertex count, which the walk follows: builders that bind their geometry without
// counting it leave the geometry's count short.
geometryArray GeometryToGeometryArray(topology_type* topology, geometry_type*) {
  geometryArray array(topology->vertex_count);
  array.filled = true;
  vertex_type* vertex = topology->first_vertex;
  // Stops at whichever ends first, the allocated entries or the vertex list, so a longer list
  // cannot write past the arrays.
  for (int i = 0; i < array.count && vertex; i++, vertex = vertex->next) {
    const vertex_geometry_type* data = vertex->vertex_geometry;
    array.SetVertex(i, From(vertex->point->point_geometry->position));
    array.SetNormal(i, From(data->normal));
    array.SetTexture(i, From(data->texture));
    array.SetBackTexture(i, From(data->back_texture));
  }
  return array;
}

topologyArray TopologyToTopologyArray(topology_type* topology, geometry_type* geometry, trans_type trans) {
  topologyArray array;
  array.filled = true;
  quad* quads = nullptr;
  triangle* triangles = TriangulateTopologyWithQuads(topology, geometry, quads, trans);
  // The list is counted beforehand to size the arrays; triangle_count then serves as the write
  // position, so the third triangle, at count 2, fills indices 6 to 8.
  size_t triangle_count = size_t(GetNumTriangles(triangles));
  array.triangles = new uint32_t[triangle_count * 3];
  array.face_normals = new float[triangle_count * 3];
  double turning = 0;
  for (triangle* t = triangles; t; t = t->next, array.triangle_count++) {
    for (int k = 0; k < 3; k++) array.triangles[3 * array.triangle_count + k] = uint32_t(t->vertices[k]->id);
    const vector_type& normal = t->face->face_geometry->normal;
    Store3(array.face_normals + 3 * array.triangle_count, From(normal));
    // Each triangle adds its turn weighted by its area, so large ones outweigh slivers:
    // contributions of 2 and -0.1 sum to 1.9, and the surface does not count as reversed.
    turning += Dot_product(Turn(t), normal);
  }
  array.reversed = turning < 0;
  array.quads = new uint32_t[size_t(GetNumQuads(quads)) * 4];
  for (quad* q = quads; q; q = q->next, array.quad_count++)
    for (int k = 0; k < 4; k++) array.quads[4 * array.quad_count + k] = uint32_t(q->vertices[k]->id);
  // With faces present, edges stays null and edge_count 0.
  if (array.triangle_count == 0 && array.quad_count == 0) {
    array.edges = new uint32_t[size_t(topology->edge_count) * 2];
    for (edge_type* e = topology->first_edge; e && array.edge_count < topology->edge_count; e = e->next) {
      array.edges[2 * array.edge_count] = uint32_t(e->first_vertex->id);
      array.edges[2 * array.edge_count + 1] = uint32_t(e->second_vertex->id);
      array.edge_count++;
    }
  }
  // The lists can go now because ids and normals have been copied out of them.
  FreeAllTriangles(triangles);
  FreeAllQuads(quads);
  return array;
}

geometryArray FlatGeometryArray(const geometryArray& vertices, const topologyArray& triangles) {
  geometryArray array(3 * triangles.triangle_count);
  array.filled = true;
  for (int32_t i = 0; i < array.count; i++) {
    int id = int(triangles.triangles[i]);
    array.SetVertex(i, vertices.GetVertex(id));
    // All three corners share one normal through integer division: entry 7 belongs to triangle 7 /
    // 3 = 2, whose normal starts at float 6.
    array.SetNormal(i, Vector4(triangles.face_normals + 3 * (i / 3)));
    array.SetTexture(i, vertices.GetTexture(id));
    array.SetBackTexture(i, vertices.GetBackTexture(id));
  }
  return array;
}

namespace {

// Whether every index addresses the vertex arrays: the draws read through them.
bool Indices_in_range(const uint32_t* indices, int32_t count, int32_t vertex_count) {
  // A count of 0 passes without touching indices, which may then be null. A negative id stored as
  // uint32_t turns into a huge value, -1 into 4294967295, and is rejected by the 64-bit
  // comparison.
  for (int32_t i = 0; i < count; i++)
    if (int64_t(indices[i]) >= int64_t(vertex_count)) return false;
  return true;
}

}  // namespace

void FillSurfaceArrays(surface_type* surface, trans_type trans) {
  geometry_type* geometry = surface->geometry;
  Bind_point_geometry(surface, geometry);
  Bind_vertex_geometry(surface, geometry);
  Bind_face_geometry(surface, geometry);
  // The normals and uv vectors are completed before the copy below, because the vertex arrays take
  // their normals from the geometry at that moment.
  if (!geometry->face_normals_valid) Find_mesh_face_normals(surface);
  if (!geometry->vertex_normals_valid) Find_mesh_vertex_normals(surface);
  if (!geometry->tangents_valid) Find_mesh_uv_vectors(surface);
  if (!surface->vertex_arrays.filled) surface->vertex_arrays = GeometryToGeometryArray(surface->topology, geometry);
  // Indices already filled are neither rebuilt nor checked again.
  if (surface->index_arrays.filled) return;
  surface->index_arrays = TopologyToTopologyArray(surface->topology, geometry, trans);
  topologyArray& a = surface->index_arrays;
  int32_t n = surface->vertex_arrays.count;
  if (Indices_in_range(a.triangles, 3 * a.triangle_count, n) && Indices_in_range(a.quads, 4 * a.quad_count, n) &&
      Indices_in_range(a.edges, 2 * a.edge_count, n))
    return;
  // Freeing also clears the filled flag, so it is set again afterwards; left false, each later
  // call would triangulate and report the same error again.
  a.FreeTopologyArray();
  a.filled = true;  // drawn as nothing rather than read past the vertex arrays
  OVError(kErrInternal, n, __FILE__, __LINE__, "index beyond the %d vertices", int(n));
}
