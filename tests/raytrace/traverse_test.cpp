// The hierarchical ray search: entry into a complex object's cube, planes outside it, the octree walk's stop
// rule, secondary rays, deep nesting, mailboxes across frames, and the octree walk against testing every
// object on seeded random scenes.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "instances.h"
#include "ray_decls.h"
#include "raytrace/illumination.h"
#include "program/stmts.h"
#include "raytrace/last_hit.h"
#include "raytrace/shader_state.h"
#include "raytrace/shadow_buffers.h"
#include "render/display_colors.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "scene_frames.h"

namespace {

using Traversal = RayFrames;

vector_type Unit(vector_type v) {
  NormalizeInPlace(&v);
  return v;
}

float Trace_ray(vector_type from, vector_type direction, hierarchical_object_type* hit) {
  Init_hierarchical_obj(hit);
  return Primary_ray_intersection(To_ray(&from, &direction), 1e-6f, 1e38f, hit);
}

// Closes the open declaration and places it as the scene.
ray_object_decl_type* End_as_scene() {
  ray_object_decl_type* decl = current_raytracing_decl_ptr;
  End_ray_object_decl();
  Ray_place(decl, unit_trans);
  return decl;
}

TEST_F(Traversal, AnOriginInsideACubeIsItsEntry) {
  New_ray_object_decl();
  for (int i = 0; i < 8; i++) Ray_prim(sphere_object, Ray_frame({-0.8f + 0.2f * i, 0.5f, 0}, 0.05f));
  ray_object_inst_type* target = Ray_prim(sphere_object, Ray_frame({0.5f, 0.5f, 0.5f}, 0.1f));
  ray_object_decl_type* decl = End_as_scene();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  ASSERT_NE(decl->voxels, nullptr);
  hierarchical_object_type hit;
  EXPECT_NEAR(Trace_ray({0.5f, 0.5f, 0.1f}, {0, 0, 1}, &hit), 0.3f, 1e-5f);
  EXPECT_EQ(hit.primitive, target);
  EXPECT_EQ(hit.depth, 1);
  EXPECT_EQ(hit.path[0], raytracing_scene_ptr);
}

// A plane member is found by rays that miss the declaration's cube and by rays through the cube that miss
// its other members, whether the members are listed or walked through an octree; also by a ray that crosses
// the cube only through leaves above the plane and meets it beyond the cube.
TEST_F(Traversal, ARayMissingACubeStillHitsItsPlane) {
  struct ray_case {
    float height;  // of the plane
    vector_type from, direction;
    float distance;
  };
  const vector_type slant = Unit({1, 0, -0.1f});
  const ray_case cases[] = {
      {0, {50, 50, 3}, {0, 0, -1}, 3},
      {0, {0.9f, 0.9f, 3}, {0, 0, -1}, 3},
      {-0.4f, {-3, 0.5f, 0.5f}, slant, 9 / slant.x},
  };
  for (const ray_case& c : cases) {
    for (const bool octree : {false, true}) {
      Init_precalc();
      min_object_complexity = octree ? 0 : 5;
      New_ray_object_decl();
      Ray_prim(sphere_object, Ray_frame({0, 0, 0}, 0.5f));
      ray_object_inst_type* plane = Ray_prim(plane_object, Ray_frame({0, 0, c.height}, 1));
      ray_object_decl_type* decl = End_as_scene();
      Make_voxel_space(raytracing_decls_ptr, &unit_trans);
      ASSERT_EQ(decl->voxels != nullptr, octree);
      hierarchical_object_type hit;
      EXPECT_NEAR(Trace_ray(c.from, c.direction, &hit), c.distance, 1e-4f) << "octree " << octree << ", x " << c.from.x;
      EXPECT_EQ(hit.primitive, plane) << "octree " << octree << ", x " << c.from.x;
    }
  }
}

TEST_F(Traversal, AHitBeyondItsLeafLosesToANearerOneInALaterLeaf) {
  min_object_complexity = 0;
  New_ray_object_decl();
  // The big sphere reaches into the ray's first leaf (x < 0) but is met only past x = 0; the small sphere
  // in the next leaf is nearer.
  ray_object_inst_type* big = Ray_prim(sphere_object, Ray_frame({0.6f, 0.5f, 0.5f}, 0.7f));
  ray_object_inst_type* small = Ray_prim(sphere_object, Ray_frame({0.03f, 0.5f, 0.95f}, 0.02f));
  ray_object_decl_type* decl = End_as_scene();
  Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  ASSERT_NE(decl->voxels, nullptr);
  hierarchical_object_type hit;
  const float t = Trace_ray({-0.95f, 0.5f, 0.95f}, {1, 0, 0}, &hit);
  EXPECT_EQ(hit.primitive, small) << (hit.primitive == big ? "the big sphere won" : "missed");
  EXPECT_NEAR(t, 0.96f, 1e-4f);
}

TEST_F(Traversal, ASecondaryRayLeavingASphereFindsItsFarSide) {
  New_ray_object_decl();
  ray_object_inst_type* ball = Ray_prim(sphere_object, Ray_frame({0, 0, 0}, 0.5f));
  End_as_scene();
  hierarchical_object_type hit;
  EXPECT_NEAR(Trace_ray({0, -5, 0}, {0, 1, 0}, &hit), 4.5f, 1e-5f);
  const hierarchical_object_type origin = hit;
  const vector_type at{0, -0.5f, 0}, onward{0, 1, 0};
  hierarchical_object_type far;
  Init_hierarchical_obj(&far);
  EXPECT_NEAR(Secondary_ray_intersection(To_ray(&at, &onward), 1e-6f, 1e38f, &far, &origin), 1.0f, 1e-5f);
  EXPECT_EQ(far.primitive, ball);
}

TEST_F(Traversal, NestingDeeperThanThePathIsTracedAndNotRecorded) {
  New_ray_object_decl();
  ray_object_inst_type* ball = Ray_prim(sphere_object, Ray_frame({0, 0, 0}, 0.5f));
  ray_object_decl_type* inner = current_raytracing_decl_ptr;
  End_ray_object_decl();
  for (int level = 0; level < 33; level++) {
    New_ray_object_decl();
    Ray_place(inner, unit_trans);
    inner = current_raytracing_decl_ptr;
    End_ray_object_decl();
  }
  Ray_place(inner, unit_trans);  // 34 complex levels around the ball
  hierarchical_object_type hit;
  EXPECT_NEAR(Trace_ray({0, -5, 0}, {0, 1, 0}, &hit), 4.5f, 1e-5f);
  EXPECT_EQ(hit.primitive, ball);
  EXPECT_EQ(hit.depth, kHierarchyDepth);
  EXPECT_EQ(hit.path[0], raytracing_scene_ptr);
}

// A ball at (0.5, 0, 0) inside levels of nesting whose two innermost placements each turn a quarter round the
// z axis, the innermost also colouring it red: seen in the world it lies at (-0.5, 0, 0), red. Its frames, its
// normals and its attributes come out whole however deep it lies: below the path's slots, and below as many
// levels as a frame stack holds.
TEST_F(Traversal, AHitNestedDeeperThanThePathHasItsWholeFrameAndAttributes) {
  const trans_type quarter_turn{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  object_attributes_type red = null_attributes;
  Set_color_attributes(&red, red_color);
  for (int levels : {3, 33, 34, 70}) {
    Init_precalc();
    New_ray_object_decl();
    Ray_prim(sphere_object, Ray_frame({0.5f, 0, 0}, 0.2f));
    ray_object_decl_type* inner = current_raytracing_decl_ptr;
    End_ray_object_decl();
    for (int level = 1; level < levels; level++) {
      New_ray_object_decl();
      coord_axes_type placing;
      Trans_to_axes(&placing, level <= 2 ? &quarter_turn : &unit_trans);
      Inst_ray_object(inner, placing, level == 1 ? &red : nullptr, unit_axes);
      inner = current_raytracing_decl_ptr;
      End_ray_object_decl();
    }
    Ray_place(inner, unit_trans);
    hierarchical_object_type hit;
    const float t = Trace_ray({-0.5f, -5, 0}, {0, 1, 0}, &hit);
    ASSERT_NEAR(t, 4.8f, 1e-5f) << levels << " levels";
    EXPECT_EQ(hit.depth, std::min(levels, kHierarchyDepth));
    coord_stack_type *frames, *normals;
    int shader_depth;
    const coord_axes_type *shader_axes, *shader_normal_axes;
    Create_coord_stack(hit, &frames, &normals, &shader_depth, &shader_axes, &shader_normal_axes);
    vector_type centre = zero_vector, normal = closest_local_ray.origin + closest_local_ray.direction * t;
    for (int i = frames->height; i >= 1; i--) {
      Transform_point_from_axes(&centre, &frames->levels[i]);
      Transform_vector_from_axes(&normal, &normals->levels[i]);
    }
    NormalizeInPlace(&normal);
    EXPECT_LT(Vector_length(centre - vector_type{-0.5f, 0, 0}), 1e-5f) << levels << " levels";
    EXPECT_LT(Vector_length(normal - vector_type{0, -1, 0}), 1e-5f) << levels << " levels";
    ray_object_inst_type* placed;
    Transform_hierarchical_object(hit, &placed);
    EXPECT_LT(Vector_length(placed->object_axes.trans.origin - vector_type{-0.5f, 0, 0}), 1e-5f) << levels;
    EXPECT_EQ(Converted_attributes(hit).color, red_color) << levels << " levels";
  }
}

// A sphere's search answers as its exact test does for rays grazing its rim from inside and outside, near and
// far, in uniform, stretched, turned and skewed frames: the quick rejection of rays that pass far from it
// never drops a hit.
TEST_F(Traversal, ASphereGrazedAtItsRimAnswersAsItsExactTest) {
  struct Case {
    const char* name;
    trans_type frame;
  };
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const Case cases[] = {
      {"uniform", Ray_frame({0.3f, -0.2f, 0.1f}, 0.35f)},
      {"large and far off", Ray_frame({400, -900, 250}, 80)},
      {"stretched", {{1, 2, 3}, {2, 0, 0}, {0, 0.25f, 0}, {0, 0, 1}}},
      {"stretched and turned", {{-1, 0, 2}, {2 * c, 2 * s, 0}, {-0.25f * s, 0.25f * c, 0}, {0, 0, 1}}},
      {"skewed", {{0, 0, 0}, {1, 0, 0}, {0.9f, 0.3f, 0}, {0.2f, 0.1f, 0.05f}}},
  };
  // Local rays along y through a point near the rim, just inside (0.999) and just outside (1.001).
  const vector_type rims[] = {{1, 0, 0}, {0, 0, 1}, {-0.6f, 0, 0.8f}};
  for (const Case& k : cases) {
    ray_object_inst_type ball = Instance(sphere_object, 0.5f, k.frame);
    int hits = 0;
    for (const vector_type& rim : rims)
      for (float reach : {0.999f, 1.001f})
        for (float distance : {3.0f, 300.0f}) {
          vector_type origin = rim * reach - vector_type{0, distance, 0}, direction{0, 1, 0};
          Transform_point_from_axes(&origin, &ball.object_axes);
          Transform_vector_from_axes(&direction, &ball.object_axes);
          const ray_type ray = To_ray(&origin, &direction);
          Begin_primary_search();
          const float exact = Closest_intersection(ray, 1e-6f, 1e38f, &ball);
          hierarchical_object_type hit;
          Init_hierarchical_obj(&hit);
          hit.primitive = &ball;
          Begin_primary_search();
          EXPECT_EQ(Object_intersection(ray, 1e-6f, 1e38f, &hit), exact)
              << k.name << ", reach " << reach << ", distance " << distance;
          hits += exact < 1e38f;
        }
    EXPECT_GE(hits, 3) << k.name << ": the rays just inside the rim hit";
  }
}

// A hit shaded inside another's shading, as a shadow ray's blocker is, converts into a record of its own: the
// outer hit's merged attributes stay as they were, and once the state is restored its conversions take the
// outer record again.
TEST_F(Traversal, ANestedHitsConversionKeepsTheOuterHitsRecord) {
  New_ray_object_decl();
  ray_object_inst_type* lit = Ray_prim(sphere_object, Ray_frame({-0.5f, 0, 0}, 0.2f));
  ray_object_inst_type* blocker = Ray_prim(sphere_object, Ray_frame({0.5f, 0, 0}, 0.2f));
  Set_color_attributes(&blocker->attributes, {1, 0, 0});
  End_as_scene();
  Set_color_attributes(&raytracing_scene_ptr->attributes, {1, 1, 1});  // inherited by lit only
  const auto hit_on = [](ray_object_inst_type* primitive) {
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    hit.primitive = primitive;
    hit.path[hit.depth++] = raytracing_scene_ptr;
    return hit;
  };
  Init_shading();
  ray_object_inst_type* outer = nullptr;
  Convert_hierarchical_object(hit_on(lit), &outer);
  EXPECT_EQ(outer, global_object_ptr);
  Save_shader_state();
  ray_object_inst_type* inner = nullptr;
  Convert_hierarchical_object(hit_on(blocker), &inner);
  EXPECT_NE(inner, outer);
  EXPECT_EQ(inner->attributes.color, (color_type{1, 0, 0}));
  EXPECT_EQ(outer->attributes.color, (color_type{1, 1, 1})) << "the blocker's conversion overwrote the lit hit's";
  Restore_shader_state();
  Convert_hierarchical_object(hit_on(blocker), &inner);
  EXPECT_EQ(inner, outer);
  EXPECT_EQ(inner->attributes.color, (color_type{1, 0, 0}));
}

// A scan keeps the frames and attributes of the path shaded last: a hit on one primitive through another path
// (the same declaration placed twice, in its own colour and place) has them made anew, and nothing is kept in a
// scene with shaders or after the scan, when the copy may change.
TEST_F(Traversal, AScanKeepsAPathsFramesAndAttributesForThatPathAlone) {
  New_ray_object_decl();
  ray_object_inst_type* ball = Ray_prim(sphere_object, Ray_frame({0, 0, 0}, 0.2f));
  ray_object_decl_type* inner = current_raytracing_decl_ptr;
  End_ray_object_decl();
  New_ray_object_decl();
  const color_type colors[2] = {{1, 0, 0}, {0, 1, 0}};
  const vector_type places[2] = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
  for (int n = 0; n < 2; n++) {
    object_attributes_type attributes = null_attributes;
    Set_color_attributes(&attributes, colors[n]);
    coord_axes_type axes;
    const trans_type frame = Ray_frame(places[n], 1);
    Trans_to_axes(&axes, &frame);
    Inst_ray_object(inner, axes, &attributes, unit_axes);
  }
  End_as_scene();
  ray_object_inst_type* const placed[2] = {raytracing_scene_ptr->decl->first, raytracing_scene_ptr->decl->first->next};
  const auto hit_on = [&](int n) {
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    hit.primitive = ball;
    hit.path[hit.depth++] = raytracing_scene_ptr;
    hit.path[hit.depth++] = placed[n];
    return hit;
  };
  const auto check = [&](int n, const char* when) {
    coord_stack_type *frames, *normals;
    int shader_depth;
    const coord_axes_type *shader_axes, *shader_normal_axes;
    Create_coord_stack(hit_on(n), &frames, &normals, &shader_depth, &shader_axes, &shader_normal_axes);
    vector_type centre = zero_vector;
    for (int i = frames->height; i >= 1; i--) Transform_point_from_axes(&centre, &frames->levels[i]);
    EXPECT_EQ(centre, places[n]) << when << ", path " << n;
    EXPECT_EQ(Converted_attributes(hit_on(n)).color, colors[n]) << when << ", path " << n;
  };
  for (bool shaded : {false, true}) {
    ray_scene_shaded = shaded;
    const Scan_path_keeping keeping;
    for (int n : {0, 1, 1, 0}) check(n, shaded ? "shaded scan" : "scan");
    Set_color_attributes(&placed[0]->attributes, colors[1]);
    EXPECT_EQ(Converted_attributes(hit_on(0)).color, shaded ? colors[1] : colors[0]) << "kept while scanning";
    Set_color_attributes(&placed[0]->attributes, colors[0]);
  }
  ray_scene_shaded = false;
  {
    const Scan_path_keeping keeping;
    check(0, "scan");
  }
  Set_color_attributes(&placed[0]->attributes, colors[1]);
  EXPECT_EQ(Converted_attributes(hit_on(0)).color, colors[1]) << "kept after the scan";
}

// The shader a hit's conversion would carry, found without converting and by merging the attributes alone: every
// way of leaving a shader on a primitive and two enclosing objects (none, one, another, set to none, set and then
// reset), against the record Convert_hierarchical_object makes, with the rules spelt out for the cases that
// decide them.
TEST_F(Traversal, AConvertedShaderIsTheConversionsShader) {
  enum state_type { kNone, kFirst, kSecond, kSetNone, kReset };
  stmt_type first{}, second{};
  const auto apply = [&](ray_object_inst_type* object, state_type state) {
    object->attributes = object_attributes_type{};
    if (state == kNone) return;
    if (state == kSetNone) {
      object->attributes.is_set[shader_attribute] = true;
      return;
    }
    Set_shader_attributes(&object->attributes, state == kSecond ? &second : &first);
    if (state == kReset) Reset_object_attributes(&object->attributes, shader_attribute);
  };
  ray_object_inst_type primitive{}, inner{}, outer{};
  hierarchical_object_type hit;
  Init_hierarchical_obj(&hit);
  hit.primitive = &primitive;
  hit.path[hit.depth++] = &outer;
  hit.path[hit.depth++] = &inner;
  Init_walk_voxels();
  Init_shading();
  struct {
    state_type primitive, inner, outer;
    stmt_type* shader;
  } rules[] = {
      {kNone, kNone, kNone, nullptr},      {kFirst, kSecond, kSecond, &first},  {kNone, kSecond, kFirst, &second},
      {kNone, kNone, kSecond, &second},    {kSetNone, kFirst, kFirst, nullptr}, {kNone, kSetNone, kFirst, &first},
      {kReset, kNone, kNone, &first},      {kReset, kSecond, kNone, &second},
  };
  for (const auto& rule : rules) {
    apply(&primitive, rule.primitive);
    apply(&inner, rule.inner);
    apply(&outer, rule.outer);
    EXPECT_EQ(Converted_shader(hit), rule.shader) << rule.primitive << rule.inner << rule.outer;
  }
  for (int code = 0; code < 125; code++) {
    apply(&primitive, state_type(code % 5));
    apply(&inner, state_type(code / 5 % 5));
    apply(&outer, state_type(code / 25));
    ray_object_inst_type* converted = nullptr;
    Convert_hierarchical_object(hit, &converted);
    EXPECT_EQ(Converted_shader(hit), converted->attributes.shader) << "states " << code;
    EXPECT_EQ(Converted_attributes(hit).shader, converted->attributes.shader) << "states " << code;
  }
}

// A shadow ray stopped by a surface without a shader answers black, and once the light's state is restored the
// sample's primitive coordinates are those of the blocker, whose frames the ray installed; a ray that gets
// through answers the light's intensity and leaves the sample's own frames.
TEST_F(Traversal, AShadowRaysBlockerLeavesItsFramesInstalled) {
  New_ray_object_decl();
  Ray_prim(sphere_object, Ray_frame({0, 0, 2}, 0.5f));
  End_as_scene();
  Init_coords();
  Init_shading();
  Init_lighting();
  Make_distant_light(zero_vector, z_vector, 1.0f, white_color, true);
  struct {
    vector_type point;
    bool blocked;
    vector_type primitive_location;  // after the shadow test
  } cases[] = {{{0, 0, 0}, true, {0, 0, -4}}, {{3, 0, 0}, false, {3, 0, 0}}};
  for (const auto& c : cases) {
    vector_type normal = z_vector, direction = neg_z_vector;
    Set_coord_stack_data(nullptr, nullptr, 0);
    Set_ray_object(nullptr);
    Inval_coords();
    Set_location(&c.point, world_coords);
    Set_normal(&normal, world_coords);
    Set_direction(&direction, world_coords);
    Set_distance(1.0f);
    light_list->shadow_intensity_valid = false;
    const color_type light = Get_shadow_light_intensity(light_list, c.point);
    EXPECT_EQ(light, c.blocked ? black_color : Get_light_intensity(light_list, &c.point)) << c.blocked;
    EXPECT_EQ(Shader_states_saved(), 0);
    const vector_type p = Get_location(primitive_coords);
    EXPECT_NEAR(p.x, c.primitive_location.x, 1e-5f) << c.blocked;
    EXPECT_NEAR(p.z, c.primitive_location.z, 1e-5f) << c.blocked;
  }
  Free_lights();
}

// An object inside a kept complex object, hidden by an occluder in frame 1, shows in frame 2 once the
// occluder has moved, with the camera still.
TEST_F(Traversal, MailboxesServeOneSearchOnly) {
  object_decl_type* ball = Object({Init_sphere({0, 0, 0}, 1, 0, 360, -90, 90)});
  object_decl_type* group = Object({}, {{ball, unit_trans}});
  object_decl_type* wall = Object({Init_block({-2, -3, -2}, {4, 0, 0}, {0, 0.5f, 0}, {0, 0, 4})});
  for (bool mailboxes : {true, false}) {
    g_use_mailboxes = mailboxes;
    Frame({{group, unit_trans}, {wall, unit_trans}});
    hierarchical_object_type hit;
    EXPECT_NEAR(Trace_ray({0, -5, 0}, {0, 1, 0}, &hit), 2.0f, 1e-5f);
    Frame({{group, unit_trans}, {wall, Moved({20, 0, 0})}});
    EXPECT_NEAR(Trace_ray({0, -5, 0}, {0, 1, 0}, &hit), 4.0f, 1e-5f) << "mailboxes " << mailboxes;
    EXPECT_EQ(hit.primitive->kind, sphere_object);
  }
}

// Seeded random scenes of every exact kind in non-uniform frames, nested objects, clipping planes and planes.
class Equivalence {
 public:
  explicit Equivalence(unsigned seed) : random_(seed) {}

  // wrapped: the scene's declaration is placed in one more, so that its plane lies a level down.
  void Build(bool wrapped = false) {
    ray_object_decl_type* inner = Declaration(12, nullptr, false);
    ray_object_decl_type* middle = Declaration(20, inner, true);
    New_ray_object_decl();
    Fill(40, middle, false);
    Ray_prim(plane_object, Frame_at({0, 0, -0.97f}, 1.0f));
    ray_object_decl_type* scene = current_raytracing_decl_ptr;
    End_ray_object_decl();
    if (wrapped) {
      New_ray_object_decl();
      Ray_place(scene, unit_trans);
      scene = current_raytracing_decl_ptr;
      End_ray_object_decl();
    }
    Ray_place(scene, unit_trans);
    Make_voxel_space(raytracing_decls_ptr, &unit_trans);
  }

  // Rays from outside and inside, along the centre planes, and through voxel corners and edges.
  std::vector<ray_type> Rays(int count) {
    std::vector<ray_type> rays;
    std::uniform_int_distribution<int> grid(-8, 8);
    for (int i = 0; i < count; i++) {
      vector_type at{Coord(), Coord(), Coord()};
      if (i % 4 == 1) at = {grid(random_) / 8.0f, grid(random_) / 8.0f, grid(random_) / 8.0f};  // corners
      if (i % 4 == 2) at = {grid(random_) / 8.0f, grid(random_) / 8.0f, Coord()};                  // edges
      vector_type from{Coord() * 3, Coord() * 3, Coord() * 3};
      if (i % 5 == 0) from.y = at.y = 0;  // along a centre plane
      if (i % 7 == 0) from = {0, -3, 0};
      const vector_type direction = Unit(at - from);
      rays.push_back(To_ray(&from, &direction));
    }
    return rays;
  }

 private:
  float Coord() { return std::uniform_real_distribution<float>(-0.95f, 0.95f)(random_); }

  trans_type Frame_at(vector_type at, float size) {
    std::uniform_real_distribution<float> skew(-0.5f, 0.5f), stretch(0.3f, 1.0f);
    return {at,
            {size * stretch(random_), size * skew(random_), size * skew(random_)},
            {size * skew(random_), size * stretch(random_), size * skew(random_)},
            {size * skew(random_), size * skew(random_), size * stretch(random_)}};
  }

  void Fill(int count, ray_object_decl_type* nested, bool clipped) {
    static const object_kind_type kinds[] = {sphere_object, cylinder_object, cone_object, paraboloid_object,
                                             hyperboloid1_object, hyperboloid2_object, disk_object, ring_object,
                                             triangle_object, parallelogram_object, torus_object, block_object};
    std::uniform_int_distribution<int> kind(0, 11);
    std::uniform_real_distribution<float> size(0.05f, 0.3f);
    for (int i = 0; i < count; i++) {
      const vector_type at{Coord(), Coord(), Coord()};
      const float s = size(random_);
      Ray_prim(kinds[kind(random_)], Frame_at(at * (1 - s), s * 0.5f));
    }
    if (nested) {
      for (int i = 0; i < 3; i++) Ray_place(nested, Frame_at({Coord() * 0.5f, Coord() * 0.5f, Coord() * 0.5f}, 0.4f));
    }
    if (clipped) {
      trans_type cut = unit_trans;
      cut.origin = {0.1f, 0, 0};
      cut.z_axis = Unit({1, 0.3f, 0.2f});
      Ray_prim(clipping_plane, cut);
    }
  }

  ray_object_decl_type* Declaration(int count, ray_object_decl_type* nested, bool clipped) {
    ray_object_decl_type* decl = New_ray_object_decl();
    Fill(count, nested, clipped);
    End_ray_object_decl();
    return decl;
  }

  std::mt19937 random_;
};

void Detach_octrees(std::vector<voxel_type*>* kept) {
  for (ray_object_decl_type* decl = raytracing_decls_ptr; decl; decl = decl->next) {
    kept->push_back(decl->voxels);
    decl->voxels = nullptr;
  }
}

void Attach_octrees(const std::vector<voxel_type*>& kept) {
  size_t i = 0;
  for (ray_object_decl_type* decl = raytracing_decls_ptr; decl; decl = decl->next) decl->voxels = kept[i++];
}

TEST_F(Traversal, TheOctreeWalkFindsWhatTestingEveryObjectFinds) {
  min_object_complexity = 0;
  for (unsigned seed = 1; seed <= 6; seed++) {
    Init_precalc();
    Equivalence scene(seed);
    scene.Build();
    int octrees = 0;
    for (ray_object_decl_type* decl = raytracing_decls_ptr; decl; decl = decl->next) octrees += decl->voxels != nullptr;
    ASSERT_EQ(octrees, 3);
    int hits = 0;
    for (const ray_type& ray : scene.Rays(1500)) {
      hierarchical_object_type walked, listed;
      Init_hierarchical_obj(&walked);
      const float t_walked = Primary_ray_intersection(ray, 1e-6f, 1e38f, &walked);
      std::vector<voxel_type*> kept;
      Detach_octrees(&kept);
      Init_hierarchical_obj(&listed);
      const float t_listed = Primary_ray_intersection(ray, 1e-6f, 1e38f, &listed);
      Attach_octrees(kept);
      if (t_listed == 1e38f) {
        EXPECT_EQ(t_walked, 1e38f);
        continue;
      }
      hits++;
      ASSERT_NEAR(t_walked, t_listed, 1e-5f * t_listed) << "seed " << seed;
      ASSERT_TRUE(Same_hierarchical_object(walked, listed)) << "seed " << seed;
    }
    EXPECT_GT(hits, 300) << "seed " << seed;
  }
}

// A shadow search, which ends at its first blocker, is blocked exactly when the nearest search finds a hit in
// the same span, from a surface point and from none, over octrees, nesting and a clipping plane, with the
// last ray's blocker tested first.
TEST_F(Traversal, AShadowSearchIsBlockedExactlyWhenTheNearestSearchHits) {
  min_object_complexity = 0;
  for (unsigned seed = 1; seed <= 3; seed++) {
    Init_precalc();
    Equivalence scene(seed);
    scene.Build();
    last_blocker_type last;
    int blocked = 0, open = 0;
    for (const ray_type& ray : scene.Rays(1000)) {
      hierarchical_object_type first;
      Init_hierarchical_obj(&first);
      const float t_first = Primary_ray_intersection(ray, 1e-6f, 1e38f, &first);
      if (t_first == 1e38f) continue;
      // From the first hit onward, to the light beyond everything and to a light just past the next hit.
      const ray_type leaving{ray.origin + ray.direction * t_first, ray.direction};
      hierarchical_object_type next;
      Init_hierarchical_obj(&next);
      const float t_next = Secondary_ray_intersection(leaving, 1e-6f, 1e38f, &next, &first);
      for (float tmax : {1e30f, t_next == 1e38f ? 1.0f : t_next * 0.999f, t_next == 1e38f ? 2.0f : t_next * 1.001f}) {
        hierarchical_object_type nearest;
        Init_hierarchical_obj(&nearest);
        const bool hits = Secondary_ray_intersection(leaving, 1e-6f, tmax, &nearest, &first) != 1e38f;
        ASSERT_EQ(Shadow_ray_blocked(leaving, 1e-6f, tmax, first, std::nullopt, &last), hits)
            << "seed " << seed << " tmax " << tmax;
        (hits ? blocked : open)++;
      }
    }
    EXPECT_GT(blocked, 100) << "seed " << seed;
    EXPECT_GT(open, 100) << "seed " << seed;
  }
}

// Where a distant light's shadow buffer lists the primitives a shadow ray can meet, the planes' search with
// those primitives tested directly is blocked exactly when the nearest search toward the light hits, and an
// empty list leaves only planes to meet; from surface points (skipping the surface left) and from points in
// the open, for lights along and across the axes, with the plane in the scene's declaration or one below.
TEST_F(Traversal, AShadowBuffersListsBlockExactlyTheRaysTheSearchFindsBlocked) {
  min_object_complexity = 0;
  Init_lighting();
  for (unsigned seed = 1; seed <= 3; seed++) {
    Init_precalc();
    Equivalence scene(seed);
    scene.Build(seed == 2);
    last_blocker_type last;
    int through_planes = 0, by_listed = 0;
    for (vector_type toward : {vector_type{0, 0, 1}, Unit({0.3f, -0.5f, -1}), Unit({-1, 0.2f, 0.1f})}) {
      Make_distant_light(zero_vector, toward, 1.0f, white_color, true);
      int listed = 0, cleared = 0;
      for (const ray_type& ray : scene.Rays(600)) {
        hierarchical_object_type first;
        Init_hierarchical_obj(&first);
        const float t_first = Primary_ray_intersection(ray, 1e-6f, 1e38f, &first);
        const vector_type point = t_first == 1e38f ? ray.origin : ray.origin + ray.direction * t_first;
        if (t_first == 1e38f) Init_hierarchical_obj(&first);
        const auto blockers = Shadow_blockers(light_list, point);
        if (!blockers) continue;
        listed++;
        const ray_type shadow{point, toward};
        hierarchical_object_type blocker;
        Init_hierarchical_obj(&blocker);
        const bool hits = Secondary_ray_intersection(shadow, 1e-6f, 1e30f, &blocker, &first) != 1e38f;
        cleared += blockers->listed.empty();
        if (hits && blockers->listed.empty()) {
          ASSERT_EQ(blocker.primitive->kind, plane_object) << "seed " << seed;
        }
        if (hits) (blocker.primitive->kind == plane_object ? through_planes : by_listed)++;
        ASSERT_EQ(Shadow_ray_blocked(shadow, 1e-6f, 1e30f, first, blockers, &last), hits) << "seed " << seed;
      }
      EXPECT_GT(listed, 300) << "seed " << seed;
      EXPECT_GT(cleared, 50) << "seed " << seed;
      Free_lights();
    }
    EXPECT_GT(through_planes, 10) << "seed " << seed;
    EXPECT_GT(by_listed, 50) << "seed " << seed;
  }
}

}  // namespace
