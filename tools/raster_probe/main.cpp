// raster_probe [display | zbuffer] [-width W] [-height H]: draws a fixed picture through the backend table on a headless
// window of the software rasteriser (W x H, by default 640 x 480) and shows it once. With ORV_FRAME_DIR set,
// the frame is written there as frame-00001.png. The picture, on black: a red rectangle from (1, 1) to
// (10, 8), a green line from (12, 1) to (16, 3), a span on row 12 from x 0 (blue) to 8 (yellow), and white
// pixels in the two bottom corners. Then, through the 3-D slots with depth 2 between near 1 and far 100: a
// rectangle from (20, 2) to (36, 10) whose colour goes from red at the top to blue at the bottom, a square
// from (20, 16) to (36, 28) textured with a 2 x 2 checker (red, blue over green, white), and a yellow line
// from (2, 16) to (12, 26). With "display" the picture goes through the display windows instead, without the
// 3-D part, and adds a magenta line on row 20 from the middle to past the right edge, clipped to the window.
// With "zbuffer" the picture goes through the z-buffer's front door into the display windows: on black, a
// green square at depth 3 over columns and rows 10 to 21 drawn before a red one at depth 5 over 4 to 15 (green
// stays in front), a Gouraud strip on rows 24 and 25 from column 24 to 27 (black at its left edge, 0.8 grey at
// its right, drawn from 0.2 to 1.0 grey), a yellow line on row 27 from column 2 to 20 (its pixels' samples lie
// at (h + 1, v + 1)), and white points at (30, 5) and (35, 7).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "display/install_display.h"
#include "render/backend.h"
#include "render/video_settings.h"
#include "display/video_windows.h"
#include "foundation/exit.h"
#include "render/z_texture.h"
#include "host/standard_options.h"
#include "platform/headless_window.h"
#include "raster/t3d_backend.h"
#include "render/display_windows.h"
#include "host/images.h"
#include "render/materials.h"
#include "render/z_buffers.h"
#include "render/z_lines.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"

namespace {

void Draw_picture(int32_t width, int32_t height) {
  backend.Set_color(0, 0, 0);
  backend.Clear_window();
  backend.Set_color(1, 0, 0);
  backend.Draw_rect(1, 1, 10, 8);
  backend.Set_color(0, 1, 0);
  backend.Draw_line(12, 1, 16, 3);
  backend.Set_color(0, 0, 1);
  backend.Draw_span(0, 8, 12, 1, 1, 0);
  backend.Set_color(1, 1, 1);
  backend.Draw_pixel(width - 1, height - 1);
  backend.Draw_pixel(0, height - 1);
}

// Adds a vertex at (x, y) and depth 2 with texture coordinates (u, v).
void Add_vertex(float x, float y, float u, float v) {
  vector_type texture = {u, v, 0}, position = {x, y, 2};
  Set_z_texture(&texture);
  Add_z_vertex(&position);
}

// The 3-D part of the picture, drawn through slots 24 and 25.
void Draw_3d_picture() {
  Init_z_vertices();
  Init_z_pipeline();
  backend_projection projection = {};
  projection.near = 1;
  projection.far = 100;
  backend.Set_3d_projection(projection);
  const color_type red = {1, 0, 0}, blue = {0, 0, 1};
  Begin_z_polygon();
  for (auto [x, y] : {std::pair{20.0f, 2.0f}, {36.0f, 2.0f}, {36.0f, 10.0f}, {20.0f, 10.0f}}) {
    Set_z_color(y < 5 ? &red : &blue);
    Add_vertex(x, y, 0, 0);
  }
  backend.Draw_3d_polygon();

  auto* checker = new image_type(2, 2);
  const uint8_t texels[12] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
  std::copy(texels, texels + 12, checker->pixels);
  z_texture_type texture(checker);  // owns the image; complete at once
  material_type material = {};
  material.texture = &texture;
  backend.Set_material(&material, false);
  vertex_color = {1, 1, 1};
  Begin_z_polygon();
  Add_vertex(20, 16, 0, 0), Add_vertex(36, 16, 1, 0), Add_vertex(36, 28, 1, 1), Add_vertex(20, 28, 0, 1);
  backend.Draw_3d_polygon();
  backend.Set_material(nullptr, false);

  vertex_color = {1, 1, 0};
  Begin_z_line();
  Add_vertex(2, 16, 0, 0), Add_vertex(12, 26, 0, 0);
  backend.Draw_3d_line();
}

// The same picture through the display windows, with the clipped line.
void Draw_display_picture(pixel_type size) {
  backend.Set_color(0, 0, 0);
  Clear_window();
  backend.Set_color(1, 0, 0);
  Draw_rect({1, 1}, {10, 8});
  backend.Set_color(0, 1, 0);
  Draw_line({12, 1}, {16, 3});
  backend.Set_color(0, 0, 1);
  Draw_span(0, 8, 12, {1, 1, 0});
  backend.Set_color(1, 1, 1);
  Draw_pixel({size.h - 1, size.v - 1});
  Draw_pixel({0, size.v - 1});
  pixel_type from{size.h / 2, 20}, to{size.h + 50, 20};
  bool visible = false;
  Clip_line_to_screen_box(&from, &to, &visible, To_screen_box({0, 0}, {size.h - 1, size.v - 1}));
  backend.Set_color(1, 0, 1);
  if (visible) Draw_line(from, to);
}

// Adds the screen point (h, v, depth) to the current z list.
void Add(float h, float v, float depth) {
  vector_type p{h, v, depth};
  Add_z_vertex(&p);
}

// Feeds a polygon of screen points in one colour and draws it.
void Draw_flat_z_polygon(std::initializer_list<vector_type> points, color_type color) {
  Set_z_color(&color);
  Begin_z_polygon();
  for (const vector_type& p : points) Add_z_vertex(&p);
  Draw_z_polygon();
}

// The front-door picture through the z-buffer.
void Draw_z_picture(pixel_type size) {
  Init_z_vertices();
  Init_z_pipeline();
  Init_z_buffer();
  Open_z_buffer(size);
  Clear_z_buffer();
  backend.Set_color(0, 0, 0);
  Clear_window();
  Draw_flat_z_polygon({{10, 10, 3}, {22, 10, 3}, {22, 22, 3}, {10, 22, 3}}, {0, 1, 0});
  Draw_flat_z_polygon({{4, 4, 5}, {16, 4, 5}, {16, 16, 5}, {4, 16, 5}}, {1, 0, 0});
  Set_z_mode(gouraud_z_mode);
  color_type black{0, 0, 0}, grey{0.8f, 0.8f, 0.8f};
  Begin_z_polygon();
  Set_z_color(&black);
  Add(24, 24, 1);
  Set_z_color(&grey);
  Add(28, 24, 1);
  Add(28, 26, 1);
  Set_z_color(&black);
  Add(24, 26, 1);
  Draw_z_polygon();
  Set_z_mode(flat_z_mode);
  color_type yellow{1, 1, 0}, white{1, 1, 1};
  Set_z_color(&yellow);
  Begin_z_line();
  Add(3, 28, 1);
  Add(21, 28, 1);
  Draw_z_line();
  Set_z_color(&white);
  Begin_z_points();
  Add(30.5f, 5.5f, 1);
  Add(35.2f, 7.9f, 1);
  Draw_z_points();
}

}  // namespace

int main(int argc, char** argv) {
  Install_t3d_rasterizer();
  bool display = argc > 1 && std::strcmp(argv[1], "display") == 0;
  bool zbuffer = argc > 1 && std::strcmp(argv[1], "zbuffer") == 0;
  int first = display || zbuffer ? 2 : 1;
  int count = argc - first;
  if (!ParseStandardArguments(count, argv + first) || count != 0) {
    std::fprintf(stderr, "usage: %s [display | zbuffer] [-width W] [-height H]\n", argv[0]);
    return 1;
  }
  if (g_strForcedRenderer.empty()) g_strForcedRenderer = "t3d";
  Install_display();
  OVHeadlessWindow window;
  mainWindow = &window;
  window.Fix_size(g_h_size, g_v_size);
  pixel_type size = window.Size();
  if (display || zbuffer) {
    Init_display();
    Open_window("raster_probe", size, {size.h / 2, size.v / 2});
    if (display) Draw_display_picture(size);
    else Draw_z_picture(size);
    Show_window();
  } else {
    Init_video();
    Set_video_window(Open_video_window("raster_probe", size.h, size.v, size.h / 2, size.v / 2));
    Draw_picture(size.h, size.v);
    Draw_3d_picture();
    Show_video_window();
  }
  OVExit(0);
}
