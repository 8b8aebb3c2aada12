// The ray tracer on the sphere grid: the time of Make_precalc, Make_voxel_space and Make_boxel_space apart
// from the trace, and the trace of every primary ray of a 640 × 480 picture with screen cells on or off and
// octrees on or off. Items are rays; the goal is both on at least 5 times faster than both off.
#include <benchmark/benchmark.h>

#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/screen_cells.h"
#include "raytrace/traverse.h"
#include "render/camera.h"
#include "sphere_grid.h"

namespace {

void Start() {
  static const bool started = [] {
    Open_sphere_grid_view();
    Declare_sphere_grid();
    return true;
  }();
  (void)started;
}

void BM_MakePrecalc(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    state.PauseTiming();
    Init_precalc();
    state.ResumeTiming();
    Make_precalc();
  }
}

void BM_MakeVoxelSpace(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    state.PauseTiming();
    Init_precalc();
    Make_precalc();
    state.ResumeTiming();
    Make_voxel_space(raytracing_decls_ptr, &eye_trans);
  }
}

void BM_MakeBoxelSpace(benchmark::State& state) {
  Start();
  Make_sphere_grid_structures(true);
  for (auto _ : state) {
    Make_boxel_space(raytracing_scene_ptr, eye_trans);
    state.PauseTiming();
    Free_boxel_space();
    state.ResumeTiming();
  }
}

// Every primary ray of the picture; args: screen cells, octrees.
void BM_Trace(benchmark::State& state) {
  Start();
  const bool cells = state.range(0) != 0;
  Make_sphere_grid_structures(state.range(1) != 0);
  if (cells) Make_boxel_space(raytracing_scene_ptr, eye_trans);
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int32_t v = 0; v < kGridPictureSize.v; v++) {
      for (int32_t h = 0; h < kGridPictureSize.h; h++) {
        hierarchical_object_type hit;
        Init_hierarchical_obj(&hit);
        ray_type ray;
        const float t = cells ? Trace_boxel_pixel({h, v}, &ray, 1e-6f, 1e38f, &hit)
                              : Primary_ray_intersection(Sphere_grid_ray({h, v}), 1e-6f, 1e38f, &hit);
        hits += t < 1e38f;
      }
    }
  }
  Free_boxel_space();
  state.counters["hits"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * kGridPictureSize.h * kGridPictureSize.v);
}

BENCHMARK(BM_MakePrecalc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeVoxelSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBoxelSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Trace)->ArgNames({"cells", "octrees"})->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
