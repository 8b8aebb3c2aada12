// The OpenGL backend's drawing: backend slots 4 to 34 of a window that OpenGL draws (installed by its
// make-current), the 2-D primitives in pixel coordinates, the 3-D projection and fog, and the z pipeline's
// primitives; slots 35 to 40 are the vertex arrays (ogl_arrays.h). A window
// with persistent display is drawn by the software rasteriser instead.
#pragma once

#include "render/backend.h"

// Slot 1: makes the window current (null: none) and installs its drawing operations.
void Make_ogl_window_current(backend_window* window);

// Window operations (slots 4 to 15).
void Show_ogl_window();
void Set_ogl_stereo_buffer(int buffer);
void Set_ogl_double_buffer(bool flag);
void Set_ogl_persistent_display(bool flag);
void Set_ogl_color(float red, float green, float blue);
void Set_ogl_dynamic_color_selection();
void Set_ogl_normal_color_selection();
void Set_ogl_dither(bool flag);
void Clear_ogl_window();

// 2-D drawing in pixels, origin at the top left (slots 16 to 22).
void OGL_Move_to(int h, int v);
void OGL_Draw_to(int h, int v);
void Draw_ogl_h_line(int from_h, int to_h, int v);
void Draw_ogl_line(int from_h, int from_v, int to_h, int to_v);
void Draw_ogl_span(int from_h, int to_h, int v, float red, float green, float blue);
void Draw_ogl_pixel(int h, int v);
void Draw_ogl_rect(int from_h, int from_v, int to_h, int to_v);

// 3-D (slots 23 to 28).
// Loads the projection's matrices: the perspective or orthographic view of eye space (x right, y forward,
// z up), or, when the points arrive projected, the window's pixels with depths from near to far.
// A scene that reaches far is drawn in depth slices (depth_slices.h): the projection loaded is its farthest.
void Set_ogl_3d_projection(const backend_projection& projection);
// Loads the current window's 3-D matrices with other near and far bounds.
void Set_ogl_depth_bounds(float near, float far);
// Multiplies the current matrix by the eye-space perspective or orthographic view of the projection.
void Mult_ogl_projection(const backend_projection& projection);
// The space of the points batched next: projected (h, v, depth) or eye space. A change draws what is
// batched in the other space first.
void Set_ogl_point_space(bool projected);
// Loads the current window's 3-D matrices when 2-D drawing or a change of space replaced them.
void Load_ogl_3d_matrices();
void Draw_ogl_3d_polygon();
void Draw_ogl_3d_line();
void Draw_ogl_3d_thick_line(float width);
void Draw_ogl_3d_points();
void Set_ogl_fog(const color_type* color, float distance);
