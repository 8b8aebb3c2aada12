// Indexed polygon meshes: construction, release and comparison.
#include "modeller/polymeshes.h"

#include <cassert>

#include "modeller/records.h"

namespace {

// Appends a new zero-filled record to a list with head and tail and counts it.
template <class T>
T* Append_record(T** head, T** tail, int32_t* count) {
  T* record = Allocate_records<T>(1, __FILE__, __LINE__);
  // Appending keeps list order equal to the implicit numbering, which edges and faces use to refer
  // to vertices and edges.
  Append_to_list(head, tail, record);
  ++*count;
  return record;
}

bool Same_edges(const mesh_edge_type* a, const mesh_edge_type* b) {
  for (; a && b; a = a->next, b = b->next)
    if (a->first != b->first || a->second != b->second) return false;
  // Both lists must end together; a leftover record on either side means different lengths.
  return !a && !b;
}

bool Same_face(const mesh_face_type* a, const mesh_face_type* b) {
  // The flag counts even when the stored cycles agree: 1, 2, 3 added to a forward face and -3, -2,
  // -1 added to a non-forward one are both stored as 1, 2, 3, yet the faces differ.
  if (a->forward != b->forward || a->index_count != b->index_count) return false;
  const mesh_edge_index_type* x = a->first_index;
  const mesh_edge_index_type* y = b->first_index;
  for (; x && y; x = x->next, y = y->next)
    if (x->index != y->index) return false;
  return !x && !y;
}

// Normals and back texture coordinates take no part, so meshes differing only in those still
// match.
bool Same_vertices(const mesh_vertex_type* a, const mesh_vertex_type* b) {
  for (; a && b; a = a->next, b = b->next)
    if (!(a->position == b->position) || !(a->texture == b->texture)) return false;
  return !a && !b;
}

}  // namespace

void Init_polymeshes() {}

mesh_type* New_mesh() { return Allocate_records<mesh_type>(1, __FILE__, __LINE__); }

void Add_mesh_vertex(mesh_type* mesh, vector_type position, vector_type normal, vector_type texture,
                     vector_type back_texture) {
  mesh_vertex_type* vertex = Append_record(&mesh->vertices, &mesh->vertex_tail, &mesh->vertex_count);
  vertex->position = position;
  vertex->normal = normal;
  vertex->texture = texture;
  vertex->back_texture = back_texture;
}

void Add_mesh_edge(mesh_type* mesh, int32_t first, int32_t second) {
  mesh_edge_type* edge = Append_record(&mesh->edges, &mesh->edge_tail, &mesh->edge_count);
  edge->first = first;
  edge->second = second;
}

void Add_mesh_face(mesh_type* mesh, bool forward) {
  Append_record(&mesh->faces, &mesh->face_tail, &mesh->face_count)->forward = forward;
}

void Add_mesh_edge_index(mesh_type* mesh, int32_t index) {
  mesh_face_type* face = mesh->face_tail;
  // Indices go to the face added last, so Add_mesh_face must come first.
  assert(face && "a face must be added before its edge indices");
  if (face->forward) {
    Append_record(&face->first_index, &face->last_index, &face->index_count)->index = index;
    return;
  }
  // For a non-forward face, negating and prepending turns the cycle over as it is entered: adding
  // 1, 2, 3 stores -3, -2, -1.
  auto* node = Allocate_records<mesh_edge_index_type>(1, __FILE__, __LINE__);
  node->index = static_cast<int32_t>(-int64_t(index));  // wraps only for INT32_MIN, which stays out of range
  node->next = face->first_index;
  face->first_index = node;
  // The first node of an empty list remains its last, because later ones go in front of it.
  if (!face->last_index) face->last_index = node;
  ++face->index_count;
}

// Relinks the existing nodes without allocating. The forward flag and the counts stay as they
// were, so a forward face 1, 2, 3 becomes -3, -2, -1 and is still marked forward.
void Reverse_mesh_faces(mesh_type* mesh) {
  for (mesh_face_type* face = mesh->faces; face; face = face->next) {
    mesh_edge_index_type* reversed = nullptr;
    // The old first node ends up last, so it is recorded before the loop relinks the list; an
    // empty face gets null for both ends.
    face->last_index = face->first_index;
    for (mesh_edge_index_type* node = face->first_index; node;) {
      // The successor is saved because node->next is about to point backwards.
      mesh_edge_index_type* next = node->next;
      node->index = static_cast<int32_t>(-int64_t(node->index));
      node->next = reversed;
      reversed = node;
      node = next;
    }
    face->first_index = reversed;
  }
}

void Free_mesh(mesh_type** mesh) {
  if (!*mesh) return;
  Free_record_list((*mesh)->vertices);
  Free_record_list((*mesh)->edges);
  // Each index list is reachable only through its face, so these lists are freed before the faces.
  for (mesh_face_type* face = (*mesh)->faces; face; face = face->next) Free_record_list(face->first_index);
  Free_record_list((*mesh)->faces);
  OVFree(*mesh);
  *mesh = nullptr;
}

bool Same_mesh_topology(const mesh_type* a, const mesh_type* b) {
  if (!a || !b) return false;
  // Comparing the counts first rejects most differing meshes without walking a list.
  if (a->vertex_count != b->vertex_count || a->edge_count != b->edge_count || a->face_count != b->face_count)
    return false;
  if (!Same_edges(a->edges, b->edges)) return false;
  return a->faces && b->faces && Same_face(a->faces, b->faces);
}

bool Same_mesh(const mesh_type* a, const mesh_type* b) {
  // This test comes first because Same_mesh_topology would return false for a mesh without faces,
  // or for two nulls, even when compared with itself.
  if (a == b) return true;
  if (!a || !b) return false;
  return Same_vertices(a->vertices, b->vertices) && Same_mesh_topology(a, b);
}
