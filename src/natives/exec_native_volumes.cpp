// The blob and volume natives.
#include "natives/exec_native_volumes.h"

#include <memory>

#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/runtime_error.h"
#include "modeller/volumes.h"
#include "natives/exec_native_shapes.h"
#include "natives/native_arrays.h"
#include "interpreter/native_object.h"
#include "render/kind_colors.h"
#include "render/primitives.h"

namespace {

// Element i of an optional scalar array, or 1.0.
float Scalar_or_one(int32_t h, int32_t i) { return h ? Scalar_element(h, i) : 1.0f; }

// Frees the metaball list at the end of the scope, unless the list has been handed on and the
// pointer set to null.
struct metaballs_owner_type {
  metaball_type* list = nullptr;
  ~metaballs_owner_type() { Free_metaballs(&list); }
};

// The same guard for a volume. The pointer has no default, so an owner must be initialised with
// its volume.
struct volume_owner_type {
  volume_type* volume;
  ~volume_owner_type() { Free_volume(&volume); }
};

// The element counts of a 3-dimensional array: length (third dimension), width (second), height (first).
struct volume_counts_type {
  int32_t length, width, height;
};

// An array's dimensions run height, width, length, so they are read from last to first: a [2, 3,
// 4] array gives length 4, width 3 and height 2.
volume_counts_type Volume_counts(int32_t h) { return {Array_count(h, 2), Array_count(h, 1), Array_count(h, 0)}; }

// Compares the dimensions one by one, so that the message can name the one that differs. A vertex
// count of 0 stands for no vertices and passes.
void Check_volume_vertices(const volume_counts_type& d, const volume_counts_type& v) {
  if (v.length != 0 && v.length != d.length) {
    Runtime_error("Volume vertex array length does not match density array length.");
  }
  if (v.width != 0 && v.width != d.width) Runtime_error("Volume vertex array width does not match density array width.");
  if (v.height != 0 && v.height != d.height) {
    Runtime_error("Volume vertex array height does not match density array height.");
  }
}

// Copies the densities and, with a vertex array, the positions, in storage order (length fastest).
// The positions take the densities' shape, which the checks made theirs.
void Fill_volume(volume_type* volume, int32_t densities, int32_t vertices, const volume_counts_type& d) {
  // The first factor is widened so that the product is formed in 64 bits; 2000 samples in each
  // direction make 8,000,000,000, too many for an int32_t.
  int64_t samples = int64_t(d.length) * d.width * d.height;
  if (samples == 0) return;
  volume->densities = New_density_array(d.length, d.width, d.height);
  // One flat index serves both arrays. With length 4 and width 3, sample 5 is length 1, width 1,
  // height 0.
  for (int64_t i = 0; i < samples; i++) volume->densities->samples[i] = Scalar_element(densities, i);
  if (vertices == 0) return;
  volume->points = New_point_array(d.length, d.width, d.height);
  for (int64_t i = 0; i < samples; i++) volume->points->samples[i] = Vector_element(vertices, i);
}

}  // namespace

void Exec_blob() {
  long c = 1;
  // The initialisers in one declaration run from left to right, so the three handles are read in
  // parameter order.
  int32_t centres = Get_handle_param(&c), radii = Get_handle_param(&c), strengths = Get_handle_param(&c);
  float threshold = Get_scalar_param(&c);
  int32_t count = Array_count(centres, 0);
  int32_t radius_count = Array_count(radii, 0), strength_count = Array_count(strengths, 0);
  if (radius_count != 0 && radius_count != count) Runtime_error("Blob radii must equal number of centers.");
  if (strength_count != 0 && strength_count != count) Runtime_error("Blob strengths must equal number of centers.");
  metaballs_owner_type owner;
  for (int32_t i = 0; i < count; i++) {
    metaball_type* ball = New_metaball(Vector_element(centres, i), Scalar_or_one(radii, i), Scalar_or_one(strengths, i));
    // Each ball goes in front of the list, so centres 0, 1, 2 end up as 2, 1, 0.
    ball->next = owner.list;
    owner.list = ball;
  }
  Copy_default_color(blob_color_data, &blob_color);
  native_object_inst_ptr = Init_blob(owner.list, threshold);
  // A successful Init_blob has taken the list over, so the owner must let go or the balls would be
  // freed under the new shape. On null the owner still frees them.
  if (native_object_inst_ptr) owner.list = nullptr;
}

void Exec_volume() {
  long c = 1;
  int32_t densities = Get_handle_param(&c), vertices = Get_handle_param(&c);
  float threshold = Get_scalar_param(&c);
  bool capping = Get_boolean_param(&c), smoothing = Get_boolean_param(&c);
  volume_counts_type d = Volume_counts(densities), v = Volume_counts(vertices);
  Check_volume_vertices(d, v);
  // The volume is owned from the moment it exists, before it is filled.
  volume_owner_type owner{New_volume(threshold, capping, smoothing)};
  Fill_volume(owner.volume, densities, vertices, d);
  Copy_default_color(volume_color_data, &volume_color);
  native_object_inst_ptr = Init_volume(owner.volume);
  // Ownership passes as in Exec_blob: the new shape keeps the volume, and a null result leaves it
  // to the owner to free.
  if (native_object_inst_ptr) owner.volume = nullptr;
}
