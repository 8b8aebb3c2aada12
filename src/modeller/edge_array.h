// The per-surface edge and silhouette segment arrays of the OpenGL renderer.
//
// The record lives inside every surface_type: the modeller initialises it once per creation or reuse of
// a surface and frees it with the surface's last reference.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// Initial capacity of both segment arrays, in floats.
constexpr int32_t INIT_SIZE = 1024;

// Two growing arrays of line segments (six floats each) with their colours and draw flags.
struct EdgeArray {
  float* edges = nullptr;              // edge segments: x, y, z of both ends
  int32_t edge_count = 0;              // edge floats in use
  int32_t edge_capacity = INIT_SIZE;   // edge floats allocated
  bool draw_edges = false;             // edges requested
  color_type* edge_color = nullptr;    // colour of the edges, owned
  float* sils = nullptr;               // silhouette segments
  int32_t sil_count = 0;               // silhouette floats in use
  int32_t sil_capacity = INIT_SIZE;    // silhouette floats allocated
  bool draw_sils = false;              // silhouettes requested
  color_type* sil_color = nullptr;     // colour of the silhouettes, owned

  // Allocates both arrays at INIT_SIZE and both colours (black); counts 0, flags clear.
  void InitEdgeArray();

  // Deletes both arrays and both colours; counts 0, capacities INIT_SIZE, flags clear.
  void FreeEdgeArray();

  void SetDrawEdges(bool flag) { draw_edges = flag; }
  void SetDrawSils(bool flag) { draw_sils = flag; }
  // Copy the colour into the owned one.
  void SetEdgeColor(const color_type* color) { *edge_color = *color; }
  void SetSilColor(const color_type* color) { *sil_color = *color; }

  // Append one segment (a.x, a.y, a.z, b.x, b.y, b.z), doubling the array first when it would be full.
  void AddEdge(vector_type a, vector_type b);
  void AddSil(vector_type a, vector_type b);

  // Double the capacity, keeping the floats in use.
  void ResizeEdgeArray();
  void ResizeSilArray();

  // Both counts to 0; storage and capacities stay.
  void Reset();

  void WriteEdgeArray() const {}
  void WriteSilArray() const {}
};
