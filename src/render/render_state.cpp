// The renderer's settings and state variables, the unit start-up lists, the renderer's exit handler and
// the picking lists.
#include "render/render_state.h"

#include <algorithm>

#include "foundation/budgets.h"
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
#include "modeller/mesh_settings.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"
#include "modeller/volumes.h"
#include "raytrace/intersect.h"
#include "raytrace/raytrace_units.h"
#include "raytrace/shader_state.h"
#include "render/shading_coords.h"
#include "render/attributes.h"
#include "render/display_calls.h"
#include "render/display_colors.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/object_identity.h"
#include "render/scene_objects.h"
#include "render/surface_data.h"
#include "render/view_builder.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"
#include "render/z_vertices.h"

// Holds the renderer's settings and per-frame variables, runs the start-up tables of the engine's
// units, and keeps the lists of ids that picking tests. The initialisers give the values in force
// from load; Init_state_vars, itself an entry of the picture table, sets them again when that
// table runs. Each table fixes the order of its start-ups, while the two Free functions release in
// orders of their own. The picking lists exist from Init_state_vars until Free_picture_units, and
// their pointers are null outside that span.
float screen_physical_aspect_ratio = 0.75f;
float screen_pixel_aspect_ratio = 0.75f;
float pixel_aspect_ratio = 1.0f;
projection_kind_type projection_kind = perspective;
float field_of_view = 0.0f;
render_mode_type render_mode = wireframe;
edge_mode_type edge_mode = outline_edges;
edge_orientation_type edge_orientation = front_edges;
outline_kind_type outline_kind = bold_outline;
shading_type shading = face_shading;
bool shadows = false, reflections = false, refractions = false;
bool antialiasing = false;
int32_t supersampling = 1;
int32_t facets = 8;
int32_t scanning = ordered_scanning;
int32_t max_reflections = 5, max_refractions = 5;
float min_ray_weight = 0.0f;
float min_ray_weight_squared = 0.0f;
float min_feature_size = 0.0f;
float fog_factor = 0.0f;
color_type ambient_color = black_color, background_color = black_color;
color_type left_color = black_color, right_color = black_color;
bool double_buffer_mode = false;
bool cursor_displayed = true;
bool show_pictures = true, save_pictures = false;
std::string saved_image_name;
int32_t saved_image_format = 0;
std::string window_name;
pixel_type window_placement = {0, 0};
int32_t frame_number = 1;
bool animating = false;
bool rendering = false;
bool doSolidClipping = true;
bool enableTextures = true;
float edgeWidth = 1.0f, silWidth = 2.0f;
bool oglShadow = false;
bool useNvidia = true;
int32_t mouseX = 0, mouseY = 0;
int32_t selectedObject_shape = -1, selectedObject_overlay = -1, selectedObject_underlay = -1;
float selectedObjectDepth_shape = -1.0f, selectedObjectDepth_overlay = -1.0f, selectedObjectDepth_underlay = -1.0f;
bool picking_shape = false, picking_overlay = false, picking_underlay = false;
bool processPicking = false;
float glNear = 0.0f, glFar = 0.0f;
PickingObjects* pickingObjects_shape = nullptr;
PickingObjects* pickingObjects_overlay = nullptr;
PickingObjects* pickingObjects_underlay = nullptr;
int32_t numRenderPass = 0;
bool arbMultisampleSupported = false;
bool useDepthBuffer_shape = false;

namespace {

// A picking list reads its limit only once it holds this many ids, the fewest it ever may hold.
constexpr int64_t kPickingIdsUnchecked = 8192;
// The memory one id of a picking list costs: its node with the allocator's header.
constexpr int64_t kPickingIdBytes = 32;

// Registers the renderer's exit handler when the program is loaded.
struct shutdown_registration_type {
  shutdown_registration_type() { OVAtExit(Shutdown_renderer, nullptr, "Shutdown_renderer"); }
};

// Its constructor runs during static initialisation, so OVAtExit has to work before main and
// without relying on objects that other source files construct at load.
const shutdown_registration_type s_ShutdownRegistration;

// Replaces a picking list with a new empty one.
void Renew_picking_list(PickingObjects** list) {
  // Deleting null does nothing, so this also serves the first run and a run after
  // Free_picture_units. Deleting a head frees its whole chain.
  delete *list;
  *list = new PickingObjects;
}

// Covers the settings copied from the applet, plus the mesh settings and kind colours, which have
// resets of their own.
void Init_picture_settings() {
  screen_physical_aspect_ratio = 0.75f;
  screen_pixel_aspect_ratio = 0.75f;
  pixel_aspect_ratio = 1.0f;
  projection_kind = perspective;
  field_of_view = 0.0f;
  antialiasing = false;
  supersampling = 1;
  facets = 8;
  scanning = ordered_scanning;
  max_reflections = max_refractions = 5;
  min_ray_weight = min_ray_weight_squared = 0.0f;
  min_feature_size = 0.0f;
  fog_factor = 0.0f;
  ambient_color = background_color = left_color = right_color = black_color;
  double_buffer_mode = false;
  cursor_displayed = true;
  show_pictures = true;
  save_pictures = false;
  saved_image_name.clear();
  window_name.clear();
  window_placement = {0, 0};
  doSolidClipping = enableTextures = true;
  edgeWidth = 1.0f;
  silWidth = 2.0f;
  Init_mesh_settings();
  Init_kind_colors();
}

// frame_number goes back to 1 even when another starting frame was chosen; only
// starting_frame_number keeps that choice.
void Init_frame_state() {
  render_mode = wireframe;
  edge_mode = outline_edges;
  edge_orientation = front_edges;
  outline_kind = bold_outline;
  shading = face_shading;
  shadows = reflections = refractions = false;
  frame_number = 1;
  // The start-up clears the starting frame before it reads the command line; a chosen one is kept.
  if (starting_frame_number == 0) starting_frame_number = 1;
  animating = rendering = false;
  oglShadow = false;
  useNvidia = true;
}

// The lists are replaced, not just emptied, because their pointers may be null here. A pointer to
// an old head kept elsewhere dangles afterwards.
void Init_picking_state() {
  mouseX = mouseY = 0;
  selectedObject_shape = selectedObject_overlay = selectedObject_underlay = -1;
  selectedObjectDepth_shape = selectedObjectDepth_overlay = selectedObjectDepth_underlay = -1.0f;
  picking_shape = picking_overlay = picking_underlay = false;
  processPicking = false;
  glNear = glFar = 0.0f;
  useDepthBuffer_shape = false;
  Renew_picking_list(&pickingObjects_shape);
  Renew_picking_list(&pickingObjects_overlay);
  Renew_picking_list(&pickingObjects_underlay);
}

}  // namespace

// The nodes after the head are deleted by reset(), which detaches each one first, so destructors
// nest only one deep however long the list is.
PickingObjects::~PickingObjects() { reset(); }

// Call it on the head: only the head's last, count and limit are kept up to date. The first 8192
// ids go in without asking for the budget; the next push reads the limit and keeps it until
// reset(). With a limit of 8192, the 8193rd push returns false.
bool PickingObjects::pushObject(int new_id) {
  if (count >= kPickingIdsUnchecked) {
    if (limit == 0) limit = Picking_id_limit();
    if (count >= limit) return false;
  }
  // An id of -1 marks the empty head, so it cannot serve as a stored id.
  if (id == -1) {
    reset();
    id = new_id;
  } else {
    last->next = new PickingObjects;
    last = last->next;
    last->id = new_id;
  }
  count++;
  return true;
}

// The divisor is 3 lists times 32 bytes, or 96: a budget of 960,000,000 bytes allows 10,000,000
// ids a list. Below 786,432 bytes the floor of 8192 applies. The result is therefore never 0,
// which pushObject relies on to mean "not read yet".
int64_t Picking_id_limit() {
  return std::max<int64_t>(kPickingIdsUnchecked, int64_t(Memory_budget(0) / (3 * kPickingIdBytes)));
}

// Walks the chain from this node, so the cost grows with the list's length. An empty list still
// has its head, which matches a wanted id of -1.
bool PickingObjects::isPickingObject(int wanted) const {
  for (const PickingObjects* node = this; node; node = node->next)
    if (node->id == wanted) return true;
  return false;
}

// The head is made empty before the detached chain is freed. Clearing limit makes the next long
// list read the budget afresh.
void PickingObjects::reset() {
  PickingObjects* node = next;
  next = nullptr;
  last = this;
  id = -1;
  count = 0;
  limit = 0;
  while (node) {
    PickingObjects* following = node->next;
    // Deleting a node runs its destructor and so reset() on it; with next still set, that would
    // free the following nodes, which this loop would then free again.
    node->next = nullptr;
    delete node;
    node = following;
  }
}

// The three helpers set separate variables. saved_image_format, numRenderPass and
// arbMultisampleSupported are not touched and keep their values from run to run.
void Init_state_vars() {
  Init_picture_settings();
  Init_frame_state();
  Init_picking_state();
}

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

// Entries after Init_state_vars run with the settings at their start values; those before it still
// see what load or the last run left.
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

// The span views the static table without copying it, so it stays valid while the program runs.
std::span<const unit_start_type> Object_unit_starts() { return object_units; }

std::span<const unit_start_type> Picture_unit_starts() { return picture_units; }

void Init_object_units() {
  for (unit_start_type start : object_units) start();
}

// Init_b_rep has to follow the calls that give up surfaces; run earlier, it would miss those they
// free.
void Free_object_units() {
  Shutdown_raytrace();
  Free_objects();
  Free_b_rep_prims();
  Free_b_rep_quads();
  Free_mesh_prims();
  Init_b_rep();  // releases the freed surfaces
  Free_geometry();
}

void Free_picture_units() {
  // The start-ups of these units only release what the last run left.
  Init_lighting();
  Init_z_buffer();
  Init_viewports();
  Init_project();
  Free_display_windows();
  // Without a scene there is nothing to free, so the call is skipped.
  if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
  Release_preview();
  Free_anim();
  Free_walk_voxels();
  // Nulling each pointer lets the next Init_picking_state delete it harmlessly; until then there
  // is no list to push to or search.
  for (PickingObjects** list : {&pickingObjects_shape, &pickingObjects_overlay, &pickingObjects_underlay}) {
    delete *list;
    *list = nullptr;
  }
}

void Init_picture_units() {
  for (unit_start_type start : picture_units) start();
}

// The unused parameter fits the handler form OVAtExit takes; the registration passes null.
// Shutdown_raytrace is also called by Free_object_units, so it can run twice in one process.
void Shutdown_renderer(void*) {
  Shutdown_raytrace();
  Shutdown_geometry();
}
