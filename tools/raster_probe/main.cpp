// raster_probe [display] [-width W] [-height H]: draws a fixed picture through the backend table on a headless
// window of the software rasteriser (W x H, by default 640 x 480) and shows it once. With ORV_FRAME_DIR set,
// the frame is written there as frame-00001.png. The picture, on black: a red rectangle from (1, 1) to
// (10, 8), a green line from (12, 1) to (16, 3), a span on row 12 from x 0 (blue) to 8 (yellow), and white
// pixels in the two bottom corners. With "display" the picture goes through the display windows instead,
// which add a magenta line on row 20 from the middle to past the right edge, clipped to the window.
#include <cstdio>
#include <cstring>

#include "display/backend.h"
#include "display/video_settings.h"
#include "display/video_windows.h"
#include "foundation/exit.h"
#include "host/standard_options.h"
#include "platform/headless_window.h"
#include "render/display_windows.h"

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

}  // namespace

int main(int argc, char** argv) {
  bool display = argc > 1 && std::strcmp(argv[1], "display") == 0;
  int first = display ? 2 : 1;
  int count = argc - first;
  if (!ParseStandardArguments(count, argv + first) || count != 0) {
    std::fprintf(stderr, "usage: %s [display] [-width W] [-height H]\n", argv[0]);
    return 1;
  }
  OVHeadlessWindow window;
  mainWindow = &window;
  window.Fix_size(g_h_size, g_v_size);
  pixel_type size = window.Size();
  if (display) {
    Init_display();
    Open_window("raster_probe", size, {size.h / 2, size.v / 2});
    Draw_display_picture(size);
    Show_window();
  } else {
    Init_video();
    Set_video_window(Open_video_window("raster_probe", size.h, size.v, size.h / 2, size.v / 2));
    Draw_picture(size.h, size.v);
    Show_video_window();
  }
  OVExit(0);
}
