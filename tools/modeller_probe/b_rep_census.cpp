// Counting the elements of a b-rep by walking its lists.
#include "b_rep_census.h"

#include "modeller/records.h"

// Counts points and vertices by list length, walks edges and faces once each, then derives the
// Euler number. Duplicate edges are subtracted there, so a seam counts once. The triangle test
// looks at a face's first cycle alone.
b_rep_census Take_census(const topology_type* topology) {
  b_rep_census census{};
  census.points = List_length(topology->first_point);
  census.vertices = List_length(topology->first_vertex);
  for (const edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    ++census.edges;
    if (edge->kind == duplicate_edge) ++census.duplicate_edges;
  }
  for (const face_type* face = topology->first_face; face; face = face->next) {
    ++census.faces;
    census.cycles += List_length(face->first_cycle);
    if (face->first_cycle && List_length(face->first_cycle->first_directed_edge) == 3) ++census.triangles;
  }
  // A pentagon with a square hole, held as one face, has 2 cycles, so 1 hole, and gives 9 - 9 + 1
  // - 1 = 0.
  int holes = census.cycles - census.faces;
  census.euler = census.points - (census.edges - census.duplicate_edges) + census.faces - holes;
  return census;
}
