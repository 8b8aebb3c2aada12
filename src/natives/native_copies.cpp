// The copies between the applet's engine-bound globals and the engine's model and picture state.
#include "natives/native_copies.h"

#include <algorithm>
#include <string>

#include "render/video_settings.h"
#include "display/video_windows.h"
#include "render/z_texture.h"
#include "host/host_window.h"
#include "host/standard_arguments.h"
#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/memrefs.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/typed_access.h"
#include "modeller/mesh_settings.h"
#include "interpreter/native_binding.h"
#include "interpreter/native_object.h"
#include "program/addrs.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/materials.h"
#include "render/picture_driver.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

// The fields of a material object: six colour terms around a scalar term, the material's colour, the
// texture object and, in newer applet libraries only, the overriding flag.
constexpr long kMaterialTerm1Field = 2;
// A colour takes three entries and a scalar one, which gives each offset from the one before: term
// 1 at 2 to 4, term 2 at 5 to 7, the scalar at 8, term 3 at 9.
constexpr long kMaterialTerm2Field = 5;
constexpr long kMaterialScalarField = 8;
constexpr long kMaterialTerm3Field = 9;
constexpr long kMaterialTerm4Field = 12;
constexpr long kMaterialTerm5Field = 15;
constexpr long kMaterialTerm6Field = 18;
constexpr long kMaterialColorField = 21;
// The colour before it fills entries 21 to 23. The texture object is a single reference, so the
// flag follows directly at 25.
constexpr long kMaterialTextureField = 24;
constexpr long kMaterialFlagField = 25;

// Gives the stack index of the global bound to this kind. Zero stands for an unbound kind, so
// callers test the result before they use it as an index.
int32_t Model_index(int32_t kind) { return native_model_data_indices[kind]; }
int32_t Render_index(int32_t kind) { return native_render_data_indices[kind]; }

// The height is the index of the top level, not a count: at height 0 the top is levels[0]. The
// reference points into the stack, so writing through it changes the stack itself.
trans_type& Top(trans_stack_type* stack) { return stack->levels[stack->height]; }

// Reads a transformation record whose header is at stack index s.
void Get_trans_record(trans_type* t, long s) {
  // The header entry at s is neither read nor checked. The vectors fill s + 1 to s + 12, three
  // scalars each.
  t->x_axis = Get_global_vector(s + kTransXAxisEntry);
  t->y_axis = Get_global_vector(s + kTransYAxisEntry);
  t->z_axis = Get_global_vector(s + kTransZAxisEntry);
  t->origin = Get_global_vector(s + kTransOriginEntry);
}

// Writes the twelve scalars after the header and leaves the header entry as it is, so the global
// must already hold a record.
void Put_trans_record(const trans_type& t, long s) {
  Set_global_vector(s + kTransXAxisEntry, t.x_axis);
  Set_global_vector(s + kTransYAxisEntry, t.y_axis);
  Set_global_vector(s + kTransZAxisEntry, t.z_axis);
  Set_global_vector(s + kTransOriginEntry, t.origin);
}

// Overwrites the top level in place; nothing is pushed, so the levels below keep their values.
void Get_trans_global(int32_t kind, trans_stack_type* stack) {
  if (int32_t s = Model_index(kind)) Get_trans_record(&Top(stack), s);
}

void Put_trans_global(int32_t kind, trans_stack_type* stack) {
  if (int32_t s = Model_index(kind)) Put_trans_record(Top(stack), s);
}

// The array that a stack global holds and the first slot of its element [height]; false for an unbound
// global or a nil array.
bool Found_stack_element(int32_t kind, const trans_stack_type* stack, int32_t* array, int32_t* element) {
  // On success, element is the header slot of the record within the array, so the callers add the
  // same entry offsets as for a global record. On failure element is not written, and the callers
  // must return without using it.
  int32_t s = Model_index(kind);
  if (s == 0) return false;
  *array = Get_global_handle(s);
  // A nil array has no element to address, so this test has to come before the dereference below.
  if (*array == 0) return false;
  *element = Deref_row_array(*array, stack->height, kTransRecordEntries);
  return true;
}

// Writes the top of a stack into element [height] of the array that a stack global holds.
void Put_trans_stack_global(int32_t kind, trans_stack_type* stack) {
  int32_t array = 0, element = 0;
  // An unbound global or a nil array ends the copy here with the engine's stack unchanged.
  if (!Found_stack_element(kind, stack, &array, &element)) return;
  const trans_type& t = Top(stack);
  // The record lies in a heap array rather than on the global stack, so the handle accessors are
  // needed here in place of Put_trans_record.
  Set_handle_vector(array, element + kTransXAxisEntry, t.x_axis);
  Set_handle_vector(array, element + kTransYAxisEntry, t.y_axis);
  Set_handle_vector(array, element + kTransZAxisEntry, t.z_axis);
  Set_handle_vector(array, element + kTransOriginEntry, t.origin);
}

// The reverse of Put_trans_stack_global: it reads the element at the stack's current height, so
// the height must be the same as when the element was written to get the same transformation back.
void Get_trans_stack_global(int32_t kind, trans_stack_type* stack) {
  int32_t array = 0, element = 0;
  if (!Found_stack_element(kind, stack, &array, &element)) return;
  trans_type& t = Top(stack);
  t.x_axis = Get_handle_vector(array, element + kTransXAxisEntry);
  t.y_axis = Get_handle_vector(array, element + kTransYAxisEntry);
  t.z_axis = Get_handle_vector(array, element + kTransZAxisEntry);
  t.origin = Get_handle_vector(array, element + kTransOriginEntry);
}

// Whether the n entries from stack index s all hold values of a kind.
bool Holds(long s, int n, data_kind_type kind) {
  // Looks at the raw entries and compares their kinds, so a caller can find out what a global
  // holds before using a typed reader on it. The first entry of another kind ends the search.
  for (int i = 0; i < n; i++) {
    data_type entry;
    Get_global_stack(&entry, s + i);
    if (entry.kind != kind) return false;
  }
  return true;
}

// Puts the error value in n consecutive entries. The count must match the width of the global: 3
// for a colour, 1 for an enumeration, a boolean or an integer.
void Mark_unset(long s, int n) {
  for (int i = 0; i < n; i++) Set_global_error(s + i);
}

// Found_integer and Found_boolean take an address, while the binding tables hold stack indices.
// The indices start as int32_t, so the narrowing cast loses nothing.
addr_type At(long s) { return Stack_index_to_addr(static_cast<int32_t>(s)); }

// The attribute copies of one kind of global: a colour, a material, an enumeration, a boolean or an integer.
// Each reads its bound global (skipping one that holds no value) and writes it back from the attribute.

void Get_color_attribute(int32_t kind, void (*set)(object_attributes_type*, color_type),
                         object_attributes_type* attributes) {
  // The setter runs only when a colour was found; otherwise the attribute keeps its inherited
  // value.
  int32_t s = Render_index(kind);
  if (s != 0 && Found_color(s)) set(attributes, Get_global_color(s));
}

void Get_material_attribute(int32_t kind, void (*set_material)(object_attributes_type*, material_type*),
                            void (*set_color)(object_attributes_type*, color_type),
                            object_attributes_type* attributes) {
  int32_t s = Render_index(kind);
  material_type* material = nullptr;
  color_type color{};
  // With an unbound or nil global there is no material to release, so returning here leaks nothing
  // and leaves both the material and the colour inherited.
  if (s == 0 || !Found_material(&material, &color, s)) return;
  set_material(attributes, material);
  set_color(attributes, color);
  // Found_material hands over one reference to a new material. It is given up here once the
  // setters have run; without this call, each copy would leave a reference behind.
  Free_material(material);
}

// The applet counts enumeration values from 1 and the engine from 0, so a global holding 3 sets
// engine value 2. A global holding 0 or less sets value 0.
template <class Enum>
void Get_enum_attribute(int32_t kind, void (*set)(object_attributes_type*, Enum), object_attributes_type* attributes) {
  int32_t value = 0;
  int32_t s = Render_index(kind);
  if (s != 0 && Found_integer(&value, At(s))) set(attributes, static_cast<Enum>(Engine_enum(value)));
}

void Get_boolean_attribute(int32_t kind, void (*set)(object_attributes_type*, bool), object_attributes_type* attributes) {
  bool value = false;
  int32_t s = Render_index(kind);
  if (s != 0 && Found_boolean(&value, At(s))) set(attributes, value);
}

// Unlike an enumeration, the number is passed on unshifted, which is why Put_attributes_data
// writes these attributes back without conversion.
void Get_integer_attribute(int32_t kind, void (*set)(object_attributes_type*, int32_t),
                           object_attributes_type* attributes) {
  int32_t value = 0;
  int32_t s = Render_index(kind);
  if (s != 0 && Found_integer(&value, At(s))) set(attributes, value);
}

void Put_color_attribute(int32_t kind, bool is_set, color_type color) {
  int32_t s = Render_index(kind);
  if (s == 0) return;
  // An attribute that is not set must not leave an old colour in the global, or the next
  // Get_color_attribute would take it for a set one. All three entries are therefore marked.
  if (is_set) {
    Set_global_color(s, color);
  } else {
    Mark_unset(s, 3);
  }
}

// A material is not written back from the attribute; the global's object is released and the
// global becomes nil. The next Get_material_attribute then finds nothing and leaves the inherited
// material in place.
void Put_material_attribute(int32_t kind) {
  int32_t s = Render_index(kind);
  // The kind is tested first because the global may hold something other than an object reference;
  // such an entry stays as it is.
  if (s == 0 || !Holds(s, 1, memref_kind)) return;
  int32_t material = Get_global_memref(s);
  if (material == 0) return;
  Free_memref(&material);
  // Free_memref was given the address of a local copy, so the global has to be cleared separately.
  // Otherwise it would still hold the reference just given up.
  Set_global_memref(s, 0);
}

// An integer attribute written back as it is (convert = false) or as an applet enumeration.
void Put_integer_attribute(int32_t kind, bool is_set, int32_t value, bool convert) {
  int32_t s = Render_index(kind);
  if (s == 0) return;
  if (is_set) {
    // With convert, engine value 2 is stored as 3, which Get_enum_attribute turns back into 2.
    Set_global_integer(s, convert ? Applet_enum(value) : value);
  } else {
    Mark_unset(s, 1);
  }
}

void Put_boolean_attribute(int32_t kind, bool is_set, bool value) {
  int32_t s = Render_index(kind);
  if (s == 0) return;
  if (is_set) {
    Set_global_boolean(s, value);
  } else {
    Mark_unset(s, 1);
  }
}

// The picture copies: each reads a bound global, which must hold a value, into an engine variable.

void Copy_vector(int32_t kind, vector_type* out) {
  // Index 0 means unbound and leaves the engine variable at its previous value, so settings
  // persist from picture to picture.
  if (int32_t s = Render_index(kind)) *out = Get_global_vector(s);
}

void Copy_color(int32_t kind, color_type* out) {
  if (int32_t s = Render_index(kind)) *out = Get_global_color(s);
}

void Copy_scalar(int32_t kind, float* out) {
  if (int32_t s = Render_index(kind)) *out = Get_global_scalar(s);
}

void Copy_integer(int32_t kind, int32_t* out) {
  if (int32_t s = Render_index(kind)) *out = Get_global_integer(s);
}

void Copy_boolean(int32_t kind, bool* out) {
  if (int32_t s = Render_index(kind)) *out = Get_global_boolean(s);
}

void Copy_string(int32_t kind, std::string* out) {
  if (int32_t s = Render_index(kind)) Get_global_string(out, s);
}

template <class Enum>
void Copy_enum(int32_t kind, Enum* out) {
  // Uses the same shift as the attributes: applet value 1 becomes the engine's first enumerator,
  // and lower values do too.
  if (int32_t s = Render_index(kind)) *out = static_cast<Enum>(Engine_enum(Get_global_integer(s)));
}

}  // namespace

// These functions pair a global's kind with its stack. The stack pointer is read at each call, so
// the copy uses whichever stack is current then.
void Get_trans_data() { Get_trans_global(trans_data, model_trans_stack_ptr); }
void Put_trans_data() { Put_trans_global(trans_data, model_trans_stack_ptr); }
void Get_shader_trans_data() { Get_trans_global(shader_trans_data, shader_trans_stack_ptr); }
void Put_shader_trans_data() { Put_trans_global(shader_trans_data, shader_trans_stack_ptr); }
void Put_trans_stack_data() { Put_trans_stack_global(trans_stack_data, model_trans_stack_ptr); }
void Put_shader_trans_stack_data() { Put_trans_stack_global(shader_trans_stack_data, shader_trans_stack_ptr); }
void Get_trans_stack_data() { Get_trans_stack_global(trans_stack_data, model_trans_stack_ptr); }
void Get_shader_trans_stack_data() { Get_trans_stack_global(shader_trans_stack_data, shader_trans_stack_ptr); }

// The value is raised to 1 before the subtraction, so 5 gives 4, while 0 and negative values give
// 0, and the smallest integer cannot overflow.
int32_t Engine_enum(int32_t applet_value) { return std::max(applet_value, 1) - 1; }
// Undoes Engine_enum for values from 1 up. An applet value of 0 does not survive the round trip:
// it becomes 0 in the engine and returns as 1.
int32_t Applet_enum(int32_t engine_value) { return engine_value + 1; }

bool Found_material(material_type** material, color_type* color, long s) {
  *material = nullptr;
  int32_t object = Get_global_memref(s);
  if (object == 0) return false;
  // The texture is optional: a nil reference leaves the texture pointer null, and the material is
  // built without one.
  int32_t texture_object = Get_memref_memref(object, kMaterialTextureField);
  z_texture_type* texture = nullptr;
  if (texture_object != 0) texture = static_cast<z_texture_type*>(Get_native_object(texture_object, &texture_object_class));
  // The size is tested before the field is read, because objects from older applet libraries end
  // before entry 25. For those the flag is false.
  bool flag = Get_memref_size(object) >= kMaterialFlagField && Get_memref_boolean(object, kMaterialFlagField);
  *material = New_material(Get_memref_color(object, kMaterialTerm1Field), Get_memref_color(object, kMaterialTerm2Field),
                           Get_memref_scalar(object, kMaterialScalarField), Get_memref_color(object, kMaterialTerm3Field),
                           Get_memref_color(object, kMaterialTerm4Field), Get_memref_color(object, kMaterialTerm5Field),
                           Get_memref_color(object, kMaterialTerm6Field), texture, flag);
  *color = Get_memref_color(object, kMaterialColorField);
  return true;
}

void Get_attributes_data() {
  // The readers work on a local copy, which is stored back after the last of them. Until then the
  // top of the stack keeps its inherited values.
  object_attributes_type attributes = *Top_attributes(model_attr_stack_ptr);
  Get_color_attribute(color_data, Set_color_attributes, &attributes);
  // Comes after the plain colour on purpose of effect: both set the colour attribute, so when a
  // material object is present its own colour replaces the one from the colour global. The back
  // pair below follows the same order.
  Get_material_attribute(material_data, Set_material_attributes, Set_color_attributes, &attributes);
  Get_color_attribute(back_color_data, Set_back_color_attributes, &attributes);
  Get_material_attribute(back_material_data, Set_back_material_attributes, Set_back_color_attributes, &attributes);
  Get_enum_attribute(render_mode_data, Set_render_mode_attributes, &attributes);
  Get_enum_attribute(shading_data, Set_shading_attributes, &attributes);
  Get_enum_attribute(edges_data, Set_edge_mode_attributes, &attributes);
  Get_enum_attribute(edge_orientation_data, Set_edge_orientation_attributes, &attributes);
  Get_enum_attribute(outline_data, Set_outline_kind_attributes, &attributes);
  Get_boolean_attribute(shadows_data, Set_shadow_attributes, &attributes);
  Get_boolean_attribute(reflections_data, Set_reflection_attributes, &attributes);
  Get_boolean_attribute(refractions_data, Set_refraction_attributes, &attributes);
  Get_integer_attribute(selection_set_data, Set_selection_attributes, &attributes);
  Get_integer_attribute(draw_layer_data, Set_draw_layer_attributes, &attributes);
  *Top_attributes(model_attr_stack_ptr) = attributes;
}

void Put_attributes_data() {
  // A reference is enough here, since the attributes are only read; the writes go to the applet's
  // globals.
  const object_attributes_type& a = *Top_attributes(model_attr_stack_ptr);
  Put_color_attribute(color_data, a.is_set[color_attribute], a.color);
  Put_color_attribute(back_color_data, a.is_set[back_color_attribute], a.back_color);
  // The materials take no set flag because they are cleared in either case. Their colour still
  // reaches the applet through the colour globals written above.
  Put_material_attribute(material_data);
  Put_material_attribute(back_material_data);
  Put_integer_attribute(render_mode_data, a.is_set[render_mode_attribute], a.render_mode, true);
  Put_integer_attribute(shading_data, a.is_set[shading_attribute], a.shading, true);
  Put_integer_attribute(edges_data, a.is_set[edge_mode_attribute], a.edge_mode, true);
  Put_integer_attribute(edge_orientation_data, a.is_set[edge_orientation_attribute], a.edge_orientation, true);
  Put_integer_attribute(outline_data, a.is_set[outline_kind_attribute], a.outline_kind, true);
  Put_boolean_attribute(shadows_data, a.is_set[shadows_attribute], a.shadows);
  Put_boolean_attribute(reflections_data, a.is_set[reflections_attribute], a.reflections);
  Put_boolean_attribute(refractions_data, a.is_set[refractions_attribute], a.refractions);
  // The selection and the draw layer are plain numbers, not enumerations, so they are written
  // without the shift by one.
  Put_integer_attribute(selection_set_data, a.is_set[selection_attribute], a.selection, false);
  Put_integer_attribute(draw_layer_data, a.is_set[draw_layer_attribute], a.draw_layer, false);
}

void Get_picture_data() {
  // Each group writes straight into engine variables. If a bound global without a value stops the
  // run, the groups before it have already been copied.
  Get_viewing_data();
  Get_camera_data();
  Get_rendering_window_data();
  Get_display_data();
  Get_rendering_data();
  Get_raytracing_data();
}

void Get_viewing_data() {
  Copy_vector(eye_data, &eye_point);
  Copy_vector(lookat_data, &lookat_point);
  Copy_scalar(roll_data, &roll);
  Copy_scalar(yaw_data, &delta_yaw);
  Copy_scalar(pitch_data, &delta_pitch);
  Copy_enum(coord_system_data, &eye_coords_kind);
}

void Get_camera_data() {
  Copy_scalar(field_of_view_data, &field_of_view);
  Copy_enum(projection_data, &projection_kind);
}

void Get_rendering_window_data() {
  // These are the applet's requested sizes. Without a host window they stand; with one they only
  // feed the choice below and are then replaced.
  Copy_integer(width_data, &window_size.h);
  Copy_integer(height_data, &window_size.v);
  // The window always has the host window's size. The first picture fixes it: the command line's size, else
  // what the applet's width and height hold now (from their initialisers or statements before it).
  if (OVHostWindow* host = mainWindow.load()) {
    const STANDARD_ARGUMENTS& given = s_StandardArguments;
    // Each axis is decided separately. With a width on the command line and only a bound applet
    // height, the width comes from g_h_size and the height from the applet.
    host->Fix_size(given.width_set || !Render_index(width_data) ? g_h_size : window_size.h,
                   given.height_set || !Render_index(height_data) ? g_v_size : window_size.v);
    // The size is read back from the host, since a request after the first picture no longer
    // changes it.
    window_size = host->Size();
    // The window shown there keeps the size of the last resize the engine took (Set_window_resize).
    const display_window_type* shown = Current_display_window();
    // Applies only if the current display window is a video window shown in this very host;
    // another kind of window leaves the host's size in force.
    if (shown && shown->show_mode == show_in_video_window && get_current_window_hwnd() == host)
      window_size = shown->size;
  }
  // The placement and the name are copied whether or not there is a host window, and do not affect
  // the size chosen above.
  Copy_integer(h_center_data, &window_placement.h);
  Copy_integer(v_center_data, &window_placement.v);
  Copy_string(window_name_data, &window_name);
}

void Get_display_data() {
  Copy_scalar(aspect_ratio_data, &screen_physical_aspect_ratio);
  Copy_boolean(cursor_data, &cursor_displayed);
  Copy_boolean(show_pictures_data, &show_pictures);
  Copy_boolean(save_pictures_data, &save_pictures);
  // Does not go through Engine_enum, which would turn 0 into 0; here 0 becomes -1. Subtracting in
  // unsigned arithmetic keeps the smallest integer from overflowing: it becomes the largest one.
  if (int32_t s = Render_index(saved_image_format_data)) {
    saved_image_format = int32_t(uint32_t(Get_global_integer(s)) - 1u);  // no lower limit: the minimum wraps
  }
  Copy_integer(frame_number_data, &frame_number);
  Copy_string(saved_image_name_data, &saved_image_name);
}

void Get_rendering_data() {
  // The integers in this group are taken as the applet gives them; no range is applied at this
  // point.
  Copy_integer(facets_data, &facets);
  Copy_boolean(antialiasing_data, &antialiasing);
  Copy_integer(supersampling_data, &supersampling);
  Copy_color(ambient_data, &ambient_color);
  Copy_color(background_data, &background_color);
  Copy_scalar(fog_factor_data, &fog_factor);
  Copy_scalar(min_feature_size_data, &min_feature_size);
  Copy_color(left_color_data, &left_color);
  Copy_color(right_color_data, &right_color);
  Copy_boolean(double_buffer_data, &double_buffer_mode);
  Copy_boolean(solid_clipping_data, &doSolidClipping);
  Copy_scalar(edge_width_data, &edgeWidth);
  Copy_scalar(silhouette_edge_width_data, &silWidth);
  Copy_scalar(mesh_mending_tolerance_data, &mendingTolerance);
  Copy_scalar(mesh_smoothing_angle_data, &meshCreaseAngle);
  Copy_boolean(enable_textures_data, &enableTextures);
}

void Get_raytracing_data() {
  // Only the scanning mode is an enumeration and shifted by one. The two maxima are counts and
  // keep the applet's numbers.
  Copy_enum(scanning_data, &scanning);
  Copy_integer(max_reflections_data, &max_reflections);
  Copy_integer(max_refractions_data, &max_refractions);
  Copy_scalar(min_ray_weight_data, &min_ray_weight);
}
