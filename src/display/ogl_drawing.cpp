// The OpenGL backend's drawing.
#include "display/ogl_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "render/backend_window.h"
#include "display/depth_slices.h"
#include "display/ogl_arrays.h"
#include "display/ogl_batches.h"
#include "display/ogl_lights.h"
#include "display/ogl_materials.h"
#include "display/ogl_state.h"
#include "display/ogl_textures.h"
#include "display/ogl_transport.h"
#include "display/overlay_text.h"
#include "display/rasterizers.h"
#include "render/video_settings.h"
#include "host/host_window.h"
#include "platform/frame_writer.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/stereo.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_pipeline.h"

namespace {

// Pixel centres: 2-D primitives cover the pixels the software rasteriser covers.
constexpr float kCentre = 0.5f;

// A colour channel within 0..1; one that is not a number is 0.
float Clamp_unit(float c) { return c > 0 ? std::min(c, 1.0f) : 0.0f; }

// A double-buffered window is drawn out of sight until the swap; a single-buffered one is drawn
// straight onto the visible buffer.
void Select_window_buffer(const backend_window* window) { glDrawBuffer(window->double_buffer ? GL_BACK : GL_FRONT); }

// The operations of a window that OpenGL draws, but slot 7.
void Install_ogl_drawing() {
  backend.Show_window = Show_ogl_window;
  backend.Restore_window = Noop;
  backend.Update_window = Noop;
  backend.Set_double_buffer = Set_ogl_double_buffer;
  backend.Set_persistent_display = Set_ogl_persistent_display;
  backend.Set_color = Set_ogl_color;
  backend.Set_dynamic_color_selection = Set_ogl_dynamic_color_selection;
  backend.Set_normal_color_selection = Set_ogl_normal_color_selection;
  backend.Set_dither = Set_ogl_dither;
  backend.Clear_window = Clear_ogl_window;
  // Clear_ogl_window clears depth together with colour, so this slot has nothing left to do.
  backend.Clear_z_buffer = Noop;
  backend.Move_to = OGL_Move_to;
  backend.Draw_to = OGL_Draw_to;
  backend.Draw_h_line = Draw_ogl_h_line;
  backend.Draw_line = Draw_ogl_line;
  backend.Draw_span = Draw_ogl_span;
  backend.Draw_pixel = Draw_ogl_pixel;
  backend.Draw_rect = Draw_ogl_rect;
  backend.Set_3d_projection = Set_ogl_3d_projection;
  backend.Draw_3d_polygon = Draw_ogl_3d_polygon;
  backend.Draw_3d_line = Draw_ogl_3d_line;
  backend.Draw_3d_thick_line = Draw_ogl_3d_thick_line;
  backend.Draw_3d_points = Draw_ogl_3d_points;
  backend.Set_fog = Set_ogl_fog;
  backend.Set_material = Set_ogl_material;
  backend.Set_light_model = Set_ogl_light_model;
  backend.Set_ambient_light = Set_ogl_ambient_light;
  backend.Add_light = Add_ogl_light;
  backend.Clear_lights = Clear_ogl_lights;
  backend.Draw_text = Draw_text;
  Install_ogl_arrays();
}

// The software rasteriser draws a window with persistent display; buffer modes stay OpenGL's.
void Install_persistent_drawing(backend_window* window) {
  // Kept across make_current, so that whatever the software rasteriser puts in this slot is undone
  // below.
  auto clear_z = backend.Clear_z_buffer;
  // Opened only while the window has no frame buffer; one that exists is kept.
  if (!window->frame_buffer) software_window_ops.open(window);
  software_window_ops.make_current(window);
  backend.Clear_z_buffer = clear_z;
  backend.Set_persistent_display = Set_ogl_persistent_display;
  backend.Set_double_buffer = Set_ogl_double_buffer;
}

// Whole coordinates fall on pixel corners, so pixel 3 is drawn at 3.5, its centre.
void Vertex_at_pixel(int h, int v) { glVertex2f(float(h) + kCentre, float(v) + kCentre); }

// A segment covering both end pixels: OpenGL leaves out a segment's last pixel, so it is drawn as a point.
void Segment(int from_h, int from_v, int to_h, int to_v) {
  OGL2D(false);
  glBegin(GL_LINES);
  Vertex_at_pixel(from_h, from_v);
  Vertex_at_pixel(to_h, to_v);
  glEnd();
  // From h 2 to h 6 the line covers 2 to 5 and this point adds 6. When both ends are the same
  // pixel, the line draws nothing and the point alone covers it.
  glBegin(GL_POINTS);
  Vertex_at_pixel(to_h, to_v);
  glEnd();
  current_window_ptr->changed = true;
}

// The 2-D primitives such as Segment send no colour of their own, so OpenGL's current colour must
// match the window's again after drawing that changed it.
void Restore_window_color(const backend_window* window) { glColor3f(window->red, window->green, window->blue); }

// The buffer just drawn as rows of 0x00RRGGBB from the top.
std::vector<uint32_t> Read_drawn_buffer(int32_t width, int32_t height) {
  // Asking for the draw buffer makes the read follow single or double buffering without knowing
  // the window.
  GLint drawn = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawn);
  glReadBuffer(GLenum(drawn));
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  // Rows come without padding, which the row arithmetic below relies on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; y++) {
    // OpenGL's first row is the bottom one: with a height of 480, row 0 of the result is read from
    // row 479.
    const uint8_t* from = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
    uint32_t* to = pixels.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; x++, from += 4) to[x] = uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | from[2];
  }
  return pixels;
}

// A headless host window takes the frame drawn; a window on screen shows it already, and only the frame
// folder (ORV_FRAME_DIR, when not empty) gets a copy.
void Present_drawn_buffer(const backend_window* window) {
  OVHostWindow* host = window->host_window;
  if (!host || host->Showing_partial_picture()) return;
  const char* frame_dir = std::getenv("ORV_FRAME_DIR");
  // Leaves before the read-back, which has to wait for OpenGL to finish drawing.
  if (!host->headless && (!frame_dir || !*frame_dir)) return;
  int32_t width = window->width, height = window->height;
  std::vector<uint32_t> pixels = Read_drawn_buffer(width, height);
  if (host->headless)
    host->Present_frame(pixels.data(), width, height, width);
  else
    Write_numbered_frame(frame_dir, pixels.data(), width, height, width);
}

// The side of the orthographic box's height from the field of view read as its diagonal; 0 when unusable.
double Orthographic_height(double field_of_view, double aspect) {
  // With height s the width is aspect * s, so the squared diagonal is s * s * (aspect * aspect +
  // 1). A diagonal of 5 at an aspect of 4/3 gives a height of 3 and a width of 4.
  double s = std::sqrt(field_of_view * field_of_view / (aspect * aspect + 1));
  return std::isfinite(s) ? s : 0;
}

// The field of view is held in radians and gluPerspective takes degrees: pi / 2 becomes 90.
void Load_perspective(const backend_projection& p) {
  gluPerspective(p.field_of_view / std::numbers::pi * 180, p.aspect_ratio, p.near, p.far);
}

// Points the engine projected arrive as (h, v, depth): pixels from the top left, depths from near to far.
void Load_projected_matrix(const backend_projection& p) {
  const backend_window* window = current_window_ptr;
  double near = p.near, far = p.far;
  // Equal, reversed or non-finite bounds would give glOrtho an unusable depth range; the negated
  // comparison also catches bounds that are not a number.
  if (!(far > near) || !std::isfinite(far - near)) near = -1, far = 1;
  // The height is passed as the bottom and 0 as the top, so v grows downwards. OpenGL looks along
  // negative z, so the negated bounds put depth near on the front plane and depth far on the back
  // one.
  glOrtho(0, window->width, window->height, 0, -near, -far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Replaces both matrices and leaves the modelview matrix selected on either path.
void Load_projection_matrix(const backend_projection& p) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (p.projected) return Load_projected_matrix(p);
  Mult_ogl_projection(p);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Looks from the origin along y with z up, which turns eye space into OpenGL's axes: (1, 2, 3)
  // becomes (1, 3, -2).
  gluLookAt(0, 0, 0, 0, 1, 0, 0, 0, 1);
}

void Set_multisampling() {
  if (!arbMultisampleSupported) return;
  if (antialiasing) {
    glEnable(GL_MULTISAMPLE);
    glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
  } else {
    glDisable(GL_MULTISAMPLE);
  }
}

// Draws 0x00RRGGBB pixels, rows from the top, over the whole window.
void Draw_window_pixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (int32_t y = 0; y < height; y++) {
    const uint32_t* from = pixels.data() + size_t(y) * size_t(width);
    // The inverse of the flip in Read_drawn_buffer: the top row goes last, as glDrawPixels fills
    // upwards from the raster position.
    uint8_t* to = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
    for (int32_t x = 0; x < width; x++, to += 4) {
      to[0] = uint8_t(from[x] >> 16);
      to[1] = uint8_t(from[x] >> 8);
      to[2] = uint8_t(from[x]);
      to[3] = 0xff;
    }
  }
  OGL2D(true);
  // Blending and fog would alter the pixels. The saved enable bits bring both back afterwards.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  // The raster position goes to the window's bottom left corner from a point inside it, which is never clipped.
  glRasterPos2i(width / 2, height / 2);
  // An empty bitmap draws nothing but moves the raster position. With a height of 7, the point at
  // v 3 lies 4 above the bottom, and 3 - 7 moves it down by those 4.
  glBitmap(0, 0, 0, 0, float(-(width / 2)), float(height / 2 - height), nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPopAttrib();
}

}  // namespace

void Make_ogl_window_current(backend_window* window) {
  // For a window that is not open, neither the OpenGL context nor the backend table changes; only
  // the current window is cleared.
  if (window && !window->open) {
    current_window_ptr = nullptr;
    return;
  }
  DD_OGL_MakeCurrent(window);
  current_window_ptr = window;
  if (!window) {
    // The stereo slot outlives the null drawing operations; Set_ogl_stereo_buffer accepts having
    // no window and then just records the number.
    auto stereo = backend.Set_stereo_buffer;
    Install_null_drawing();
    backend.Set_stereo_buffer = stereo;
    return;
  }
  glDrawBuffer(GL_BACK);
  Select_window_buffer(window);
  OGL2D(true);
  if (window->persistent_display) {
    Install_persistent_drawing(window);
    return;
  }
  Install_ogl_drawing();
  backend.Set_stereo_buffer = Set_ogl_stereo_buffer;
}

void Show_ogl_window() {
  backend_window* window = current_window_ptr;
  // Triangles still batched must reach the buffer before it is read or swapped.
  Flush_ogl_batches();
  // After a swap the back buffer's contents are undefined, so a double-buffered window with
  // nothing new drawn is not swapped again.
  if (window->double_buffer && window->changed) {
    OGL3D(false);
    OGL2D(false);
    glGetError();
    Draw_ogl_overlays();
    Restore_window_color(window);
    // Must come before the swap, while the back buffer still holds the finished picture.
    Present_drawn_buffer(window);
    DD_OGL_SwapBuffers(window);
  } else {
    Draw_ogl_overlays();
    glFlush();
    Present_drawn_buffer(window);
  }
  window->changed = false;
}

// A call closes the picture drawn before it. Buffer 1 is only recorded; 2 keeps the finished
// picture as the left eye's; another value combines the finished picture with the kept one and
// draws the result over the window.
void Set_ogl_stereo_buffer(int buffer) {
  backend_window* window = current_window_ptr;
  g_stereoBuffer = buffer;
  if (!window || buffer == 1) return;
  // Batched triangles belong to the eye just finished, so they are drawn before its picture is
  // read.
  Flush_ogl_batches();
  std::vector<uint32_t> picture = Read_drawn_buffer(window->width, window->height);
  if (buffer == 2) {
    Keep_left_eye_picture(std::move(picture), window->width, window->height);
    return;
  }
  // When no picture is composed, the window keeps what was drawn.
  if (!Compose_anaglyph(&picture, window->width, window->height)) return;
  Draw_window_pixels(picture, window->width, window->height);
  window->changed = true;
}

void Set_ogl_double_buffer(bool flag) {
  backend_window* window = current_window_ptr;
  if (window->double_buffer == flag) return;
  window->double_buffer = flag;
  // With persistent display the software rasteriser goes on drawing, so the OpenGL operations are
  // not installed.
  if (flag && !window->persistent_display) {
    DD_OGL_MakeCurrent(window);
    glDrawBuffer(GL_BACK);
    Restore_window_color(window);
    window->z_hardware = true;
    Install_ogl_drawing();
  }
  Select_window_buffer(window);
}

void Set_ogl_persistent_display(bool) {}

// The clamped colour is stored as well as sent, because Clear_ogl_window and the colour restores
// read it from the window.
void Set_ogl_color(float red, float green, float blue) {
  backend_window* window = current_window_ptr;
  window->red = Clamp_unit(red);
  window->green = Clamp_unit(green);
  window->blue = Clamp_unit(blue);
  glColor3f(window->red, window->green, window->blue);
  // Channels are cut down, not rounded: (1, 0.5, 0) packs to 0xFF7F00.
  window->packed_color = uint32_t(int(window->red * 255)) << 16 | uint32_t(int(window->green * 255)) << 8 |
                         uint32_t(int(window->blue * 255));
}

void Set_ogl_dynamic_color_selection() { current_window_ptr->dynamic_color_selection = true; }
void Set_ogl_normal_color_selection() { current_window_ptr->dynamic_color_selection = false; }
void Set_ogl_dither(bool flag) { current_window_ptr->dithering = flag; }

void Clear_ogl_window() {
  backend_window* window = current_window_ptr;
  window->changed = true;
  // glClear obeys the depth mask, so with depth writes off the old depths would survive.
  Set_gl_depth_write(true);
  glClearColor(window->red, window->green, window->blue, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OGL_Move_to(int h, int v) {
  current_window_ptr->pen_h = h;
  current_window_ptr->pen_v = v;
}

void OGL_Draw_to(int h, int v) {
  backend_window* window = current_window_ptr;
  Segment(window->pen_h, window->pen_v, h, v);
  // The pen moves to the end point, so successive calls draw a connected line.
  OGL_Move_to(h, v);
}

// A rectangle one pixel high: both end pixels are covered, in either order, and far coordinates
// are clamped.
void Draw_ogl_h_line(int from_h, int to_h, int v) { Draw_ogl_rect(from_h, v, to_h, v); }

void Draw_ogl_line(int from_h, int from_v, int to_h, int to_v) { Segment(from_h, from_v, to_h, to_v); }

// Draws from the window's colour to the given one, which then becomes the window's colour, so a
// following span starts where this one ended.
void Draw_ogl_span(int from_h, int to_h, int v, float red, float green, float blue) {
  OGL2D(false);
  backend_window* window = current_window_ptr;
  float start[3] = {window->red, window->green, window->blue};
  window->red = Clamp_unit(red);
  window->green = Clamp_unit(green);
  window->blue = Clamp_unit(blue);
  glBegin(GL_LINES);
  glColor3fv(start);
  glVertex2f(float(from_h), float(v) + kCentre);
  glColor3f(window->red, window->green, window->blue);
  // The extra 1 takes in the last pixel: a span from 2 to 5 runs from 2 to 6 and covers the
  // centres 2.5 to 5.5.
  glVertex2f(float(to_h) + 1, float(v) + kCentre);
  glEnd();
  window->changed = true;
}

void Draw_ogl_pixel(int h, int v) {
  OGL2D(false);
  glBegin(GL_POINTS);
  Vertex_at_pixel(h, v);
  glEnd();
  current_window_ptr->changed = true;
}

void Draw_ogl_rect(int from_h, int from_v, int to_h, int to_v) {
  OGL2D(false);
  const backend_window* window = current_window_ptr;
  // Held to a pixel beyond each edge of the window: OpenGL loses precision far outside it.
  auto h = [&](int x) { return std::clamp(x, -1, std::max(window->width, -1)); };
  // std::clamp needs an upper bound no lower than the lower one, hence the max. In a window 100
  // high, rows 150 to 200 both become 100, one row below the last visible one, so nothing shows.
  auto v = [&](int y) { return std::clamp(y, -1, std::max(window->height, -1)); };
  int left = std::min(h(from_h), h(to_h)), right = std::max(h(from_h), h(to_h));
  int top = std::min(v(from_v), v(to_v)), bottom = std::max(v(from_v), v(to_v));
  glBegin(GL_POLYGON);
  glVertex2i(left, top);
  // Both corner pixels belong to the rectangle, so the far edges lie one further: columns 2 to 5
  // are filled from 2 to 6, and equal corners give one pixel.
  glVertex2i(right + 1, top);
  glVertex2i(right + 1, bottom + 1);
  glVertex2i(left, bottom + 1);
  glEnd();
  current_window_ptr->changed = true;
}

void Mult_ogl_projection(const backend_projection& p) {
  double a = p.aspect_ratio;
  // The box is sized from the engine's current projection, not from p. Without one the size is 0
  // and the perspective view is used.
  double w = current_projection_ptr ? current_projection_ptr->field_of_view : 0;
  double s = p.orthographic ? Orthographic_height(w, a) : 0;
  // An empty box is no projection at all: draw the perspective picture instead.
  if (s > 0)
    glOrtho(-0.5 * a * s, 0.5 * a * s, -0.5 * s, 0.5 * s, p.near, p.far);
  else
    Load_perspective(p);
}

void Set_ogl_3d_projection(const backend_projection& projection) {
  // Batched triangles were placed for the old projection and must be drawn before it is
  // overwritten.
  Flush_ogl_batches();
  backend_projection& p = current_window_ptr->projection;
  p = projection;
  Start_depth_slices(&p);
  Set_gl_depth_test(true);
  Set_gl_depth_write(true);
  // Start_depth_slices may have moved p.near to the farthest slice, so the near bound is taken
  // from the whole range.
  glNear = Whole_depth_range(p).near;  // picks are taken over the whole range
  glFar = p.far;
  Load_projection_matrix(p);
  // Marks the matrices as loaded, so Load_ogl_3d_matrices leaves them alone until something clears
  // the flag.
  perspective_enabled = true;
  Set_multisampling();
}

// Changes only the depth bounds, after drawing what was batched under the old ones. glNear and
// glFar stay as they are, so picks still use the whole range.
void Set_ogl_depth_bounds(float near, float far) {
  Flush_ogl_batches();
  backend_projection& p = current_window_ptr->projection;
  p.near = near;
  p.far = far;
  Load_projection_matrix(p);
  perspective_enabled = true;
}

void Set_ogl_point_space(bool projected) {
  backend_window* window = current_window_ptr;
  // Points in the same space can join the batch already gathered; drawing it here would only split
  // it.
  if (bool(window->projection.projected) == projected) return;
  Flush_ogl_batches();
  window->projection.projected = projected;
  // The matrices are not loaded here: the next flush does it through Load_ogl_3d_matrices.
  perspective_enabled = false;
}

void Load_ogl_3d_matrices() {
  if (perspective_enabled || !current_window_ptr) return;
  Load_projection_matrix(current_window_ptr->projection);
  perspective_enabled = true;
}

void Draw_ogl_3d_polygon() {
  backend_window* window = current_window_ptr;
  Process_3d_polygon(window->material_set->current, window->vertex_buffer);
  // Set even if the triangles are still waiting in a batch: Show_ogl_window flushes them before it
  // tests the flag.
  window->changed = true;
}

void Draw_ogl_3d_line() {
  if (!z_line_list) return;
  if (z_clipping_enabled) Clip_and_project_z_line(z_line_list, current_viewport_ptr, current_projection_ptr);
  Free_z_vertex_lists(&z_line_list);
}

void Draw_ogl_3d_thick_line(float) {}

void Draw_ogl_3d_points() {
  if (z_point_list) Free_z_vertex_lists(&z_point_list);
}

void Set_ogl_fog(const color_type* color, float distance) {
  backend_window* window = current_window_ptr;
  if (color) {
    // The window owns its copy of the colour: it is allocated on first use, overwritten by later
    // calls and deleted when a null colour turns fog off.
    if (!window->fog_color) window->fog_color = new color_type;
    *window->fog_color = *color;
    window->fog_distance = distance;
  } else {
    delete window->fog_color;
    window->fog_color = nullptr;
    window->fog_distance = 0;
  }
  OGL3D(true);
}
