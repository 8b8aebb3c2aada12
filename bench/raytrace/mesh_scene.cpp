// The mesh benchmark scene of the ray tracer.
#include "mesh_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "modeller/polymeshes.h"
#include "povray_peer.h"
#include "sphere_grid.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/scene_objects.h"

namespace {

// Computes a wavy torus as a plain triangle list and hands the same list to the renderer and to
// povray. Make_wavy_torus produces it, Declare_mesh_scene passes it on through Scene_mesh, and
// Mesh_scene_pov writes it as text. The text takes its camera from the global eye_trans and the
// current projection, so the view has to be opened first.
constexpr vector_type kLampPlace{6, -12, 16};
constexpr float kLampBrightness = 20;
constexpr float kMajor = 4, kMinor = 1.2f, kTilt = 0.6f;  // tilt about x, in radians
constexpr vector_type kCentre{0, 0, 5};

// The tube's point and normal at ring angle u and segment angle v, before the tilt.
void Torus_point(float u, float v, vector_type* point, vector_type* normal) {
  // The tube's radius varies between 1.02 and 1.38. The factors 7 and 3 must stay whole numbers,
  // or the surface would not meet itself after a full turn.
  const float swell = kMinor * (1 + 0.15f * std::sin(7 * u) * std::cos(3 * v));
  const vector_type ring{std::cos(u), std::sin(u), 0};
  const vector_type out = ring * std::cos(v) + z_vector * std::sin(v);
  *point = ring * kMajor + out * swell;
  *normal = out;
}

vector_type Tilted(vector_type p) {
  const float c = std::cos(kTilt), s = std::sin(kTilt);
  return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}

}  // namespace

mesh_type* Scene_mesh(const torus_mesh& m) {
  mesh_type* mesh = New_mesh();
  for (size_t n = 0; n < m.points.size(); n++) Add_mesh_vertex(mesh, m.points[n], m.normals[n], zero_vector, zero_vector);
  std::map<std::pair<int, int>, int> edges;
  for (const std::array<int, 3>& triangle : m.triangles) {
    Add_mesh_face(mesh, true);
    for (int k = 0; k < 3; k++) {
      const int a = triangle[k] + 1, b = triangle[(k + 1) % 3] + 1;
      // Keyed by the lower and higher vertex number, so both triangles at an edge find the same
      // entry. The number stored is the one the edge gets from the Add_mesh_edge call that
      // follows.
      auto [entry, added] = edges.emplace(std::make_pair(std::min(a, b), std::max(a, b)), mesh->edge_count + 1);
      if (added) Add_mesh_edge(mesh, entry->first.first, entry->first.second);
      // The sign tells the direction of travel. With 224 segments the first triangle, vertices 1,
      // 225 and 226, gets edges 1, 2 and -3; the second runs along the shared diagonal the other
      // way and gets 3.
      Add_mesh_edge_index(mesh, a < b ? entry->second : -entry->second);
    }
  }
  return mesh;
}

torus_mesh Make_wavy_torus(int rings, int segments) {
  torus_mesh m;
  const float two_pi = 6.28318531f;
  for (int i = 0; i < rings; i++)
    for (int j = 0; j < segments; j++) {
      vector_type p, n;
      Torus_point(two_pi * i / rings, two_pi * j / segments, &p, &n);
      // Only the point is moved; a normal is a direction and is just turned.
      m.points.push_back(Tilted(p) + kCentre);
      m.normals.push_back(Tilted(n));
    }
  // The remainders join the last ring and segment to the first, so the seams share vertices and
  // the mesh is closed.
  auto at = [&](int i, int j) { return (i % rings) * segments + j % segments; };
  for (int i = 0; i < rings; i++)
    for (int j = 0; j < segments; j++) {
      m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return m;
}

void Declare_mesh_scene(const torus_mesh& mesh) {
  object_decl_type* lamp = New_object();
  Inst_geom_prim(Init_point_light(kLampBrightness, true));
  End_object();
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  Inst_geom_prim(Init_mesh(Scene_mesh(mesh), true, false, true));
  trans_type lamp_place = unit_trans;
  lamp_place.origin = kLampPlace;
  Inst_geom_object(lamp, lamp_place);
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
}

std::string Mesh_scene_pov(const torus_mesh& mesh) {
  coord_axes_type eye;
  Trans_to_axes(&eye, &eye_trans);
  std::ostringstream text;
  text << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n" << Pov_camera(eye.inverse, kGridPictureSize)
       << "light_source { " << Pov_vector(kLampPlace) << " color rgb 1 }\n";
  text << "mesh2 {\n  vertex_vectors { " << mesh.points.size();
  for (const vector_type& p : mesh.points) text << ",\n    " << Pov_vector(p);
  text << " }\n  normal_vectors { " << mesh.normals.size();
  for (const vector_type& n : mesh.normals) text << ",\n    " << Pov_vector(n);
  text << " }\n  face_indices { " << mesh.triangles.size();
  // Vertex numbers count from 0 in povray too, so they are written unchanged, without the + 1 of
  // Scene_mesh.
  for (const std::array<int, 3>& t : mesh.triangles) text << ",\n    <" << t[0] << ", " << t[1] << ", " << t[2] << '>';
  text << " }\n  pigment { color rgb 1 }\n}\n";
  return text.str();
}
