// The renderer's settings and per-frame state, and the lists of shape ids that the picking pass tests.
//
// The applet's picture settings are copied into these variables before every frame; the picture driver
// resolves the per-frame render state; the picking pass writes its results. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "host/standard_options.h"
#include "render/projections.h"
#include "render/render_modes.h"

// A singly linked list of selection ids; the head always exists and holds -1 while the list is empty. The
// head keeps `last` at the final node through every push and reset, so a push appends at once, and counts the
// ids, so that the three lists together stay within the memory budget.
struct PickingObjects {
  int id = -1;                     // a selection id, or -1 in an empty list's head
  PickingObjects* next = nullptr;  // the next id, in the order pushed
  PickingObjects* last = this;     // in the head: the final node (the head itself when alone)
  int64_t count = 0;               // in the head: the ids held
  int64_t limit = 0;               // in the head: the most ids, read once the list is long; 0 before

  PickingObjects() = default;
  PickingObjects(const PickingObjects&) = delete;
  PickingObjects& operator=(const PickingObjects&) = delete;
  ~PickingObjects();

  // Stores id in an empty head, else appends a node after the last; duplicates are stored again. False, with
  // nothing stored, when the list holds Picking_id_limit() ids.
  bool pushObject(int id);
  // Some node holds id.
  bool isPickingObject(int id) const;
  // Deletes every node after the head; the head holds -1 again.
  void reset();
};

// The most ids one picking list holds: a third of the memory budget at the cost of a node, and never fewer
// than 8192.
int64_t Picking_id_limit();

// The ray tracer's scan orders.
enum scanning_type : int32_t { linear_scanning = 0, ordered_scanning = 1, random_scanning = 2 };

// Picture settings of the applet (copied before each frame) and the frame's resolved render state.
extern float screen_physical_aspect_ratio;  // height to width of the physical screen (0.75)
extern float screen_pixel_aspect_ratio;     // screen height to width in pixels (0.75)
extern float pixel_aspect_ratio;            // aspect of one pixel (1)
extern projection_kind_type projection_kind;  // perspective
extern float field_of_view;                 // degrees (0)
extern render_mode_type render_mode;        // wireframe
extern edge_mode_type edge_mode;            // outline
extern edge_orientation_type edge_orientation;  // front
extern outline_kind_type outline_kind;      // bold
extern shading_type shading;                // face
extern bool shadows, reflections, refractions;  // the frame's ray-tracing effects (false)
extern bool antialiasing;                   // multisampling requested (false)
extern int32_t supersampling;               // samples per marked pixel of the ray tracer (1)
extern int32_t facets;                      // tessellation density; 0 ray traces (8)
extern int32_t scanning;                    // the ray-trace scan order (ordered)
extern int32_t max_reflections, max_refractions;  // secondary-ray depth limits (5, 5)
extern float min_ray_weight;                // weight under which secondary rays stop (0)
extern float min_ray_weight_squared;        // its square, set by the picture driver (0)
extern float min_feature_size;              // size under which objects are drawn as bounds (0)
extern float fog_factor;                    // fog distance factor; 0 is no fog
extern color_type ambient_color, background_color;  // black
extern color_type left_color, right_color;  // stereo eye colours (black)
extern bool double_buffer_mode;             // buffer mode of new windows (false)
extern bool cursor_displayed;               // true
extern bool show_pictures, save_pictures;   // pictures shown (true); saved as images (false)
extern std::string saved_image_name;        // file name of saved pictures (empty)
extern int32_t saved_image_format;          // 0 at load; Init_state_vars leaves it
extern std::string window_name;             // title of new windows (empty)
extern pixel_type window_placement;         // window position (0, 0)
extern int32_t frame_number;                // the frame being built and drawn (1)
extern bool animating;                      // an animation is running (false)
extern bool rendering;                      // a frame is being drawn: applet shaders run only then (false)
extern bool doSolidClipping;                // cap closed surfaces cut by clipping planes (true)
extern bool enableTextures;                 // textures drawn (true)
extern float edgeWidth, silWidth;           // line widths of edges and silhouettes (1, 2)
extern bool oglShadow;                      // the OpenGL driver offers shadow comparison (false)
extern bool useNvidia;                      // the OpenGL vendor is NVIDIA (true)

// The picking pass's results and requests, one per layer.
extern int32_t mouseX, mouseY;              // mouse position of the last picking pass (0, 0)
extern int32_t selectedObject_shape, selectedObject_overlay, selectedObject_underlay;  // picked ids (-1)
extern float selectedObjectDepth_shape, selectedObjectDepth_overlay, selectedObjectDepth_underlay;  // -1
extern bool picking_shape, picking_overlay, picking_underlay;  // a pick is requested (false)
extern bool processPicking;                 // the picking pass is drawing (false)
extern float glNear, glFar;                 // depth range of the last OpenGL projection (0, 0)
extern PickingObjects* pickingObjects_shape;     // the ids to test per layer
extern PickingObjects* pickingObjects_overlay;
extern PickingObjects* pickingObjects_underlay;

// Variables that keep their load-time values: no render passes, no multisampling, no depth read-back.
extern int32_t numRenderPass;
extern bool arbMultisampleSupported;
extern bool useDepthBuffer_shape;

// Sets every variable above to its start value (the starting frame only when none was chosen) and makes the three picking lists new and empty.
void Init_state_vars();
