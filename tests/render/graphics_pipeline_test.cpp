// The graphics pipeline: the choices of SetupPipeline over its conditions, faces and vertices shaded with
// normals turned to the eye, and a two-sided vertex shaded for both sides.
#include <gtest/gtest.h>

#include "render/backend.h"
#include "raytrace/unit_lists.h"
#include "render/video_settings.h"
#include "raytrace/surface_colors.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "raytrace/shader_state.h"
#include "render/camera.h"
#include "render/graphics_pipeline.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/shading_calls.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "ov_test.h"
#include "surface_records.h"

namespace {

// The tests here put the engine into a known state, call SetupPipeline or a shading function, and
// compare what that leaves behind. SetupPipeline reads the object's attributes, the frame's global
// settings and the capabilities that the backend reports, and stores its choices as function
// pointers and flags in g_pipeline. The capabilities come from s_Caps, so a test must fill it in
// before the call. The shading tests replace the chosen colour function with one that returns its
// normal, then shade the faces and vertices of a block directly.
backend_caps s_Caps;

// Copies s_Caps at the time of the call, so a test can change it between two calls of
// SetupPipeline. The window is ignored, so none has to be open.
void Test_caps(const backend_window*, backend_caps& caps) { caps = s_Caps; }

// A colour that carries the normal it was given, so tests see which normal was shaded.
color_type Normal_as_color(const vector_type*, const vector_type* normal, const vector_type*,
                           const object_attributes_type*, const hierarchical_object_type*) {
  // Nothing is clamped: a normal turned to the other side comes back with negative channels, and
  // the tests rely on those signs.
  return {normal->x, normal->y, normal->z};
}

class Pipeline : public ::testing::Test {
 protected:
  // The initialisers run first and the test's own values are set after them, so that the
  // capabilities, the eye and the projection are the ones given here whatever the initialisers
  // leave.
  void SetUp() override {
    Init_object_units();
    Init_state_vars();
    Init_lighting();
    Init_coords();
    Init_shading();
    Init_graphics_pipeline();
    Prepare_transport_noop();
    backend.Get_caps = Test_caps;
    s_Caps = backend_caps{};
    use_z_hardware = false;
    current_projection_ptr = nullptr;
    eye_point = zero_vector;
  }
  void TearDown() override { Prepare_transport_noop(); }
};

// One row: the conditions down to ray, then the expected choices. A fog of 0 means none, and
// facets of 0 means a ray traced picture. The flag fast covers the face and the face vertex
// function together, since they are expected to switch as a pair.
struct setup_case_type {
  const char* name;
  bool shader, material, emissive;
  float fog;
  bool backend_fog, frame_shadows, set_no_shadows, frame_reflections;
  int facets;
  ray_kind_type ray;
  pipeline_color_function color;
  bool fast;
};

TEST_F(Pipeline, SetupChoosesTheColourFunctionAndFaceOperations) {
  // Rows mostly change one condition from a plain material or a plain colour. The fast functions
  // are expected only when nothing needs the full evaluation: fog counts unless the backend draws
  // it, and frame shadows count unless the object turns them off.
  const setup_case_type cases[] = {
      {"shader", true, true, false, 0, false, false, false, false, 8, shader_ray, Eval_shader_color, false},
      {"plain material", false, true, false, 0, false, false, false, false, 8, shader_ray, Fast_eval_material_color,
       true},
      {"emissive material", false, true, true, 0, false, false, false, false, 8, shader_ray, Eval_material_color,
       false},
      {"fog", false, true, false, 1, false, false, false, false, 8, shader_ray, Eval_material_color, false},
      {"fog the backend draws", false, true, false, 1, true, false, false, false, 8, shader_ray,
       Fast_eval_material_color, true},
      {"shadows", false, true, false, 0, false, true, false, false, 8, shader_ray, Eval_material_color, false},
      {"shadows the object turns off", false, true, false, 0, false, true, true, false, 8, shader_ray,
       Fast_eval_material_color, true},
      {"reflections", false, true, false, 0, false, false, false, true, 8, shader_ray, Eval_material_color, false},
      {"ray traced", false, true, false, 0, false, false, false, false, 0, shader_ray, Eval_material_color, false},
      {"shadow ray", false, true, false, 0, false, false, false, false, 8, shadow_ray, Eval_material_color, false},
      {"plain colour", false, false, false, 0, false, false, false, false, 8, shader_ray,
       Fast_eval_lambertian_color, true},
      {"colour in fog", false, false, false, 1, false, false, false, false, 8, shader_ray, Eval_lambertian_color,
       false},
      {"colour with shadows", false, false, false, 0, false, true, false, false, 8, shader_ray,
       Eval_lambertian_color, false},
      {"colour for a shadow ray", false, false, false, 0, false, false, false, false, 8, shadow_ray,
       Eval_lambertian_color, false},
  };
  for (const setup_case_type& c : cases) {
    object_attributes_type a;
    material_type* material = New_material({1, 1, 1}, {0, 0, 0}, 0, {0, 0, 0}, c.emissive ? color_type{1, 0, 0}
                                           : color_type{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, nullptr, false);
    // The attributes still use the material in SetupPipeline after Free_material below, so setting
    // it must come first and the attributes must keep it alive.
    if (c.material) Set_material_attributes(&a, material);
    Free_material(material);
    // Only the flag is set, with no shader behind it. That is enough because the chosen function
    // is compared and not called.
    if (c.shader) a.is_set[shader_attribute] = true;
    if (c.set_no_shadows) Set_shadow_attributes(&a, false);
    // Every global setting is assigned in each pass, so nothing carries over from the row before.
    fog_factor = c.fog;
    s_Caps.hardware_fog = c.backend_fog;
    shadows = c.frame_shadows;
    reflections = c.frame_reflections;
    facets = c.facets;
    ray_kind = c.ray;
    g_pipeline.SetupPipeline(&a);
    EXPECT_EQ(g_pipeline.color, c.color) << c.name;
    EXPECT_EQ(g_pipeline.shade_face, c.fast ? Fast_shade_b_rep_face : Shade_b_rep_face) << c.name;
    EXPECT_EQ(g_pipeline.shade_face_vertex, c.fast ? Fast_shade_b_rep_face_vertex : Shade_b_rep_face_vertex)
        << c.name;
    EXPECT_FALSE(g_pipeline.backend_lighting) << c.name << ": every backend reports a light limit of 0";
  }
}

TEST_F(Pipeline, TheBackendProjectsOnlyWithHardwareProjectionDepthAndFacets) {
  struct {
    bool hardware, z_hardware;
    int facets;
    // The first row meets all three conditions and each later row drops one, which shows that each
    // is needed. When the backend projects, the engine's projection functions become the null
    // ones.
    bool null_projection;
  } const cases[] = {{true, true, 8, true}, {false, true, 8, false}, {true, false, 8, false}, {true, true, 0, false}};
  for (const auto& c : cases) {
    s_Caps.hardware_projection = c.hardware;
    use_z_hardware = c.z_hardware;
    facets = c.facets;
    g_pipeline.SetupPipeline(&null_attributes);
    EXPECT_EQ(g_pipeline.project_point, c.null_projection ? Null_project_point_to_point : Perspective_point_to_point);
    EXPECT_EQ(g_pipeline.project_points, c.null_projection ? Null_project_points_to_points : Project_points_to_points);
  }
}

TEST_F(Pipeline, BackendLightingNeedsALightLimitAboveTheLightsAndBackendProjection) {
  object_attributes_type a;
  material_type* material = New_material({1, 1, 1}, {}, 0, {}, {}, {}, {}, nullptr, false);
  Set_material_attributes(&a, material);
  Free_material(material);
  // The limit alone is not enough: the first call leaves lighting to the engine, and the second,
  // with the same limit and material, changes only the projection conditions.
  s_Caps.light_limit = 2;
  g_pipeline.SetupPipeline(&a);
  EXPECT_FALSE(g_pipeline.backend_lighting) << "the engine projects, so the engine lights";
  s_Caps.hardware_projection = true;
  use_z_hardware = true;
  g_pipeline.SetupPipeline(&a);
  EXPECT_TRUE(g_pipeline.backend_lighting);
}

TEST_F(Pipeline, WithoutTheRayTracersShadingASampleEndsTheRunWithAStartUpError) {
  shading_calls = missing_shading_calls;
  // The first pass samples before any SetupPipeline in this test and the second after one, so the
  // error must appear either way. Alerts are cleared in each pass, or the first pass's message
  // could satisfy the second.
  for (bool set_up : {false, true}) {
    if (set_up) g_pipeline.SetupPipeline(&null_attributes);
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status([] { Shade_point(zero_vector, z_vector, x_vector, {}, x_vector, y_vector, 1); }), 0);
    ASSERT_FALSE(ovtest::Alerts().empty());
    EXPECT_NE(ovtest::Alerts().back().text.find("The ray tracer's shading is not installed."), std::string::npos);
  }
}

class Shading : public Pipeline {
 protected:
  void SetUp() override {
    Pipeline::SetUp();
    surface = Prepared(Block_b_rep());
    g_pipeline.SetupPipeline(&null_attributes);
    // This must follow SetupPipeline, which stores its own choice in the same field.
    g_pipeline.color = Normal_as_color;
  }
  surface_type* surface = nullptr;
};

TEST_F(Shading, FaceNormalsAreTurnedToTheEye) {
  for (auto shade : {Shade_b_rep_face, Fast_shade_b_rep_face}) {
    for (face_type* face = surface->topology->first_face; face; face = face->next) {
      face_data_type* data = Get_face_data(face->id);
      vector_type p = face->first_cycle->first_directed_edge->edge->first_point->point_geometry->position;
      // For a face at z = 1 with normal (0, 0, 1), the eye lands at z = -2, straight behind p, and
      // p - eye_point is (0, 0, 3). The shaded normal must then be (0, 0, -1), which gives a
      // negative product in both checks.
      eye_point = p + face->face_geometry->normal * -3.0f;  // behind the face
      shade(face, data);
      vector_type shaded = {data->color.red, data->color.green, data->color.blue};
      EXPECT_LT(Dot_product(shaded, face->face_geometry->normal), 0.0f);
      EXPECT_LT(Dot_product(shaded, p - eye_point), 0.0f) << "faces the eye";
    }
  }
}

TEST_F(Shading, ATwoSidedVertexIsShadedForBothSides) {
  for (auto shade : {Shade_b_rep_face_vertex, Fast_shade_b_rep_face_vertex}) {
    vertex_type* vertex = surface->topology->first_vertex;
    point_data_type* point = Get_point_data(vertex->point->id);
    // The silhouette state and the agreement are set by hand, so the result does not depend on how
    // an earlier step classified this vertex. On the silhouette both sides are shaded: the normal
    // goes to color and its negation to back_color.
    point->silhouette = on_silhouette;
    vertex->vertex_geometry->normal_agreement = 1;
    vertex_data_type* data = Get_vertex_data(vertex->id);
    // The normal has length 1 (0.36 + 0.64), so the exact comparisons below can expect its
    // components unchanged. It is set again for each function, so the second does not start from
    // what the first left.
    data->normal = {0, 0.6f, 0.8f};
    eye_point = {0, -10, 0};
    shade(vertex, point, Get_face_data(vertex->first_face_ref->face->id));
    EXPECT_EQ(data->color, (color_type{0, 0.6f, 0.8f}));
    EXPECT_EQ(data->back_color, (color_type{0, -0.6f, -0.8f}));
  }
}

TEST_F(Shading, AOneSidedVertexNormalFollowsItsEyeFacingFace) {
  vertex_type* vertex = surface->topology->first_vertex;
  point_data_type* point = Get_point_data(vertex->point->id);
  point->silhouette = hidden_silhouette;
  face_data_type* face = Get_face_data(vertex->first_face_ref->face->id);
  vertex_data_type* data = Get_vertex_data(vertex->id);
  face->normal = {0, 0, 1};
  data->normal = {0, 0, 1};
  // The direction from the eye to the point is (0, 0, 5), along the face's normal, so the face is
  // seen from behind. The vertex normal (0, 0, 1) must therefore be shaded as (0, 0, -1).
  eye_point = point->position - vector_type{0, 0, 5};  // the face looks away from the eye
  Shade_b_rep_face_vertex(vertex, point, face);
  EXPECT_EQ(data->color, (color_type{0, 0, -1}));
}

}  // namespace
