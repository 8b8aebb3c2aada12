// raytrace_scan_bench: the sphere grid traced as a picture is (facets 0, linear scan at full resolution,
// screen cells and octrees, the lamp casting shadows), timing the scan only, against povray on the same scene
// with one thread and no anti-aliasing, timed by its reported trace time. Both run on one pinned core; each
// takes its best of 5. Prints primary rays per second side by side; the goal is ours at least povray's.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "foundation/stack_mutex.h"
#include "povray_peer.h"
#include "raytrace/light_grid.h"
#include "raytrace/scan_buffers.h"
#include "raytrace/scan_orders.h"
#include "raytrace/screen_cells.h"
#include "render/camera.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "sphere_grid.h"

namespace {

constexpr int kRuns = 5;

// The best time in seconds of kRuns linear scans of the whole picture.
double Best_scan_seconds() {
  double best = 1e30;
  for (int run = 0; run < kRuns; run++) {
    const OVStackMutex drawing(g_Lock, true);  // held through the scan, as by the picture driver's caller
    const auto start = std::chrono::steady_clock::now();
    Linear_raytrace(raytracing_scene_ptr);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The picture's state as the picture driver leaves it before a traced picture's scan.
void Prepare_traced_picture() {
  render_mode = shaded;
  facets = 0;
  shadows = true;
  min_feature_size = 0.0f;
  Make_sphere_grid_structures(true);
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  Open_scan_buffer(kGridPictureSize);
  Copy_lights(geometry_scene_ptr, unit_trans);
  Make_luxel_space();
}

void Print_row(const char* name, double seconds) {
  const double rays = double(kGridPictureSize.h) * kGridPictureSize.v;
  if (seconds <= 0)
    std::printf("%-22s %12s %14s\n", name, "failed", "-");
  else
    std::printf("%-22s %12.3f %14.0f\n", name, seconds, rays / seconds);
}

}  // namespace

int main() {
  Pin_to_one_core();
  Open_sphere_grid_view();
  Declare_sphere_grid();
  Prepare_traced_picture();
  std::printf("sphere grid, %d x %d, one core, best of %d\n", kGridPictureSize.h, kGridPictureSize.v, kRuns);
  std::printf("%-22s %12s %14s\n", "renderer", "seconds", "primary rays/s");
  Print_row("ours (scan)", Best_scan_seconds());
  Print_row("povray 3.7 (+WT1 -A)", Povray_trace_seconds(Sphere_grid_pov(), kGridPictureSize, kRuns));
  std::printf("goal: ours at least povray's\n");
  return 0;
}
