// Mesh to topology: the topology of an applet mesh, with vertices welded by position and indices checked.
//
// Welding looks vertices up in a hash table of cells 0.001 wide (coordinates shifted by 0.0005 first);
// a vertex within 0.0001 of a cell boundary also searches the neighbouring cells, before its own. Two
// vertices are coincident when they lie closer than mendingTolerance. Every mesh vertex becomes a
// topology vertex of its own; welded vertices share one point.
#pragma once

#include <cstdint>

#include "modeller/polymeshes.h"
#include "modeller/topology.h"

// One slot of the weld table.
struct hash_table_element_type {
  mesh_vertex_type* vertex;  // the vertex stored here; null for an empty slot
  point_type* point;         // the topology point made for it; null when only first occurrences matter
};

// Added to each coordinate before its cell is taken.
inline constexpr float hash_bucket_shift = 0.0005f;

// Distance from a cell boundary within which the neighbouring cell is searched too.
inline constexpr float hash_bucket_neighbor_threshold = 0.0001f;

// The number of slots of the weld table for a mesh of vertex_count vertices: vertex_count·142/100, raised so
// that the vertex_count + 1 slots that indices reach (slot size - 1 is never used) always leave a free one.
int64_t Weld_table_size(int64_t vertex_count);

// A cleared weld table of that many slots (error type 8 when it cannot be had).
hash_table_element_type* New_weld_table(int64_t size);

// The topology of the mesh: ordinary edges of edge_kind (hard_edge or soft_edge). With check, indices are
// checked (error type 9 for a missing vertex or edge) and, with weld, later edges between the same two
// points become duplicates of the first. The pair {mesh, topology} is put in front of the registry.
topology_type* Mesh_topology(mesh_type* mesh, edge_kind_type edge_kind, bool check, bool weld);

// Looks the vertex up in the weld table of size slots. On a match, returns true with *vertex and *point
// replaced by the stored ones. Otherwise, at the first free slot of the vertex's own cell, stores {*vertex,
// *point} when insert is set or *point is not null, else reports the slot through *free_slot; returns false.
bool HashForVertex(mesh_vertex_type** vertex, hash_table_element_type* table, int64_t size, point_type** point,
                   bool insert, int64_t* free_slot);

// Probes the cell of three shifted coordinates for a vertex coincident with *vertex; on a match replaces
// *vertex and *point by the stored ones and returns true.
bool SimpleHash(mesh_vertex_type** vertex, const hash_table_element_type* table, int64_t size, float x, float y,
                float z, point_type** point);

// mendingTolerance² > |a - b|².
bool Coincident_vertices(const mesh_vertex_type* a, const mesh_vertex_type* b);
