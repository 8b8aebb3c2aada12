// Counting the elements of a b-rep by walking its lists, for the probe and the tests.
#pragma once

#include "modeller/topology.h"

// What a topology holds, counted from its lists.
struct b_rep_census {
  int points;           // points
  int vertices;         // vertices
  int edges;            // edges made, duplicates included
  int duplicate_edges;  // edges of kind duplicate_edge
  int faces;            // faces
  int triangles;        // faces whose outer cycle has three directed edges
  int cycles;           // cycles, holes included
  int euler;            // points - (edges - duplicates) + faces - holes

  friend bool operator==(const b_rep_census&, const b_rep_census&) = default;
};

// Walks the topology's lists.
b_rep_census Take_census(const topology_type* topology);
