// The name tables of the engine-bound globals and the mouse coordinate kinds.
#include "interpreter/native_names.h"

#include <iterator>

#include "interpreter/native_binding.h"

// Translates the names of engine-bound globals into kind numbers, with separate tables for model
// and render data, and sets up the kinds of the mouse coordinate arguments. Two constant arrays
// list the names; the Init functions enter them into hash tables, which the lookups then search. A
// lookup made before its table exists reports the name as not found. The kind it gives indexes the
// matching array of bound stack indices in the native binding code, so the name lists and the kind
// counts must change together.
hashtable_type* native_model_data_table = nullptr;
hashtable_type* native_render_data_table = nullptr;
int32_t mouse_coord_kind_index_array[4];

namespace {

// A name and its kind, in the order the tables enter them.
struct native_name_type {
  // Points to a string literal, which lives for the whole run, so a table may refer to it at any
  // time.
  const char* name;  // the global's name
  int32_t kind;      // its kind number
};

constexpr native_name_type kModelNames[] = {
    {"trans", trans_data},
    {"shader_trans", shader_trans_data},
    {"trans_stack", trans_stack_data},
    {"shader_trans_stack", shader_trans_stack_data},
    {"sphere_color", sphere_color_data},
    {"cylinder_color", cylinder_color_data},
    {"cone_color", cone_color_data},
    {"paraboloid_color", paraboloid_color_data},
    {"hyperboloid1_color", hyperboloid1_color_data},
    {"hyperboloid2_color", hyperboloid2_color_data},
    {"plane_color", plane_color_data},
    {"disk_color", disk_color_data},
    {"ring_color", ring_color_data},
    {"triangle_color", triangle_color_data},
    {"parallelogram_color", parallelogram_color_data},
    {"polygon_color", polygon_color_data},
    {"torus_color", torus_color_data},
    {"block_color", block_color_data},
    {"shaded_triangle_color", shaded_triangle_color_data},
    {"shaded_polygon_color", shaded_polygon_color_data},
    {"mesh_color", mesh_color_data},
    {"blob_color", blob_color_data},
    {"point_color", point_color_data},
    {"line_color", line_color_data},
    {"volume_color", volume_color_data},
};
// Compares the counts only: an entry with a wrong or repeated kind still compiles.
static_assert(std::size(kModelNames) == kNativeModelKinds);

// The entries for the withdrawn logo and frame have names with spaces, which no ordinary
// identifier can spell, and Set_native_render_data_index refuses kinds 14 and 15 as well.
constexpr native_name_type kRenderNames[] = {
    {"eye", eye_data},
    {"lookat", lookat_data},
    {"roll", roll_data},
    {"yaw", yaw_data},
    {"pitch", pitch_data},
    {"coord_system", coord_system_data},
    {"field_of_view", field_of_view_data},
    {"projection", projection_data},
    {"width", width_data},
    {"height", height_data},
    {"h_center", h_center_data},
    {"v_center", v_center_data},
    {"window_name", window_name_data},
    {"aspect_ratio", aspect_ratio_data},
    {"obsolete logo (don't call)", obsolete_logo_data},
    {"obsolete frame (don't call) (drew a single-pixel frame around your picture)", obsolete_frame_data},
    {"cursor", cursor_data},
    {"show_pictures", show_pictures_data},
    {"save_pictures", save_pictures_data},
    {"saved_image_format", saved_image_format_data},
    {"frame_number", frame_number_data},
    {"saved_image_name", saved_image_name_data},
    {"color", color_data},
    {"material", material_data},
    {"material_stack", material_data},
    {"render_mode", render_mode_data},
    {"shading", shading_data},
    {"mesh_mending_tolerance", mesh_mending_tolerance_data},
    {"mesh_smoothing_angle", mesh_smoothing_angle_data},
    {"edges", edges_data},
    {"edge_orientation", edge_orientation_data},
    {"outline", outline_data},
    {"shadows", shadows_data},
    {"reflections", reflections_data},
    {"refractions", refractions_data},
    {"facets", facets_data},
    {"antialiasing", antialiasing_data},
    {"supersampling", supersampling_data},
    {"ambient", ambient_data},
    {"background", background_data},
    {"fog_factor", fog_factor_data},
    {"min_feature_size", min_feature_size_data},
    {"stereo", stereo_data},
    {"left_color", left_color_data},
    {"right_color", right_color_data},
    {"double_buffer", double_buffer_data},
    {"solid_clipping", solid_clipping_data},
    {"edge_width", edge_width_data},
    {"silhouette_edge_width", silhouette_edge_width_data},
    {"scanning", scanning_data},
    {"max_reflections", max_reflections_data},
    {"max_refractions", max_refractions_data},
    {"min_ray_weight", min_ray_weight_data},
    {"selection_set", selection_set_data},
    {"draw_layer", draw_layer_data},
    {"enable_textures", enable_textures_data},
    {"back_color", back_color_data},
    {"back_material", back_material_data},
};
// The count comes to 58 although "material" and "material_stack" share one kind, because render
// kind 24 has no name of its own. Adding another alias without a new kind therefore breaks this
// check.
static_assert(std::size(kRenderNames) == kNativeRenderKinds);

// The coordinate kinds of the mouse natives' arguments 1 and 2.
constexpr int32_t kWindowCoordKind = 0;
constexpr int32_t kScreenCoordKind = 1;

// N is deduced from the array, so one function serves both lists whatever their lengths. The
// caller owns the new table.
template <size_t N>
hashtable_type* New_name_table(const native_name_type (&names)[N]) {
  hashtable_type* table = New_hashtable();
  for (const native_name_type& entry : names) Enter_hashtable(table, entry.name, entry.kind);
  return table;
}

// The kind of a name in a table, when the table holds it.
template <class Kind>
bool Found_kind(const hashtable_type* table, const char* name, Kind* kind) {
  intptr_t value = 0;
  // The result is reported apart from the kind because 0 is a valid kind and could not stand for a
  // missing name. On failure *kind keeps its old value, so callers must test the result before
  // using it.
  if (!table || !name || !Found_hashtable_value_by_key(table, &value, name)) return false;
  *kind = static_cast<Kind>(value);
  return true;
}

}  // namespace

// The assignment does not free an earlier table, so call Free_native_names before making the
// tables again.
void Init_native_model() { native_model_data_table = New_name_table(kModelNames); }

void Init_native_render() { native_render_data_table = New_name_table(kRenderNames); }

void Free_native_names() {
  Free_hashtable(&native_model_data_table, true);
  Free_hashtable(&native_render_data_table, true);
}

// The array is indexed directly by the argument, which counts from 1: argument 1 gives kind 0 and
// argument 2 gives kind 1. Slots 0 and 3 are not set here and keep the zero of static storage.
void Init_native_system() {
  mouse_coord_kind_index_array[1] = kWindowCoordKind;
  mouse_coord_kind_index_array[2] = kScreenCoordKind;
}

bool Found_native_model_data_by_name(const char* name, native_model_data_kind_type* kind) {
  return Found_kind(native_model_data_table, name, kind);
}

bool Found_native_render_data_by_name(const char* name, native_render_data_kind_type* kind) {
  return Found_kind(native_render_data_table, name, kind);
}

// Also the offset at which render kinds begin in a declaration's native-data number: "width",
// render kind 8, has number 25 + 8 = 33, and 33 - 25 gives back 8.
int32_t Native_model_data_number() { return kNativeModelKinds; }

// A count, not the highest kind: render kinds end at 57, which is native-data number 82.
int32_t Native_render_data_number() { return kNativeRenderKinds; }
