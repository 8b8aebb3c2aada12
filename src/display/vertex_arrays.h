// The per-surface vertex and index arrays of the OpenGL vertex-array renderer.
//
// Both records live inside every surface_type; the modeller only puts them into their empty states and
// releases them. The renderer fills them when it first draws the surface.
#pragma once

#include <cstdint>

// One position, normal, texture and back texture coordinate per b-rep vertex, in vertex-id order.
struct geometryArray {
  int32_t count = -1;              // vertices held; -1 when the cache is empty
  float* vertices = nullptr;       // x, y, z per vertex
  float* normals = nullptr;        // x, y, z per vertex
  float* textures = nullptr;       // u, v per vertex
  float* back_textures = nullptr;  // u, v per vertex
  bool filled = false;             // the arrays hold the surface's data

  // Sets the empty state (count -1, no arrays, not filled); allocates nothing.
  geometryArray& InitGeometryArray();

  // Deletes whichever arrays exist and sets the empty state; safe on an empty record.
  void FreeGeometryArray();
};

// Triangles, quads and edges as vertex ids into a geometryArray.
struct topologyArray {
  uint32_t* triangles = nullptr;  // three ids per triangle
  uint32_t* quads = nullptr;      // four ids per quad
  uint32_t* edges = nullptr;      // two ids per edge
  int32_t triangle_count = 0;     // triangles held
  int32_t quad_count = 0;         // quads held
  int32_t edge_count = 0;         // edges held
  bool filled = false;            // the arrays hold the surface's data

  // Sets every field to zero; allocates nothing.
  topologyArray& InitTopologyArray();

  // Deletes whichever arrays exist and zeroes every field; safe to call repeatedly.
  void FreeTopologyArray();
};
