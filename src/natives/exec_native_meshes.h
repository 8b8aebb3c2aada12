// The mesh natives: "mesh" from vertices, edges and faces given, and "translated_triangle_mesh", a
// delta-coded triangle mesh whose edges are found here. Both leave their instance for the interpreter as
// every shape native does (exec_native_shapes.h).
#pragma once

#include <cstdint>

#include "modeller/polymeshes.h"

// The working sizes of "translated_triangle_mesh" beyond which it stops the run: declared edges and
// triangles each.
constexpr int64_t kMaxTriangleMeshCount = int64_t(1) << 24;

// Owns a mesh being built until the scene takes it, so that a run stopped midway frees it.
struct mesh_owner_type {
  mesh_type* mesh = New_mesh();  // the mesh, until released
  mesh_owner_type() = default;
  mesh_owner_type(const mesh_owner_type&) = delete;
  mesh_owner_type& operator=(const mesh_owner_type&) = delete;
  ~mesh_owner_type() { Free_mesh(&mesh); }
  void Release() { mesh = nullptr; }
};

// Copies the mesh colour and leaves the mesh's instance for the interpreter (Init_mesh); the scene takes the
// mesh, or the owner frees it when it makes no shape.
void Hand_mesh_to_scene(mesh_owner_type* owner, bool smooth, bool mend, bool closed);

// "mesh": vertices, edges [.., 1..2], faces (signed edge numbers, 0 between faces), normals, texture points,
// back texture points (present in a frame of 9 slots), smooth, mend, closed.
void Exec_mesh();

// "translated_triangle_mesh": vertex, edge and triangle counts, vertices, triangles, orientation, closed,
// smooth, mend, normals, texture points, back texture points (present in a frame of 12 slots).
void Exec_translated_triangle_mesh();
