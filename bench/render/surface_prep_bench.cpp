// The per-surface preparation of a 20,000-triangle smooth mesh for the software renderers: the working
// records filled, face visibility and silhouettes, the transforms to world and eye space, the projection,
// and per-vertex shading through the graphics pipeline with one distant light. Items are vertices.
#include <benchmark/benchmark.h>

#include <cmath>

#include "display/install_display.h"
#include "raytrace/unit_lists.h"
#include "render/backend.h"
#include "modeller/b_rep.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/polymeshes.h"
#include "render/camera.h"
#include "render/graphics_pipeline.h"
#include "render/lights.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/surface_data.h"

namespace {

constexpr int kGrid = 100;  // 100 × 100 cells of two triangles

// A wavy sheet of 2 × kGrid² triangles, each with its own three edges.
mesh_type* Sheet() {
  mesh_type* mesh = New_mesh();
  // Adds 101 × 101 = 10,201 vertices with j running fastest, the order that the index formula
  // below relies on. The sheet spans -1 to 1 in x and z, with waves up to 0.1 high in y.
  for (int i = 0; i <= kGrid; i++)
    for (int j = 0; j <= kGrid; j++) {
      float x = float(i) / kGrid * 2 - 1, z = float(j) / kGrid * 2 - 1;
      Add_mesh_vertex(mesh, {x, 0.1f * std::sin(6 * x) * std::cos(6 * z), z}, zero_vector,
                      {float(i) / kGrid, float(j) / kGrid, 1}, zero_vector);
    }
  // Mesh indices count from 1: vertex(0, 0) is 1, vertex(1, 0) is 102 and vertex(100, 100) is
  // 10,201.
  auto vertex = [](int i, int j) { return i * (kGrid + 1) + j + 1; };
  int edges = 0;
  auto triangle = [&](int a, int b, int c) {
    Add_mesh_edge(mesh, a, b);
    Add_mesh_edge(mesh, b, c);
    Add_mesh_edge(mesh, c, a);
    Add_mesh_face(mesh, true);
    // The face refers to the three edges just added, also counted from 1: the first triangle takes
    // 1 to 3, the second 4 to 6. Sides shared by neighbours are stored once per triangle, 60,000
    // edges in all.
    for (int k = 1; k <= 3; k++) Add_mesh_edge_index(mesh, edges + k);
    edges += 3;
  };
  for (int i = 0; i < kGrid; i++)
    for (int j = 0; j < kGrid; j++) {
      // Both halves of a cell share the diagonal from (i, j) to (i + 1, j + 1) and run round in
      // the same sense, so the whole sheet faces one way.
      triangle(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1));
      triangle(vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1));
    }
  return mesh;
}

void BM_SurfacePreparation(benchmark::State& state) {
  Init_object_units();
  Install_display();
  Init_picture_units();
  mesh_type* mesh = Sheet();
  surface_type* surface = Mesh_b_rep(mesh, true, true, false, true);
  current_projection_ptr = New_projection(perspective, 60, {0, 0, 640, 480}, 1);
  Make_distant_light(zero_vector, {0.3f, -1, 0.5f}, 1, {1, 1, 1}, false);
  eye_point = {0, -4, 0.5f};
  // Lays the sheet flat: object y, the wave height, becomes world z, and object z becomes world
  // -y.
  trans_type object_to_world = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  // The origin is the negated eye_point, so the two must change together. The sheet then lies 3 to
  // 5 units ahead of the eye and half a unit below it.
  trans_type world_to_eye = {{0, 4, -0.5f}, x_vector, y_vector, z_vector};
  trans_type object_to_eye = object_to_world;
  // Appends the world-to-eye step to the copy, giving one transform straight from object to eye
  // space for the visibility test.
  Transform_trans(&object_to_eye, &world_to_eye);
  g_pipeline.SetupPipeline(&null_attributes);
  for (auto _ : state) {
    // The records are bound and filled anew on each pass because the transforms further down move
    // the working points on to eye space; without this a second pass would start from moved
    // points.
    Bind_point_geometry(surface, surface->geometry);
    Bind_vertex_geometry(surface, surface->geometry);
    Bind_face_geometry(surface, surface->geometry);
    Init_point_data(surface);
    Init_vertex_data(surface);
    Init_edge_data(surface);
    Init_face_data(surface);
    // Visibility comes before the silhouette, which is handed no transform or eye of its own and
    // so depends on the faces being sorted out already.
    Find_face_visibility(surface, &object_to_eye);
    Find_silhouette(surface);
    Transform_point_geometry(&object_to_world);
    Transform_vertex_geometry(&object_to_world);
    Transform_face_geometry(&object_to_world);
    Transform_uv_axis_geometry(&object_to_world);
    // Shading falls between the two point transforms, while the geometry is in world space, where
    // the light and eye_point are given. Afterwards only the points go on to eye space, for the
    // projection.
    Shade_b_rep_vertices(surface);
    Transform_point_geometry(&world_to_eye);
    g_pipeline.project_points();
    benchmark::DoNotOptimize(Get_point_data(0)->projected);
  }
  state.SetItemsProcessed(state.iterations() * surface->topology->vertex_count);
  state.counters["vertices"] = surface->topology->vertex_count;
  state.counters["faces"] = surface->topology->face_count;
  Free_surface(&surface);
  Free_mesh(&mesh);
  Free_projection(&current_projection_ptr);
}
BENCHMARK(BM_SurfacePreparation)->Unit(benchmark::kMillisecond);

}  // namespace
