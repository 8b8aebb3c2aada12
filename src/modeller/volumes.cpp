// Density and position arrays, volumes, metaballs and the sampling of blobs into volumes.
#include "modeller/volumes.h"

#include <climits>
#include <type_traits>

#include "foundation/errors.h"
#include "modeller/extents.h"
#include "modeller/records.h"

namespace {

// A sample array of either kind, with its strides set for entries of sizeof(Sample) bytes.
template <class Array, class Sample>
Array* New_sample_array(int32_t nx, int32_t ny, int32_t nz) {
  // The block gets one spare entry along each axis, so a 2 × 2 × 2 array has 27 entries though its
  // strides reach only 8. Counts that pass this check also keep the stride casts below within 32
  // bits.
  int64_t entries = Checked_block_entries({nx, ny, nz}, sizeof(Sample));
  Array* array = Allocate_records<Array>(1, __FILE__, __LINE__);
  array->samples = Allocate_records<Sample>(size_t(entries), __FILE__, __LINE__);
  array->x_count = nx;
  array->y_count = ny;
  array->z_count = nz;
  array->x_stride = int32_t(sizeof(Sample));
  // For 3 × 4 × 5 floats the strides are 4, 12 and 48 bytes; for positions they are 12, 36 and
  // 144.
  array->y_stride = int32_t(sizeof(Sample) * nx);
  array->z_stride = int32_t(int64_t(sizeof(Sample)) * nx * ny);
  return array;
}

template <class Array>
auto* Index_sample_array(const Array* array, int32_t i, int32_t j, int32_t k) {
  using Sample = std::remove_pointer_t<decltype(array->samples)>;
  // Strides count bytes, so the address is built on a char pointer and cast back afterwards.
  char* base = reinterpret_cast<char*>(array->samples);
  // The indices are not checked. In a 3 × 4 × 5 float array, (1, 2, 3) gives 4 + 24 + 144 = 172
  // bytes, which is samples[43].
  int64_t offset = int64_t(array->x_stride) * i + int64_t(array->y_stride) * j + int64_t(array->z_stride) * k;
  return reinterpret_cast<Sample*>(base + offset);
}

template <class Array>
void Free_sample_array(Array** array) {
  if (!*array) return;
  // The samples go first, since their pointer is read from the record.
  OVFree((*array)->samples);
  OVFree(*array);
  *array = nullptr;
}

// The step between evenly spread samples over a length: length / (count - 1), 0 for a single sample.
float Sample_step(float length, int32_t count) { return count > 1 ? length / float(count - 1) : 0.0f; }

// Adds to what the samples already hold, so overlapping metaballs sum and the caller has to clear
// the array beforehand.
void Add_metaball(const metaball_type* metaball, density_array_type* densities, const float* box) {
  // Samples lie on both ends of the box: 5 samples over -1..1 are 0.5 apart.
  vector_type step = {Sample_step(box[x_max_extent] - box[x_min_extent], densities->x_count),
                      Sample_step(box[y_max_extent] - box[y_min_extent], densities->y_count),
                      Sample_step(box[z_max_extent] - box[z_min_extent], densities->z_count)};
  vector_type position;
  position.z = box[z_min_extent];
  // Positions are built by repeated addition, so rounding can leave the last sample slightly off
  // the box's far side. y and x restart for every layer and row.
  for (int32_t k = 0; k < densities->z_count; ++k, position.z += step.z) {
    position.y = box[y_min_extent];
    for (int32_t j = 0; j < densities->y_count; ++j, position.y += step.y) {
      position.x = box[x_min_extent];
      for (int32_t i = 0; i < densities->x_count; ++i, position.x += step.x) {
        vector_type offset = position - metaball->centre;
        // The same strict test as in Metaball_density; samples outside the radius are left
        // untouched.
        if (Dot_product(offset, offset) < metaball->radius_squared)
          *Index_density_array(densities, i, j, k) += Metaball_density(metaball, offset);
      }
    }
  }
}

}  // namespace

void Init_volumes() {}

int64_t Checked_block_entries(std::initializer_list<int64_t> counts, int64_t entry_size) {
  int64_t entries = 1;
  bool fits = true;
  for (int64_t count : counts) {
    // Once fits is false it stays false and entries stops growing. Both factors are then at most
    // INT32_MAX, so their product cannot overflow 64 bits. A count of 0 is accepted and
    // contributes a factor of 1.
    fits = fits && count >= 0 && count < INT32_MAX;
    if (fits) entries *= count + 1;
    // Dividing the limit avoids a further product. With 4-byte entries the limit is 536870911:
    // counts of 99 × 99 × 99 give 1000000 and pass, 999 × 999 × 999 give 1000000000 and fail.
    fits = fits && entries <= INT32_MAX / entry_size;
  }
  if (!fits) OVError(kErrApplication, 0, __FILE__, __LINE__, "volume size out of range.");
  return entries;
}

density_array_type* New_density_array(int32_t nx, int32_t ny, int32_t nz) {
  return New_sample_array<density_array_type, float>(nx, ny, nz);
}

void Clear_density_array(density_array_type* array, float value) {
  // Samples are packed without gaps, so one flat loop reaches them all; the spare entries at the
  // block's end are not written.
  int64_t count = int64_t(array->x_count) * array->y_count * array->z_count;
  for (int64_t n = 0; n < count; ++n) array->samples[n] = value;
}

float* Index_density_array(const density_array_type* array, int32_t i, int32_t j, int32_t k) {
  return Index_sample_array(array, i, j, k);
}

void Free_density_array(density_array_type** array) { Free_sample_array(array); }

point_array_type* New_point_array(int32_t nx, int32_t ny, int32_t nz) {
  return New_sample_array<point_array_type, vector_type>(nx, ny, nz);
}

vector_type* Index_point_array(const point_array_type* array, int32_t i, int32_t j, int32_t k) {
  return Index_sample_array(array, i, j, k);
}

void Free_point_array(point_array_type** array) { Free_sample_array(array); }

volume_type* New_volume(float threshold, bool capping, bool smoothing) {
  // The array pointers are not set here: their being null rests on the record arriving zeroed.
  volume_type* volume = Allocate_records<volume_type>(1, __FILE__, __LINE__);
  volume->threshold = threshold;
  volume->capping = capping;
  volume->smoothing = smoothing;
  return volume;
}

void Free_volume(volume_type** volume) {
  if (!*volume) return;
  // The volume owns its arrays. Either may be missing, as the array functions accept null.
  Free_density_array(&(*volume)->densities);
  Free_point_array(&(*volume)->points);
  OVFree(*volume);
  *volume = nullptr;
}

float* Volume_extents(float* box, const volume_type* volume) {
  const point_array_type* points = volume->points;
  if (!points) {
    for (int side = 0; side < kExtentBoxSize; ++side) box[side] = unit_extent_box[side];
    return box;
  }
  // The box must be reset first, because each point can only widen it.
  Init_extent_box(box);
  int64_t count = int64_t(points->x_count) * points->y_count * points->z_count;
  for (int64_t n = 0; n < count; ++n) Extend_extent_box_to_point(box, points->samples[n]);
  return box;
}

void Transform_volume(volume_type* volume, const float* box) {
  point_array_type* points = volume->points;
  if (!points) return;
  trans_type frame = Unit_box_trans(box);
  vector_type half_sizes = Half_sizes(frame);
  int64_t count = int64_t(points->x_count) * points->y_count * points->z_count;
  // With a box of 2..6 along x the origin is 4 and the half size 2, so a sample at 5 moves to 0.5.
  // Densities are not touched.
  for (int64_t n = 0; n < count; ++n) points->samples[n] = Vector_divide(points->samples[n] - frame.origin, half_sizes);
}

trans_type Unit_box_trans(const float* box) {
  trans_type trans;
  Extent_box_trans(&trans, box);
  // A box that is flat along an axis has a half size of 0 there, which Transform_volume would
  // divide by.
  constexpr float kSmallest = 1e-6f;
  if (trans.x_axis.x < kSmallest) trans.x_axis.x = kSmallest;
  if (trans.y_axis.y < kSmallest) trans.y_axis.y = kSmallest;
  if (trans.z_axis.z < kSmallest) trans.z_axis.z = kSmallest;
  return trans;
}

// Reads the diagonal alone, so it suits only frames aligned with the axes.
vector_type Half_sizes(const trans_type& trans) { return {trans.x_axis.x, trans.y_axis.y, trans.z_axis.z}; }

metaball_type* New_metaball(vector_type centre, float radius, float strength) {
  metaball_type* metaball = Allocate_records<metaball_type>(1, __FILE__, __LINE__);
  metaball->centre = centre;
  metaball->radius = radius;
  metaball->radius_squared = radius * radius;
  metaball->strength = strength;
  // The coefficients come from expanding S·(1 - d²/R²)² into S - 2S·d²/R² + S·d⁴/R⁴. With a radius
  // of 0 they are not finite, but Metaball_density returns 0 before using them.
  metaball->square_coefficient = -2.0f * strength / metaball->radius_squared;
  metaball->quartic_coefficient = strength / (metaball->radius_squared * metaball->radius_squared);
  return metaball;
}

float* Metaball_extents(float* box, const metaball_type* metaball) {
  const vector_type& c = metaball->centre;
  float r = metaball->radius;
  // Each axis gives its minimum, then its maximum, the order the extent box indices expect.
  const float sides[kExtentBoxSize] = {c.x - r, c.x + r, c.y - r, c.y + r, c.z - r, c.z + r};
  for (int side = 0; side < kExtentBoxSize; ++side) box[side] = sides[side];
  return box;
}

float Metaball_density(const metaball_type* metaball, vector_type offset) {
  float d2 = Dot_product(offset, offset);
  // Written as a negation so that a NaN distance also yields 0.
  if (!(d2 < metaball->radius_squared)) return 0.0f;
  // With S = 1 and R = 2 the coefficients are 0.0625 and -0.5, so d² = 1 gives 0.0625 - 0.5 + 1 =
  // 0.5625, which is 0.75².
  return d2 * metaball->quartic_coefficient * d2 + (d2 * metaball->square_coefficient + metaball->strength);
}

void Free_metaballs(metaball_type** list) {
  Free_record_list(*list);
  *list = nullptr;
}

void Blob_to_volume(const metaball_type* metaballs, volume_type* volume, const float* box) {
  density_array_type* densities = volume->densities;
  // Add_metaball accumulates, so old densities would otherwise remain in the sum. The array must
  // exist already, and an empty list leaves it all zero.
  Clear_density_array(densities, 0.0f);
  for (const metaball_type* metaball = metaballs; metaball; metaball = metaball->next) {
    float extent[kExtentBoxSize];
    // A metaball apart from the box reaches none of its samples, so skipping it saves a pass over
    // the whole grid.
    if (Disjoint_extent_boxes(Metaball_extents(extent, metaball), box)) continue;
    Add_metaball(metaball, densities, box);
  }
}

// Divisors are not checked for 0; Transform_volume passes half sizes already raised by
// Unit_box_trans.
vector_type Vector_divide(vector_type a, vector_type b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
