/*
 * Supplies and takes back the records of both kinds of octree, and keeps each node's last ray test
 * in its mailbox. Records come from one pool per type, shared by all instances. Freeing an octree
 * returns its voxels and references but not the nodes they point at, which go back separately
 * through their own chains.
 */
#include "raytrace/mesh_voxels.h"

#include "raytrace/records.h"
#include "raytrace/traverse.h"
#include "raytrace/voxel_tree.h"

namespace {

record_pool_type<mesh_voxel_type> mesh_voxel_pool;
record_pool_type<face_node_type> face_node_pool;
record_pool_type<face_node_ref_type> face_node_ref_pool;
record_pool_type<triangle_voxel_type> triangle_voxel_pool;
record_pool_type<triangle_node_type> triangle_node_pool;
record_pool_type<triangle_node_ref_type> triangle_node_ref_pool;

face_node_ref_type** Refs(mesh_voxel_type* voxel) { return &voxel->faces; }
triangle_node_ref_type** Refs(triangle_voxel_type* voxel) { return &voxel->triangles; }

// An octree depth first: a split voxel's children in child order, a leaf's references; then the voxel.
template <class Voxel, class Ref>
void Free_tree(Voxel* voxel, record_pool_type<Voxel>* voxels, record_pool_type<Ref>* refs) {
  // A split voxel has handed its items down, so only leaves have references to return.
  if (voxel->subdivided) {
    for (int c = 0; c < 8; c++) Free_tree(voxel->children[c >> 2][(c >> 1) & 1][c & 1], voxels, refs);
  } else {
    Recycle_list(refs, Refs(voxel));
  }
  // The voxel goes last, because its child pointers are read until then.
  Recycle_record(voxels, voxel);
}

}  // namespace

// Records point at each other across pools, voxels to references and references to nodes, so all
// six are released together.
void Init_mesh_voxel_pools() {
  Release_pool(&mesh_voxel_pool);
  Release_pool(&face_node_pool);
  Release_pool(&face_node_ref_pool);
  Release_pool(&triangle_voxel_pool);
  Release_pool(&triangle_node_pool);
  Release_pool(&triangle_node_ref_pool);
}

mesh_voxel_type* New_mesh_voxel() { return Pool_record(&mesh_voxel_pool); }
face_node_type* New_face_node() { return Pool_record(&face_node_pool); }
face_node_ref_type* New_face_node_ref() { return Pool_record(&face_node_ref_pool); }
triangle_voxel_type* New_triangle_voxel() { return Pool_record(&triangle_voxel_pool); }
triangle_node_type* New_triangle_node() { return Pool_record(&triangle_node_pool); }
triangle_node_ref_type* New_triangle_node_ref() { return Pool_record(&triangle_node_ref_pool); }

// Accepts a null tree and clears the caller's pointer, so a second call does nothing.
void Free_mesh_voxels(mesh_voxel_type** voxels) {
  if (*voxels) Free_tree(*voxels, &mesh_voxel_pool, &face_node_ref_pool);
  *voxels = nullptr;
}

void Free_triangle_voxels(triangle_voxel_type** voxels) {
  if (*voxels) Free_tree(*voxels, &triangle_voxel_pool, &triangle_node_ref_pool);
  *voxels = nullptr;
}

void Free_face_nodes(face_node_type** nodes) { Recycle_list(&face_node_pool, nodes); }
void Free_face_node_refs(face_node_ref_type** refs) { Recycle_list(&face_node_ref_pool, refs); }
void Free_triangle_nodes(triangle_node_type** nodes) { Recycle_list(&triangle_node_pool, nodes); }
void Free_triangle_node_refs(triangle_node_ref_type** refs) { Recycle_list(&triangle_node_ref_pool, refs); }

// A search number of 0 marks a mailbox that was not filled. The number must match as well as the
// ray, because the stored distance also depends on the span and source point of its search.
bool Mailbox_answers(const mailbox_type& mailbox, const ray_type& ray) {
  return g_use_mailboxes && mailbox.search != 0 && mailbox.search == Ray_search_number() &&
         Same_ray(mailbox.ray, ray);
}

// Misses are stored too, so a face listed in three leaves along a ray is computed once, hit or
// not. A mailbox remembers only the latest ray, and tests counts the computations made.
void Fill_mailbox(mailbox_type* mailbox, const ray_type& ray, float distance) {
  mailbox->search = Ray_search_number();
  mailbox->ray = ray;
  mailbox->distance = distance;
  mailbox->tests++;
}
