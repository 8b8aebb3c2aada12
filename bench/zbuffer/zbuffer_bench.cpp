// zbuffer_bench [peer]: one 640 x 480 frame (clear, draw) of a 20,000-triangle Gouraud sphere through the
// z-buffer's front door (clipping off, Gouraud mode, a headless software window, no raster saved), against the
// same screen-space triangles drawn by Mesa's llvmpipe with one thread and by softpipe, each in a process of
// its own, and by the software rasteriser's 32-bit polygon filler (slot 24) on the same window. Prints one table
// of the median ms per frame and the covered pixels, and fails when a driver's coverage differs from the
// z-buffer's by more than 1 %. "peer" runs the Mesa side only (GALLIUM_DRIVER picks
// the driver) and prints "ms covered".
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/install_display.h"
#include "raster/t3d_backend.h"
#include "render/backend.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "display/video_windows.h"
#include "host/host_window.h"
#include "mesa_peer.h"
#include "platform/headless_window.h"
#include "raster/t3d_3d.h"
#include "render/display_windows.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "sphere.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kTriangles = 20000, kFrames = 30;

// Feeds every triangle through the front door and draws it.
void Draw_sphere(const std::vector<bench_triangle>& triangles) {
  for (const bench_triangle& t : triangles) {
    Begin_z_polygon();
    for (int k = 0; k < 3; k++) {
      Set_z_color(&t.color[k]);
      Add_z_vertex(&t.corner[k]);
    }
    Draw_z_polygon();
  }
}

long Covered_entries() {
  long covered = 0;
  for (int v = 0; v < kHeight; v++)
    for (int h = 0; h < kWidth; h++) covered += *Index_z_buffer(z_buffer_ptr, h, v) < infinity;
  return covered;
}

// The z-buffer's frame times; *covered gets the pixels of the last frame.
frame_times Time_z_buffer(const std::vector<bench_triangle>& triangles, long* covered) {
  Install_display();
  Init_display();
  Open_window("zbuffer_bench", {kWidth, kHeight}, {kWidth / 2, kHeight / 2});
  Init_z_vertices();
  Init_z_pipeline();
  Init_z_buffer();
  Open_z_buffer({kWidth, kHeight});
  Disable_z_clipping();
  frame_times times = Time_frames(kFrames, [&] {
    backend.Set_color(0, 0, 0);
    Clear_window();
    Clear_z_buffer();
    Set_z_mode(gouraud_z_mode);
    Draw_sphere(triangles);
  });
  *covered = Covered_entries();
  return times;
}

// The software rasteriser's filler on the current (software) window, the triangles fed the same way, with
// depths between near 0.5 and far 4; *covered gets the pixels of the last frame.
frame_times Time_t3d_filler(const std::vector<bench_triangle>& triangles, long* covered) {
  backend_projection projection = {};
  projection.near = 0.5f;
  projection.far = 4;
  backend.Set_3d_projection(projection);
  frame_times times = Time_frames(kFrames, [&] {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    for (const bench_triangle& t : triangles) {
      Begin_z_polygon();
      for (int k = 0; k < 3; k++) {
        Set_z_color(&t.color[k]);
        Add_z_vertex(&t.corner[k]);
      }
      Draw_t3d_3d_polygon24();
    }
  });
  const backend_window& window = *current_window_ptr;
  *covered = 0;
  for (int v = 0; v < kHeight; v++)
    for (int h = 0; h < kWidth; h++) *covered += window.z_origin[v * window.z_stride + h] != 0xffffffffu;
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  Install_t3d_rasterizer();
  std::vector<bench_triangle> triangles = Make_sphere(kTriangles, kWidth, kHeight);
  if (argc > 1 && std::strcmp(argv[1], "peer") == 0) return Mesa_peer_main(triangles, kWidth, kHeight, kFrames);
  // The host window outlives both timings: the software filler draws into the same software window.
  g_strForcedRenderer = "t3d";
  OVHeadlessWindow window;
  mainWindow = &window;
  window.Fix_size(kWidth, kHeight);
  long covered = 0;
  frame_times times = Time_z_buffer(triangles, &covered);
  std::printf("%zu triangles, %d x %d, median of %d frames\n", triangles.size(), kWidth, kHeight, kFrames);
  std::printf("%-24s %10s %10s %10s\n", "renderer", "ms/frame", "cpu ms", "pixels");
  std::printf("%-24s %10.2f %10.2f %10ld\n", "z-buffer (target < 25)", times.wall_ms, times.cpu_ms, covered);
  long filled = 0;
  frame_times filler = Time_t3d_filler(triangles, &filled);
  std::printf("%-24s %10.2f %10.2f %10ld\n", "t3d filler (slot 24)", filler.wall_ms, filler.cpu_ms, filled);
  return Report_mesa_peers(argv[0], 24, covered) ? 0 : 1;
}
