// render_probe [-width W] [-height H]: draws a cube (left, turned corner-on) and a sphere (right) through the
// software surface renderers on a headless window (W x H, by default 640 x 480) and shows one picture per
// render mode and shading: point plot, wireframe, hidden line, shaded and shaded line, each with face, vertex
// and pixel shading, fifteen in that order. Objects are orange (1, 0.5, 0) on black; a sample's shade is its
// world normal, each channel (component + 1) / 2. With ORV_FRAME_DIR set, the pictures are written there as
// frame-00001.png onwards. The software rasteriser draws them unless -renderer names another (ogl: OpenGL,
// which draws no z-pipeline lines or points).
#include <cmath>
#include <cstdio>

#include "render/backend.h"
#include "display/install_display.h"
#include "raytrace/unit_lists.h"
#include "render/video_settings.h"
#include "foundation/exit.h"
#include "foundation/transform_stack.h"
#include "host/standard_options.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/mesh_settings.h"
#include "host/host_window.h"
#include "platform/headless_window.h"
#include "raster/t3d_backend.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/graphics_pipeline.h"
#include "render/hidden_line_hiders.h"
#include "render/lights.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shading_coords.h"
#include "render/surface_shaders.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_surface_lines.h"

namespace {

color_type Normal_color(const vector_type*, const vector_type* n, const vector_type*, const object_attributes_type*,
                        const hierarchical_object_type*) {
  return {(n->x + 1) / 2, (n->y + 1) / 2, (n->z + 1) / 2};
}

vector_type Unit(vector_type v) { return v * (1.0f / Vector_length(v)); }

// The cube's map into eye space: at depth 6, left of the axis, its corner (1, 1, 1) towards the eye.
trans_type Cube_trans() {
  vector_type ry = Unit({-1, -1, -1}), rx = Unit({1, -1, 0}), rz = Cross_product(rx, ry);
  return {{-1.3f, 6, 0}, {rx.x, ry.x, rz.x}, {rx.y, ry.y, rz.y}, {rx.z, ry.z, rz.z}};
}

trans_type Sphere_trans() { return {{1.6f, 6, 0}, x_vector, {0, 0, 1}, {0, -1, 0}}; }

void Draw_object(surface_type* surface, trans_stack_type* stack, render_mode_type mode, shading_type shading) {
  attributes.shading = shading;
  attributes.render_mode = mode;
  switch (mode) {
    case pointplot:
      return Pointplot_z_surface(surface, stack, true);
    case wireframe:
      return Wireframe_z_surface(surface, front_edges, stack, true);
    case hidden_line:
      return Flat_hide_surface(surface, bold_outline, stack, true);
    case shaded:
      if (shading == face_shading) return Flat_shade_surface(surface, bold_outline, stack, true);
      if (shading == vertex_shading) return Gouraud_shade_surface(surface, bold_outline, stack, true);
      return Phong_shade_surface(surface, bold_outline, stack, true);
    case shaded_line:
      if (shading == face_shading) return Flat_hide_surface(surface, bold_outline, stack, true);
      if (shading == vertex_shading) return Gouraud_hide_surface(surface, bold_outline, stack, true);
      return Phong_hide_surface(surface, bold_outline, stack, true);
  }
}

// The backend's projection and depth range, as a picture's traversal sets them: the objects lie between
// depths 4 and 8.
void Set_backend_projection(pixel_type size) {
  backend_caps caps{};
  backend.Get_caps(current_window_ptr, caps);
  backend_projection p{};
  p.projected = !caps.hardware_projection;
  p.h_max = size.h;
  p.v_max = size.v;
  p.field_of_view = float(2 * std::atan(double(size.v / 2) / current_projection_ptr->eye_distance[0]));
  p.aspect_ratio = float(size.h) / float(size.v);
  p.near = 2;
  p.far = 16;
  backend.Set_3d_projection(p);
}

void Draw_pictures() {
  trans_stack_type* stack = New_trans_stack();
  Set_trans_mode(postmultiply_trans);
  Push_trans_stack(stack);
  coord_stack_ptr = New_coord_stack();
  struct {
    surface_type* surface;
    trans_type trans;
  } const objects[] = {{Block_b_rep(), Cube_trans()}, {Sphere_b_rep(0, 360, -90, 90), Sphere_trans()}};
  for (render_mode_type mode : {pointplot, wireframe, hidden_line, shaded, shaded_line})
    for (shading_type shading : {face_shading, vertex_shading, pixel_shading}) {
      render_mode = mode;
      backend.Set_color(0, 0, 0);
      Clear_window();
      Clear_z_buffer();
      Clear_parity_buffer();
      for (const auto& object : objects) {
        stack->levels[stack->height] = object.trans;
        Draw_object(object.surface, stack, mode, shading);
      }
      Show_window();
    }
  Free_coord_stack(&coord_stack_ptr);
  Free_trans_stack(&stack);
}

}  // namespace

int main(int argc, char** argv) {
  Install_t3d_rasterizer();
  int count = argc - 1;
  if (!ParseStandardArguments(count, argv + 1) || count != 0) {
    std::fprintf(stderr, "usage: %s [-width W] [-height H]\n", argv[0]);
    return 1;
  }
  if (g_strForcedRenderer.empty()) g_strForcedRenderer = "t3d";  // the software renderers are probed
  OVHeadlessWindow window;
  mainWindow = &window;
  window.Fix_size(g_h_size, g_v_size);
  pixel_type size = window.Size();
  Install_display();
  Init_object_units();
  Init_picture_units();
  Set_facets(16);
  Open_window("render_probe", size, {size.h / 2, size.v / 2});
  Open_z_buffer(size);
  Open_parity_buffer(size);
  current_projection_ptr = New_projection(perspective, 60, {0, 0, size.h, size.v}, 1);
  current_viewport_ptr = New_viewport(current_projection_ptr);
  attributes = null_attributes;
  Set_color_attributes(&attributes, {1, 0.5f, 0});
  Set_edge_mode_attributes(&attributes, outline_edges);
  g_pipeline.SetupPipeline(&attributes);
  g_pipeline.color = Normal_color;
  Set_backend_projection(size);
  world_to_eye = eye_to_world = unit_trans;
  eye_point = zero_vector;
  Draw_pictures();
  OVExit(0);
}
