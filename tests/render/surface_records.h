// Test helper: a surface's geometry bound to its topology and the four working arrays filled from it.
#pragma once

#include "modeller/b_rep.h"
#include "render/surface_data.h"

inline surface_type* Prepared(surface_type* surface) {
  Bind_point_geometry(surface, surface->geometry);
  Bind_vertex_geometry(surface, surface->geometry);
  Bind_face_geometry(surface, surface->geometry);
  Init_point_data(surface);
  Init_vertex_data(surface);
  Init_edge_data(surface);
  Init_face_data(surface);
  return surface;
}
