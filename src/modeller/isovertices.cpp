// Cap vertices: plane arrays and the vertices at the inside samples and edge crossings of a boundary plane.
#include "modeller/isovertices.h"

#include "modeller/records.h"

namespace {

// What the vertex builders of one layer read and fill.
struct layer_type {
  const cap_plane_type& plane;          // the plane's axes
  mesh_type* mesh;                      // receives the vertices
  float coordinate;                     // the plane's coordinate without sample positions
  // Counted from 1, while sample indices count from 0, so layer 1 is the plane through sample
  // index 0.
  int32_t layer;                        // the layer across the plane's axis, from 1
  // Slice 0 holds the numbers at samples, slice 1 those on edges along the first axis and slice 2
  // those on edges along the second, so both passes together need three slices.
  vertex_array_type* vertices;          // receives the vertex numbers
  const polarity_array_type* polarity;  // inside flags
  const volume_type* volume;            // densities and positions
};

// Appends a cap vertex at the position and returns its number.
int32_t Add_cap_vertex(mesh_type* mesh, vector_type position) {
  Add_mesh_vertex(mesh, position, zero_vector, position, zero_vector);
  // The counter is shared with the surface pass and must advance once per vertex added, or later
  // numbers would point at the wrong mesh vertex. Incrementing before returning makes numbering
  // start at 1, which keeps 0 free to mean no vertex. The lattice is not consulted, so a cap
  // crossing gets its own vertex even where the surface already has one on the same grid edge.
  return ++vertex_counter;
}

// The position of sample (a, b) without sample positions, with its second-axis coordinate given.
vector_type Grid_position(const layer_type& layer, float first, float second) {
  vector_type position = zero_vector;
  *Vector_component(&position, layer.plane.first) = first;
  *Vector_component(&position, layer.plane.second) = second;
  *Vector_component(&position, layer.plane.across) = layer.coordinate;
  return position;
}

// The crossing vertex on the grid edge from sample (a, b) along the in-plane axis, or 0.
int32_t Crossing_vertex(const layer_type& layer, int32_t a, int32_t b, int axis, vector_type grid_position) {
  int32_t sample[3];
  Plane_sample(layer.plane, layer.layer, a, b, sample);
  vector_type position;
  // Without sample positions, Edge_crossing overwrites the component along the axis, so callers
  // may pass 0 there; with them it ignores grid_position altogether.
  if (!Edge_crossing(layer.volume, layer.polarity, sample, axis, grid_position, &position)) return 0;
  return Add_cap_vertex(layer.mesh, position);
}

// Fills slice 1. An edge needs a sample at both ends, so a row of 4 samples has edges at a = 0, 1
// and 2, and the entry at a = 3 is left as it was.
void Make_first_axis_crossings(const layer_type& layer) {
  int32_t first_count = layer.vertices->first_count;
  int32_t second_count = layer.vertices->second_count;
  float second = -1.0f;
  for (int32_t b = 0; b < second_count; ++b, second += Grid_step(second_count))
    for (int32_t a = 0; a + 1 < first_count; ++a)
      *Index_plane_array(layer.vertices, a, b, 1) =
          Crossing_vertex(layer, a, b, layer.plane.first, Grid_position(layer, 0.0f, second));
}

// Fills slice 2, column by column: the first-axis coordinate is constant in the inner loop, and
// the entry at the last b of each column is not written.
void Make_second_axis_crossings(const layer_type& layer) {
  int32_t first_count = layer.vertices->first_count;
  int32_t second_count = layer.vertices->second_count;
  float first = -1.0f;
  for (int32_t a = 0; a < first_count; ++a, first += Grid_step(first_count))
    for (int32_t b = 0; b + 1 < second_count; ++b)
      *Index_plane_array(layer.vertices, a, b, 2) =
          Crossing_vertex(layer, a, b, layer.plane.second, Grid_position(layer, first, 0.0f));
}

}  // namespace

// Nothing to reset: plane arrays go straight back to the allocator instead of onto a free list.
void Init_isovertices() {}

plane_array_type* New_plane_array(int32_t first_count, int32_t second_count, int32_t slices) {
  // The size is checked before either allocation, and the slice stride is multiplied in 64 bits
  // before being narrowed. A 5 by 4 plane gets strides of 4, 20 and 80 bytes.
  int64_t entries = Checked_block_entries({first_count, second_count, slices}, sizeof(int32_t));
  plane_array_type* array = Allocate_records<plane_array_type>(1, __FILE__, __LINE__);
  *array = {first_count, second_count, slices, 4, 4 * first_count, int32_t(4 * int64_t(first_count) * second_count),
            nullptr};
  array->entries = Allocate_records<int32_t>(size_t(entries), __FILE__, __LINE__);
  return array;
}

// Clears every slice in one run, since the strides leave no gaps between rows or slices. This
// matters when an array is reused, because the crossing passes skip the last entry along their
// axis and an old number would survive there.
void Init_plane_array(plane_array_type* array) {
  int64_t count = int64_t(array->first_count) * array->second_count * array->slice_count;
  for (int64_t n = 0; n < count; ++n) array->entries[n] = 0;
}

int32_t* Index_plane_array(const plane_array_type* array, int32_t a, int32_t b, int32_t slice) {
  // Strides are in bytes, hence the char pointer below. In a 5 by 4 plane, (2, 3) in slice 1 lies
  // at 8 + 60 + 80 = 148 bytes, which is entry 37. Indices are not range-checked.
  int64_t offset = int64_t(array->first_stride) * a + int64_t(array->second_stride) * b +
                   int64_t(array->slice_stride) * slice;
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array->entries) + offset);
}

void Free_plane_array(plane_array_type** array) {
  if (!*array) return;
  // The entries go first because the record holds the only pointer to them used here; clearing the
  // caller's pointer makes a repeated call do nothing.
  OVFree((*array)->entries);
  OVFree(*array);
  *array = nullptr;
}

vertex_array_type* New_vertex_array(int32_t first_count, int32_t second_count, int32_t slices) {
  return New_plane_array(first_count, second_count, slices);
}

void Init_vertex_array(vertex_array_type* array) { Init_plane_array(array); }

int32_t* Index_vertex_array(const vertex_array_type* array, int32_t a, int32_t b, int32_t slice) {
  return Index_plane_array(array, a, b, slice);
}

void Free_vertex_array(vertex_array_type** array) { Free_plane_array(array); }

// The plane's three axes must be 0, 1 and 2 in some order, or an element of sample stays unset.
// With first 0, second 1 and across 2, layer 1 and (3, 2) give sample (3, 2, 0).
void Plane_sample(const cap_plane_type& plane, int32_t layer, int32_t a, int32_t b, int32_t (&sample)[3]) {
  sample[plane.first] = a;
  sample[plane.second] = b;
  sample[plane.across] = layer - 1;
}

// Fills slice 0 row by row and needs the polarities computed beforehand. Each entry is set to 0
// before the inside test, so numbers from an earlier layer do not linger at outside samples.
void Make_plane_vertices(const cap_plane_type& plane, mesh_type* mesh, float coordinate, int32_t layer,
                         vertex_array_type* vertices, const polarity_array_type* polarity, const volume_type* volume) {
  const layer_type on{plane, mesh, coordinate, layer, vertices, polarity, volume};
  float first_step = Grid_step(vertices->first_count);
  float second = -1.0f;
  for (int32_t b = 0; b < vertices->second_count; ++b, second += Grid_step(vertices->second_count))
    for (int32_t a = 0; a < vertices->first_count; ++a) {
      int32_t sample[3];
      Plane_sample(plane, layer, a, b, sample);
      int32_t* entry = Index_plane_array(vertices, a, b, 0);
      *entry = 0;
      if (*Index_polarity_array(polarity, sample[0], sample[1], sample[2]) != 1) continue;
      // Stored sample positions take precedence over the regular grid. On the grid, a step of 0.5
      // puts a = 3 at 3 × 0.5 - 1 = 0.5.
      vector_type position = volume->points ? *Index_point_array(volume->points, sample[0], sample[1], sample[2])
                                            : Grid_position(on, float(a) * first_step - 1.0f, second);
      *entry = Add_cap_vertex(mesh, position);
    }
}

// Writes only slices 1 and 2, so it is independent of the sample vertices in slice 0. First-axis
// crossings are numbered before second-axis ones.
void Make_plane_lattice(const cap_plane_type& plane, mesh_type* mesh, float coordinate, int32_t layer,
                        vertex_array_type* vertices, const polarity_array_type* polarity, const volume_type* volume) {
  const layer_type on{plane, mesh, coordinate, layer, vertices, polarity, volume};
  Make_first_axis_crossings(on);
  Make_second_axis_crossings(on);
}

// The three plane variants share one builder and differ only in the axis descriptor, so a change
// to the sample vertices belongs in Make_plane_vertices.
void Make_xy_vertices(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                      const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_vertices(kXyPlane, mesh, coordinate, layer, vertices, polarity, volume);
}

void Make_xz_vertices(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                      const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_vertices(kXzPlane, mesh, coordinate, layer, vertices, polarity, volume);
}

void Make_yz_vertices(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                      const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_vertices(kYzPlane, mesh, coordinate, layer, vertices, polarity, volume);
}

void Make_xy_lattice(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                     const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_lattice(kXyPlane, mesh, coordinate, layer, vertices, polarity, volume);
}

void Make_xz_lattice(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                     const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_lattice(kXzPlane, mesh, coordinate, layer, vertices, polarity, volume);
}

void Make_yz_lattice(mesh_type* mesh, float coordinate, int32_t layer, vertex_array_type* vertices,
                     const polarity_array_type* polarity, const volume_type* volume) {
  Make_plane_lattice(kYzPlane, mesh, coordinate, layer, vertices, polarity, volume);
}
