// The records of the mesh and triangle octrees: their voxels, one node per face or triangle with its
// mailbox, and the leaves' references to the nodes. All come from blocks of 513 records (512 used) and go
// back to free lists; the blocks are kept until Init_mesh_voxel_pools.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "modeller/extents.h"
#include "raytrace/ray_objects.h"

// The result of the last test of a ray against a face or triangle. It answers only the same ray in the same
// ray search (the search fixes the span and the faces the ray leaves from).
struct mailbox_type {
  uint32_t search;   // the search it was filled in; 0 for none
  ray_type ray;      // the ray tested
  float distance;    // the distance that test gave
  uint32_t tests;    // rays tested against the face or triangle so far
};

// One face of a faceted surface.
struct face_node_type {
  face_type* face;
  float extent[kExtentBoxSize];  // the box of every point of every cycle of the face
  mailbox_type mailbox;
  face_node_type* next;          // the mesh data's list, or the free list
};

struct face_node_ref_type {
  face_node_type* node;
  face_node_ref_type* next;
};

// A node of a mesh octree; see voxel_tree.h.
struct mesh_voxel_type {
  int32_t level;                           // 1 for the root
  float extent[kExtentBoxSize];
  bool subdivided;
  mesh_voxel_type* children[2][2][2];      // while subdivided
  mesh_voxel_type* neighbours[kExtentBoxSize];  // while a leaf, by side
  face_node_ref_type* faces;               // while a leaf: the faces whose boxes meet its box
  mesh_voxel_type* next;                   // free-list link
};

// One triangle of a mesh's or volume's triangle list.
struct triangle_node_type {
  triangle_type* triangle;
  mailbox_type mailbox;
  float hit_x, hit_y;          // where the mailbox's ray hit, in the triangle's unit frame
  triangle_node_type* next;    // the mesh data's list, or the free list
};

struct triangle_node_ref_type {
  triangle_node_type* node;
  triangle_node_ref_type* next;
};

// A node of a triangle octree; see voxel_tree.h.
struct triangle_voxel_type {
  int32_t level;
  float extent[kExtentBoxSize];
  bool subdivided;
  triangle_voxel_type* children[2][2][2];
  triangle_voxel_type* neighbours[kExtentBoxSize];
  triangle_node_ref_type* triangles;       // while a leaf: the triangles meeting its box
  triangle_voxel_type* next;
};

// Releases every block of the six record kinds and empties their free lists.
void Init_mesh_voxel_pools();

// Cleared records from the free lists or the current blocks.
mesh_voxel_type* New_mesh_voxel();
face_node_type* New_face_node();
face_node_ref_type* New_face_node_ref();
triangle_voxel_type* New_triangle_voxel();
triangle_node_type* New_triangle_node();
triangle_node_ref_type* New_triangle_node_ref();

// A whole octree (depth first, with the leaves' references) or a whole list back to the free lists; the
// pointer is cleared.
void Free_mesh_voxels(mesh_voxel_type** voxels);
void Free_triangle_voxels(triangle_voxel_type** voxels);
void Free_face_nodes(face_node_type** nodes);
void Free_face_node_refs(face_node_ref_type** refs);
void Free_triangle_nodes(triangle_node_type** nodes);
void Free_triangle_node_refs(triangle_node_ref_type** refs);

// Whether the mailbox answers the ray in the current search (mailboxes on).
bool Mailbox_answers(const mailbox_type& mailbox, const ray_type& ray);

// Fills the mailbox with a new test's result and counts the test.
void Fill_mailbox(mailbox_type* mailbox, const ray_type& ray, float distance);
