// Scenes whose members all lie in one axis plane: their declaration's extent box is flat, so a member placed
// through it has a zero z axis, yet a member that fills the whole view is found in every screen cell, and a
// flat group small on the screen, placed in the cells whole, is found in every cell it covers.
#include <functional>

#include "ray_picture.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/scene_objects.h"

namespace {

using FlatScenes = RayPicture;

// One frame of the scene model whose root holds the shape alone, copied for the ray tracer and placed in the
// screen cells of the eye.
void Place_alone(object_inst_type* shape) {
  Frame_of({shape});
  Trace_frame();
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
}

// The eye 10 before the plane y = 0 sees x within ±2.15 and z within ±1.61 of it (30 degrees across the
// diagonal of 160 × 120): each shape reaches beyond all four edges of the window, so that no edge of it
// crosses the view. Every pixel meets it 10 to 10.4 from the eye.
TEST_F(FlatScenes, AFlatMemberThatFillsTheViewIsSeenInEveryCell) {
  struct {
    const char* name;
    object_inst_type* (*make)();
  } const cases[] = {
      {"parallelogram", [] { return Init_parallelogram({-2.5f, 0, -2.5f}, {5, 0, 0}, {0, 0, 5}); }},
      {"disk", [] { return Init_disk({0, 0, 0}, {0, -1, 0}, 3, 0, 360); }},
      {"triangle", [] { return Init_triangle({-8, 0, -2}, {8, 0, -2}, {0, 0, 8}); }},
  };
  field_of_view = 30;
  Set_window_viewing();
  Look_from({0, -10, 0}, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Place_alone(c.make());
    ASSERT_NE(raytracing_scene_ptr, nullptr);
    for (pixel_type pixel : {pixel_type{0, 0}, {80, 60}, {159, 0}, {0, 119}, {159, 119}, {40, 90}}) {
      ray_type ray;
      hierarchical_object_type hit;
      const float t = Trace_boxel_pixel(pixel, &ray, 1e-6f, 1e38f, &hit);
      EXPECT_GE(t, 10.0f) << pixel.h << ", " << pixel.v;
      EXPECT_LT(t, 10.4f) << pixel.h << ", " << pixel.v;
    }
    Free_boxel_space();
  }
}

// Groups whose members all lie in one plane, each small enough on the screen to be placed in the cells whole by
// its flat box: a disk, two disks, a board of squares, in planes above and below the eye and facing it, across
// several rows of cells. Traced as the z-buffer draws them.
TEST_F(FlatScenes, AFlatGroupSmallOnTheScreenIsTracedWhole) {
  Look_at_origin_shaded();
  struct shape_case {
    const char* name;
    std::function<std::vector<object_inst_type*>()> make;
  };
  const shape_case shapes[] = {
      {"disk", [] { return std::vector{Init_disk({0, 0, 0}, {0, 0, 1}, 2, 0, 360)}; }},
      {"two disks",
       [] {
         return std::vector{Init_disk({-1.2f, 0.5f, 0}, {0, 0, 1}, 1, 0, 360),
                            Init_disk({1.5f, -0.3f, 0}, {0, 0, 1}, 0.8f, 0, 360)};
       }},
      {"board",
       [] {
         std::vector<object_inst_type*> squares;
         for (int i = 0; i < 4; i++)
           for (int j = i % 2; j < 4; j += 2)
             squares.push_back(Init_parallelogram({-2.0f + i, -2.0f + j, 0}, {0.8f, 0, 0}, {0, 0.8f, 0}));
         return squares;
       }},
  };
  const float c = 0.8660254f, s = 0.5f;
  const struct {
    const char* name;
    trans_type placing;
  } views[] = {
      {"2 below the eye", {{0, 0, -2}, x_vector, y_vector, z_vector}},
      {"3.5 below the eye, to the left", {{-2.5f, 1, -3.5f}, x_vector, y_vector, z_vector}},
      {"2.6 above the eye", {{-0.4f, 2, 2.6f}, x_vector, y_vector, z_vector}},
      {"facing the eye", {{0.3f, 0, 0.6f}, x_vector, {0, 0, 1}, {0, -1, 0}}},
      {"tilted to the side", {{-0.6f, 3, -0.9f}, {c, 0, s}, {0, s, -c}, {-s, c, 0}}},
  };
  for (const auto& shape : shapes) {
    for (const auto& view : views) {
      SCOPED_TRACE(std::string(shape.name) + ", " + view.name);
      const auto [traced, drawn] = Expect_traced_as_drawn([&] { Group_frame(shape.make(), view.placing); }, 32);
      EXPECT_GT(drawn, 40);
      EXPECT_GE(traced, drawn * 9 / 10);
    }
  }
}

// Boards of squares in the planes y = 0 and y = lift, the faces of their group's box, cut by a clipping plane:
// the clipped group is placed in the screen cells whole and traced through its own octree, whose leaves list
// the squares although their corners, mapped into the group's unit cube, may round a hair outside it (at lift
// 1.7 those at y = 0 do).
TEST_F(FlatScenes, AClippedGroupWithFlatMembersOnItsBoxFacesIsTracedWhole) {
  Look_at_origin_shaded();
  const trans_type placing{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  for (float lift : {0.3f, 1.7f}) {
    SCOPED_TRACE(lift);
    auto frame = [&] {
      std::vector<object_inst_type*> members;
      for (vector_type corner : {vector_type{0.25f, 0, -1}, {-0.75f, 0, -0.5f}, {-0.25f, 0, 0.5f}, {0.25f, 0, 0.5f},
                                 {-0.75f, 0, 0}, {-0.5f, lift, -0.9f}})
        members.push_back(Init_parallelogram(corner, {0, 0, 0.375f}, {0.375f, 0, 0}));
      members.push_back(Init_clipping_plane({0.4f, 0, 0}, {1, 0, 0.3f}));
      Group_frame(members, placing);
    };
    EXPECT_GT(Expect_traced_as_drawn(frame, 32).second, 400);
  }
}

}  // namespace
