// The mesh natives. Vertex arrays are parallel: normals, texture and back texture points are each either
// absent (count 0) or as many as the vertices; an absent normal is zero (the modeller computes it), an absent
// texture or back texture point is the vertex position.
#include "natives/exec_native_meshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "interpreter/data_stack.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/runtime_error.h"
#include "modeller/polymeshes.h"
#include "natives/exec_native_shapes.h"
#include "natives/native_arrays.h"
#include "interpreter/native_object.h"
#include "render/kind_colors.h"
#include "render/primitives.h"

namespace {

constexpr long kMeshSlotsWithBack = 9;
constexpr long kTriangleMeshSlotsWithBack = 12;
constexpr int32_t kPrefetchAhead = 16;  // triangles between a prefetch of edge slots and their lookup
constexpr const char* kTooManyEdges = "Triangle mesh has more edges than numEdges.";

// The per-vertex arrays of a mesh native.
struct vertex_arrays_type {
  int32_t vertices;  // positions
  int32_t normals;   // or nil
  int32_t textures;  // or nil
  int32_t backs;     // back texture points, or nil
};

// The checks that the optional arrays match the vertex count n.
void Check_vertex_arrays(const vertex_arrays_type& a, int32_t n) {
  int32_t textures = Array_count(a.textures, 0), backs = Array_count(a.backs, 0), normals = Array_count(a.normals, 0);
  if (textures != 0 && textures != n) Runtime_error("Mesh texture points must equal number of vertices.");
  if (backs != 0 && backs != n) Runtime_error("Mesh back texture points must equal number of vertices.");
  if (normals != 0 && normals != n) Runtime_error("Mesh normals must equal number of vertices.");
}

// Adds the n vertices; with delta coding each value is the running sum of the elements so far.
void Add_vertices(mesh_type* mesh, const vertex_arrays_type& a, int32_t n, bool delta) {
  vector_type position{}, normal{}, texture{}, back{};
  for (int32_t i = 0; i < n; i++) {
    if (!delta) position = normal = texture = back = vector_type{};
    position += Vector_element(a.vertices, i);
    if (a.normals) normal += Vector_element(a.normals, i);
    if (a.textures) texture += Vector_element(a.textures, i);
    if (a.backs) back += Vector_element(a.backs, i);
    Add_mesh_vertex(mesh, position, normal, a.textures ? texture : position, a.backs ? back : position);
  }
}

// The faces of "mesh": signed edge numbers, a zero closing a face and opening the next unless it is last.
void Add_faces(mesh_type* mesh, int32_t faces) {
  int32_t count = Array_count(faces, 0);
  if (count == 0) return;
  Add_mesh_face(mesh, true);
  for (int32_t i = 0; i < count; i++) {
    int32_t index = Integer_element(faces, i);
    if (index != 0) {
      Add_mesh_edge_index(mesh, index);
    } else if (i + 1 < count) {
      Add_mesh_face(mesh, true);
    }
  }
}


}  // namespace

void Hand_mesh_to_scene(mesh_owner_type* owner, bool smooth, bool mend, bool closed) {
  Copy_default_color(mesh_color_data, &mesh_color);
  native_object_inst_ptr = Init_mesh(owner->mesh, smooth, mend, closed);
  if (native_object_inst_ptr) owner->Release();  // else the empty mesh is freed with its owner
}

void Exec_mesh() {
  long c = 1;
  vertex_arrays_type a{};
  a.vertices = Get_handle_param(&c);
  int32_t edges = Get_handle_param(&c), faces = Get_handle_param(&c);
  a.normals = Get_handle_param(&c);
  a.textures = Get_handle_param(&c);
  if (Stack_frame_height() >= kMeshSlotsWithBack) a.backs = Get_handle_param(&c);
  bool smooth = Get_boolean_param(&c), mend = Get_boolean_param(&c), closed = Get_boolean_param(&c);
  if (Array_dimensions(edges) != 2 || Array_count(edges, 1) != 2) Runtime_error("Mesh edge array must be [.., 1..2].");
  int32_t n = Array_count(a.vertices, 0);
  Check_vertex_arrays(a, n);
  mesh_owner_type owner;
  mesh_type* mesh = owner.mesh;
  if (n != 0) {
    Add_vertices(mesh, a, n, false);
    int32_t edge_rows = Array_count(edges, 0);
    for (int32_t j = 0; j < edge_rows; j++) {
      Add_mesh_edge(mesh, Integer_element(edges, 2 * int64_t(j)), Integer_element(edges, 2 * int64_t(j) + 1));
    }
    Add_faces(mesh, faces);
  }
  Hand_mesh_to_scene(&owner, smooth, mend, closed);
}

namespace {

// One slot of the edge table: an edge's key (larger vertex, smaller vertex) and its number; number 0 is empty.
struct edge_slot_type {
  uint32_t larger, smaller;
  int32_t number;
};

// The edges found so far among the triangles of a delta-coded mesh, in an open-addressing table. The table
// and the edge list are sized for the edges the triangles can have, at most the declared count.
struct edge_finder_type {
  std::vector<edge_slot_type> slots;      // H slots
  std::vector<edge_slot_type> edges;      // entry j: the key of edge j (entry 0 unused)
  int32_t declared = 0;                   // the declared edge count
  int32_t found = 0;                      // distinct edges so far
};

// A triangle vertex index: the running sum truncated, a negative sum 0.
uint32_t Vertex_index(float sum) {
  if (!(sum > 0.0f)) return 0;
  return sum >= 4294967295.0f ? UINT32_MAX : uint32_t(sum);
}

// The slot where the search for an edge's key (larger, smaller) starts, of h slots.
uint32_t Edge_hash(uint32_t larger, uint32_t smaller, uint32_t h) { return (larger * 30001u + smaller * 1601u) % h; }

// Starts loading the slots where a triangle's three edges will be looked up: the table is far larger than the
// caches, so the lookups of a triangle a few ahead overlap their misses with the work on this one.
void Prefetch_triangle(const edge_finder_type& finder, const uint32_t* corners) {
  uint32_t h = uint32_t(finder.slots.size());
  for (int e = 0; e < 3; e++) {
    uint32_t from = corners[e], to = corners[(e + 1) % 3];
    __builtin_prefetch(&finder.slots[Edge_hash(std::max(from, to), std::min(from, to), h)]);
  }
}

// The signed number of the edge from one vertex to another, numbering it when new.
int32_t Edge_entry(edge_finder_type* finder, uint32_t from, uint32_t to, int32_t s) {
  bool down = from > to;
  uint32_t larger = down ? from : to, smaller = down ? to : from;
  int32_t sign = down ? s : -s;
  uint32_t h = uint32_t(finder->slots.size());
  uint32_t slot = Edge_hash(larger, smaller, h);
  for (uint32_t probes = 0; probes < h; probes++, slot = (slot + 1 == h ? 0 : slot + 1)) {
    edge_slot_type& entry = finder->slots[slot];
    if (entry.number != 0 && entry.larger == larger && entry.smaller == smaller) return sign * entry.number;
    if (entry.number != 0) continue;
    if (finder->found >= finder->declared) Runtime_error(kTooManyEdges);
    entry = {larger, smaller, ++finder->found};
    finder->edges[size_t(entry.number)] = entry;
    return sign * entry.number;
  }
  Runtime_error(kTooManyEdges);
}

// The counts of a delta-coded mesh, checked before anything is allocated.
void Check_triangle_mesh_counts(int32_t edge_count, int32_t triangle_count) {
  if (edge_count < 0 || triangle_count < 0) Runtime_error("Triangle mesh counts must not be negative.");
  if (edge_count > kMaxTriangleMeshCount || triangle_count > kMaxTriangleMeshCount) {
    Runtime_error("Triangle mesh counts are too large.");
  }
}

}  // namespace

void Exec_translated_triangle_mesh() {
  long c = 1;
  int32_t vertex_count = Get_integer_param(&c), edge_count = Get_integer_param(&c);
  int32_t triangle_count = Get_integer_param(&c);
  vertex_arrays_type a{};
  a.vertices = Get_handle_param(&c);
  int32_t triangles = Get_handle_param(&c);
  bool orientation = Get_boolean_param(&c), closed = Get_boolean_param(&c), smooth = Get_boolean_param(&c);
  bool mend = Get_boolean_param(&c);
  a.normals = Get_handle_param(&c);
  a.textures = Get_handle_param(&c);
  if (Stack_frame_height() >= kTriangleMeshSlotsWithBack) a.backs = Get_handle_param(&c);
  int32_t n = Array_count(a.vertices, 0);
  if (vertex_count != n) Runtime_error("numVertices must equal number of vertices");
  Check_vertex_arrays(a, n);
  Check_triangle_mesh_counts(edge_count, triangle_count);
  // A triangle count beyond the array stops the run here, before the working storage is sized by it.
  if (triangle_count > 0) Vector_element(triangles, triangle_count - 1);

  edge_finder_type finder;
  int64_t room = std::min(int64_t(edge_count), 3 * int64_t(triangle_count));
  finder.slots.assign(size_t(room * 142 / 100 + 221), edge_slot_type{});
  finder.edges.assign(size_t(room) + 1, edge_slot_type{});
  finder.declared = edge_count;
  std::vector<int32_t> faces(size_t(triangle_count) * 3);
  int32_t s = orientation ? 1 : -1;
  std::vector<uint32_t> corners(size_t(triangle_count) * 3);  // A, B, C of each triangle
  vector_type sum{};
  for (int32_t k = 0; k < triangle_count; k++) {
    sum += Vector_element(triangles, k);
    uint32_t* corner = &corners[size_t(k) * 3];
    corner[0] = Vertex_index(sum.x);
    corner[1] = Vertex_index(sum.y);
    corner[2] = Vertex_index(sum.z);
  }
  for (int32_t k = 0; k < triangle_count; k++) {
    if (k + kPrefetchAhead < triangle_count) Prefetch_triangle(finder, &corners[size_t(k + kPrefetchAhead) * 3]);
    const uint32_t* corner = &corners[size_t(k) * 3];
    uint32_t va = corner[0], vb = corner[1], vc = corner[2];
    int32_t ab = Edge_entry(&finder, va, vb, s), bc = Edge_entry(&finder, vb, vc, s);
    int32_t ca = Edge_entry(&finder, vc, va, s);
    int32_t* row = &faces[size_t(k) * 3];
    row[0] = ab;
    row[1] = orientation ? ca : bc;
    row[2] = orientation ? bc : ca;
  }

  mesh_owner_type owner;
  mesh_type* mesh = owner.mesh;
  if (n != 0) {
    Add_vertices(mesh, a, n, true);
    // Declared edges beyond those found would be zero pairs, which the modeller skips without a trace and no
    // face names; they are left out, so that a large declared count costs nothing.
    for (int32_t j = 1; j <= finder.found; j++) {
      const edge_slot_type& edge = finder.edges[size_t(j)];
      Add_mesh_edge(mesh, int32_t(edge.larger), int32_t(edge.smaller));
    }
    for (int32_t k = 0; k < triangle_count; k++) {
      Add_mesh_face(mesh, true);
      for (int e = 0; e < 3; e++) Add_mesh_edge_index(mesh, faces[size_t(k) * 3 + size_t(e)]);
    }
  }
  Hand_mesh_to_scene(&owner, smooth, mend, closed);
}
