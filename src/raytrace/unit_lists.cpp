// The unit start-up lists, their frees and the renderer's exit handler.
#include "raytrace/unit_lists.h"

#include "foundation/coord_axes.h"
#include "foundation/exit.h"
#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "foundation/vector.h"
#include "host/device_layer.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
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
#include "raytrace/install_tracer.h"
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
#include "render/view_builder.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"
#include "render/z_vertices.h"

namespace {

// Registers the renderer's exit handler when the program is loaded.
struct shutdown_registration_type {
  // Construction is the registration, so the handler is known before main begins and no start-up
  // list has to name it.
  shutdown_registration_type() { OVAtExit(Shutdown_renderer, nullptr, "Shutdown_renderer"); }
};

const shutdown_registration_type s_ShutdownRegistration;

}  // namespace

// The unit start-ups of the two lists, in the order they run.
const unit_start_type object_units[] = {
    Init_vectors,
    Init_transform,
    Init_coord_axes,
    Init_trans_stack,
    Init_coord_stack,
    Init_extents,
    Init_triangles,
    Init_polygons,
    Init_polymeshes,
    Init_volumes,
    Init_isomeshes,
    Init_geometry,
    Init_topology,
    Init_b_rep,
    Init_make_b_rep,
    Init_xform_b_rep,
    Init_meshes,
    Init_grid_prims,
    Init_mesh_prims,
    Init_b_rep_prims,
    Init_materials,
    Init_object_attributes,
    Init_attributes_stack,
    Init_objects,
    Init_raytrace,
    Init_viewing,
};

const unit_start_type picture_units[] = {
    Start_video,
    Init_devices,
    Init_colors,
    Init_pixel_colors,
    Init_display,
    Init_antialias,
    Init_project,
    Init_clip_planes,
    Init_viewports,
    Init_state_vars,
    Init_z_vertices,
    Init_z_pipeline,
    Init_z_buffer,
    Init_lighting,
    Init_luxels,
    Init_coords,
    Init_shading,
    Init_intersect,
    Init_walk_voxels,
    Init_make_boxels,
    Init_scanning,
    Init_supersampling,
    Init_anim,
    Init_precalc,
    Init_preview,
};

// The span views a static array, so it stays valid for the whole program and takes its length from
// the list itself.
std::span<const unit_start_type> Object_unit_starts() { return object_units; }

std::span<const unit_start_type> Picture_unit_starts() { return picture_units; }

// The order of the list is the order of the calls, so a new unit belongs after those its start-up
// relies on.
void Init_object_units() {
  Install_tracer();
  for (unit_start_type start : object_units) start();
}

// Runs roughly against the start order: the tracer goes first, then the scene objects, then the
// ready-made primitives, and the geometry last.
void Free_object_units() {
  Shutdown_raytrace();
  Free_objects();
  Free_b_rep_prims();
  Free_b_rep_quads();
  Free_mesh_prims();
  // This is the same start-up that object_units runs, called here for what it releases. It
  // therefore has to follow the frees of the primitives above, which hand it the surfaces.
  Init_b_rep();  // releases the freed surfaces
  Free_geometry();
}

void Free_picture_units() {
  // The start-ups of these units only release what the last run left.
  Init_lighting();
  // These four go against their order in picture_units, where projection comes first, then
  // viewports, the z buffer and lighting. As they are start-ups too, each runs again when
  // Init_picture_units begins the next run.
  Init_z_buffer();
  Init_viewports();
  Init_project();
  Free_display_windows();
  if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
  Release_preview();
  Free_anim();
  Free_walk_voxels();
  // The list holds the addresses of the three globals, so the null assigned in the loop reaches
  // the globals themselves. A second call then deletes null pointers, which does nothing.
  for (PickingObjects** list : {&pickingObjects_shape, &pickingObjects_overlay, &pickingObjects_underlay}) {
    delete *list;
    *list = nullptr;
  }
}

void Init_picture_units() {
  for (unit_start_type start : picture_units) start();
}

// Ignores its argument, which is there for the handler's signature and is registered as null.
// Shutdown_raytrace also runs in Free_object_units, so it must bear being called again at exit.
void Shutdown_renderer(void*) {
  Shutdown_raytrace();
  Shutdown_geometry();
}
