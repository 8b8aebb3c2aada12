// The renderer's settings and state variables and the picking lists.
#include "render/render_state.h"

#include <algorithm>

#include "foundation/budgets.h"
#include "modeller/mesh_settings.h"
#include "render/kind_colors.h"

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

// Replaces a picking list with a new empty one.
void Renew_picking_list(PickingObjects** list) {
  delete *list;
  *list = new PickingObjects;
}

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

PickingObjects::~PickingObjects() { reset(); }

bool PickingObjects::pushObject(int new_id) {
  if (count >= kPickingIdsUnchecked) {
    if (limit == 0) limit = Picking_id_limit();
    if (count >= limit) return false;
  }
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

int64_t Picking_id_limit() {
  return std::max<int64_t>(kPickingIdsUnchecked, int64_t(Memory_budget(0) / (3 * kPickingIdBytes)));
}

bool PickingObjects::isPickingObject(int wanted) const {
  for (const PickingObjects* node = this; node; node = node->next)
    if (node->id == wanted) return true;
  return false;
}

void PickingObjects::reset() {
  PickingObjects* node = next;
  next = nullptr;
  last = this;
  id = -1;
  count = 0;
  limit = 0;
  while (node) {
    PickingObjects* following = node->next;
    node->next = nullptr;
    delete node;
    node = following;
  }
}

void Init_state_vars() {
  Init_picture_settings();
  Init_frame_state();
  Init_picking_state();
}
