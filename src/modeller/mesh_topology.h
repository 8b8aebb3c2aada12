// Mesh to topology: the topology of an applet mesh, with vertices welded by position and indices checked.
//
// Welding looks vertices up in cells 0.001 wide (coordinates shifted by 0.0005 first); a vertex within
// 0.0001 of a cell boundary also searches the neighbouring cells, before its own, and within a cell the
// earliest kept vertex comes first. Two vertices are coincident when they lie closer than mendingTolerance.
// Every mesh vertex becomes a topology vertex of its own; welded vertices share one point. The weld table
// (HashForVertex) probes those cells by hashing; Weld_grid finds the same vertex in expected constant time
// however many vertices share a cell.
#pragma once

#include <cstdint>
#include <vector>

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

// The vertices kept for welding, in a hash grid of cells about as wide as the tolerance (at most the reach of
// the 0.001 cells), so that a lookup compares a vertex with its near neighbours only.
class Weld_grid {
 public:
  explicit Weld_grid(int64_t expected);  // for the current mendingTolerance, room for that many vertices

  // The kept vertex that vertex joins (the one HashForVertex finds) with its point; false when none.
  bool Find(const mesh_vertex_type* vertex, hash_table_element_type* found) const;

  // Keeps a vertex that joined none, with its point (may be null).
  void Keep(mesh_vertex_type* vertex, point_type* point);

 private:
  struct Kept {
    hash_table_element_type element;  // the vertex and its point
    uint64_t cells[3];                // its 0.001 cell along x, y, z
    int32_t next;                     // the vertex kept before it in its grid cell, or -1
  };
  struct Key {
    int64_t cell[3];  // grid cell along x, y, z
  };
  struct Slot {
    uint64_t hash;  // the cell's hash; cells of one hash share a slot (their vertices are told apart anyway)
    int32_t head;   // the last vertex kept in it; -1 for an empty slot
  };
  int64_t Grid_cell(double shifted) const;
  static uint64_t Hash(const Key& key);
  size_t Slot_of(uint64_t hash) const;  // the hash's slot, or the empty one where it would go
  bool Maybe_occupied(uint64_t hash) const;
  void Mark_occupied(uint64_t hash);
  void Grow();

  double reach_;              // how far apart, in shifted coordinates, two joining vertices can lie
  double cell_size_;          // twice that: a lookup meets at most two cells along each axis
  std::vector<Kept> kept_;    // in the order kept
  std::vector<Slot> slots_;   // open addressing; a power of two in size, at most half full
  size_t used_ = 0;           // slots holding a cell
  std::vector<uint64_t> occupied_;  // a bit per hash class, set once a cell of the class holds a vertex: small
                                    // enough to stay in the cache, it spares most lookups of empty cells
};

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
