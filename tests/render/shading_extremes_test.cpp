// The surface shaders and the lights on the edges of what an applet can hand them: mesh faces that name no
// usable edge, and extreme light values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modeller/b_rep.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_registry.h"
#include "modeller/polymeshes.h"
#include "render/display_windows.h"
#include "render/hidden_line_hiders.h"
#include "render/lights.h"
#include "render/render_state.h"
#include "render/surface_data.h"
#include "render/surface_shaders.h"
#include "surface_fixture.h"

namespace {

using ztest::Recorded;

using shader_function = void (*)(surface_type*, outline_kind_type, trans_stack_type*, bool);

class ShadingExtremes : public surfacetest::SurfaceTest {};

// A square mesh whose first face is empty (a faces list that starts with its closing 0) and whose third
// names only an edge from a vertex to itself: neither has a directed edge.
mesh_type* Square_with_empty_faces() {
  mesh_type* mesh = New_mesh();
  const vector_type corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  for (const vector_type& p : corners) Add_mesh_vertex(mesh, p, {0, 0, 1}, p, p);
  for (int k = 0; k < 4; ++k) Add_mesh_edge(mesh, k + 1, (k + 1) % 4 + 1);
  Add_mesh_edge(mesh, 2, 2);
  Add_mesh_face(mesh, true);
  Add_mesh_face(mesh, true);
  for (int k = 1; k <= 4; ++k) Add_mesh_edge_index(mesh, k);
  Add_mesh_face(mesh, true);
  Add_mesh_edge_index(mesh, 5);
  return mesh;
}

TEST_F(ShadingExtremes, MeshFacesWithoutEdgesAreSkippedByEveryShaderAndHider) {
  struct shader_case {
    const char* name;
    shader_function shade;
  } const shaders[] = {{"flat", Flat_shade_surface},        {"gouraud", Gouraud_shade_surface},
                       {"phong", Phong_shade_surface},       {"flat hider", Flat_hide_surface},
                       {"gouraud hider", Gouraud_hide_surface}, {"phong hider", Phong_hide_surface}};
  for (bool smooth : {false, true}) {
    for (bool closed : {false, true}) {
      for (const shader_case& s : shaders) {
        for (bool clip : {false, true}) {
          mesh_type* mesh = Square_with_empty_faces();
          surface_type* surface = Mesh_b_rep(mesh, smooth, false, closed, true);
          ASSERT_EQ(surface->topology->face_count, 3);
          Recorded() = {};
          Clear_z_buffer();
          Place(surfacetest::Ahead(4, 1));
          s.shade(surface, bold_outline, stack_, clip);
          Update_window();
          EXPECT_GT(Pixels(), 100) << s.name << " smooth " << smooth << " closed " << closed << " clip " << clip;
          Free_surface(&surface);
          Free_mesh_topology_link(mesh);
          Free_mesh(&mesh);
        }
      }
    }
  }
}

class ExtremeLights : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_lighting();
    min_ray_weight = 0.01f;
    min_ray_weight_squared = min_ray_weight * min_ray_weight;
  }
  void TearDown() override { Init_lighting(); }
};

// A spot whose cone is too narrow for a float cosine to tell from 1 lights nothing, also at points on its
// axis whose computed cosine rounds above 1.
TEST_F(ExtremeLights, ANarrowSpotLightsNothingOnItsAxis) {
  for (float angle : {0.0f, 0.01f}) {
    for (int i = 1; i < 40; i++) {
      vector_type direction{float(i) * 0.37f, 10.4f, -6.39f};
      Init_lighting();
      Make_spot_light(zero_vector, direction, 1, angle, {1, 0, 0}, false);
      vector_type point = direction * 1.7f;
      color_type got = Get_light_intensity(light_list, &point);
      EXPECT_EQ(got.red, 0.0f) << "angle " << angle << " direction x " << direction.x;
      EXPECT_EQ(got.green, 0.0f) << "angle " << angle << " direction x " << direction.x;
    }
  }
}

// A light so bright that its squared brightness overflows stays dark in the channels its colour lacks.
TEST_F(ExtremeLights, AHugeBrightnessKeepsTheBlackChannelsBlack) {
  const vector_type at{0, 0, 2};
  for (float brightness : {3e19f, std::numeric_limits<float>::infinity()}) {
    Make_point_light(zero_vector, brightness, {1, 0, 0}, false);
    Make_spot_light(zero_vector, {0, 0, 1}, brightness, 90, {1, 0, 0}, false);
    Make_distant_light(zero_vector, {0, 0, 1}, brightness, {0, 1, 0}, false);
    for (light_type* light = light_list; light; light = light->next) {
      color_type got = Get_light_intensity(light, &at);
      bool red = light->kind != distant_light_kind;
      EXPECT_EQ(red ? got.green : got.red, 0.0f) << "kind " << light->kind << " brightness " << brightness;
      EXPECT_EQ(got.blue, 0.0f) << "kind " << light->kind << " brightness " << brightness;
      EXPECT_GT(red ? got.red : got.green, 1e19f) << "kind " << light->kind << " brightness " << brightness;
    }
    Free_lights();
  }
}

// A distant light given a direction too long to square still shines along it.
TEST_F(ExtremeLights, AHugeDistantDirectionStillLights) {
  Make_distant_light(zero_vector, {0, 0, 1e20f}, 1, {1, 1, 1}, false);
  vector_type at{5, 5, 5};
  EXPECT_EQ(Get_light_direction(light_list, &at), (vector_type{0, 0, 1}));
}

// Vectors too long to square still come out of unit length, pointing their own way.
TEST(ExtremeVectors, NormalizeShortensHugeVectorsFirst) {
  struct normalize_case {
    vector_type v, unit;
  } const cases[] = {{{3e20f, 0, 4e20f}, {0.6f, 0, 0.8f}},
                     {{0, -1e38f, 0}, {0, -1, 0}},
                     {{3e38f, 3e38f, 0}, {0.70710678f, 0.70710678f, 0}},
                     {{3, 0, 4}, {0.6f, 0, 0.8f}},
                     {{0, 0, 0}, {0, 0, 1}}};
  for (const normalize_case& c : cases) {
    vector_type got = Normalize(c.v);
    EXPECT_NEAR(got.x, c.unit.x, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
    EXPECT_NEAR(got.y, c.unit.y, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
    EXPECT_NEAR(got.z, c.unit.z, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
  }
}

}  // namespace
