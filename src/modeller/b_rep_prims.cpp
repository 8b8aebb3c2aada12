// The planar, torus and block builders, and the release of the facet-dependent caches.
#include "modeller/b_rep_prims.h"

#include "modeller/b_rep_quads.h"
#include "modeller/grid_b_rep.h"
#include "modeller/grid_prims.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"

surface_type* unit_plane_ptr = nullptr;
surface_type* unit_disk_ptr = nullptr;
surface_type* unit_triangle_ptr = nullptr;
surface_type* unit_parallelogram_ptr = nullptr;
surface_type* unit_block_ptr = nullptr;

namespace {

uint32_t faceted_generation = 0;

using enum row_form_type;

constexpr row_listing_type kCentreShort{pole, short_row, short_row};
constexpr row_listing_type kCentreLong{pole, long_row, long_row};
constexpr row_listing_type kShort{short_row, short_row, short_row};
constexpr row_listing_type kLong{long_row, long_row, long_row};

// The flat builders' face normals come from the reverse function: the disk and ring grids run clockwise
// from +z in (h, v), so the forward diagonals' product would point to -z against their normals.
constexpr grid_case_type kDiskCases[2] = {
    {self_similar, open_surface, Disk_topology, kCentreShort, kLong, false, false, Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Disk_sweep_topology, kCentreLong, kLong, false, false,
     Grid_to_reverse_face_geometry}};
constexpr grid_case_type kRingCases[2] = {
    {topo_similar, open_surface, Ring_topology, kShort, kLong, false, false, Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Ring_sweep_topology, kLong, kLong, false, false, Grid_to_reverse_face_geometry}};

// The torus topologies by [u partial][v partial].
topology_type* (*const kTorusTopologies[2][2])() = {{Torus_topology, Torus_v_sweep_topology},
                                                    {Torus_u_sweep_topology, Torus_uv_sweep_topology}};

// A unit polygon at z = 0 on a cached polygon topology: the given corners and texture coordinates,
// the given vertex normals, tangents along x and y, and the face normal +z.
surface_type* Flat_polygon_b_rep(surface_kind_type kind, topology_type* topology, int corners,
                                 const vector_type* points, const vector_type* textures, const vector_type* normals) {
  surface_type* surface = New_surface(kind, open_surface, smooth_shading);
  surface->topology = topology;
  surface->geometry = Make_geometry();
  for (int k = 0; k < corners; ++k) Make_point_geometry(points[k]);
  for (int k = 0; k < corners; ++k)
    Make_vertex_geometry(&normals[k], &textures[k], &x_vector, &y_vector, &zero_vector);
  Make_face_geometry(z_vector);
  Set_geometry_valid(surface->geometry);
  return surface;
}

constexpr vector_type kTrianglePoints[3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};
constexpr vector_type kTriangleTextures[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
constexpr vector_type kSquarePoints[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
constexpr vector_type kSquareTextures[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr vector_type kUpNormals[4] = {z_vector, z_vector, z_vector, z_vector};

// The cube's corners P0..P7.
constexpr vector_type kBlockPoints[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// The shading data of one block face.
struct block_face_type {
  vector_type normal;     // vertex and face normal
  vector_type u_tangent;  // of all four vertices
  vector_type v_tangent;  // of all four vertices
  bool flat_order;  // texture coordinates (0,0), (1,0), (1,1), (0,1) instead of (1,0), (1,1), (0,1), (0,0)
};

constexpr block_face_type kBlockFaces[6] = {
    {neg_x_vector, neg_y_vector, z_vector, false}, {x_vector, y_vector, z_vector, false},
    {neg_y_vector, x_vector, z_vector, false},     {y_vector, neg_x_vector, z_vector, false},
    {neg_z_vector, x_vector, neg_y_vector, true},  {z_vector, x_vector, y_vector, true}};

constexpr vector_type kSideTextures[4] = {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}};

surface_type* Build_block() {
  surface_type* surface = New_surface(self_similar, closed_surface, smooth_shading);
  surface->topology = Block_topology();
  surface->geometry = Make_geometry();
  for (const vector_type& point : kBlockPoints) Make_point_geometry(point);
  for (int f = 0; f < 6; ++f) {
    const block_face_type& face = kBlockFaces[f];
    for (int k = 0; k < 4; ++k)
      Make_vertex_geometry(face.normal, face.flat_order ? kSquareTextures[k] : kSideTextures[k], face.u_tangent,
                           face.v_tangent);
  }
  for (const block_face_type& face : kBlockFaces) Make_face_geometry(face.normal);
  Set_geometry_valid(surface->geometry);
  return surface;
}

// The plane's topology makes points row by row while the grid is listed column by column, so topology
// slot (i, j) receives grid node (j, i); its faces then run counter-clockwise seen from +z.
surface_type* Build_plane() {
  Grid_plane(grid_ptr);
  surface_type* surface = New_surface(self_similar, open_surface, smooth_shading);
  surface->topology = Plane_topology();
  surface->geometry = Make_geometry();
  int width = grid_ptr->width;
  for (int i = 0; i <= width; ++i)
    for (int j = 0; j <= width; ++j) Make_point_geometry(grid_ptr->points[i][j]);
  for (int i = 0; i <= width; ++i)
    for (int j = 0; j <= width; ++j)
      Make_vertex_geometry(&grid_ptr->normals[i][j], &grid_ptr->textures[i][j], &grid_ptr->u_tangents[i][j],
                           &grid_ptr->v_tangents[i][j], &zero_vector);
  Grid_to_face_geometry(grid_ptr);
  Set_geometry_valid(surface->geometry);
  return surface;
}

}  // namespace

void Init_b_rep_prims() {
  Free_b_rep_prims();  // an earlier run's unit surfaces borrow topologies that the mesh cache has let go
  Init_b_rep_quads();
}

void Free_faceted_b_reps() {
  Free_faceted_topologies();
  Free_faceted_quads();
  Force_free_surface(&unit_plane_ptr);
  Force_free_surface(&unit_disk_ptr);
  ++faceted_generation;
}

uint32_t Faceted_b_reps_generation() { return faceted_generation; }

void Free_b_rep_prims() {
  Free_faceted_b_reps();
  Force_free_surface(&unit_triangle_ptr);
  Force_free_surface(&unit_parallelogram_ptr);
  Force_free_surface(&unit_block_ptr);
  Free_cached_topologies();
}

surface_type* Plane_b_rep() {
  if (!unit_plane_ptr) unit_plane_ptr = Build_plane();
  return unit_plane_ptr;
}

surface_type* Disk_b_rep(float start, float end) {
  return Case_b_rep(kDiskCases[Sweep_index(start, end)], grid_ptr, &unit_disk_ptr,
                    [=](grid_type* grid) { Grid_disk(grid, start, end); });
}

surface_type* Ring_b_rep(float inner_radius, float start, float end) {
  Grid_ring(grid_ptr, inner_radius, start, end);
  return Grid_case_b_rep(kRingCases[Sweep_index(start, end)], grid_ptr);
}

// The tube's face normals come from the forward function: the reverse one would point into the tube,
// against the vertex normals and the faces' winding.
surface_type* Torus_b_rep(float radius, float u_start, float u_end, float v_start, float v_end) {
  int u_partial = Sweep_index(u_start, u_end);
  int v_partial = Sweep_index(v_start, v_end);
  row_form_type row = u_partial ? long_row : short_row;
  grid_case_type grid_case{topo_similar,
                           u_partial || v_partial ? open_surface : closed_surface,
                           kTorusTopologies[u_partial][v_partial],
                           {row, row, v_partial ? row : omitted},
                           kLong,
                           false,
                           false,
                           Grid_to_face_geometry};
  Grid_torus(grid_ptr, radius, u_start, u_end, v_start, v_end);
  return Grid_case_b_rep(grid_case, grid_ptr);
}

surface_type* Triangle_b_rep() {
  if (!unit_triangle_ptr)
    unit_triangle_ptr =
        Flat_polygon_b_rep(self_similar, Triangle_topology(), 3, kTrianglePoints, kTriangleTextures, kUpNormals);
  return unit_triangle_ptr;
}

surface_type* Parallelogram_b_rep() {
  if (!unit_parallelogram_ptr)
    unit_parallelogram_ptr =
        Flat_polygon_b_rep(self_similar, Parallelogram_topology(), 4, kSquarePoints, kSquareTextures, kUpNormals);
  return unit_parallelogram_ptr;
}

surface_type* Shaded_triangle_b_rep(vector_type normal1, vector_type normal2, vector_type normal3) {
  vector_type normals[3] = {normal1, normal2, normal3};
  return Flat_polygon_b_rep(topo_similar, Triangle_topology(), 3, kTrianglePoints, kTriangleTextures, normals);
}

surface_type* Block_b_rep() {
  if (!unit_block_ptr) unit_block_ptr = Build_block();
  return unit_block_ptr;
}
