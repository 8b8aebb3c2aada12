// The primitive, light and transform natives: degenerate shapes, default colours copied even when no shape
// is made, light brightness and colour, and the transform queries one level below the top.
#include <string>

#include "interpreter/operand_stack.h"
#include "native_shape_support.h"
#include "natives/exec_native_shapes.h"
#include "render/attributes.h"

namespace {

using nativetest::Call_params;

// Helpers assemble full parameter lists for each primitive, and the tests run them in two stages:
// the native makes an instance, then Inst_geom_prim adds it to the current declaration, where
// attributes, counts and lists are checked. Tests that stop after the first stage free the
// instance themselves. Kind colours, the attribute stack and the transform stack are global state
// that the natives read or change, so a test binds or fills them before its call.
constexpr int32_t kSphere = 46, kCylinder = 47, kCone = 48, kDisk = 53, kRing = 54, kTorus = 58;
constexpr int32_t kClippingPlane = 67, kDistantLight = 68, kPointLight = 69, kSpotLight = 70;
constexpr int32_t kTransLevel = 71, kTransformPoint = 72, kTransformVector = 73;

constexpr vector_type kOrigin{0, 0, 0}, kUp{0, 0, 1}, kDown{0, 0, -1};
constexpr long kColorGlobal = 1;  // stack indices 1 .. 3

// The angles describe a full turn and the whole range from pole to pole, so that the radius alone
// decides whether a shape is made.
Call_params Sphere(float radius) { return Call_params().V(kOrigin).S(radius).S(0).S(360).S(-90).S(90); }
Call_params Cylinder(float radius) { return Call_params().V(kUp).V(kDown).S(radius).S(0).S(360); }
Call_params Cone(float r1, float r2) { return Call_params().V(kUp).V(kDown).S(r1).S(r2).S(0).S(360); }
Call_params Disk(float radius) { return Call_params().V(kOrigin).V(kUp).S(radius).S(0).S(360); }
Call_params Ring(float inner, float outer) { return Call_params().V(kOrigin).V(kUp).S(inner).S(outer).S(0).S(360); }
// A torus takes two sweeps, both a full turn here, after its inner and outer radii.
Call_params Torus(float inner, float outer) {
  return Call_params().V(kOrigin).V(kUp).S(inner).S(outer).S(0).S(360).S(0).S(360);
}

// The comparison is exact, without tolerance, so it suits only values that floats hold exactly,
// such as 1 - 10 = -9.
bool Same(vector_type a, vector_type b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class ShapeNatives : public nativetest::ShapeTest {
 protected:
  static float Point_light_brightness(float brightness) {
    object_inst_type* light = Made(Call_params().S(brightness).C({1, 1, 1}).B(false), kPointLight);
    // Brightness is stored as the scale of the light's transform, so the length along x gives it
    // back. It must be read before the instance is freed.
    float result = light->trans.x_axis.x;
    Free_geom_object_inst(&light);
    return result;
  }
  static vector_type Vector_answer(int32_t row, vector_type v) {
    Call_params().V(v).Call(row);
    return Pop_vector_operand();
  }
};

// One row of the table: the call to make, the native to run and whether a shape must come back;
// the text names the row when it fails.
struct degenerate_case_type {
  const char* what;
  Call_params params;
  int32_t row;
  bool built;
};

TEST_F(ShapeNatives, OnlyTheMagnitudeOfRadiiMakesAShapeAbsent) {
  // A radius of 0.000001 is still built and half of it is not, whatever the sign. A cone needs
  // only one radius of real size, while a ring or torus depends on the gap between its two:
  // 1.0000005 - 1 is about 0.0000005, too little.
  const degenerate_case_type cases[] = {
      {"sphere 0.0000005", Sphere(0.0000005f), kSphere, false},
      {"sphere 0.000001", Sphere(0.000001f), kSphere, true},
      {"sphere -1", Sphere(-1), kSphere, true},
      {"cylinder -2", Cylinder(-2), kCylinder, true},
      {"disk -0.5", Disk(-0.5f), kDisk, true},
      {"disk -0.0000005", Disk(-0.0000005f), kDisk, false},
      {"cone 0, 2", Cone(0, 2), kCone, true},
      {"cone 0, 0.0000001", Cone(0, 0.0000001f), kCone, false},
      {"ring 1, 1", Ring(1, 1), kRing, false},
      {"ring 0.5, 1", Ring(0.5f, 1), kRing, true},
      {"torus 0.0000005 apart", Torus(1, 1.0000005f), kTorus, false},
      {"torus 0.5, 1", Torus(0.5f, 1), kTorus, true},
  };
  for (const degenerate_case_type& c : cases) EXPECT_EQ(Built(c.params, c.row), c.built) << c.what;
}

TEST_F(ShapeNatives, TheKindColourIsCopiedEvenWhenNoShapeIsMade) {
  // Binding tells the native which global holds the sphere's colour, so it has to precede the
  // call.
  Bind_model(sphere_color_data, kColorGlobal);
  Set_global_color(kColorGlobal, {0.25f, 0.5f, 0.75f});
  EXPECT_FALSE(Built(Sphere(0.0000005f), kSphere));
  EXPECT_EQ(sphere_color.red, 0.25f);
  EXPECT_EQ(sphere_color.blue, 0.75f);
  EXPECT_EQ(cylinder_color.red, 0.0f) << "only the sphere's kind";
}

TEST_F(ShapeNatives, AnUnsetOrUnboundColourGlobalKeepsTheEngineColour) {
  // A grey that differs from the initial zero shows whether the native overwrote or cleared the
  // colour.
  sphere_color = {0.5f, 0.5f, 0.5f};
  EXPECT_TRUE(Built(Sphere(1), kSphere)) << "unbound";
  EXPECT_EQ(sphere_color.green, 0.5f);
  Bind_model(sphere_color_data, kColorGlobal);
  // The mark goes on index 2, the middle of the colour's three indices 1 .. 3. The colour then
  // counts as unset, and the native leaves the engine colour alone instead of stopping the run.
  Set_global_error(kColorGlobal + 1);
  EXPECT_TRUE(Built(Sphere(1), kSphere)) << "bound, unset: no stop";
  EXPECT_EQ(sphere_color.green, 0.5f);
}

TEST_F(ShapeNatives, TheInstanceTakesTheKindColourWhenAdded) {
  Bind_model(disk_color_data, kColorGlobal);
  Set_global_color(kColorGlobal, {0, 1, 0});
  // Adding the instance hands it to the declaration, which is why it is not freed here. The kind
  // colour arrives as default_color, separate from the color attribute that a light sets.
  object_inst_type* disk = Inst_geom_prim(Made(Disk(1), kDisk));
  ASSERT_EQ(decl_->first, disk);
  EXPECT_EQ(disk->attributes->default_color.green, 1.0f);
  EXPECT_EQ(decl_->count, 1);
}

TEST_F(ShapeNatives, ClippingPlanesReadNoColour) {
  // All kinds in the range share one white global, so a clipping plane that read any of them would
  // turn that colour's red from 0 to 1.
  for (int32_t kind = sphere_color_data; kind <= volume_color_data; kind++) Bind_model(kind, kColorGlobal);
  Set_global_color(kColorGlobal, {1, 1, 1});
  object_inst_type* plane = Inst_geom_prim(Made(Call_params().V(kOrigin).V(kUp), kClippingPlane));
  EXPECT_EQ(decl_->first_clipping_plane, plane);
  EXPECT_EQ(plane_color.red, 0.0f);
  EXPECT_EQ(sphere_color.red, 0.0f);
  EXPECT_EQ(mesh_color.red, 0.0f);
}

TEST_F(ShapeNatives, DimLightsGetTheLeastBrightness) {
  // The least brightness is a replacement, not a clamp: 0 becomes 0.0001, yet 0.000001 is kept and
  // so ends up dimmer than a light given 0.
  EXPECT_EQ(Point_light_brightness(0), 0.0001f);
  EXPECT_EQ(Point_light_brightness(-5), 0.0001f);
  EXPECT_EQ(Point_light_brightness(0.000001f), 0.000001f) << "the comparison is strict";
  EXPECT_EQ(Point_light_brightness(2), 2.0f);
}

TEST_F(ShapeNatives, ALightsColourBecomesTheColourAttributeOfItsScope) {
  object_inst_type* spot =
      Inst_geom_prim(Made(Call_params().V(kDown).S(1).S(30).C({1, 0, 0}).B(true), kSpotLight));
  // The light's colour is written to the top of the attribute stack, not just to the light, and
  // therefore reaches shapes made later in the same scope.
  const object_attributes_type* current = Top_attributes(model_attr_stack_ptr);
  EXPECT_TRUE(current->is_set[color_attribute]);
  EXPECT_EQ(current->color.red, 1.0f);
  EXPECT_EQ(current->color.green, 0.0f);
  EXPECT_EQ(spot->attributes->color.red, 1.0f);
  EXPECT_EQ(spot->spot_angle, 30.0f);
  EXPECT_TRUE(spot->shadows);
  object_inst_type* sphere = Inst_geom_prim(Made(Sphere(1), kSphere));
  EXPECT_EQ(sphere->attributes->color.red, 1.0f) << "the following shape of the scope";
  EXPECT_EQ(decl_->count, 1) << "lights do not count";
  EXPECT_TRUE(decl_->has_lights);
}

TEST_F(ShapeNatives, ADistantLightKeepsItsDirectionAndBrightness) {
  object_inst_type* light = Made(Call_params().V({0, 0, -2}).S(3).C({0, 0, 1}).B(false), kDistantLight);
  // The direction has length 2 and the brightness is 3; the axis must come out at 3, not 6, so the
  // direction is normalised before it is scaled. The tolerance allows for rounding.
  EXPECT_NEAR(Vector_length(light->trans.z_axis), 3.0f, 1e-5f);
  EXPECT_FALSE(light->shadows);
  Free_geom_object_inst(&light);
}

TEST_F(ShapeNatives, TransformQueriesUseTheLevelBelowTheTop) {
  trans_stack_type* stack = model_trans_stack_ptr;
  // The level used is height - 1. At height 0 that is -1, no level at all, and points and vectors
  // come back unchanged.
  stack->height = 0;
  stack->levels[0] = unit_trans;
  stack->levels[0].origin = {5, 5, 5};  // never read at level count 0
  Call_params().Call(kTransLevel);
  EXPECT_EQ(Pop_integer_operand(), -1);
  EXPECT_TRUE(Same(Vector_answer(kTransformPoint, {1, 2, 3}), {1, 2, 3}));
  EXPECT_TRUE(Same(Vector_answer(kTransformVector, {1, 2, 3}), {1, 2, 3}));
  stack->height = 1;
  // Level 0 is now the one in use. A point is taken into its space, so x = 1 becomes 1 - 10 = -9,
  // while a vector ignores the origin.
  stack->levels[0].origin = {10, 0, 0};
  stack->levels[1] = unit_trans;  // the top is not used
  Call_params().Call(kTransLevel);
  EXPECT_EQ(Pop_integer_operand(), 0);
  EXPECT_TRUE(Same(Vector_answer(kTransformPoint, {1, 2, 3}), {-9, 2, 3}));
  EXPECT_TRUE(Same(Vector_answer(kTransformVector, {1, 2, 3}), {1, 2, 3}));
}

TEST_F(ShapeNatives, AParameterOfTheWrongKindStopsTheRun) {
  // The number of parameters is right, but a boolean stands where the radius belongs, so it is the
  // kind of the value that is refused.
  runtimetest::Expect_applet_error([] { Call_params().V(kOrigin).B(true).S(0).S(0).S(0).S(0).Call(kSphere); },
                                   "Cannot access uninitialized scalar parameter.");
}

}  // namespace
