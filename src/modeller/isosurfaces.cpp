// Isosurface extraction: the derived case table, polarity and lattice records, crossing vertices and shared edges.
#include "modeller/isosurfaces.h"

#include "foundation/errors.h"
#include "modeller/isoedges.h"
#include "modeller/isovertices.h"
#include "modeller/records.h"

voxel_polygon_type* voxel_tessellation[kCubeConfigurations] = {};
bool cubes_done = false;
int32_t lattice_offset[13] = {};
int32_t vertex_counter = 0;
int32_t edge_counter = 0;
int32_t face_counter = 0;
polarity_array_type* polarity_array_free_list = nullptr;
lattice_type* lattice_free_list = nullptr;
edge_node_block_type* edge_node_block_list = nullptr;

namespace {

// The two corners of each cube edge (first, second); index 0 unused.
constexpr int voxel_edge[13][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                   {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

// Each cube face's four edges in cycle order: 1 x = 0, 2 x = 1, 3 y = 0, 4 y = 1, 5 z = 0, 6 z = 1.
constexpr int voxel_face[7][4] = {{0, 0, 0, 0}, {4, 9, 8, 12},  {2, 11, 6, 10}, {1, 10, 5, 9},
                                  {3, 12, 7, 11}, {1, 4, 3, 2}, {5, 6, 7, 8}};

// The two faces beside each cube edge (first, second).
constexpr int voxel_wing[13][2] = {{0, 0}, {3, 5}, {2, 5}, {4, 5}, {1, 5}, {6, 3}, {6, 2},
                                   {6, 4}, {6, 1}, {1, 3}, {3, 2}, {2, 4}, {4, 1}};

// The offset (dx, dy, dz) of each cube corner; index 0 unused.
constexpr int kCorner[9][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The per-vertex edge lists of the current extraction and where the pool hands out its next node.
struct edge_lists_type {
  edge_node_type** heads;       // list of the edges starting at each vertex (index 0 unused)
  edge_node_block_type* block;  // the block that hands out the next node
  int32_t used;                 // nodes of that block handed out
};

edge_lists_type s_EdgeLists;

edge_node_type* New_edge_node() {
  if (!s_EdgeLists.block || s_EdgeLists.used == kEdgeNodeBlockSize) {
    edge_node_block_type* next = s_EdgeLists.block ? s_EdgeLists.block->next : edge_node_block_list;
    if (!next) {
      next = Allocate_records<edge_node_block_type>(1, __FILE__, __LINE__);
      if (s_EdgeLists.block)
        s_EdgeLists.block->next = next;
      else
        edge_node_block_list = next;
    }
    s_EdgeLists.block = next;
    s_EdgeLists.used = 0;
  }
  return &s_EdgeLists.block->nodes[s_EdgeLists.used++];
}

// The edge number of the node for `to` in from's list; 0 when there is none.
int32_t Find_edge_node(int32_t from, int32_t to) {
  for (const edge_node_type* node = s_EdgeLists.heads[from]; node; node = node->next)
    if (node->other == to) return node->edge;
  return 0;
}

bool Corner_inside(int configuration, int corner) { return (configuration >> (corner - 1)) & 1; }

bool Crossed(int configuration, int edge) {
  return Corner_inside(configuration, voxel_edge[edge][0]) != Corner_inside(configuration, voxel_edge[edge][1]);
}

// The next crossed edge after `edge` in the cycle of the face that the walk takes from it.
int Next_crossed_edge(int configuration, int edge) {
  int face = voxel_wing[edge][Corner_inside(configuration, voxel_edge[edge][0]) ? 1 : 0];
  int position = 0;
  while (voxel_face[face][position] != edge) ++position;
  do position = (position + 1) % 4;
  while (!Crossed(configuration, voxel_face[face][position]));
  return voxel_face[face][position];
}

void Make_cube_case(int configuration) {
  bool used[13] = {};
  for (int start = 1; start <= 12; ++start) {
    if (!Crossed(configuration, start) || used[start]) continue;
    voxel_polygon_type* polygon = New_voxel_polygon();
    for (int edge = start; !used[edge]; edge = Next_crossed_edge(configuration, edge)) {
      Append_to_list(&polygon->first, &polygon->last, New_voxel_vertex(edge));
      used[edge] = true;
    }
    polygon->next = voxel_tessellation[configuration];
    voxel_tessellation[configuration] = polygon;
  }
}

void Free_cube_case(voxel_polygon_type** list) {
  while (voxel_polygon_type* polygon = *list) {
    *list = polygon->next;
    Free_record_list(polygon->first);
    OVFree(polygon);
  }
}

// The first coordinate of an axis spanning -1..1 (0 for a single sample).
float Grid_start(int32_t count) { return count > 1 ? -1.0f : 0.0f; }

// What the crossing passes read and fill.
struct crossing_pass_type {
  const volume_type* volume;            // the samples
  mesh_type* mesh;                      // receives the vertices
  const polarity_array_type* polarity;  // inside flags
  lattice_type* lattice;                // receives the vertex numbers
};

// Makes the vertex where the surface crosses the grid edge from sample s0 along the axis (grid_position
// holds the coordinates of s0 without sample positions), or records 0.
void Make_crossing(const crossing_pass_type& pass, int axis, const int32_t (&s0)[3], vector_type grid_position) {
  int32_t* entry = Index_lattice(pass.lattice, s0[0], s0[1], s0[2], axis);
  vector_type position;
  if (!Edge_crossing(pass.volume, pass.polarity, s0, axis, grid_position, &position)) {
    *entry = 0;
    return;
  }
  Add_mesh_vertex(pass.mesh, position, zero_vector, position, zero_vector);
  *entry = ++vertex_counter;
}

// One pass over the grid edges along an axis: outer axis outermost, then middle, then along the axis.
void Make_axis_crossings(const crossing_pass_type& pass, int axis, int outer, int middle) {
  const density_array_type* densities = pass.volume->densities;
  const int32_t along = Density_count(densities, axis);
  const int32_t outer_count = Density_count(densities, outer);
  const int32_t middle_count = Density_count(densities, middle);
  if (along == 1) return;
  int32_t s[3] = {0, 0, 0};
  vector_type grid = zero_vector;
  float* outer_coordinate = Vector_component(&grid, outer);
  float* middle_coordinate = Vector_component(&grid, middle);
  *outer_coordinate = Grid_start(outer_count);
  for (s[outer] = 0; s[outer] < outer_count; ++s[outer], *outer_coordinate += Grid_step(outer_count)) {
    *middle_coordinate = Grid_start(middle_count);
    for (s[middle] = 0; s[middle] < middle_count; ++s[middle], *middle_coordinate += Grid_step(middle_count))
      for (s[axis] = 0; s[axis] + 1 < along; ++s[axis]) Make_crossing(pass, axis, s, grid);
  }
}

// The eight corner polarities of the cube whose lowest corner is (i, j, k).
polarity_type Cube_polarity(const polarity_array_type* polarity, int32_t i, int32_t j, int32_t k) {
  polarity_type cube{};
  for (int corner = 1; corner <= 8; ++corner)
    cube.corner[corner] =
        *Index_polarity_array(polarity, i + kCorner[corner][0], j + kCorner[corner][1], k + kCorner[corner][2]);
  return cube;
}

// Adds one face per polygon of the cube's configuration, its vertices read from the lattice.
void Make_cube_faces(mesh_type* mesh, int configuration, const int32_t* corner_entry) {
  for (const voxel_polygon_type* polygon = voxel_tessellation[configuration]; polygon; polygon = polygon->next) {
    Add_mesh_face(mesh, true);
    ++face_counter;
    auto vertex_of = [&](const voxel_vertex_type* v) {
      return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(corner_entry) + lattice_offset[v->edge]);
    };
    for (const voxel_vertex_type* v = polygon->first; v; v = v->next)
      Make_voxel_polygon_edge(mesh, vertex_of(v), vertex_of(v->next ? v->next : polygon->first));
  }
}

// Drops the per-vertex lists; the pool's nodes are handed out again from the first block next time.
void Release_edge_lists(bool rewind) {
  OVFree(s_EdgeLists.heads);
  s_EdgeLists.heads = nullptr;
  if (rewind) s_EdgeLists.block = nullptr;
}

// A record from its free list, or a new one; the caller sets every field.
template <class Record>
Record* Take_recycled(Record** free_list) {
  Record* record = *free_list;
  if (!record) return Allocate_records<Record>(1, __FILE__, __LINE__);
  *free_list = record->next;
  return record;
}

// Frees the record's entry block and puts the record on its free list; clears *record.
template <class Record>
void Recycle(Record** record, Record** free_list) {
  if (!*record) return;
  OVFree((*record)->entries);
  (*record)->entries = nullptr;
  (*record)->next = *free_list;
  *free_list = *record;
  *record = nullptr;
}

bool Same_counts(const point_array_type* points, const density_array_type* densities) {
  return points->x_count == densities->x_count && points->y_count == densities->y_count &&
         points->z_count == densities->z_count;
}

// Sample positions that turn the grid inside out (its three edges from the first sample, in index order, form
// a left-handed frame) would wind every face inward.
bool Mirrored_positions(const volume_type* volume) {
  const point_array_type* points = volume->points;
  if (!points) return false;
  const vector_type origin = *Index_point_array(points, 0, 0, 0);
  const vector_type x = *Index_point_array(points, points->x_count - 1, 0, 0) - origin;
  const vector_type y = *Index_point_array(points, 0, points->y_count - 1, 0) - origin;
  const vector_type z = *Index_point_array(points, 0, 0, points->z_count - 1) - origin;
  return Dot_product(x, Cross_product(y, z)) < 0.0f;
}

}  // namespace

void Init_isomeshes() {
  Init_isosurfaces();
  Init_isovertices();
  Init_isoedges();
}

// Released records are unused, so they go back to the allocator rather than being forgotten.
void Init_isosurfaces() {
  Init_cubes();
  Free_record_list(polarity_array_free_list);
  polarity_array_free_list = nullptr;
  Free_record_list(lattice_free_list);
  lattice_free_list = nullptr;
  Free_record_list(edge_node_block_list);
  edge_node_block_list = nullptr;
  Release_edge_lists(true);
}

void Init_cubes() {
  for (voxel_polygon_type*& entry : voxel_tessellation) Free_cube_case(&entry);
  cubes_done = false;
}

void Make_cubes() {
  if (cubes_done) return;
  for (int configuration = 0; configuration < kCubeConfigurations; ++configuration) Make_cube_case(configuration);
  cubes_done = true;
}

int Polarity_to_index(const polarity_type* polarity) {
  int index = 0;
  for (int corner = 1; corner <= 8; ++corner)
    if (polarity->corner[corner] == 1) index += 1 << (corner - 1);
  return index;
}

voxel_polygon_type* New_voxel_polygon() { return Allocate_records<voxel_polygon_type>(1, __FILE__, __LINE__); }

voxel_vertex_type* New_voxel_vertex(int32_t edge) {
  voxel_vertex_type* vertex = Allocate_records<voxel_vertex_type>(1, __FILE__, __LINE__);
  vertex->edge = edge;
  return vertex;
}

polarity_array_type* New_polarity_array(int32_t nx, int32_t ny, int32_t nz) {
  int64_t entries = Checked_block_entries({nx, ny, nz}, sizeof(int32_t));
  polarity_array_type* array = Take_recycled(&polarity_array_free_list);
  *array = {nx, ny, nz, 4, 4 * nx, int32_t(4 * int64_t(nx) * ny), nullptr, nullptr};
  array->entries = Allocate_records<int32_t>(size_t(entries), __FILE__, __LINE__);
  return array;
}

void Free_polarity_array(polarity_array_type** array) { Recycle(array, &polarity_array_free_list); }

int32_t* Index_polarity_array(const polarity_array_type* array, int32_t i, int32_t j, int32_t k) {
  int64_t offset = int64_t(array->x_stride) * i + int64_t(array->y_stride) * j + int64_t(array->z_stride) * k;
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array->entries) + offset);
}

lattice_type* New_lattice(int32_t nx, int32_t ny, int32_t nz, int32_t axes) {
  int64_t entries = Checked_block_entries({nx, ny, nz, axes}, sizeof(int32_t));
  lattice_type* lattice = Take_recycled(&lattice_free_list);
  int32_t y = 4 * nx;
  int32_t z = int32_t(4 * int64_t(nx) * ny);
  int32_t a = int32_t(4 * int64_t(nx) * ny * nz);
  *lattice = {nx, ny, nz, axes, 4, y, z, a, nullptr, nullptr};
  lattice->entries = Allocate_records<int32_t>(size_t(entries), __FILE__, __LINE__);
  const int32_t offsets[13] = {0,     0,     a + 4, y,         a,             z,        z + a + 4,
                               y + z, z + a, 2 * a, 2 * a + 4, y + 2 * a + 4, y + 2 * a};
  for (int edge = 0; edge < 13; ++edge) lattice_offset[edge] = offsets[edge];
  return lattice;
}

void Free_lattice(lattice_type** lattice) { Recycle(lattice, &lattice_free_list); }

int32_t* Index_lattice(const lattice_type* lattice, int32_t i, int32_t j, int32_t k, int32_t axis) {
  int64_t offset = int64_t(lattice->x_stride) * i + int64_t(lattice->y_stride) * j +
                   int64_t(lattice->z_stride) * k + int64_t(lattice->axis_stride) * axis;
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(lattice->entries) + offset);
}

bool Edge_crossing(const volume_type* volume, const polarity_array_type* polarity, const int32_t (&s0)[3], int axis,
                   vector_type grid_position, vector_type* position) {
  int32_t s1[3] = {s0[0], s0[1], s0[2]};
  ++s1[axis];
  if (*Index_polarity_array(polarity, s0[0], s0[1], s0[2]) == *Index_polarity_array(polarity, s1[0], s1[1], s1[2]))
    return false;
  const density_array_type* densities = volume->densities;
  float d0 = *Index_density_array(densities, s0[0], s0[1], s0[2]);
  float d1 = *Index_density_array(densities, s1[0], s1[1], s1[2]);
  float t = (volume->threshold - d0) / (d1 - d0);
  if (const point_array_type* points = volume->points) {
    *position = *Index_point_array(points, s1[0], s1[1], s1[2]) * t +
                *Index_point_array(points, s0[0], s0[1], s0[2]) * (1.0f - t);
  } else {
    *position = grid_position;
    *Vector_component(position, axis) = (t + float(s0[axis])) * Grid_step(Density_count(densities, axis)) - 1.0f;
  }
  return true;
}

void Make_volume_polarity(const volume_type* volume, polarity_array_type* polarity) {
  const density_array_type* densities = volume->densities;
  for (int32_t k = 0; k < densities->z_count; ++k)
    for (int32_t j = 0; j < densities->y_count; ++j)
      for (int32_t i = 0; i < densities->x_count; ++i)
        *Index_polarity_array(polarity, i, j, k) = !(*Index_density_array(densities, i, j, k) < volume->threshold);
}

void Make_volume_vertices(const volume_type* volume, mesh_type* mesh, const polarity_array_type* polarity,
                          lattice_type* lattice) {
  vertex_counter = 0;
  const crossing_pass_type pass{volume, mesh, polarity, lattice};
  Make_axis_crossings(pass, 0, 2, 1);
  Make_axis_crossings(pass, 1, 2, 0);
  Make_axis_crossings(pass, 2, 1, 0);
}

void Make_volume_faces(mesh_type* mesh, const polarity_array_type* polarity, const lattice_type* lattice) {
  s_EdgeLists.heads = Allocate_records<edge_node_type*>(size_t(vertex_counter) + 1, __FILE__, __LINE__);
  edge_counter = 0;
  face_counter = 0;
  for (int32_t k = 0; k + 1 < polarity->z_count; ++k)
    for (int32_t j = 0; j + 1 < polarity->y_count; ++j)
      for (int32_t i = 0; i + 1 < polarity->x_count; ++i) {
        polarity_type cube = Cube_polarity(polarity, i, j, k);
        Make_cube_faces(mesh, Polarity_to_index(&cube), Index_lattice(lattice, i, j, k, 0));
      }
  Release_edge_lists(vertex_counter > 0);
}

void Make_voxel_polygon_edge(mesh_type* mesh, int32_t from, int32_t to) {
  if (int32_t edge = Find_edge_node(from, to)) {
    Add_mesh_edge_index(mesh, edge);
  } else if (int32_t reverse = Find_edge_node(to, from)) {
    Add_mesh_edge_index(mesh, -reverse);
  } else {
    Add_mesh_edge(mesh, from, to);
    edge_node_type* node = New_edge_node();
    *node = {to, ++edge_counter, s_EdgeLists.heads[from]};
    s_EdgeLists.heads[from] = node;
    Add_mesh_edge_index(mesh, edge_counter);
  }
}

mesh_type* Volume_to_mesh(const volume_type* volume) {
  vertex_counter = edge_counter = face_counter = 0;
  if (!volume || !volume->densities) return New_mesh();
  const density_array_type* densities = volume->densities;
  if (volume->points && !Same_counts(volume->points, densities))
    OVError(kErrApplication, 0, __FILE__, __LINE__, "volume positions do not match its densities.");
  Checked_block_entries({densities->x_count, densities->y_count, densities->z_count, 3}, sizeof(int32_t));
  mesh_type* mesh = New_mesh();
  polarity_array_type* polarity = New_polarity_array(densities->x_count, densities->y_count, densities->z_count);
  Make_volume_polarity(volume, polarity);
  lattice_type* lattice = New_lattice(densities->x_count, densities->y_count, densities->z_count, 3);
  Make_volume_vertices(volume, mesh, polarity, lattice);
  if (densities->x_count > 1 && densities->y_count > 1 && densities->z_count > 1) {
    Make_cubes();
    Make_volume_faces(mesh, polarity, lattice);
    if (volume->capping) Make_volume_caps(mesh, volume, polarity);
    if (Mirrored_positions(volume)) Reverse_mesh_faces(mesh);
  } else if (volume->capping) {
    Make_flat_volume_cap(mesh, volume, polarity);
  }
  Free_polarity_array(&polarity);
  Free_lattice(&lattice);
  return mesh;
}
