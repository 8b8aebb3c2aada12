// ogl_scene_bench [face]: one 640 x 480 picture of a lit sphere mesh of 100,000 triangles drawn through Draw_picture
// on a headless OpenGL window (EGL under Mesa's llvmpipe): the first frame, which tessellates the mesh and fills
// the surface arrays, and the median of the steady frames after it, which draw from those arrays. Vertex shading
// runs here; face shading (arrays per triangle corner) runs in a process of its own ("face"), which prints
// "first-ms steady-ms steady-cpu-ms". A report only: there is no peer.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../zbuffer/frame_timer.h"
#include "display/install_display.h"
#include "raster/t3d_backend.h"
#include "raytrace/unit_lists.h"
#include "render/video_settings.h"
#include "host/host_window.h"
#include "foundation/engine_lock.h"
#include "modeller/polymeshes.h"
#include "platform/headless_window.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 30;
constexpr int kSlices = 250, kStacks = 201;  // 2 x slices x (stacks - 1) = 100,000 triangles
constexpr vector_type kLight{-0.5f, -1, 0.6f};  // towards the light: upper left, in front

// The unit sphere as a scene mesh: the poles and kStacks - 1 rings of kSlices points, each point's normal its
// position, each edge once, each triangle a face wound counter-clockwise seen from outside.
mesh_type* Sphere_mesh(int* triangles) {
  mesh_type* mesh = New_mesh();
  auto add_point = [&](float theta, float phi) {
    vector_type p{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    Add_mesh_vertex(mesh, p, p, zero_vector, zero_vector);
  };
  add_point(0, 0);
  for (int i = 1; i < kStacks; i++)
    for (int j = 0; j < kSlices; j++) add_point(float(M_PI) * i / kStacks, 2 * float(M_PI) * j / kSlices);
  add_point(float(M_PI), 0);
  const int south = 1 + (kStacks - 1) * kSlices;
  auto ring = [](int i, int j) { return 1 + (i - 1) * kSlices + j % kSlices; };
  std::map<std::pair<int, int>, int> edges;  // (smaller, larger) 0-based point number to edge number
  *triangles = 0;
  auto face = [&](int a, int b, int c) {
    Add_mesh_face(mesh, true);
    int corners[3] = {a + 1, b + 1, c + 1};
    for (int k = 0; k < 3; k++) {
      int p = corners[k], q = corners[(k + 1) % 3];
      auto [entry, added] = edges.emplace(std::make_pair(std::min(p, q), std::max(p, q)), mesh->edge_count + 1);
      if (added) Add_mesh_edge(mesh, entry->first.first, entry->first.second);
      Add_mesh_edge_index(mesh, p < q ? entry->second : -entry->second);
    }
    ++*triangles;
  };
  for (int j = 0; j < kSlices; j++) {
    face(0, ring(1, j), ring(1, j + 1));
    for (int i = 1; i + 1 < kStacks; i++) {
      face(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
      face(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
    }
    face(south, ring(kStacks - 1, j + 1), ring(kStacks - 1, j));
  }
  return mesh;
}

// The scene: the mesh and a distant light in a shaded picture, seen right-handed from 3.5 away on -y.
void Build_scene(shading_type shading, int* triangles) {
  object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
  Set_render_mode_attributes(top, shaded);
  Set_shading_attributes(top, shading);
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Set_color_attributes(top, {1, 1, 1});
  Inst_geom_prim(Init_distant_light(kLight, 1, false));
  Set_color_attributes(top, {1, 0.8f, 0.6f});
  Inst_geom_prim(Init_mesh(Sphere_mesh(triangles), true, false, true));
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  eye_point = {0, -3.5f, 0};
  lookat_point = zero_vector;
  eye_coords_kind = right_handed;
  field_of_view = 45;
  facets = 16;
  ambient_color = {0.2f, 0.2f, 0.2f};
}

struct scene_times {
  double first_ms;     // the first frame, wall clock
  frame_times steady;  // medians of the frames after it
};

double Now_ms() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

scene_times Time_scene(shading_type shading, int* triangles) {
  g_strForcedRenderer = "ogl";
  OVHeadlessWindow window;
  mainWindow = &window;
  window.Fix_size(kWidth, kHeight);
  Init_object_units();
  Install_display();
  Init_picture_units();
  Init_picture_driver();
  Build_scene(shading, triangles);
  window_size = {kWidth, kHeight};
  Set_window_viewing();
  int32_t window_id = 0, z_buffer = 0, parity = 0, scan_buffer = 0;
  Init_window("ogl_scene_bench", &window_id);
  g_Lock.Lock();  // the engine holds it while a picture is drawn
  auto frame = [&] { Draw_picture(&z_buffer, &parity, &scan_buffer); };
  double start = Now_ms();
  frame();
  scene_times times{Now_ms() - start, Time_frames(kFrames, frame)};
  g_Lock.Unlock();
  return times;
}

// Runs "self face" and reads its line; false when it failed.
bool Face_shaded_times(const char* self, scene_times* times) {
  std::string command = std::string(self) + " face";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return false;
  int read = std::fscanf(child, "%lf %lf %lf", &times->first_ms, &times->steady.wall_ms, &times->steady.cpu_ms);
  return pclose(child) == 0 && read == 3;
}

}  // namespace

int main(int argc, char** argv) {
  Install_t3d_rasterizer();
  int triangles = 0;
  if (argc > 1 && std::strcmp(argv[1], "face") == 0) {
    scene_times face = Time_scene(face_shading, &triangles);
    std::printf("%f %f %f\n", face.first_ms, face.steady.wall_ms, face.steady.cpu_ms);
    return 0;
  }
  scene_times vertex = Time_scene(vertex_shading, &triangles);
  std::printf("%d triangles, %d x %d, OpenGL vertex arrays (EGL, llvmpipe), median of %d steady frames\n", triangles,
              kWidth, kHeight, kFrames);
  std::printf("%-16s %14s %14s %14s\n", "shading", "first ms", "steady ms", "steady cpu ms");
  std::printf("%-16s %14.2f %14.2f %14.2f\n", "vertex", vertex.first_ms, vertex.steady.wall_ms, vertex.steady.cpu_ms);
  scene_times face{};
  if (!Face_shaded_times(argv[0], &face)) {
    std::printf("%-16s %14s\n", "face", "failed");
    return 1;
  }
  std::printf("%-16s %14.2f %14.2f %14.2f\n", "face", face.first_ms, face.steady.wall_ms, face.steady.cpu_ms);
  return 0;
}
