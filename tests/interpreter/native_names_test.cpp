// The name tables of the engine-bound globals: every name with its kind, second names, case, the combined
// numbering of declarations and the coordinate kinds of the mouse natives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/hashtable.h"
#include "interpreter/native_names.h"
#include "interpreter/native_binding.h"
#include "natives/native_exec.h"

namespace {

// Gives each test newly built name tables, so a test may replace a table or bind numbers without
// affecting the next one.
class NativeNames : public testing::Test {
 protected:
  // The hash table store has to exist before the three calls that fill it with names, and it is
  // released as a whole after the test.
  void SetUp() override {
    Init_hashtables();
    Init_native_model();
    Init_native_render();
    Init_native_system();
  }
  void TearDown() override { Free_hashtables(); }
};

// The model names and numbers as the applet library declares them.
const std::vector<std::pair<std::string, int>> kModel = {
    {"trans", 0},           {"shader_trans", 1},           {"trans_stack", 2},          {"shader_trans_stack", 3},
    {"sphere_color", 4},    {"cylinder_color", 5},         {"cone_color", 6},           {"paraboloid_color", 7},
    {"hyperboloid1_color", 8}, {"hyperboloid2_color", 9},  {"plane_color", 10},         {"disk_color", 11},
    {"ring_color", 12},     {"triangle_color", 13},        {"parallelogram_color", 14}, {"polygon_color", 15},
    {"torus_color", 16},    {"block_color", 17},           {"shaded_triangle_color", 18},
    {"shaded_polygon_color", 19}, {"mesh_color", 20},      {"blob_color", 21},          {"point_color", 22},
    {"line_color", 23},     {"volume_color", 24},
};

// The render names and numbers.
const std::vector<std::pair<std::string, int>> kRender = {
    {"eye", 0}, {"lookat", 1}, {"roll", 2}, {"yaw", 3}, {"pitch", 4}, {"coord_system", 5}, {"field_of_view", 6},
    {"projection", 7}, {"width", 8}, {"height", 9}, {"h_center", 10}, {"v_center", 11}, {"window_name", 12},
    {"aspect_ratio", 13}, {"obsolete logo (don't call)", 14},
    {"obsolete frame (don't call) (drew a single-pixel frame around your picture)", 15}, {"cursor", 16},
    {"show_pictures", 17}, {"save_pictures", 18}, {"saved_image_format", 19}, {"frame_number", 20},
    {"saved_image_name", 21}, {"color", 22}, {"material", 23}, {"material_stack", 23}, {"render_mode", 25},
    {"shading", 26}, {"mesh_mending_tolerance", 54}, {"mesh_smoothing_angle", 55}, {"edges", 27},
    {"edge_orientation", 28}, {"outline", 29}, {"shadows", 30}, {"reflections", 31}, {"refractions", 32},
    {"facets", 33}, {"antialiasing", 34}, {"supersampling", 35}, {"ambient", 36}, {"background", 37},
    {"fog_factor", 38}, {"min_feature_size", 39}, {"stereo", 40}, {"left_color", 41}, {"right_color", 42},
    {"double_buffer", 43}, {"solid_clipping", 51}, {"edge_width", 52}, {"silhouette_edge_width", 53},
    {"scanning", 44}, {"max_reflections", 45}, {"max_refractions", 46}, {"min_ray_weight", 47},
    {"selection_set", 48}, {"draw_layer", 56}, {"enable_textures", 57}, {"back_color", 49},
    {"back_material", 50},
};

// Expects every name of a list to give its number through a finder.
template <class Kind>
void Expect_kinds(const std::vector<std::pair<std::string, int>>& names, bool (*found)(const char*, Kind*)) {
  // The kind type is deduced from the finder, so one loop serves both tables. The checks do not
  // stop at a failure, and each prints its name, so one run shows all the names that are wrong.
  for (const auto& [name, number] : names) {
    Kind kind{};
    EXPECT_TRUE(found(name.c_str(), &kind)) << name;
    EXPECT_EQ(kind, number) << name;
  }
}

TEST_F(NativeNames, EveryModelNameGivesItsKind) {
  Expect_kinds(kModel, Found_native_model_data_by_name);
  // The list covers the numbers 0 to 24 once each. Comparing the size of the table as well catches
  // a name that was added to the table but not to the list.
  EXPECT_EQ(Hashtable_entries(native_model_data_table), 25);
}

TEST_F(NativeNames, EveryRenderNameGivesItsKind) {
  Expect_kinds(kRender, Found_native_render_data_by_name);
  // The 58 names stand for 57 different numbers: the list runs from 0 to 57 without 24, and 23
  // appears twice. A new name must be added to the list and to this count.
  EXPECT_EQ(Hashtable_entries(native_render_data_table), 58);
}

TEST_F(NativeNames, MaterialStackIsASecondNameOfTheMaterialKind) {
  native_render_data_kind_type stack{}, material{};
  // Both lookups are asserted, since two failed ones would leave two equal zeros and the
  // comparison between them would prove nothing.
  ASSERT_TRUE(Found_native_render_data_by_name("material_stack", &stack));
  ASSERT_TRUE(Found_native_render_data_by_name("material", &material));
  EXPECT_EQ(stack, 23);
  EXPECT_EQ(stack, material);
}

TEST_F(NativeNames, AMissingOrDifferentlyCasedNameLeavesTheKindUntouched) {
  struct Case {
    const char* name;
    bool model;
  };
  // The flag picks the table that is searched. "trans" is looked up among the render names and
  // "eye" among the model names, so a name of one table must not be found through the other.
  for (const Case& c : {Case{"Eye", false}, Case{"EYE", false}, Case{"trans", false}, Case{"", false},
                        Case{"Trans", true}, Case{"eye", true}, Case{"volume_colour", true}}) {
    // Both kinds start at values other than zero, 1 and 2, so a finder that cleared its result on
    // failure would be noticed. Callers can therefore set a default before the lookup.
    native_model_data_kind_type model_kind = shader_trans_data;
    native_render_data_kind_type render_kind = roll_data;
    bool found = c.model ? Found_native_model_data_by_name(c.name, &model_kind)
                         : Found_native_render_data_by_name(c.name, &render_kind);
    EXPECT_FALSE(found) << c.name;
    EXPECT_EQ(model_kind, 1) << c.name;
    EXPECT_EQ(render_kind, 2) << c.name;
  }
}

TEST_F(NativeNames, TheCountsSplitTheCombinedNumbering) {
  // Model kinds take the combined numbers 0 to 24 and render kinds follow from 25 to 82. Adding a
  // model name would shift every render number in a declaration.
  EXPECT_EQ(Native_model_data_number(), 25);
  EXPECT_EQ(Native_render_data_number(), 58);
}

// Number 25 binds the render kind "eye", 24 the model kind "volume_color"; 83 is beyond both tables.
TEST_F(NativeNames, DeclarationNumbersBindTheKindsTheTablesName) {
  // The index arrays are prepared here and not in the fixture, because this is the only test that
  // binds numbers to stack entries.
  Init_exec_native();
  native_render_data_kind_type eye{};
  native_model_data_kind_type volume{};
  ASSERT_TRUE(Found_native_render_data_by_name("eye", &eye));
  ASSERT_TRUE(Found_native_model_data_by_name("volume_color", &volume));
  // The render kind is 0, so the combined number is 25 + 0 = 25, the first that falls to the
  // render table. The model kind 24 is the last below the split, so the two calls test both sides
  // of it.
  Set_native_data_index(Native_model_data_number() + eye, 40);
  Set_native_data_index(volume, 41);
  // The two bindings use different entries, 40 and 41, so a number that landed in the wrong table
  // would show up as a wrong or missing value.
  EXPECT_EQ(native_render_data_indices[eye], 40);
  EXPECT_EQ(native_model_data_indices[volume], 41);
  EXPECT_EQ(Native_model_data_number() + Native_render_data_number(), 83) << "83 is beyond both tables";
}

TEST_F(NativeNames, TheMouseArgumentsMapToWindowAndScreenCoordinates) {
  EXPECT_EQ(mouse_coord_kind_index_array[0], 0);
  EXPECT_EQ(mouse_coord_kind_index_array[1], 0);
  // Of the four entries only this one differs, so a table shifted by one place would fail here.
  EXPECT_EQ(mouse_coord_kind_index_array[2], 1);
  EXPECT_EQ(mouse_coord_kind_index_array[3], 0);
}

// Each run makes its own tables; the names are found in the newest.
TEST_F(NativeNames, ANewRunMakesNewTables) {
  // The old pointer is kept only to be compared and is not read again. Lookups go through the
  // global pointer, which the second initialisation replaces.
  hashtable_type* first = native_render_data_table;
  Init_native_render();
  EXPECT_NE(native_render_data_table, first);
  native_render_data_kind_type kind{};
  EXPECT_TRUE(Found_native_render_data_by_name("back_material", &kind));
  EXPECT_EQ(kind, 50);
}

}  // namespace
