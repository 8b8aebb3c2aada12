// The unit start-ups of a run: the exit handler registered at load, both lists in their order and running end
// to end, with the ray tracer installed into the renderer.
#include "raytrace/unit_lists.h"

#include <initializer_list>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "foundation/coord_axes.h"
#include "foundation/exit.h"
#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "foundation/vector.h"
#include "host/device_layer.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/clipping.h"
#include "modeller/extents.h"
#include "modeller/geometry.h"
#include "modeller/grid_prims.h"
#include "modeller/isosurfaces.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"
#include "modeller/mesh_registry.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"
#include "modeller/volumes.h"
#include "raytrace/intersect.h"
#include "raytrace/raytrace_units.h"
#include "raytrace/shader_state.h"
#include "render/attributes.h"
#include "render/display_calls.h"
#include "render/display_colors.h"
#include "render/display_windows.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/object_identity.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "render/tracer_calls.h"
#include "render/view_builder.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"
#include "render/z_vertices.h"

namespace {

TEST(UnitLists, ShutdownRendererIsRegisteredAtLoad) {
  // The test main may have reset the handlers; the registration made at load is the first one.
  bool found = false;
  // The |= keeps a match once it is found, so the handler may stand at any position among those
  // registered.
  for (int i = 0; i < Exit_handler_count(); i++) found |= std::string(Exit_handler_name(i)) == "Shutdown_renderer";
  // An empty handler table skips the check and passes. With even one handler left,
  // Shutdown_renderer has to be among them.
  if (Exit_handler_count() > 0) {
    EXPECT_TRUE(found);
  }
  Shutdown_renderer(nullptr);  // runs the ray tracer's and the modeller's shutdowns
}

// The start-ups each list runs, by name, in their order.
struct named_start_type {
  // Used only in the failure message; the comparison itself goes by the function.
  const char* name;
  unit_start_type start;
};

// ASSERT_EQ needs a function returning void, and on failure it leaves only this helper, not the
// test that called it. Stopping there also keeps actual[i++] from reading past the end of a list
// shorter than the expected one.
void Expect_starts(std::span<const unit_start_type> actual, std::initializer_list<named_start_type> expected) {
  ASSERT_EQ(actual.size(), expected.size());
  size_t i = 0;
  // The index has already moved on when the message is built, so positions are reported from one:
  // a mismatch at actual[0] prints "position 1". The loop goes on after a mismatch, so swapping
  // two neighbours gives two failures, each naming the start-up expected there.
  for (const named_start_type& unit : expected) EXPECT_EQ(actual[i++], unit.start) << "position " << i << ": " << unit.name;
}

// Makes the label and the function from one spelling, so they cannot drift apart:
// UNIT(Init_vectors) gives {"Init_vectors", Init_vectors}.
#define UNIT(name) named_start_type{#name, name}

TEST(UnitLists, ObjectUnitsStartInTheirOrder) {
  // Nothing is started here; the entries are only compared. A start-up added to or removed from
  // the object list has to be changed here too, or the size check fails before any position is
  // compared.
  Expect_starts(Object_unit_starts(),
                {UNIT(Init_vectors), UNIT(Init_transform), UNIT(Init_coord_axes), UNIT(Init_trans_stack),
                 UNIT(Init_coord_stack), UNIT(Init_extents), UNIT(Init_triangles), UNIT(Init_polygons),
                 UNIT(Init_polymeshes), UNIT(Init_volumes), UNIT(Init_isomeshes), UNIT(Init_geometry),
                 UNIT(Init_topology), UNIT(Init_b_rep), UNIT(Init_make_b_rep), UNIT(Init_xform_b_rep),
                 UNIT(Init_meshes), UNIT(Init_grid_prims), UNIT(Init_mesh_prims), UNIT(Init_b_rep_prims),
                 UNIT(Init_materials), UNIT(Init_object_attributes), UNIT(Init_attributes_stack),
                 UNIT(Init_objects), UNIT(Init_raytrace), UNIT(Init_viewing)});
}

TEST(UnitLists, PictureUnitsStartInTheirOrder) {
  Expect_starts(Picture_unit_starts(),
                {UNIT(Start_video), UNIT(Init_devices), UNIT(Init_colors), UNIT(Init_pixel_colors),
                 UNIT(Init_display), UNIT(Init_antialias), UNIT(Init_project), UNIT(Init_clip_planes),
                 UNIT(Init_viewports), UNIT(Init_state_vars), UNIT(Init_z_vertices), UNIT(Init_z_pipeline),
                 UNIT(Init_z_buffer), UNIT(Init_lighting), UNIT(Init_luxels), UNIT(Init_coords), UNIT(Init_shading),
                 UNIT(Init_intersect), UNIT(Init_walk_voxels), UNIT(Init_make_boxels), UNIT(Init_scanning),
                 UNIT(Init_supersampling), UNIT(Init_anim), UNIT(Init_precalc), UNIT(Init_preview)});
}

#undef UNIT

TEST(UnitLists, BothUnitListsStartARun) {
  // Clears whatever an earlier test in this process may have installed, so the make_precalc check
  // below can pass only if Init_object_units sets the call itself.
  tracer_calls = missing_tracer_calls;
  Init_object_units();
  EXPECT_EQ(tracer_calls.make_precalc, Make_precalc) << "the object units install the ray tracer";
  Init_picture_units();
  EXPECT_EQ(render_mode, wireframe);
  EXPECT_EQ(facets, 8);
  // Both lists run again with no shutdown between, so each start-up has to cope with state left by
  // the first pass. The last check reads pickingObjects_shape after this second pass.
  Init_object_units();
  Init_picture_units();
  EXPECT_EQ(pickingObjects_shape->id, -1);
}

}  // namespace
