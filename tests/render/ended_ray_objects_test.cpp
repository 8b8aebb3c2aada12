// Pictures drawn with and without ray tracing, in turn, while their shapes change: the ray form of an object
// that ended in a picture that was not traced must go with the object, or a later object given the same id is
// traced as the ended one.
#include <gtest/gtest.h>

#include "picture_window.h"
#include "render/video_settings.h"
#include "modeller/volumes.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/ray_scene.h"
#include "raytrace/traverse.h"
#include "render/attributes.h"
#include "render/display_windows.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"
#include "render/viewports.h"

namespace {

class EndedRayObjects : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({32, 24}, "picture");
    scanning = linear_scanning;
  }
  void TearDown() override {
    Init_state_vars();
    Free_lights();
    Shutdown_raytrace();
    Release_preview();  // the view objects and the cached unit tessellations
    Free_viewport(&current_viewport_ptr);
    Free_projection(&current_projection_ptr);
    VideoTest::TearDown();
  }

  // One picture as the interpreter draws it: its group of one object holding a ball, the picture in a mode,
  // then the objects that ended in the group freed.
  void Frame(render_mode_type mode, int32_t facet_count, vector_type ball) {
    Frame(mode, facet_count, Init_sphere(ball, 1, 0, 360, -90, 90));
  }
  void Frame(render_mode_type mode, int32_t facet_count, object_inst_type* shape) {
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), mode);
    facets = facet_count;
    Frame_of({shape});
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
  }

  // The distance along a ray down the y axis at x to what the last traced picture traced.
  static float Traced_at(float x) {
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    vector_type from{x, -5, 0}, along{0, 1, 0};
    return Primary_ray_intersection(To_ray(&from, &along), 1e-6f, kMissDistance, &hit);
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

TEST_F(EndedRayObjects, ATracedPictureAfterAnUntracedOneTracesItsOwnShapes) {
  struct untraced_type {
    const char* what;
    render_mode_type mode;
    int32_t facets;
  } untraced[] = {
      {"wireframe", wireframe, 0},
      {"point plot", pointplot, 0},
      {"hidden lines through the z-buffer", hidden_line, 8},
      {"shaded through the z-buffer", shaded, 8},
  };
  for (const untraced_type& u : untraced) {
    SCOPED_TRACE(u.what);
    Frame(shaded, 0, {0, 0, 0});
    EXPECT_NEAR(Traced_at(0), 4.0f, 1e-4f);
    Frame(u.mode, u.facets, {10, 0, 0});  // the first ball ends here and its id is free again
    Frame(shaded, 0, {5, 0, 0});          // a new object takes that id
    EXPECT_EQ(Traced_at(0), kMissDistance) << "the ended ball is not traced";
    EXPECT_NEAR(Traced_at(5), 4.0f, 1e-4f) << "the picture's own ball is traced";
  }
}

// A blob is traced from its own metaballs, which go with its object.
TEST_F(EndedRayObjects, AnEndedBlobIsNotTracedFromItsFreedMetaballs) {
  Frame(shaded, 0, Init_blob(New_metaball({0, 0, 0}, 1, 1), 0.5f));
  EXPECT_NE(Traced_at(0), kMissDistance);
  Frame(wireframe, 0, {10, 0, 0});
  Frame(shaded, 0, {5, 0, 0});
  EXPECT_EQ(Traced_at(0), kMissDistance);
  EXPECT_NEAR(Traced_at(5), 4.0f, 1e-4f);
}

}  // namespace
