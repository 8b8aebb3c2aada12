// The renderer's state that the interpreter reads, and the applet's picture settings.
#include "render/render_state.h"

bool rendering = false;
float min_ray_weight = 0.0f;
float min_ray_weight_squared = 0.0f;

float screen_physical_aspect_ratio = 0.75f;
projection_kind_type projection_kind = perspective;
float field_of_view = 0.0f;
bool antialiasing = false;
int32_t supersampling = 1;
int32_t facets = 8;
int32_t scanning = 1;
int32_t max_reflections = 5;
int32_t max_refractions = 5;
float min_feature_size = 0.0f;
float fog_factor = 0.0f;
color_type ambient_color{0.0f, 0.0f, 0.0f};
color_type background_color{0.0f, 0.0f, 0.0f};
color_type left_color{0.0f, 0.0f, 0.0f};
color_type right_color{0.0f, 0.0f, 0.0f};
bool double_buffer_mode = false;
bool cursor_displayed = true;
bool save_pictures = false;
std::string saved_image_name;
int32_t saved_image_format = 0;
pixel_type window_placement{0, 0};
bool doSolidClipping = true;
bool enableTextures = true;
float edgeWidth = 1.0f;
float silWidth = 2.0f;
