// The empty states and the release of the per-surface vertex and index arrays.
#include "display/vertex_arrays.h"

geometryArray& geometryArray::InitGeometryArray() {
  *this = geometryArray{};
  return *this;
}

void geometryArray::FreeGeometryArray() {
  delete[] vertices;
  delete[] normals;
  delete[] textures;
  delete[] back_textures;
  InitGeometryArray();
}

topologyArray& topologyArray::InitTopologyArray() {
  *this = topologyArray{};
  return *this;
}

void topologyArray::FreeTopologyArray() {
  delete[] quads;
  delete[] triangles;
  delete[] edges;
  InitTopologyArray();
}
