// The scene bookkeeping of frames whose picture is a chain of nested objects, each placing the one declared
// before it: the objects declared and ended, the group's end with its reachability marks, the view objects of
// the needed objects, and the release of the previous frame's objects. Items are objects.
#include <benchmark/benchmark.h>

#include "display/install_display.h"
#include "raytrace/unit_lists.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

namespace {

// One frame: the scene object, opened first as a picture's is, places the outermost object of a chain whose
// innermost object holds a block and each other one the object before it, moved a little.
void Chain_frame(int depth) {
  Begin_object_group(1);
  object_decl_type* scene = New_object();
  object_decl_type* inner = nullptr;
  for (int level = 0; level < depth; level++) {
    object_decl_type* object = New_object();
    if (inner)
      Inst_geom_object(inner, {{0.015625f, 0, 0}, x_vector, y_vector, z_vector});
    else
      Inst_geom_prim(Init_block({-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
    End_object();
    inner = object;
  }
  Inst_geom_object(inner, unit_trans);
  End_object();
  Inst_geom_object(scene, unit_trans);
  End_object_group();
  Make_preview();
  Next_object_group();
}

void BM_NestedObjectFrames(benchmark::State& state) {
  Init_object_units();
  Install_display();
  Init_picture_units();
  const int depth = int(state.range(0));
  Chain_frame(depth);  // the first frame has no predecessor to release
  for (auto _ : state) Chain_frame(depth);
  state.SetItemsProcessed(state.iterations() * depth);
  state.SetComplexityN(depth);
  Release_preview();
}
BENCHMARK(BM_NestedObjectFrames)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
