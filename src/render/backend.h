// The backend table: 41 drawing slots that always point at the current window's implementation, and the
// null backend whose operations do nothing.
//
// Slots 0 to 3 are the rasteriser's window operations, copied with its template; slots 4 to 40 are installed
// by slot 1 (make current) for a window and replaced by no-ops without one. The table is never empty, so
// callers never test a slot before calling it. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

struct backend_window;
struct material_type;
struct light_type;
class z_texture_type;
enum surface_shading_type : int32_t;
enum OVHTextAlign : int32_t;
enum OVVTextAlign : int32_t;

// What a window's backend can do (slot 3).
struct backend_caps {
  uint8_t first;                // 1 for a drawing backend, 0 for the null backend; nothing reads it
  uint8_t hardware_projection;  // the backend projects 3-D points itself
  uint8_t textures;             // the backend draws textures
  uint8_t hardware_fog;         // fog does not bar fast material colouring
  int32_t light_limit;          // every backend reports 0
};

// The projection and depth range handed to slot 23.
struct backend_projection {
  int32_t projected;     // 1: the points arrive already projected
  int32_t orthographic;  // 1: the requested projection is not perspective
  int32_t h_min;         // screen box of the projection
  int32_t v_min;
  int32_t h_max;
  int32_t v_max;
  float field_of_view;  // vertical, radians
  float aspect_ratio;   // screen box width / height / the projection's aspect
  float near;           // near plane distance
  float far;            // far plane distance
};

// The table. The slot order is fixed (it is the comment's number).
struct backend_type {
  void (*Close_window)(backend_window*);                                 // 0
  void (*Make_window_current)(backend_window*);                          // 1: null installs no-ops
  void (*Delete_texture)(z_texture_type*);                               // 2
  void (*Get_caps)(const backend_window*, backend_caps&);                // 3: of the window (or none)
  void (*Show_window)();                                                 // 4: presents the frame
  void (*Restore_window)();                                              // 5: whole window changed
  void (*Update_window)();                                               // 6
  void (*Set_stereo_buffer)(int);                                        // 7: 0 both, 1 left, 2 right
  void (*Set_double_buffer)(bool);                                       // 8
  void (*Set_persistent_display)(bool);                                  // 9
  void (*Set_color)(float, float, float);                                // 10: red, green, blue in 0..1
  void (*Set_dynamic_color_selection)();                                 // 11
  void (*Set_normal_color_selection)();                                  // 12
  void (*Set_dither)(bool);                                              // 13
  void (*Clear_window)();                                                // 14: to the current colour
  void (*Clear_z_buffer)();                                              // 15
  void (*Move_to)(int, int);                                             // 16: h, v
  void (*Draw_to)(int, int);                                             // 17: h, v
  void (*Draw_h_line)(int, int, int);                                    // 18: from h, to h, v
  void (*Draw_line)(int, int, int, int);                                 // 19: from h, v, to h, v
  void (*Draw_span)(int, int, int, float, float, float);                 // 20: from h, to h, v, end colour
  void (*Draw_pixel)(int, int);                                          // 21: h, v
  void (*Draw_rect)(int, int, int, int);                                 // 22: corners in either order
  void (*Set_3d_projection)(const backend_projection&);                  // 23
  void (*Draw_3d_polygon)();                                             // 24: consumes the pending polygons
  void (*Draw_3d_line)();                                                // 25: consumes the pending lines
  void (*Draw_3d_thick_line)(float);                                     // 26: width
  void (*Draw_3d_points)();                                              // 27: consumes the pending points
  void (*Set_fog)(const color_type*, float);                             // 28: null colour is no fog
  void (*Set_material)(material_type*, bool);                            // 29: flag: lighting colours
  void (*Set_light_model)(surface_shading_type);                         // 30
  void (*Set_ambient_light)(const color_type*);                          // 31
  void (*Add_light)(light_type*);                                        // 32
  void (*Clear_lights)();                                                // 33
  void (*Draw_text)(const char* text, const vector_type* position, const char* families, bool bold,
                    bool underline, bool italic, int size, OVHTextAlign h_align, OVVTextAlign v_align,
                    const color_type* color, bool has_background, const color_type* background);  // 34
  void (*SetVertexArray)(float*);                                        // 35: 3 floats a vertex
  void (*SetNormalArray)(float*);                                        // 36: 3 floats a vertex
  void (*SetTextureArray)(float*);                                       // 37: 2 floats a vertex
  void (*DrawTriangleArray)(int, const unsigned*);                       // 38: count, indices
  void (*DrawQuadArray)(int, const unsigned*);                           // 39
  void (*DrawLineArray)(int, const unsigned*);                           // 40
};
constexpr int kBackendSlots = 41;
static_assert(sizeof(backend_type) == kBackendSlots * sizeof(void (*)()), "one pointer per slot");

// The table the renderers call.
extern backend_type backend;

// The null operations of slots 4 to 40; they ignore their arguments.
void Noop();
void Noop1i(int);
void Noop1b(bool);
void Noop3f(float, float, float);
void Noop2i(int, int);
void Noop3i(int, int, int);
void Noop4i(int, int, int, int);
void Noop3i3f(int, int, int, float, float, float);
void Nooppp(const backend_projection&);
void Noop1f(float);
void Noopcp1f(const color_type*, float);
void NoopPtrF(float*);
void Noop1i1ui(int, const unsigned*);

// The null backend's own operations: they do nothing (its make-current leaves current_window_ptr alone).
void Close_stub_window(backend_window*);
void Make_stub_window_current(backend_window*);
void Delete_stub_texture(z_texture_type*);
void Set_stub_material(material_type*, bool);
void Set_stub_light_model(surface_shading_type);
void Set_stub_ambient_light(const color_type*);
void Add_stub_light(light_type*);
void Draw_stub_text(const char*, const vector_type*, const char*, bool, bool, bool, int, OVHTextAlign,
                    OVVTextAlign, const color_type*, bool, const color_type*);

// Clears every capability.
void Get_stub_caps(const backend_window* window, backend_caps& caps);

// The null backend's 3-D consumers: they take the z pipeline's pending lists without drawing.
void Draw_stub_3d_polygon();
void Draw_stub_3d_textured_polygon();
void Draw_stub_3d_line();
void Draw_stub_3d_textured_line();
void Draw_stub_3d_points();
void Draw_stub_3d_textured_points();
void Draw_stub_3d_thick_line(float);
void Draw_stub_3d_textured_thick_line(float);

// The null backend's template: its four window operations, then the null operations.
extern const backend_type dib_transport;

// Copies dib_transport over the whole table; returns true.
bool Prepare_transport_noop();

// Puts the null operations into slots 4 to 40, what a make-current does without a window.
void Install_null_drawing();
