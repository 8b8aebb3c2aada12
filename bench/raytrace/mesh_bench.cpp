// raytrace_mesh_bench: the triangle octree on a wavy torus, one pinned core, best of 5.
// 1. Every primary ray of a 640 × 480 picture of a 100,000-triangle mesh (the nearest hit of each, with the
//    structures of a traced picture: octrees and screen cells), against povray tracing and shading the same
//    scene as a mesh2 (one thread, no anti-aliasing, its reported trace time): primary rays per second side
//    by side.
// 2. A 10,000-triangle mesh in its own unit frame, every ray of a 160 × 120 pinhole view through the triangle
//    octree against testing every triangle; the goal is the octree at least 20 times faster.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "brute_force_tracers.h"
#include "mesh_scene.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/polymeshes.h"
#include "modeller/triangulate.h"
#include "povray_peer.h"
#include "raytrace/mesh_octree.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/screen_cells.h"
#include "raytrace/traverse.h"
#include "render/camera.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "sphere_grid.h"

namespace {

constexpr int kRuns = 5;
constexpr pixel_type kSmallPicture{160, 120};

template <class Body>
double Best_seconds(Body body) {
  double best = 1e30;
  for (int run = 0; run < kRuns; run++) {
    const auto start = std::chrono::steady_clock::now();
    body();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The structures a traced picture of the scene needs for its primary rays.
void Prepare_structures() {
  facets = 0;
  Make_sphere_grid_structures(true);
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
}

void Primary_rays() {
  for (int32_t v = 0; v < kGridPictureSize.v; v++)
    for (int32_t h = 0; h < kGridPictureSize.h; h++) {
      hierarchical_object_type hit;
      Init_hierarchical_obj(&hit);
      Primary_ray_intersection(Sphere_grid_ray({h, v}), 1e-6f, 1e38f, &hit);
    }
}

void Print_row(const char* name, double seconds, double rays) {
  if (seconds <= 0)
    std::printf("%-26s %12s %14s\n", name, "failed", "-");
  else
    std::printf("%-26s %12.3f %14.0f\n", name, seconds, rays / seconds);
}

// The pinhole ray through a pixel of the small picture, in the mesh's unit frame.
ray_type Small_ray(int32_t h, int32_t v) {
  const vector_type eye{0, -3, 1.5f};
  const vector_type target{(h - kSmallPicture.h / 2) * 0.012f, 0, (kSmallPicture.v / 2 - v) * 0.012f};
  return {eye, target - eye};
}

// The octree against every triangle on the small mesh.
void Compare_with_brute_force() {
  const torus_mesh torus = Make_wavy_torus(71, 71);
  object_inst_type* placed = Init_mesh(Scene_mesh(torus), true, false, true);  // unit-frame positions
  ray_object_inst_type inst{};
  inst.mesh_data = New_ray_mesh_data();
  inst.mesh_data->surface = Mesh_b_rep(placed->mesh, true, false, true, true);
  inst.mesh_data->triangles = Triangulate_mesh(inst.mesh_data->surface);
  Voxelize_triangles(&inst, &unit_trans, &unit_trans);
  int hits = 0;
  auto trace = [&](bool octree) {
    hits = 0;
    for (int32_t v = 0; v < kSmallPicture.v; v++)
      for (int32_t h = 0; h < kSmallPicture.h; h++) {
        const ray_type ray = Small_ray(h, v);
        Begin_primary_search();
        const triangle_type* nearest;
        const float t = octree ? Triangle_mesh_intersection(ray, 1e-6f, 1e38f, inst.mesh_data->triangle_voxels,
                                                            &last_ray_normal, &last_ray_texture_interpolation,
                                                            &last_ray_u_axis_interpolation,
                                                            &last_ray_v_axis_interpolation)
                               : Brute_force_triangle_intersection(ray, 1e-6f, 1e38f, inst.mesh_data->triangles,
                                                                   &nearest);
        hits += t < 1e38f;
      }
  };
  const double rays = double(kSmallPicture.h) * kSmallPicture.v;
  const double octree = Best_seconds([&] { trace(true); });
  const int octree_hits = hits;
  const double brute = Best_seconds([&] { trace(false); });
  std::printf("\n%zu triangles, %d x %d, %d hits (every triangle: %d)\n", torus.triangles.size(), kSmallPicture.h,
              kSmallPicture.v, octree_hits, hits);
  Print_row("triangle octree", octree, rays);
  Print_row("every triangle", brute, rays);
  std::printf("octree %.1f times faster; goal: at least 20\n", brute / octree);
  Free_ray_mesh_data(&inst.mesh_data);
}

}  // namespace

int main() {
  Pin_to_one_core();
  Open_sphere_grid_view();
  const torus_mesh torus = Make_wavy_torus(224, 224);
  Declare_mesh_scene(torus);
  Prepare_structures();
  const double rays = double(kGridPictureSize.h) * kGridPictureSize.v;
  std::printf("wavy torus mesh, %zu triangles, %d x %d, one core, best of %d\n", torus.triangles.size(),
              kGridPictureSize.h, kGridPictureSize.v, kRuns);
  std::printf("%-26s %12s %14s\n", "renderer", "seconds", "primary rays/s");
  Print_row("ours (nearest hits)", Best_seconds(Primary_rays), rays);
  Print_row("povray 3.7 (+WT1 -A)", Povray_trace_seconds(Mesh_scene_pov(torus), kGridPictureSize, kRuns), rays);
  Compare_with_brute_force();
  return 0;
}
