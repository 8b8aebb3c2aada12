// raytrace_lit_bench: the lit scenes (lit_scenes.h) traced as pictures are (facets 0, linear scan at full
// resolution, screen cells, octrees and the light grid, shadows on), against povray on the same scenes (one
// thread, no anti-aliasing, one ray through each pixel's centre), both on one pinned core. Each side's time is
// the CPU time of its trace, best of 5, less that of an empty scene's picture; the time ours takes to build
// its structures is shown apart. Each pair of pictures must agree (coverage within a one-pixel band at the
// outlines, colours within 10 per channel inside the surfaces): a mismatch is reported with its pictures
// and povray's scene saved, and the run fails.
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lit_pictures.h"
#include "povray_peer.h"
#include "foundation/stack_mutex.h"
#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/scan_buffers.h"
#include "raytrace/scan_orders.h"
#include "raytrace/screen_cells.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "sphere_grid.h"

namespace {

using picture_diff::frame_type;

constexpr int kRuns = 5;

struct traced_picture {
  double seconds = -1;  // the trace, best of kRuns
  double build = -1;    // ours: the structures
  frame_type picture;
};

double Cpu_seconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The scene as the picture driver traces it: its structures, its lights, then the linear scan.
traced_picture Trace_ours(const lit_scene& scene) {
  Declare_lit_scene(scene);
  traced_picture traced;
  const double start = Cpu_seconds();
  Make_precalc();
  Make_voxel_space(raytracing_decls_ptr, &eye_trans);
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  Copy_lights(geometry_scene_ptr, unit_trans);
  Make_luxel_space();
  traced.build = Cpu_seconds() - start;
  for (int run = 0; run < kRuns; run++) {
    const OVStackMutex drawing(g_Lock, true);  // held through the trace, as by the picture driver's caller
    const double scan_start = Cpu_seconds();
    Linear_raytrace(raytracing_scene_ptr);
    const double seconds = Cpu_seconds() - scan_start;
    if (traced.seconds < 0 || seconds < traced.seconds) traced.seconds = seconds;
  }
  traced.picture = Window_frame();
  Free_boxel_space();
  Free_lights();
  Next_object_group();
  return traced;
}

traced_picture Trace_povray(const lit_scene& scene, const std::string& folder) {
  traced_picture traced;
  traced.seconds = Povray_lit_picture(scene, kGridPictureSize, kRuns, folder, &traced.picture);
  return traced;
}

// Whether the two pictures agree; when not, says so loudly and saves both and their difference in folder.
bool Pictures_agree(const std::string& name, const frame_type& ours, const frame_type& theirs,
                    const std::string& folder) {
  auto [coverage, colors] = Compare_lit_pictures(ours, theirs);
  if (coverage.pixels == 0 && colors.pixels == 0) return true;
  std::printf("\n*** PICTURES DIFFER: %s: %d pixels of coverage (first at %d, %d), %d of colour (first at %d, %d)\n",
              name.c_str(), coverage.pixels, coverage.first_h, coverage.first_v, colors.pixels, colors.first_h,
              colors.first_v);
  for (size_t n = 0; n < coverage.mask.size(); n++) coverage.mask[n] |= colors.mask[n];
  const std::string stem = folder + "/" + name;  // beside the scene's text for povray
  picture_diff::Write_frame(stem + " ours.png", ours);
  picture_diff::Write_frame(stem + " povray.png", theirs);
  picture_diff::Write_frame(stem + " difference.png", picture_diff::Difference_picture(ours, theirs, coverage));
  std::printf("*** see %s (.pov, ours, povray, difference)\n\n", stem.c_str());
  return false;
}

void Print_row(const std::string& name, const traced_picture& ours, const traced_picture& theirs,
               const traced_picture& empty_ours, const traced_picture& empty_theirs, bool equal) {
  const double a = ours.seconds - empty_ours.seconds, b = theirs.seconds - empty_theirs.seconds;
  std::printf("%-44s %8.3f %8.3f %8.3f %10.2f  %s\n", name.c_str(), ours.build, a, b, a / b,
              equal ? "equal" : "DIFFERENT");
}

// The traced picture's state as the picture driver leaves it before a scan.
void Prepare_traced_pictures() {
  Open_sphere_grid_view();
  render_mode = shaded;
  facets = 0;
  shadows = true;
  min_feature_size = 0.0f;
  Open_scan_buffer(kGridPictureSize);
}

}  // namespace

int main() {
  Pin_to_one_core();
  Prepare_traced_pictures();
  char folder_name[] = "/tmp/raytrace_lit_bench_XXXXXX";
  if (!mkdtemp(folder_name)) return 1;
  const std::string folder = folder_name;
  const lit_scene empty = Empty_lit_scene();
  const traced_picture empty_ours = Trace_ours(empty), empty_theirs = Trace_povray(empty, folder);
  if (empty_theirs.seconds < 0) {
    std::printf("povray 3.7 is missing or failed: install it with OV_EXTRA_PACKAGES=povray scripts/setup.sh\n");
    return 1;
  }
  bool all_equal = Pictures_agree(empty.name, empty_ours.picture, empty_theirs.picture, folder);
  std::printf("lit scenes, %d x %d, one core; CPU seconds of the trace, best of %d, less an empty picture's\n",
              kGridPictureSize.h, kGridPictureSize.v, kRuns);
  std::printf("%-44s %8s %8s %8s %10s  %s\n", "scene", "(build)", "ours", "povray", "ours/pov", "pictures");
  for (const lit_scene& scene : Lit_scenes()) {
    const traced_picture ours = Trace_ours(scene), theirs = Trace_povray(scene, folder);
    if (theirs.seconds < 0) std::printf("\n*** POVRAY FAILED: %s\n", scene.name.c_str());
    const bool equal = theirs.seconds >= 0 && Pictures_agree(scene.name, ours.picture, theirs.picture, folder);
    all_equal &= equal;
    Print_row(scene.name, ours, theirs, empty_ours, empty_theirs, equal);
  }
  std::printf("%-44s %8.3f %8.3f %8.3f\n", "empty picture (less from each)", empty_ours.build, empty_ours.seconds,
              empty_theirs.seconds);
  std::printf("goal: ours/pov at most 1.0 in every lit scene, below it unlit\n");
  if (all_equal) std::filesystem::remove_all(folder);
  return all_equal ? 0 : 1;
}
