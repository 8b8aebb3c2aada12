// Cap edges and faces, and the caps of a volume's six boundary planes or of a flat volume.
#include "modeller/isoedges.h"

namespace {

// Makes the mesh edge of one grid edge from sample a to sample b with crossing x: a→b when both are inside,
// a→x or x→b when one is; returns its number, or 0 when neither is inside.
int32_t Make_grid_edge(mesh_type* mesh, int32_t a, int32_t b, int32_t crossing) {
  if (!a && !b) return 0;
  Add_mesh_edge(mesh, a ? a : crossing, b ? b : crossing);
  return ++edge_counter;
}

// Mesh edges of the plane's grid edges, the crossing of the grid edge from (a, b) in slice 1 (first axis) or
// 2 (second axis) read through crossing(a, b, slice).
template <class Crossing>
void Make_grid_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices, Crossing crossing) {
  int32_t first_count = vertices->first_count;
  int32_t second_count = vertices->second_count;
  auto inside = [vertices](int32_t a, int32_t b) { return *Index_plane_array(vertices, a, b, 0); };
  for (int32_t b = 0; b < second_count; ++b)
    for (int32_t a = 0; a + 1 < first_count; ++a)
      *Index_plane_array(edges, a, b, 0) = Make_grid_edge(mesh, inside(a, b), inside(a + 1, b), crossing(a, b, 1));
  for (int32_t a = 0; a < first_count; ++a)
    for (int32_t b = 0; b + 1 < second_count; ++b)
      *Index_plane_array(edges, a, b, 1) = Make_grid_edge(mesh, inside(a, b), inside(a, b + 1), crossing(a, b, 2));
}

// One corner of a cell and the side that leaves it: corners c0 (0, 0), c1 (1, 0), c2 (1, 1), c3 (0, 1);
// sides s0 = c0→c1, s1 = c1→c2, s2 = c2→c3 (backwards), s3 = c3→c0 (backwards).
struct cell_side_type {
  int32_t da;              // the corner's offset from the cell's lowest sample along the first axis
  int32_t db;              // and along the second
  int32_t edge_da;         // where the side's grid edge starts, along the first axis
  int32_t edge_db;         // and along the second
  int32_t edge_slice;      // that grid edge's slice of the edge array
  int32_t sign;            // +1 when the side runs along its edge, -1 when backwards
  int32_t crossing_slice;  // the slice of the vertex array holding the side's crossing
};

constexpr cell_side_type kCellSides[4] = {{0, 0, 0, 0, 0, +1, 1},
                                          {1, 0, 1, 0, 1, +1, 2},
                                          {1, 1, 0, 1, 0, -1, 1},
                                          {0, 1, 0, 0, 1, -1, 2}};

// What the walk round one cell reads.
struct cell_type {
  const edge_array_type* edges;       // the plane's edges
  const vertex_array_type* vertices;  // the plane's vertices
  int32_t a;                          // the cell's lowest sample along the first axis
  int32_t b;                          // and along the second
};

bool Corner_inside(const cell_type& cell, int corner) {
  return *Index_plane_array(cell.vertices, cell.a + kCellSides[corner].da, cell.b + kCellSides[corner].db, 0) != 0;
}

int32_t Side_edge_index(const cell_type& cell, int side) {
  const cell_side_type& s = kCellSides[side];
  return s.sign * *Index_plane_array(cell.edges, cell.a + s.edge_da, cell.b + s.edge_db, s.edge_slice);
}

int32_t Side_crossing(const cell_type& cell, int side) {
  const cell_side_type& s = kCellSides[side];
  return *Index_plane_array(cell.vertices, cell.a + s.edge_da, cell.b + s.edge_db, s.crossing_slice);
}

// The vertex arrays and edge arrays of one plane pair, released at the end of the scope.
struct plane_arrays_type {
  vertex_array_type* vertices;  // three slices
  edge_array_type* edges;       // two slices
  plane_arrays_type(int32_t first_count, int32_t second_count)
      : vertices(New_vertex_array(first_count, second_count, 3)), edges(New_edge_array(first_count, second_count, 2)) {}
  ~plane_arrays_type() {
    Free_vertex_array(&vertices);
    Free_edge_array(&edges);
  }
  plane_arrays_type(const plane_arrays_type&) = delete;
  plane_arrays_type& operator=(const plane_arrays_type&) = delete;
};

// One cap: the layer's vertices, crossings, edges and faces.
void Make_cap(const cap_plane_type& plane, mesh_type* mesh, float coordinate, int32_t layer, bool forward,
              const plane_arrays_type& arrays, const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_vertices(plane, mesh, coordinate, layer, arrays.vertices, polarity, volume);
  Make_plane_lattice(plane, mesh, coordinate, layer, arrays.vertices, polarity, volume);
  Make_plane_edges(mesh, arrays.edges, arrays.vertices);
  Make_plane_faces(mesh, forward, arrays.edges, arrays.vertices);
}

// The caps of the first and the last layer across the plane; forward tells the first layer's face flag.
void Make_cap_pair(const cap_plane_type& plane, mesh_type* mesh, bool first_forward, const volume_type* volume,
                   const polarity_array_type* polarity) {
  const density_array_type* densities = volume->densities;
  plane_arrays_type arrays(Density_count(densities, plane.first), Density_count(densities, plane.second));
  Make_cap(plane, mesh, -1.0f, 1, first_forward, arrays, polarity, volume);
  Make_cap(plane, mesh, 1.0f, Density_count(densities, plane.across), !first_forward, arrays, polarity, volume);
}

}  // namespace

void Init_isoedges() {}

edge_array_type* New_edge_array(int32_t first_count, int32_t second_count, int32_t slices) {
  return New_plane_array(first_count, second_count, slices);
}

void Init_edge_array(edge_array_type* array) { Init_plane_array(array); }

int32_t* Index_edge_array(const edge_array_type* array, int32_t a, int32_t b, int32_t slice) {
  return Index_plane_array(array, a, b, slice);
}

void Free_edge_array(edge_array_type** array) { Free_plane_array(array); }

void Make_plane_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices) {
  Make_grid_edges(mesh, edges, vertices,
                  [vertices](int32_t a, int32_t b, int slice) { return *Index_plane_array(vertices, a, b, slice); });
}

void Make_plane_lattice_edges(const cap_plane_type& plane, mesh_type* mesh, int32_t layer, edge_array_type* edges,
                              const vertex_array_type* vertices, const lattice_type* lattice) {
  Make_grid_edges(mesh, edges, vertices, [&plane, layer, lattice](int32_t a, int32_t b, int slice) {
    int32_t sample[3];
    Plane_sample(plane, layer, a, b, sample);
    int axis = slice == 1 ? plane.first : plane.second;
    return *Index_lattice(lattice, sample[0], sample[1], sample[2], axis);
  });
}

void Make_plane_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices) {
  for (int32_t b = 0; b + 1 < vertices->second_count; ++b)
    for (int32_t a = 0; a + 1 < vertices->first_count; ++a) Make_capping_face(mesh, forward, edges, vertices, a, b);
}

void Make_capping_face(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices,
                       int32_t a, int32_t b) {
  const cell_type cell{edges, vertices, a, b};
  int first = 0;
  while (first < 4 && !Corner_inside(cell, first)) ++first;
  if (first == 4) return;
  Add_mesh_face(mesh, forward);
  ++face_counter;
  int32_t exit = 0;
  for (int n = 0; n < 4; ++n) {
    int side = (first + n) % 4;
    bool from_inside = Corner_inside(cell, side);
    bool to_inside = Corner_inside(cell, (side + 1) % 4);
    if (from_inside && !to_inside) exit = Side_crossing(cell, side);
    if (!from_inside && to_inside) {
      Add_mesh_edge(mesh, exit, Side_crossing(cell, side));
      Add_mesh_edge_index(mesh, ++edge_counter);
    }
    if (from_inside || to_inside) Add_mesh_edge_index(mesh, Side_edge_index(cell, side));
  }
}

void Make_xy_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices) {
  Make_plane_edges(mesh, edges, vertices);
}

void Make_xz_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices) {
  Make_plane_edges(mesh, edges, vertices);
}

void Make_yz_edges(mesh_type* mesh, edge_array_type* edges, const vertex_array_type* vertices) {
  Make_plane_edges(mesh, edges, vertices);
}

void Make_xy_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices) {
  Make_plane_faces(mesh, forward, edges, vertices);
}

void Make_xz_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices) {
  Make_plane_faces(mesh, forward, edges, vertices);
}

void Make_yz_faces(mesh_type* mesh, bool forward, const edge_array_type* edges, const vertex_array_type* vertices) {
  Make_plane_faces(mesh, forward, edges, vertices);
}

void Make_xy_lattice_edges(mesh_type* mesh, int32_t layer, edge_array_type* edges, const vertex_array_type* vertices,
                           const lattice_type* lattice) {
  Make_plane_lattice_edges(kXyPlane, mesh, layer, edges, vertices, lattice);
}

void Make_xz_lattice_edges(mesh_type* mesh, int32_t layer, edge_array_type* edges, const vertex_array_type* vertices,
                           const lattice_type* lattice) {
  Make_plane_lattice_edges(kXzPlane, mesh, layer, edges, vertices, lattice);
}

void Make_yz_lattice_edges(mesh_type* mesh, int32_t layer, edge_array_type* edges, const vertex_array_type* vertices,
                           const lattice_type* lattice) {
  Make_plane_lattice_edges(kYzPlane, mesh, layer, edges, vertices, lattice);
}

void Make_volume_caps(mesh_type* mesh, const volume_type* volume, const polarity_array_type* polarity) {
  Make_cap_pair(kXyPlane, mesh, false, volume, polarity);
  Make_cap_pair(kXzPlane, mesh, true, volume, polarity);
  Make_cap_pair(kYzPlane, mesh, false, volume, polarity);
}

void Make_flat_volume_cap(mesh_type* mesh, const volume_type* volume, const polarity_array_type* polarity) {
  const density_array_type* densities = volume->densities;
  const cap_plane_type& plane = densities->x_count == 1 ? kYzPlane : densities->y_count == 1 ? kXzPlane : kXyPlane;
  plane_arrays_type arrays(Density_count(densities, plane.first), Density_count(densities, plane.second));
  Make_cap(plane, mesh, 0.0f, 1, true, arrays, polarity, volume);
}
