// The scene bookkeeping of frames whose picture places many objects side by side, each holding a block: the
// objects declared and ended, the group's end with its reachability marks, the view objects (and, with the
// second argument 1, the ray-tracing objects) of the needed objects, and the release of the previous frame's
// objects. Every object has its own id, so the frame looks ids up across many blocks of the id tables. Items are
// objects.
#include <benchmark/benchmark.h>

#include "display/install_display.h"
#include "raytrace/ray_scene.h"
#include "raytrace/unit_lists.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

namespace {

// One frame: the scene object, opened first as a picture's is, places count objects in a row.
void Row_frame(int count, bool ray_objects) {
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  for (int i = 0; i < count; i++) {
    object_decl_type* object = New_object();
    Inst_geom_prim(Init_block({-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
    End_object();
    Inst_geom_object(object, {{3.0f * float(i), 0, 0}, x_vector, y_vector, z_vector});
  }
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  if (ray_objects) Make_precalc();
  Make_preview();
  Next_object_group();
}

void BM_ManyObjectFrames(benchmark::State& state) {
  Init_object_units();
  Install_display();
  Init_picture_units();
  const int count = int(state.range(0));
  const bool ray_objects = state.range(1) != 0;
  Row_frame(count, ray_objects);  // the first frame has no predecessor to release
  for (auto _ : state) Row_frame(count, ray_objects);
  state.SetItemsProcessed(state.iterations() * count);
  Release_preview();
  Init_precalc();
}
BENCHMARK(BM_ManyObjectFrames)
    ->Args({4000, 0})
    ->Args({64000, 0})
    ->Args({64000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
