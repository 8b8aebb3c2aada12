// Material references across frames: drawing a picture again and again, in every render and edge mode, on the
// vertex-array renderer and on the software one, leaves each material's reference count where the first
// frames left it.
#include <gtest/gtest.h>

#include "picture_window.h"
#include "raytrace/unit_lists.h"
#include "ref_counts.h"
#include "render/z_texture.h"
#include "render/backend.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

namespace {

// A picture drawn on OpenGL (an EGL pbuffer, no display) when ogl is set, else on the software renderer.
class MaterialReferences : public PictureWindowTest {
 protected:
  // Set in the constructor, so the flag is already in place when Open calls VideoTest::SetUp.
  MaterialReferences() { use_opengl_ = true; }

  // Does the work SetUp would do, so that one test can open a fresh window per case. The buffer
  // ids go back to 0, so no id from the previous window reaches the first Draw in the new one.
  void Open(const char* renderer) {
    VideoTest::SetUp();
    open_ = true;
    window_ = z_buffer_ = parity_ = scan_buffer_ = 0;
    g_strForcedRenderer = renderer;
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    window_size = {48, 32};
    Set_window_viewing();
    Init_window("references", &window_);
  }
  // Left empty because the test calls Open itself, once per case.
  void SetUp() override {}
  // Runs at the end of each case and once more from the test framework. The flag makes that last
  // call do nothing, unless a failed ASSERT left the body early with a window still open.
  void TearDown() override {
    if (!open_) return;
    open_ = false;
    Init_state_vars();
    Free_lights();
    Release_preview();
    VideoTest::TearDown();
  }

  // Sets the modes both in the globals and in the top attributes. It does not call
  // Next_object_group, so repeated calls draw the same objects again.
  void Draw(render_mode_type mode, edge_mode_type edges) {
    render_mode = mode;
    edge_mode = edges;
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), mode);
    Set_edge_mode_attributes(Top_attributes(model_attr_stack_ptr), edges);
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
  }

  // Kept between the Draw calls of one window.
  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
  bool open_ = false;
  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
};

struct frame_case {
  render_mode_type mode;
  edge_mode_type edges;
  int32_t draw_layer;  // 0: the main walk; else an overlay or underlay
  bool translucent;    // the front material has a translucent texture
};

// The layer and translucent rows repeat modes from the plain rows, so a failure in only one of
// them points to that feature.
const frame_case kFrames[] = {
    {hidden_line, all_edges, 0, false},   {hidden_line, silhouette_edges, 0, false},
    {hidden_line, outline_edges, 0, false}, {shaded_line, all_edges, 0, false},
    {shaded_line, silhouette_edges, 0, false}, {wireframe, all_edges, 0, false},
    {wireframe, outline_edges, 0, false}, {shaded, all_edges, 0, false},
    {pointplot, all_edges, 0, false},     {hidden_line, all_edges, 1, false},
    {shaded, all_edges, -1, false},       {shaded, all_edges, 0, true},
    {hidden_line, all_edges, 0, true},    {shaded_line, all_edges, 0, true},
};

// Each case takes its counts after two frames and compares them after three more: one reference
// leaked per frame would show as a count 3 too high, one released too often as 3 too low.
TEST_F(MaterialReferences, FramesGiveBackEveryMaterialReferenceTheyTake) {
  for (const char* renderer : {"ogl", "t3d"}) {
    for (const frame_case& c : kFrames) {
      SCOPED_TRACE(testing::Message() << renderer << " mode " << c.mode << " edges " << c.edges << " layer "
                                      << c.draw_layer << " translucent " << c.translucent);
      Open(renderer);
      // Makes sure the requested renderer is the one running; otherwise both passes could test the
      // same one.
      ASSERT_EQ(backend.SetVertexArray != NoopPtrF, std::string(renderer) == "ogl");
      eye_point = zero_vector;
      lookat_point = {0, 1, 0};
      // Not 0, since a shaded picture with no facets would be ray traced instead.
      facets = 6;
      z_texture_type* texture = z_texture_type::Create(nullptr, false, false, false);
      texture->transparent = true;
      material_type* front =
          New_material({1, 0, 0}, {}, 0, {}, {}, {}, {}, c.translucent ? texture : nullptr, false);
      material_type* back = New_material({0, 1, 0}, {}, 0, {}, {}, {}, {}, nullptr, false);
      Begin_object_group(1);
      object_decl_type* scene = New_object();
      // The push and pop confine both materials and the layer to the block; the light is added
      // after the pop.
      Push_attributes_stack(model_attr_stack_ptr);
      Set_material_attributes(Top_attributes(model_attr_stack_ptr), front);
      Set_back_material_attributes(Top_attributes(model_attr_stack_ptr), back);
      if (c.draw_layer) Set_draw_layer_attributes(Top_attributes(model_attr_stack_ptr), c.draw_layer);
      // Spans y 4 to 6, straight ahead of the eye at the origin looking along y.
      Inst_geom_prim(Init_block({-1, 4, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
      Pop_attributes_stack(model_attr_stack_ptr);
      Inst_geom_prim(Init_point_light(1.0f, false));
      End_object();
      Inst_geom_object(scene, unit_trans);
      End_object_group();
      Draw(c.mode, c.edges);
      Draw(c.mode, c.edges);
      // Read only now, so references that the first frames take and keep are part of the baseline.
      int32_t front_held = front->references, back_held = back->references;
      int texture_held = References(*texture);
      for (int frame = 0; frame < 3; frame++) Draw(c.mode, c.edges);
      EXPECT_EQ(front->references, front_held);
      EXPECT_EQ(back->references, back_held);
      EXPECT_EQ(References(*texture), texture_held);
      Next_object_group();
      // The test's own holds go last, because the checks above still read through these pointers.
      Free_material(front);
      Free_material(back);
      texture->Release();
      TearDown();
    }
  }
}

}  // namespace
