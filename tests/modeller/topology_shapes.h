// The shapes of the cached grid topologies and the element counts their rules give, computed independently
// of the builder for the tests.
#pragma once

#include <ostream>

#include "modeller/mesh_prims.h"
#include "b_rep_census.h"

namespace modeller_test {

// Rows of cells along v.
enum class rows_type { one, facets, twice_facets };

// The rules of one grid topology.
struct topology_shape {
  const char* name;                 // for messages
  topology_type* (*get)();          // the cache's getter
  rows_type rows;                   // cells along v
  bool collapsed_first;             // row 0 is one point
  bool collapsed_last;              // the last row is one point
  bool closed_h;                    // column h repeats column 0
  bool closed_v;                    // the last row repeats row 0
  int shared_vertices;              // slots using the vertex of slot (0, j)
  int euler;                        // the Euler characteristic of the surface
};

inline const topology_shape kGridTopologies[] = {
    {"plane", Plane_topology, rows_type::twice_facets, false, false, false, false, 0, 1},
    {"disk", Disk_topology, rows_type::one, true, false, true, false, 0, 1},
    {"disk sweep", Disk_sweep_topology, rows_type::one, true, false, false, false, 0, 1},
    {"ring", Ring_topology, rows_type::one, false, false, true, false, 0, 0},
    {"ring sweep", Ring_sweep_topology, rows_type::one, false, false, false, false, 0, 1},
    {"cylinder", Cylinder_topology, rows_type::one, false, false, true, false, 0, 0},
    {"cylinder sweep", Cylinder_sweep_topology, rows_type::one, false, false, false, false, 0, 1},
    {"sphere", Sphere_topology, rows_type::facets, true, true, true, false, 0, 2},
    {"sphere sweep", Sphere_sweep_topology, rows_type::facets, true, true, false, false, 2, 1},
    {"paraboloid", Paraboloid_topology, rows_type::facets, true, false, true, false, 1, 1},
    {"paraboloid sweep", Paraboloid_sweep_topology, rows_type::facets, true, false, false, false, 1, 1},
    {"hyperboloid1", Hyperboloid1_topology, rows_type::facets, false, false, true, false, 0, 0},
    {"hyperboloid1 sweep", Hyperboloid1_sweep_topology, rows_type::facets, false, false, false, false, 0, 1},
    {"torus", Torus_topology, rows_type::twice_facets, false, false, true, true, 0, 0},
    {"torus u sweep", Torus_u_sweep_topology, rows_type::twice_facets, false, false, false, true, 0, 0},
    {"torus v sweep", Torus_v_sweep_topology, rows_type::twice_facets, false, false, true, false, 0, 0},
    {"torus uv sweep", Torus_uv_sweep_topology, rows_type::twice_facets, false, false, false, false, 0, 1},
};

inline int Rows(rows_type rows, int facets) {
  return rows == rows_type::one ? 1 : rows == rows_type::facets ? facets : 2 * facets;
}

// The census the rules give at a facet count.
inline b_rep_census Expected_census(const topology_shape& shape, int facets) {
  int h = 2 * facets, v = Rows(shape.rows, facets);
  auto collapsed = [&](int j) { return (j == 0 && shape.collapsed_first) || (j == v && shape.collapsed_last); };
  b_rep_census census{};
  for (int j = 0; j <= v; ++j) {
    if (!(shape.closed_v && j == v)) census.points += collapsed(j) ? 1 : shape.closed_h ? h : h + 1;
    if (!collapsed(j)) census.edges += h;
  }
  census.vertices = (h + 1) * (v + 1) - shape.shared_vertices;
  census.edges += (h + 1) * v;
  census.duplicate_edges = (shape.closed_h ? v : 0) + (shape.closed_v ? h : 0);
  census.faces = census.cycles = h * v;
  int collapsed_rows = int(shape.collapsed_first) + int(shape.collapsed_last);
  census.triangles = v == 1 ? (collapsed_rows == 1 ? h : 0) : collapsed_rows * h;
  census.euler = shape.euler;
  return census;
}

}  // namespace modeller_test

// Prints a census in test messages.
inline void PrintTo(const b_rep_census& c, std::ostream* out) {
  *out << "{points " << c.points << ", vertices " << c.vertices << ", edges " << c.edges << ", duplicates "
       << c.duplicate_edges << ", faces " << c.faces << ", triangles " << c.triangles << ", cycles " << c.cycles
       << ", euler " << c.euler << "}";
}
