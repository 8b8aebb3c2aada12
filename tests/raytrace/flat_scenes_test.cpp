// Scenes whose members all lie in one axis plane: their declaration's extent box is flat, so a member placed
// through it has a zero z axis, yet a member that fills the whole view is found in every screen cell.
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

}  // namespace
