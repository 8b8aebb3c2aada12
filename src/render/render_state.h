// The renderer's state that the interpreter reads, and the picture settings that the applet's bound
// globals are copied into before every frame.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/vector.h"
#include "render/projections.h"

// Set by the picture driver while it draws a frame: applet shaders run only then.
extern bool rendering;

// The weight under which secondary rays stop (the applet's "min_ray_weight"), and its square, which the
// picture driver sets each frame.
extern float min_ray_weight;
extern float min_ray_weight_squared;

// Picture settings of the applet, copied before each frame (start values in brackets).
extern float screen_physical_aspect_ratio;  // height to width of the physical screen (0.75)
extern projection_kind_type projection_kind;  // perspective
extern float field_of_view;                 // degrees (0)
extern bool antialiasing;                   // multisampling requested (false)
extern int32_t supersampling;               // samples per marked pixel of the ray tracer (1)
extern int32_t facets;                      // tessellation density; 0 ray traces (8)
extern int32_t scanning;                    // the ray-trace scan order (1, ordered)
extern int32_t max_reflections, max_refractions;  // secondary-ray depth limits (5, 5)
extern float min_feature_size;              // size under which objects are drawn as bounds (0)
extern float fog_factor;                    // fog distance factor; 0 is no fog
extern color_type ambient_color, background_color;  // black
extern color_type left_color, right_color;  // stereo eye colours (black)
extern bool double_buffer_mode;             // buffer mode of new windows (false)
extern bool cursor_displayed;               // true
extern bool save_pictures;                  // false
extern std::string saved_image_name;        // file name of saved pictures (empty)
extern int32_t saved_image_format;          // 0
extern pixel_type window_placement;         // window position (0, 0)
extern bool doSolidClipping;                // cap closed surfaces cut by clipping planes (true)
extern bool enableTextures;                 // textures drawn (true)
extern float edgeWidth, silWidth;           // line widths of edges and silhouettes (1, 2)
