// The software surface renderers' test fixture.
#include "surface_fixture.h"

#include <cmath>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/clipping.h"
#include "modeller/mesh_settings.h"
#include "raytrace/shader_state.h"
#include "raytrace/unit_lists.h"
#include "render/camera.h"
#include "render/graphics_pipeline.h"
#include "render/lights.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shading_coords.h"

namespace surfacetest {

namespace {

// Ignores position, view and lights, so a pixel's colour tells which normal was shaded there.
color_type Test_color(const vector_type*, const vector_type* normal, const vector_type*, const object_attributes_type*,
                      const hierarchical_object_type*) {
  return Normal_color(*normal);
}

// The vector must not be zero, since its length is divided by.
vector_type Unit(vector_type v) { return v * (1.0f / Vector_length(v)); }

}  // namespace

// Maps each component from -1..1 to 0..1, so the normal (0, 0, 1) gives (0.5, 0.5, 1).
color_type Normal_color(vector_type n) { return {(n.x + 1) / 2, (n.y + 1) / 2, (n.z + 1) / 2}; }

// The rows of the rotation are rx, ry and rz, so the direction (-1, -1, -1) turns into +y. The
// corner (1, 1, 1) then lies straight ahead, nearest the eye, at y = depth - sqrt(3).
trans_type Corner_on(float depth) {
  vector_type ry = Unit({-1, -1, -1});
  vector_type rx = Unit({1, -1, 0});
  vector_type rz = Cross_product(rx, ry);
  return {{0, depth, 0}, {rx.x, ry.x, rz.x}, {rx.y, ry.y, rz.y}, {rx.z, ry.z, rz.z}};
}

// Turns the surface's z axis into -y, so a face with normal z looks back at the eye.
trans_type Ahead(float depth, float size) {
  return {{0, depth, 0}, {size, 0, 0}, {0, 0, size}, {0, -size, 0}};
}

// Rounds to thousandths, so colours that differ by float noise usually share a key and can be
// ordered in a set.
std::tuple<int, int, int> Key(color_type c) {
  return {int(std::lround(c.red * 1000)), int(std::lround(c.green * 1000)), int(std::lround(c.blue * 1000))};
}

void SurfaceTest::SetUp() {
  ZTest::SetUp();
  Init_object_units();
  Init_state_vars();
  Init_lighting();
  Init_coords();
  Init_shading();
  Init_clip_planes();
  Set_facets(8);
  Open(64, 64);
  Set_viewing(60);
  attributes = null_attributes;
  g_pipeline.SetupPipeline(&attributes);
  // Assigned after SetupPipeline so that the setup cannot replace it.
  g_pipeline.color = Test_color;
  // With an identity camera and the eye at zero, the placement given to Place is already in eye
  // space.
  world_to_eye = eye_to_world = unit_trans;
  eye_point = zero_vector;
  coord_stack_ptr = New_coord_stack();
  shader_stack_height = 0;
  stack_ = New_trans_stack();
  Set_trans_mode(postmultiply_trans);
  Push_trans_stack(stack_);
}

void SurfaceTest::TearDown() {
  Free_trans_stack(&stack_);
  Free_coord_stack(&coord_stack_ptr);
  // SetUp switched this global mode to postmultiply.
  Set_trans_mode(premultiply_trans);
  Init_clip_planes();
  Free_faceted_b_reps();
  ZTest::TearDown();
}

// Overwrites the top level and does not compose with it, so repeated calls do not add up.
void SurfaceTest::Place(const trans_type& t) { stack_->levels[stack_->height] = t; }

std::set<std::tuple<int, int, int>> SurfaceTest::Colors() const {
  std::set<std::tuple<int, int, int>> colors;
  for (const auto& [pixel, color] : ztest::Recorded().canvas) colors.insert(Key(color));
  return colors;
}

// Compares rounded keys, so it agrees with Colors on which pixels have the same colour.
int SurfaceTest::Pixels_of(color_type c) const {
  int count = 0;
  for (const auto& [pixel, color] : ztest::Recorded().canvas) count += Key(color) == Key(c);
  return count;
}

}  // namespace surfacetest
