// Pending z primitives for the software rasteriser's 3-D tests, built through the z pipeline's front door in
// screen positions (clipping off), and a t3d window fixture with a depth mapping.
#pragma once

#include <vector>

#include "raster/t3d_depth.h"
#include "render/z_pipeline.h"
#include "t3d_fixture.h"

namespace t3dtest {

// A vertex in screen pixels with its eye depth, colour and texture coordinates.
struct screen_vertex {
  float x, y, z;
  color_type color = {1, 1, 1};
  float u = 0, v = 0;
};

// How the vertices of a pending list are given.
struct list_form {
  color_type color = {1, 1, 1};  // the list colour
  bool per_vertex = false;       // the vertex colours are given (a colour-per-vertex list)
  bool textured = false;         // the texture coordinates are given
};

// Adds the vertices to the current list.
inline void Add_vertices(const std::vector<screen_vertex>& vertices, const list_form& form) {
  for (const screen_vertex& v : vertices) {
    if (form.per_vertex) Set_z_color(&v.color);
    if (form.textured) {
      vector_type t = {v.u, v.v, 0};
      Set_z_texture(&t);
    }
    vector_type p = {v.x, v.y, v.z};
    Add_z_vertex(&p);
  }
}

// Makes the vertices the pending polygon.
inline void Pend_polygon(const std::vector<screen_vertex>& vertices, const list_form& form = {}) {
  vertex_color = form.color;
  Begin_z_polygon();
  Add_vertices(vertices, form);
}

// Makes the vertices the pending line (a polyline of its first and last vertex).
inline void Pend_line(const std::vector<screen_vertex>& vertices, const list_form& form = {}) {
  vertex_color = form.color;
  Begin_z_line();
  Add_vertices(vertices, form);
}

// A t3d window at a pixel depth, cleared to black, with near 1 and far 100 and the z pipeline reset.
class T3d3dTest : public T3dTest {
 protected:
  void Open_3d(int depth, int32_t width, int32_t height) {
    Init_z_vertices();
    Init_z_pipeline();
    Open_at_depth(depth, width, height);
    Clear_black();
    backend_projection projection = {};
    projection.near = 1;
    projection.far = 100;
    backend.Set_3d_projection(projection);
  }

  // The depth entry of a pixel.
  static uint32_t Depth_at(int x, int y) {
    return current_window_ptr->z_origin[ptrdiff_t(y) * current_window_ptr->z_stride + x];
  }

  // The mapped depth of eye depth z.
  static uint32_t Mapped(float z) { return Z_buffer_depth(*current_window_ptr, z); }
};

}  // namespace t3dtest
