// Allocation and release of the per-surface edge and silhouette arrays.
#include "modeller/edge_array.h"

#include <algorithm>

namespace {

void Grow(float*& array, int32_t count, int32_t& capacity) {
  float* grown = new float[size_t(capacity) * 2];
  std::copy(array, array + count, grown);
  delete[] array;
  array = grown;
  capacity *= 2;
}

// Appends a segment to one array, doubling it first when the append would fill it.
void Append_segment(float*& array, int32_t& count, int32_t& capacity, vector_type a, vector_type b) {
  if (count + 6 >= capacity) Grow(array, count, capacity);
  const float values[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
  std::copy(values, values + 6, array + count);
  count += 6;
}

}  // namespace

void EdgeArray::InitEdgeArray() {
  edges = new float[INIT_SIZE];
  sils = new float[INIT_SIZE];
  edge_color = new color_type{0.0f, 0.0f, 0.0f};
  sil_color = new color_type{0.0f, 0.0f, 0.0f};
  edge_count = sil_count = 0;
  edge_capacity = sil_capacity = INIT_SIZE;
  draw_edges = draw_sils = false;
}

// The pointers are cleared too, so that a second release cannot free the storage twice.
void EdgeArray::FreeEdgeArray() {
  delete[] edges;
  delete[] sils;
  delete edge_color;
  delete sil_color;
  *this = EdgeArray{};
}

void EdgeArray::AddEdge(vector_type a, vector_type b) { Append_segment(edges, edge_count, edge_capacity, a, b); }

void EdgeArray::AddSil(vector_type a, vector_type b) { Append_segment(sils, sil_count, sil_capacity, a, b); }

void EdgeArray::ResizeEdgeArray() { Grow(edges, edge_count, edge_capacity); }

void EdgeArray::ResizeSilArray() { Grow(sils, sil_count, sil_capacity); }

void EdgeArray::Reset() { edge_count = sil_count = 0; }
