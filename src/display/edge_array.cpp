// Allocation and release of the per-surface edge and silhouette arrays.
#include "display/edge_array.h"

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
