// Density volumes and metaballs: sample grids with optional sample positions, blobs of metaballs, and the
// framing of volumes in the unit cube.
//
// A sample array holds nx × ny × nz samples, x varying fastest, with byte strides 4 (x), 4·nx (y) and
// 4·nx·ny (z) for floats (12, 12·nx, 12·nx·ny for positions); its block has room for (nx + 1)(ny + 1)(nz + 1)
// samples. Counts come from applets: every size is computed in 64 bits and checked before allocation, so
// that every byte offset fits in 32 bits. Without sample positions a grid spans the cube -1..1 evenly.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/transform.h"
#include "foundation/vector.h"

// A 3-D array of float samples.
struct density_array_type {
  int32_t x_count;   // samples along x
  int32_t y_count;   // samples along y
  int32_t z_count;   // samples along z
  int32_t x_stride;  // bytes from one sample to the next along x (4)
  int32_t y_stride;  // along y: 4·x count
  int32_t z_stride;  // along z: 4·x count·y count
  float* samples;    // x fastest
};

// A 3-D array of sample positions.
struct point_array_type {
  int32_t x_count;       // samples along x
  int32_t y_count;       // samples along y
  int32_t z_count;       // samples along z
  int32_t x_stride;      // bytes from one sample to the next along x (12)
  int32_t y_stride;      // along y: 12·x count
  int32_t z_stride;      // along z: 12·x count·y count
  vector_type* samples;  // x fastest
};

// A volume of density samples.
struct volume_type {
  density_array_type* densities;  // the samples; null for an empty volume
  point_array_type* points;       // sample positions; null: the grid spans -1..1 evenly
  float threshold;                // a sample is inside when its density is at least this
  bool capping;                   // close the surface where the inside meets the grid's boundary
  bool smoothing;                 // make the surface smooth rather than faceted
};

// A sphere of influence of a blob: density S·(1 - d²/R²)² within radius R of the centre, 0 beyond.
struct metaball_type {
  vector_type centre;         // where its density is greatest
  float radius;               // R
  float radius_squared;       // R²
  float strength;             // S, its density at the centre
  float square_coefficient;   // -2S/R²
  float quartic_coefficient;  // S/R⁴
  metaball_type* next;        // the next metaball of the blob
};

// Start-up hook; does nothing.
void Init_volumes();

// The entries of a block with room for count + 1 entries along each of its dimensions, computed in 64 bits;
// a negative count, or a block too large for 32-bit byte offsets of entry_size-byte entries, is error type 9.
int64_t Checked_block_entries(std::initializer_list<int64_t> counts, int64_t entry_size);

// A zero-filled density array of nx × ny × nz samples.
density_array_type* New_density_array(int32_t nx, int32_t ny, int32_t nz);

// Sets every sample to value.
void Clear_density_array(density_array_type* array, float value);

// The address of sample (i, j, k), indices from 0.
float* Index_density_array(const density_array_type* array, int32_t i, int32_t j, int32_t k);

// Frees the samples and the record and clears *array; null does nothing.
void Free_density_array(density_array_type** array);

// The same for sample positions.
point_array_type* New_point_array(int32_t nx, int32_t ny, int32_t nz);
vector_type* Index_point_array(const point_array_type* array, int32_t i, int32_t j, int32_t k);
void Free_point_array(point_array_type** array);

// A volume without arrays.
volume_type* New_volume(float threshold, bool capping, bool smoothing);

// Frees both arrays and the record and clears *volume; null does nothing.
void Free_volume(volume_type** volume);

// The extent box of the sample positions, or -1..1 on each axis without them; returns box.
float* Volume_extents(float* box, const volume_type* volume);

// Maps the sample positions into the frame of the box (coordinates within -1..1); nothing without them.
void Transform_volume(volume_type* volume, const float* box);

// The map of the cube -1..1 onto the box (Extent_box_trans) with each half size raised to at least 1e-6.
trans_type Unit_box_trans(const float* box);

// The half sizes of such a map: the x component of its x axis, y of y, z of z.
vector_type Half_sizes(const trans_type& trans);

// A metaball with its coefficients; next null.
metaball_type* New_metaball(vector_type centre, float radius, float strength);

// (cx - R, cx + R, cy - R, cy + R, cz - R, cz + R); returns box.
float* Metaball_extents(float* box, const metaball_type* metaball);

// The metaball's density at offset from its centre.
float Metaball_density(const metaball_type* metaball, vector_type offset);

// Frees every metaball of the list and clears *list.
void Free_metaballs(metaball_type** list);

// Sets the volume's densities to the sum of the metaballs' densities sampled evenly over the box; a
// metaball whose extent box is apart from it is skipped.
void Blob_to_volume(const metaball_type* metaballs, volume_type* volume, const float* box);

// (a.x / b.x, a.y / b.y, a.z / b.z).
vector_type Vector_divide(vector_type a, vector_type b);

// The component of v along an axis (0 x, 1 y, 2 z).
inline float* Vector_component(vector_type* v, int axis) { return axis == 0 ? &v->x : axis == 1 ? &v->y : &v->z; }

// The sample count of a density array along an axis (0 x, 1 y, 2 z).
inline int32_t Density_count(const density_array_type* array, int axis) {
  return axis == 0 ? array->x_count : axis == 1 ? array->y_count : array->z_count;
}

// The step between the samples of a grid axis spanning -1..1: 2/(count - 1) computed in double and rounded
// to single; 0 for fewer than two samples.
inline float Grid_step(int32_t count) { return count > 1 ? float(2.0 / double(count - 1)) : 0.0f; }
