// The vocabulary of the engine-bound globals: the names of the model and render kinds with their numbers,
// and the coordinate kinds of the mouse natives. A declaration's native_index names model kind n below 25
// and render kind n - 25 from 25 on.
#pragma once

#include <cstdint>

#include "foundation/hashtable.h"

// The model kinds: the transformations and stacks that shapes inherit, and the colour of each primitive
// kind. Each is named by its global.
enum native_model_data_kind_type : int32_t {
  trans_data = 0,  // "trans": the model transformation (a 13-entry record)
  shader_trans_data = 1,  // "shader_trans": the shader transformation
  trans_stack_data = 2,  // "trans_stack": the array of model transformations by stack level
  shader_trans_stack_data = 3,  // "shader_trans_stack": the array of shader transformations by stack level
  sphere_color_data = 4,  // "sphere_color": the colour of that primitive kind
  cylinder_color_data = 5,  // "cylinder_color": the colour of that primitive kind
  cone_color_data = 6,  // "cone_color": the colour of that primitive kind
  paraboloid_color_data = 7,  // "paraboloid_color": the colour of that primitive kind
  hyperboloid1_color_data = 8,  // "hyperboloid1_color": the colour of that primitive kind
  hyperboloid2_color_data = 9,  // "hyperboloid2_color": the colour of that primitive kind
  plane_color_data = 10,  // "plane_color": the colour of that primitive kind
  disk_color_data = 11,  // "disk_color": the colour of that primitive kind
  ring_color_data = 12,  // "ring_color": the colour of that primitive kind
  triangle_color_data = 13,  // "triangle_color": the colour of that primitive kind
  parallelogram_color_data = 14,  // "parallelogram_color": the colour of that primitive kind
  polygon_color_data = 15,  // "polygon_color": the colour of that primitive kind
  torus_color_data = 16,  // "torus_color": the colour of that primitive kind
  block_color_data = 17,  // "block_color": the colour of that primitive kind
  shaded_triangle_color_data = 18,  // "shaded_triangle_color": the colour of that primitive kind
  shaded_polygon_color_data = 19,  // "shaded_polygon_color": the colour of that primitive kind
  mesh_color_data = 20,  // "mesh_color": the colour of that primitive kind
  blob_color_data = 21,  // "blob_color": the colour of that primitive kind
  point_color_data = 22,  // "point_color": the colour of that primitive kind
  line_color_data = 23,  // "line_color": the colour of that primitive kind
  volume_color_data = 24,  // "volume_color": the colour of that primitive kind
};

// The render kinds: the camera, window, display, rendering and ray-tracing settings of pictures, each
// named by its global.
enum native_render_data_kind_type : int32_t {
  eye_data = 0,  // "eye": the camera position
  lookat_data = 1,  // "lookat": the point looked at
  roll_data = 2,  // "roll": the camera's roll
  yaw_data = 3,  // "yaw": the camera's yaw
  pitch_data = 4,  // "pitch": the camera's pitch
  coord_system_data = 5,  // "coord_system": the coordinate system of the viewing settings
  field_of_view_data = 6,  // "field_of_view": the camera's field of view
  projection_data = 7,  // "projection": the projection kind
  width_data = 8,  // "width": the picture's width in pixels
  height_data = 9,  // "height": the picture's height in pixels
  h_center_data = 10,  // "h_center": the window's horizontal placement
  v_center_data = 11,  // "v_center": the window's vertical placement
  window_name_data = 12,  // "window_name": the picture's window name
  aspect_ratio_data = 13,  // "aspect_ratio": the screen's physical aspect ratio
  obsolete_logo_data = 14,  // "obsolete logo (don't call)": withdrawn; binding it is refused
  obsolete_frame_data = 15,  // "obsolete frame (don't call) ...": withdrawn; binding it is refused
  cursor_data = 16,  // "cursor": whether the cursor shows
  show_pictures_data = 17,  // "show_pictures": whether pictures are shown
  save_pictures_data = 18,  // "save_pictures": whether pictures are saved
  saved_image_format_data = 19,  // "saved_image_format": the format of saved pictures
  frame_number_data = 20,  // "frame_number": the frame being drawn
  saved_image_name_data = 21,  // "saved_image_name": the name of saved pictures
  color_data = 22,  // "color": the current colour
  material_data = 23,  // "material": the current material; "material_stack" is a second name
  unnamed_data = 24,  // no name has it, and it is never bound
  render_mode_data = 25,  // "render_mode": the render mode
  shading_data = 26,  // "shading": the shading kind
  edges_data = 27,  // "edges": the edge mode
  edge_orientation_data = 28,  // "edge_orientation": the edge orientation
  outline_data = 29,  // "outline": the outline kind
  shadows_data = 30,  // "shadows": whether shadows are cast
  reflections_data = 31,  // "reflections": whether reflections are traced
  refractions_data = 32,  // "refractions": whether refractions are traced
  facets_data = 33,  // "facets": the facets of curved shapes (0: ray traced)
  antialiasing_data = 34,  // "antialiasing": the antialiasing kind
  supersampling_data = 35,  // "supersampling": the supersampling kind
  ambient_data = 36,  // "ambient": the ambient light
  background_data = 37,  // "background": the background colour
  fog_factor_data = 38,  // "fog_factor": the fog factor (0: no fog)
  min_feature_size_data = 39,  // "min_feature_size": the smallest feature a ray-traced scan resolves
  stereo_data = 40,  // "stereo": the stereo switch (stored, not read)
  left_color_data = 41,  // "left_color": the left eye's colour in stereo
  right_color_data = 42,  // "right_color": the right eye's colour in stereo
  double_buffer_data = 43,  // "double_buffer": the double-buffer mode
  scanning_data = 44,  // "scanning": the ray tracer's scan order
  max_reflections_data = 45,  // "max_reflections": the deepest reflection
  max_refractions_data = 46,  // "max_refractions": the deepest refraction
  min_ray_weight_data = 47,  // "min_ray_weight": the lightest ray traced
  selection_set_data = 48,  // "selection_set": the picking selection id
  back_color_data = 49,  // "back_color": the back faces' colour
  back_material_data = 50,  // "back_material": the back faces' material
  solid_clipping_data = 51,  // "solid_clipping": whether clipped solids are capped
  edge_width_data = 52,  // "edge_width": the edge line width
  silhouette_edge_width_data = 53,  // "silhouette_edge_width": the silhouette line width
  mesh_mending_tolerance_data = 54,  // "mesh_mending_tolerance": the mesh welding distance
  mesh_smoothing_angle_data = 55,  // "mesh_smoothing_angle": the mesh crease angle
  draw_layer_data = 56,  // "draw_layer": the draw layer
  enable_textures_data = 57,  // "enable_textures": whether textures are drawn
};

// The name tables of a run.
extern hashtable_type* native_model_data_table;
extern hashtable_type* native_render_data_table;

// The coordinate kind of each coordinate argument of the mouse natives: 1 window pixels (kind 0), 2 the
// screen (kind 1); entries 0 and 3 are 0.
extern int32_t mouse_coord_kind_index_array[4];

// Make new name tables of the model and render kinds (the tables of an earlier run are left to the hash
// table pools).
void Init_native_model();
void Init_native_render();

// Returns both name tables to the hash table pools, at the end of a run, so that the next run's tables
// reuse them.
void Free_native_names();

// Fills the coordinate kinds of the mouse natives.
void Init_native_system();

// The kind of a name (exact, case-sensitive); false, and the kind untouched, when the table lacks it.
bool Found_native_model_data_by_name(const char* name, native_model_data_kind_type* kind);
bool Found_native_render_data_by_name(const char* name, native_render_data_kind_type* kind);

// The number of model kinds (25) and of render kinds (58).
int32_t Native_model_data_number();
int32_t Native_render_data_number();
