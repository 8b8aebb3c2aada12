// The clipping planes that OpenGL has no room for, applied to the vertex-array renderer's primitives before
// OpenGL sees them: the pieces of triangles, segments and points on the kept side of every plane
// (n · (p - q) >= 0 in eye space), with normals and texture coordinates interpolated along the cuts, as new
// arrays drawn in order. OpenGL's own clip planes take the first planes of a list; these take the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/transform.h"

struct clipping_plane_type;

// The arrays a draw reads: positions (x, y, z) that to_eye maps into eye space, and per position a normal
// (x, y, z) and a texture coordinate (u, v) when those arrays are given (null: none).
struct array_source {
  const float* vertices;
  const float* normals;
  const float* textures;
  trans_type to_eye;
};

// What is left of the primitives: corners in drawing order, in the source's space.
struct clipped_arrays {
  std::vector<float> vertices;  // x, y, z per corner
  std::vector<float> normals;   // x, y, z per corner (zero without source normals)
  std::vector<float> textures;  // u, v per corner (zero without source coordinates)
  std::vector<uint32_t> ids;    // 0, 1, 2, ...: one per corner, for the indexed draws
};

// Triangles, three ids each (null ids: 0, 1, 2, ...), cut into triangles.
void Clip_triangle_arrays(const array_source& source, const uint32_t* ids, int32_t id_count,
                          const clipping_plane_type* planes, clipped_arrays* out);

// Segments, two ids each (null ids: 0, 1, 2, ...), cut into segments.
void Clip_segment_arrays(const array_source& source, const uint32_t* ids, int32_t id_count,
                         const clipping_plane_type* planes, clipped_arrays* out);

// The ids of the points on the kept side of every plane, in order.
std::vector<uint32_t> Kept_points(const array_source& source, const uint32_t* ids, int32_t id_count,
                                  const clipping_plane_type* planes);
