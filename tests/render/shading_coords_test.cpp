// The shading sample: values derived between kinds through a three-level stack of instance frames, the
// shader and surface frames, the camera and the projection; normal orientation and the changed normal.
#include "render/shading_coords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/errors.h"
#include "ov_test.h"
#include "render/display_boxes.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"

namespace {

// Takes the transformation by value, so a row of a constexpr table can be passed while
// Trans_to_axes gets the address of a local copy.
coord_axes_type Axes(trans_type t) {
  coord_axes_type axes;
  Trans_to_axes(&axes, &t);
  return axes;
}

// Level 1 moves by x, level 2 turns x into y and moves by 10 y, level 3 doubles and moves by 100 z.
constexpr trans_type kLevels[3] = {
    {{1, 0, 0}, x_vector, y_vector, z_vector},
    {{0, 10, 0}, y_vector, neg_x_vector, z_vector},
    {{0, 0, 100}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}},
};
constexpr trans_type kShaderFrame{{0, 0, 5}, x_vector, y_vector, z_vector};     // shader origin at z 5
constexpr trans_type kCameraFrame{{0, -20, 0}, x_vector, y_vector, z_vector};  // camera = world - 20 y

// Builds one sample with a distinct frame at each step, so that a skipped or swapped frame shows
// up in the result. Going outward, a shader point gains 5 in z, turns through level 2, then moves
// by level 1. A primitive point passes level 3 before levels 2 and 1.
class ShadingCoords : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_coords();
    Set_lighting_mode(unoriented_lighting);
    frames_ = New_coord_stack();
    normals_ = New_coord_stack();
    for (const trans_type& t : kLevels) {
      coord_axes_type axes = Axes(t);
      // Normals get their own frames, pushed in step with the location frames, so that one level
      // number picks matching entries in both stacks.
      coord_axes_type normal_axes = Normal_axes(axes);
      Push_coord_stack(frames_, &axes);
      Push_coord_stack(normals_, &normal_axes);
    }
    // The 2 puts object space after levels 1 and 2. Level 3 is then left for the step between
    // object and primitive.
    Set_coord_stack_data(frames_, normals_, 2);
    coord_axes_type shader = Axes(kShaderFrame), shader_normals = Normal_axes(shader);
    Set_shader_to_object(&shader, &shader_normals);
    coord_axes_type camera = Axes(kCameraFrame);
    Set_camera_to_world(&camera);
    Free_projection(&current_projection_ptr);  // one an earlier picture left
    // The projection is a global shared with other tests, so it is replaced here and freed again
    // in TearDown.
    current_projection_ptr = New_projection(perspective, 60.0f, To_screen_box({0, 0}, {640, 480}), 1.0f);
    Init_graphics_pipeline();
    Inval_coords();
  }
  // Besides freeing what SetUp made, this puts the lighting mode back, because some rows switch it
  // to oriented and it outlives the fixture.
  void TearDown() override {
    Free_projection(&current_projection_ptr);
    Free_coord_stack(&frames_);
    Free_coord_stack(&normals_);
    Init_coords();
    Set_lighting_mode(unoriented_lighting);
  }

  coord_stack_type* frames_ = nullptr;
  coord_stack_type* normals_ = nullptr;
};

// Compares each component with an absolute tolerance. The EXPECT form lets the remaining
// components and rows run after a mismatch, and the label tells which one failed.
void Expect_near(vector_type got, vector_type want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

void Set_world_location(vector_type p) { Set_location(&p, world_coords); }

TEST_F(ShadingCoords, EdgeCasesOfTheDerivation) {
  // The query is stored and not run while the table is built, so its Set calls happen after the
  // loop has reset the sample.
  struct Row {
    const char* name;
    std::function<vector_type()> query;  // describes the sample, then asks
    vector_type expected;
  };
  const Row rows[] = {
      {"world to object passes levels 1 and 2 only",
       [] {
         // Undoing level 1 gives (-1, 0, 0) and undoing the move of level 2 gives (-1, -10, 0).
         // Undoing its turn reads x along y and y along -x, which gives (-10, 1, 0).
         Set_world_location(zero_vector);
         return Get_location(object_coords);
       },
       {-10, 1, 0}},
      {"object on to primitive passes level 3",
       [] {
         Set_world_location(zero_vector);
         // Read for its effect: it derives the object location that the primitive one continues
         // from. Taking off 100 z and halving turns (-10, 1, 0) into (-5, 0.5, -50).
         Get_location(object_coords);
         return Get_location(primitive_coords);
       },
       {-5, 0.5f, -50}},
      {"shader to world through the shader frame and levels 2 and 1",
       [] {
         // The shader origin is (0, 0, 5) in object space, (0, 10, 5) after level 2 and (1, 10, 5)
         // after level 1.
         Set_location(&zero_vector, shader_coords);
         return Get_location(world_coords);
       },
       {1, 10, 5}},
      {"world to camera",
       [] {
         Set_world_location({1, 2, 3});
         return Get_location(camera_coords);
       },
       {1, -18, 3}},
      {"a surface location after the frame was built goes back through it to world",
       [] {
         vector_type u{2, 0, 0}, v{0, 0, 3};
         // The lengths 2 and 3 of u and v must not scale the result. The frame's axes come out as
         // x, z and their cross product -y, so surface (1, 2, 3) is shader (1, -3, 2).
         Set_surface_to_shader(&u, &v);
         Set_world_location({1, 10, 5});
         // Asking for the surface location is what builds the frame. The world point (1, 10, 5) is
         // the shader origin, so it must land on the surface origin.
         Expect_near(Get_location(surface_coords), zero_vector, 1e-5f, "surface origin");
         Inval_location();
         vector_type s{1, 2, 3};
         Set_location(&s, surface_coords);
         Expect_near(Get_location(shader_coords), {1, -3, 2}, 1e-5f, "shader from surface");
         // Shader (1, -3, 2) is object (1, -3, 7). Level 2 turns and moves it to (3, 11, 7), and
         // level 1 adds 1 to x.
         return Get_location(world_coords);
       },
       {4, 11, 7}},
      {"a surface location without a built frame gives no world location",
       [] {
         vector_type u{2, 0, 0}, v{0, 0, 3}, s{1, 2, 3};
         // The previous row left another world location behind. Storing zero first keeps that old
         // value from showing up in the result.
         Set_world_location(zero_vector);
         Inval_location();
         // Supplies the vectors but asks for no surface location before one is set, so no frame
         // has been built from them.
         Set_surface_to_shader(&u, &v);
         Set_location(&s, surface_coords);
         return Get_location(world_coords);
       },
       zero_vector},
      {"a changed normal is turned into the oriented first one's hemisphere",
       [] {
         // The dot product of second with first is -0.8, so second is negated. This happens
         // although the lighting mode is unoriented.
         vector_type d = y_vector, first = neg_y_vector, second{0.6f, 0.8f, 0};
         Set_direction(&d, world_coords);
         Set_normal(&first, world_coords);
         Set_normal(&second, world_coords);
         return Get_normal(world_coords);
       },
       {-0.6f, -0.8f, 0}},
      {"lighting mode 1 turns a normal along the ray",
       [] {
         // The normal has length 2 and points the same way as the ray, so the result shows both
         // the flip and the scaling to unit length.
         vector_type d = y_vector, n{0, 2, 0};
         Set_lighting_mode(oriented_lighting);
         Set_direction(&d, world_coords);
         Set_normal(&n, world_coords);
         return Get_normal(world_coords);
       },
       neg_y_vector},
      {"lighting mode 0 keeps it as set (normalised)",
       [] {
         vector_type d = y_vector, n{0, 2, 0};
         Set_direction(&d, world_coords);
         Set_normal(&n, world_coords);
         return Get_normal(world_coords);
       },
       y_vector},
      {"the oriented primitive normal reaches world through the normal frames",
       [] {
         // Level 3 leaves the direction -x as it is, and level 2 turns it into -y, which runs
         // along the ray. Orientation then flips it to y.
         vector_type d = neg_y_vector, n = neg_x_vector;
         Set_lighting_mode(oriented_lighting);
         Set_direction(&d, world_coords);
         Set_normal(&n, primitive_coords);
         return Get_normal(world_coords);
       },
       y_vector},
      {"a zero normal is the z vector",
       [] {
         Set_normal(&zero_vector, world_coords);
         return Get_normal(world_coords);
       },
       z_vector},
      {"uv without a ray object keeps the slot",
       [] {
         Set_location(&zero_vector, primitive_coords);
         return Get_location(uv_coords);
       },
       zero_vector},
  };
  for (const Row& row : rows) {
    // Rows share one fixture, so each starts with an invalidated sample and the default mode,
    // whatever the row before it set.
    Inval_coords();
    Set_lighting_mode(unoriented_lighting);
    Expect_near(row.query(), row.expected, 1e-5f, row.name);
  }
}

TEST_F(ShadingCoords, DistanceIsZeroUntilSetAndAfterInvalidation) {
  EXPECT_EQ(Get_distance(), 0.0f);
  Set_distance(4.5f);
  EXPECT_EQ(Get_distance(), 4.5f);
  Inval_distance();
  EXPECT_EQ(Get_distance(), 0.0f);
}

TEST_F(ShadingCoords, DisplayAndScreenCarryNoVectors) {
  // The camera frame only translates, so the direction keeps its x of 1 there. The screen slot
  // reads 0 because a direction is not carried through the projection.
  vector_type d = x_vector;
  Set_direction(&d, world_coords);
  EXPECT_EQ(Get_direction(camera_coords).x, 1.0f);
  EXPECT_EQ(Get_direction(screen_coords).x, 0.0f);
}

TEST_F(ShadingCoords, AKindOutOfRangeIsAnImpossibleCase) {
  // Clearing first makes the count of one below belong to this call alone.
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([] { Get_location(coord_kind_type(9)); }), 0);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_EQ(ovtest::Alerts()[0].title, Error_row(kErrBadCase)->title);
}

// Sets value in kind a, reads it in b, then starts again from b and reads it back in a.
struct round_trip {
  // The vector is passed by value so that the lambda has an address to hand to the setter.
  std::function<void(vector_type, coord_kind_type)> set;
  std::function<vector_type(coord_kind_type)> get;
  bool unit;  // compare directions only
};

// Runs all 25 ordered pairs of five kinds for each quantity, including a kind with itself.
// Invalidating between the two halves forces the way back to start from the value in b and not
// from the slot still holding start.
TEST_F(ShadingCoords, RoundTripsBetweenCameraWorldObjectShaderAndPrimitive) {
  const coord_kind_type kinds[] = {camera_coords, world_coords, object_coords, shader_coords, primitive_coords};
  const round_trip quantities[] = {
      {[](vector_type v, coord_kind_type k) { Set_location(&v, k); }, Get_location, false},
      {[](vector_type v, coord_kind_type k) { Set_direction(&v, k); }, Get_direction, false},
      {[](vector_type v, coord_kind_type k) { Set_normal(&v, k); }, Get_normal, true},
  };
  const vector_type start{0.3f, -1.7f, 2.2f};
  for (const round_trip& q : quantities) {
    for (coord_kind_type a : kinds) {
      for (coord_kind_type b : kinds) {
        Inval_coords();
        // The primitive branch is reached from lower kinds only: from the shader branch through world first.
        q.set(start, a);
        q.get(world_coords);
        vector_type there = q.get(b);
        Inval_coords();
        q.set(there, b);
        q.get(world_coords);
        vector_type back = q.get(a), want = start;
        // Set_normal normalises, so the length of start, about 2.8, is lost on the way and only
        // directions can be compared.
        if (q.unit) {
          NormalizeInPlace(&want);
          NormalizeInPlace(&back);
        }
        Expect_near(back, want, 1e-5f, "kinds " + std::to_string(a) + " and " + std::to_string(b));
      }
    }
  }
}

TEST_F(ShadingCoords, CameraFromScreenAndBack) {
  // Positive y is depth in front of the camera, so the point has to be given a y above zero to be
  // projected.
  const vector_type camera{1.5f, 7.0f, -2.25f};
  Set_location(&camera, camera_coords);
  vector_type screen = Get_location(screen_coords);
  // Display values are in pixels of a 640 by 480 box, so the tolerance is wider than for the other
  // kinds.
  Expect_near(Get_location(display_coords), Screen_to_display(screen), 1e-3f, "display");
  Inval_coords();
  Set_location(&screen, screen_coords);
  Expect_near(Get_location(camera_coords), camera, 1e-4f, "camera");
  Inval_coords();
  vector_type display = Screen_to_display(screen);
  Set_location(&display, display_coords);
  // Starts from the display kind and goes one step past the camera: camera y is world y less 20,
  // so 7 becomes 27.
  Expect_near(Get_location(world_coords), {1.5f, 27.0f, -2.25f}, 1e-4f, "world from display");
}

}  // namespace
