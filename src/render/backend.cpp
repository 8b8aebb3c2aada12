// The backend table and the null backend.
#include "render/backend.h"

#include <cstddef>
#include <cstring>

#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_holes.h"
#include "render/z_pipeline.h"
#include "render/z_triangles.h"

void Noop() {}
void Noop1i(int) {}
void Noop1b(bool) {}
void Noop3f(float, float, float) {}
void Noop2i(int, int) {}
void Noop3i(int, int, int) {}
void Noop4i(int, int, int, int) {}
void Noop3i3f(int, int, int, float, float, float) {}
void Nooppp(const backend_projection&) {}
void Noop1f(float) {}
void Noopcp1f(const color_type*, float) {}
void NoopPtrF(float*) {}
void Noop1i1ui(int, const unsigned*) {}

void Close_stub_window(backend_window*) {}
void Make_stub_window_current(backend_window*) {}
void Delete_stub_texture(z_texture_type*) {}
void Set_stub_material(material_type*, bool) {}
void Set_stub_light_model(surface_shading_type) {}
void Set_stub_ambient_light(const color_type*) {}
void Add_stub_light(light_type*) {}
void Draw_stub_text(const char*, const vector_type*, const char*, bool, bool, bool, int, OVHTextAlign,
                    OVVTextAlign, const color_type*, bool, const color_type*) {}

// Value-initialisation zeroes each field. With a light limit of 0, the test for more backend
// lights than scene lights fails even in a scene without lights (0 > 0 is false).
void Get_stub_caps(const backend_window*, backend_caps& caps) { caps = {}; }

void Draw_stub_3d_polygon() {
  if (!z_polygon_list) return;
  Remove_z_holes(z_polygon_list, &z_hole_list);
  // Clipping and projection share one call, so neither happens here while z clipping is disabled.
  if (z_clipping_enabled) Clip_and_project_z_polygon(z_polygon_list, current_viewport_ptr, current_projection_ptr);
  Convexify_z_polygons(z_polygon_list);
  // Takes the address of the global head, unlike the steps above, because this is where the
  // pending list is given up.
  Free_z_vertex_lists(&z_polygon_list);
}

// Texture makes no difference when nothing is drawn; what matters is that the same pending list is
// consumed.
void Draw_stub_3d_textured_polygon() { Draw_stub_3d_polygon(); }

void Draw_stub_3d_line() {
  if (!z_line_list) return;
  if (z_clipping_enabled) Clip_and_project_z_line(z_line_list, current_viewport_ptr, current_projection_ptr);
  Free_z_vertex_lists(&z_line_list);
}

void Draw_stub_3d_textured_line() { Draw_stub_3d_line(); }

void Draw_stub_3d_points() {
  if (z_point_list) Free_z_vertex_lists(&z_point_list);
}

void Draw_stub_3d_textured_points() { Draw_stub_3d_points(); }
void Draw_stub_3d_thick_line(float) {}
void Draw_stub_3d_textured_thick_line(float) {}

// Entries are matched to slots by position alone. Swapping two with the same signature still
// compiles, so keep the order of backend_type.
constexpr backend_type dib_transport = {
    Close_stub_window, Make_stub_window_current, Delete_stub_texture, Get_stub_caps,
    Noop,                                   // 4 show
    Noop,                                   // 5 restore
    Noop,                                   // 6 update
    Noop1i,                                 // 7 stereo buffer
    Noop1b,                                 // 8 double buffer
    Noop1b,                                 // 9 persistent display
    Noop3f,                                 // 10 colour
    Noop,                                   // 11 dynamic colour selection
    Noop,                                   // 12 normal colour selection
    Noop1b,                                 // 13 dither
    Noop,                                   // 14 clear window
    Noop,                                   // 15 clear depth buffer
    Noop2i,                                 // 16 move to
    Noop2i,                                 // 17 draw to
    Noop3i,                                 // 18 horizontal line
    Noop4i,                                 // 19 line
    Noop3i3f,                               // 20 span
    Noop2i,                                 // 21 pixel
    Noop4i,                                 // 22 rectangle
    Nooppp,                                 // 23 3-D projection
    Draw_stub_3d_polygon,                   // 24 3-D polygon
    Draw_stub_3d_line,                      // 25 3-D line
    Noop1f,                                 // 26 3-D thick line
    Draw_stub_3d_points,                    // 27 3-D points
    Noopcp1f,                               // 28 fog
    Set_stub_material,                      // 29
    Set_stub_light_model,                   // 30
    Set_stub_ambient_light,                 // 31
    Add_stub_light,                         // 32
    Noop,                                   // 33 clear lights
    Draw_stub_text,                         // 34
    NoopPtrF, NoopPtrF, NoopPtrF,           // 35 to 37 vertex, normal, texture arrays
    Noop1i1ui, Noop1i1ui, Noop1i1ui,        // 38 to 40 triangles, quads, lines
};

// Copied from a constexpr object, so the table is filled before any dynamic initialiser runs and
// can be called from one.
backend_type backend = dib_transport;

// Also replaces slots 0 to 3, so closing a window or making one current goes to the stubs
// afterwards. It cannot fail.
bool Prepare_transport_noop() {
  backend = dib_transport;
  return true;
}

void Install_null_drawing() {
  // Slots 0 to 3 stay, so the installed make-current can still bring in a window later. With
  // 8-byte pointers the copy starts at byte 32 and covers 328 - 32 = 296 bytes, which is 37 slots.
  constexpr size_t first = offsetof(backend_type, Show_window);
  std::memcpy(reinterpret_cast<char*>(&backend) + first, reinterpret_cast<const char*>(&dib_transport) + first,
              sizeof(backend_type) - first);
}
