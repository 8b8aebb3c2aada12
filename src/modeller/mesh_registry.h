// The registry that links each topology built from a mesh to that mesh until either side is released.
#pragma once

#include "modeller/topology.h"

struct mesh_type;

// One link of the registry.
struct mesh_topology_link_type {
  mesh_type* mesh;                // the mesh the topology was built from
  topology_type* topology;        // the topology built from it
  mesh_topology_link_type* next;  // the next link
};

// The registry, newest link first.
extern mesh_topology_link_type* mesh_topology_list;

// Empties the registry.
void Init_meshes();

// Puts the pair {mesh, topology} in front of the registry.
void Add_mesh_topology_link(mesh_type* mesh, topology_type* topology);

// Removes and frees the first link with that mesh (with that topology); nothing when there is none.
void Free_mesh_topology_link(const mesh_type* mesh);
void Free_topology_mesh_link(const topology_type* topology);
