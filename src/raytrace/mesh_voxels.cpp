// Least versions of the mesh and triangle octrees: none is built.
#include "raytrace/mesh_voxels.h"

void Voxelize_mesh(ray_object_inst_type*, const trans_type*, const trans_type*) {}

void Voxelize_triangles(ray_object_inst_type*, const trans_type*, const trans_type*) {}

void Free_mesh_voxels(mesh_voxel_type** voxels) { *voxels = nullptr; }
void Free_triangle_voxels(triangle_voxel_type** voxels) { *voxels = nullptr; }
void Free_face_nodes(face_node_type** nodes) { *nodes = nullptr; }
void Free_triangle_nodes(triangle_node_type** nodes) { *nodes = nullptr; }
