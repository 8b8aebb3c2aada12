// The octrees of meshes and triangle lists: least versions that build none, so meshes are traced by testing
// every face and every triangle.
#pragma once

#include "foundation/transform.h"
#include "raytrace/ray_objects.h"

// Would build the mesh octree of an instance's mesh data; builds none.
void Voxelize_mesh(ray_object_inst_type* inst, const trans_type* trans, const trans_type* eye_trans);

// Would build the triangle octree of an instance's mesh data; builds none.
void Voxelize_triangles(ray_object_inst_type* inst, const trans_type* trans, const trans_type* eye_trans);

// Release what the two octrees hold and clear the pointer; nothing is ever held.
void Free_mesh_voxels(mesh_voxel_type** voxels);
void Free_triangle_voxels(triangle_voxel_type** voxels);
void Free_face_nodes(face_node_type** nodes);
void Free_triangle_nodes(triangle_node_type** nodes);
