// picture_bench [peer]: one 640 x 480 picture of a Gouraud-shaded sphere mesh of 20,000 triangles, drawn through
// Draw_picture (scene copy, lights, buffers, render traversal, show) on a headless software (t3d) window, against
// the same triangles projected by the picture's camera and coloured at their corners as the picture's light
// colours them, drawn by Mesa's llvmpipe with one thread and by softpipe through the z-buffer benchmark's EGL
// harness, each in a process of its own. Prints one table of the median ms per frame and the covered pixels, and
// fails when a driver's coverage differs from the picture's by more than 1 %; the picture's goal is under 33 ms
// on one core. "peer" runs the Mesa side only (GALLIUM_DRIVER picks the driver)
// and prints "ms cpu-ms covered".
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../zbuffer/mesa_peer.h"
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
#include "render/object_identity.h"
#include "render/display_windows.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/z_buffers.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 30;
constexpr int kSlices = 100, kStacks = 101;  // 2 x slices x (stacks - 1) = 20,000 triangles
constexpr float kEyeDistance = 10;           // the eye on -y, looking at the unit sphere at the origin
constexpr color_type kColor{1, 0.8f, 0.6f};
constexpr color_type kAmbient{0.2f, 0.2f, 0.2f};
constexpr vector_type kLight{-0.5f, -1, 0.6f};  // towards the light: upper left, in front

// The unit sphere: the poles and kStacks - 1 rings of kSlices points; a point's normal is its position.
struct sphere_mesh {
  std::vector<vector_type> points;
  std::vector<int> triangles;  // three 0-based point numbers each, counter-clockwise seen from outside
};

sphere_mesh Make_sphere_mesh() {
  sphere_mesh m;
  m.points.push_back({0, 0, 1});
  for (int i = 1; i < kStacks; i++)
    for (int j = 0; j < kSlices; j++) {
      float theta = float(M_PI) * i / kStacks, phi = 2 * float(M_PI) * j / kSlices;
      m.points.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  m.points.push_back({0, 0, -1});
  const int south = int(m.points.size()) - 1;
  auto ring = [](int i, int j) { return 1 + (i - 1) * kSlices + j % kSlices; };
  for (int j = 0; j < kSlices; j++) {
    m.triangles.insert(m.triangles.end(), {0, ring(1, j), ring(1, j + 1)});
    for (int i = 1; i + 1 < kStacks; i++) {
      m.triangles.insert(m.triangles.end(), {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
      m.triangles.insert(m.triangles.end(), {ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
    }
    m.triangles.insert(m.triangles.end(), {south, ring(kStacks - 1, j + 1), ring(kStacks - 1, j)});
  }
  return m;
}

// The field of view, in degrees, at which the sphere's outline has a radius of 0.48 of the window's height:
// the outline radius is D / sqrt(d² - 1) for the image plane's distance D and the eye's distance d.
float Field_of_view() {
  double plane = 0.48 * kHeight * std::sqrt(kEyeDistance * kEyeDistance - 1.0);
  return float(2 * std::atan(std::hypot(kWidth / 2.0, kHeight / 2.0) / plane) * 180 / M_PI);
}

// The mesh as a scene mesh: its vertices with their normals, each edge once, each triangle a face.
mesh_type* Scene_mesh(const sphere_mesh& m) {
  mesh_type* mesh = New_mesh();
  for (const vector_type& p : m.points) Add_mesh_vertex(mesh, p, p, zero_vector, zero_vector);
  std::map<std::pair<int, int>, int> edges;  // (smaller, larger) point number to edge number
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    Add_mesh_face(mesh, true);
    for (int k = 0; k < 3; k++) {
      int a = m.triangles[t + k] + 1, b = m.triangles[t + (k + 1) % 3] + 1;
      auto [entry, added] = edges.emplace(std::make_pair(std::min(a, b), std::max(a, b)), mesh->edge_count + 1);
      if (added) Add_mesh_edge(mesh, entry->first.first, entry->first.second);
      Add_mesh_edge_index(mesh, a < b ? entry->second : -entry->second);
    }
  }
  return mesh;
}

// The scene: the mesh and a distant light, in a shaded, vertex-shaded picture, seen right-handed.
void Build_scene(const sphere_mesh& m) {
  object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
  Set_render_mode_attributes(top, shaded);
  Set_shading_attributes(top, vertex_shading);
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Set_color_attributes(top, {1, 1, 1});
  Inst_geom_prim(Init_distant_light(kLight, 1, false));
  Set_color_attributes(top, kColor);
  Inst_geom_prim(Init_mesh(Scene_mesh(m), true, false, true));
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  eye_point = {0, -kEyeDistance, 0};
  lookat_point = zero_vector;
  eye_coords_kind = right_handed;
  field_of_view = Field_of_view();
  facets = 16;
  ambient_color = kAmbient;
}

// The picture's frame times; *covered gets the z-buffer entries written by the last frame.
frame_times Time_pictures(const sphere_mesh& m, long* covered) {
  g_strForcedRenderer = "t3d";
  OVHeadlessWindow window;
  mainWindow = &window;
  window.Fix_size(kWidth, kHeight);
  Init_object_units();
  Install_display();
  Init_picture_units();
  Init_picture_driver();
  Build_scene(m);
  window_size = {kWidth, kHeight};
  Set_window_viewing();
  int32_t window_id = 0, z_buffer = 0, parity = 0, scan_buffer = 0;
  Init_window("picture_bench", &window_id);
  g_Lock.Lock();  // the engine holds it while a picture is drawn
  frame_times times = Time_frames(kFrames, [&] { Draw_picture(&z_buffer, &parity, &scan_buffer); });
  g_Lock.Unlock();
  *covered = 0;
  for (int v = 0; v < kHeight; v++)
    for (int h = 0; h < kWidth; h++) *covered += *Index_z_buffer(z_buffer_ptr, h, v) < infinity;
  return times;
}

// The picture's triangles on the screen: h and v in pixels through the same perspective, depth the distance
// along the view axis less 8 (between 1 and 3), and each corner's colour the Lambert colour of its normal.
std::vector<bench_triangle> Screen_triangles(const sphere_mesh& m) {
  double plane = std::hypot(kWidth / 2.0, kHeight / 2.0) / std::tan(Field_of_view() / 2 * M_PI / 180);
  vector_type light = kLight * (1 / Vector_length(kLight));
  std::vector<bench_triangle> out;
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    bench_triangle triangle;
    for (int k = 0; k < 3; k++) {
      vector_type p = m.points[m.triangles[t + k]];
      float depth = p.y + kEyeDistance;
      triangle.corner[k] = {float(kWidth / 2.0 + plane * p.x / depth), float(kHeight / 2.0 - plane * p.z / depth),
                            depth - 8};
      float lit = std::max(0.0f, Dot_product(p, light)) + kAmbient.red;
      triangle.color[k] = {kColor.red * lit, kColor.green * lit, kColor.blue * lit};
    }
    out.push_back(triangle);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Install_t3d_rasterizer();
  sphere_mesh m = Make_sphere_mesh();
  if (argc > 1 && std::strcmp(argv[1], "peer") == 0)
    return Mesa_peer_main(Screen_triangles(m), kWidth, kHeight, kFrames);
  long covered = 0;
  frame_times times = Time_pictures(m, &covered);
  std::printf("%zu triangles, %d x %d, median of %d frames\n", m.triangles.size() / 3, kWidth, kHeight, kFrames);
  std::printf("%-28s %10s %10s %10s\n", "renderer", "ms/frame", "cpu ms", "pixels");
  std::printf("%-28s %10.2f %10.2f %10ld\n", "Draw_picture (target < 33)", times.wall_ms, times.cpu_ms, covered);
  return Report_mesa_peers(argv[0], 28, covered) ? 0 : 1;
}
