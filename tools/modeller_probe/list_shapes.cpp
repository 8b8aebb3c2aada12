// The probe's shapes given by lists and volumes.
#include "list_shapes.h"

#include <cmath>

#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_registry.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"

namespace {

// Turns a few numbers into modeller input (polygon outlines, a cube mesh, a sampled density grid,
// a list of metaballs) and hands it to the matching b-rep builder. Each Probe_ function checks its
// counts before it allocates, builds its input, calls the builder, frees the input and returns the
// surface to the caller. Cube_mesh is the exception: it returns the mesh itself, which the caller
// must free.
constexpr float kTurn = 6.2831853f;

// The cube's faces as corner cycles (bit 0 of a corner is x, bit 1 y, bit 2 z), counter-clockwise outside.
constexpr int kCubeFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// Each bit picks the sign of one axis: corner 5 (binary 101) at scale 1 is (1, -1, 1) before the
// offset.
vector_type Cube_corner(int corner, float scale, vector_type offset) {
  return vector_type{corner & 1 ? scale : -scale, corner & 2 ? scale : -scale, corner & 4 ? scale : -scale} + offset;
}

}  // namespace

mesh_type* Cube_mesh(float scale, vector_type offset) {
  mesh_type* mesh = New_mesh();
  for (const auto& face : kCubeFaces)
    for (int corner : face)
      Add_mesh_vertex(mesh, Cube_corner(corner, scale, offset), zero_vector, zero_vector, zero_vector);
  // Mesh indices count from 1. Face 1 owns vertices 5 to 8, and its last edge (k = 3) runs from 8
  // back to 5 through the % 4.
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) Add_mesh_edge(mesh, 4 * f + k + 1, 4 * f + (k + 1) % 4 + 1);
  // Edges were added in face order, four per face, so face 2 takes edges 9 to 12. Changing the
  // order of the loop above would break this numbering.
  for (int f = 0; f < 6; ++f) {
    Add_mesh_face(mesh, true);
    for (int k = 0; k < 4; ++k) Add_mesh_edge_index(mesh, 4 * f + k + 1);
  }
  return mesh;
}

surface_type* Probe_polygon_b_rep(int corners, bool hole) {
  if (corners < 3 || corners > 1000) return nullptr;
  polygon_type* outline = New_polygon();
  for (int k = 0; k < corners; ++k) {
    float angle = kTurn * float(k) / float(corners);
    vector_type p{std::cos(angle), std::sin(angle), 0};
    Add_polygon_vertex(outline, p, p);
  }
  if (hole) {
    outline->next = New_polygon();
    // The hole's corners lie about 0.424 from the centre, inside even the triangle, whose sides
    // come as near as 0.5.
    for (vector_type p : {vector_type{-0.3f, -0.3f, 0}, vector_type{0.3f, -0.3f, 0}, vector_type{0.3f, 0.3f, 0},
                          vector_type{-0.3f, 0.3f, 0}})
      Add_polygon_vertex(outline->next, p, p);
  }
  surface_type* surface = Polygon_b_rep(outline);
  // The hole hangs from the outline, so it is freed while the outline still exists to reach it.
  if (outline->next) Free_polygon(&outline->next);
  Free_polygon(&outline);
  return surface;
}

surface_type* Probe_cube_mesh_b_rep(bool weld, bool smooth) {
  mesh_type* mesh = Cube_mesh();
  surface_type* surface = Mesh_b_rep(mesh, smooth, weld, true, true);
  Free_mesh_topology_link(mesh);
  Free_mesh(&mesh);
  return surface;
}

surface_type* Probe_ball_volume_b_rep(int samples, bool capping, bool smoothing) {
  // At least 2 samples are needed, since the step divides by samples - 1.
  if (samples < 2 || samples > 128) return nullptr;
  volume_type* volume = New_volume(0.0f, capping, smoothing);
  volume->densities = New_density_array(samples, samples, samples);
  // The grid includes both ends: 8 samples give a step of 2/7, running from -1 to 1.
  float step = 2.0f / float(samples - 1);
  for (int k = 0; k < samples; ++k)
    for (int j = 0; j < samples; ++j)
      for (int i = 0; i < samples; ++i) {
        vector_type p{-1 + step * float(i), -1 + step * float(j), -1 + step * float(k)};
        *Index_density_array(volume->densities, i, j, k) = 0.5625f - Dot_product(p, p);
      }
  // Density is 0.75 squared less the squared distance from the centre, so it is positive inside
  // the ball and zero at radius 0.75. With 2 samples the grid has just the cube's corners, each at
  // 0.5625 - 3 = -2.4375, so no sample lies inside.
  surface_type* surface = Volume_b_rep(volume);
  Free_volume(&volume);
  return surface;
}

surface_type* Probe_blob_b_rep(int metaballs, float threshold) {
  if (metaballs < 1 || metaballs > 16) return nullptr;
  metaball_type* blob = nullptr;
  // Each metaball goes on the front of the list, so for 2 the head is the one at x = 1.5 and the
  // tail the one at 0.
  for (int k = 0; k < metaballs; ++k) {
    metaball_type* metaball = New_metaball({1.5f * float(k), 0, 0}, 1, 1);
    metaball->next = blob;
    blob = metaball;
  }
  surface_type* surfaces = Blob_b_rep(blob, threshold, {1, 1, 1});
  Free_metaballs(&blob);
  return surfaces;
}
