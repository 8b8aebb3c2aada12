// A scene of view objects drawn through OpenGL with picking: the projection, viewport and z-buffer of a
// kSide x kSide picture, the roots made, and the mouse put back at the end.
#pragma once

#include <algorithm>
#include <vector>

#include "array_scene_fixture.h"
#include "display/picking.h"
#include "host/frame_tracking.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/shading_coords.h"
#include "render/view_objects.h"
#include "render/viewports.h"
#include "render/z_buffers.h"

namespace arraytest {

// SetUp adds the viewing globals on top of ArrayScene's state, and TearDown releases them before
// ArrayScene's own teardown. A test fills a declaration from Open, ends it with
// End_view_object_decl and hands it to Root for an instance that can be rendered.
class PickingScene : public ArrayScene {
 protected:
  // The flag is only stored here, because SetUp applies it to use_z_hardware after
  // Init_graphics_pipeline has run.
  explicit PickingScene(bool z_hardware) : z_hardware_(z_hardware) {}

  void SetUp() override {
    ArrayScene::SetUp();
    Init_viewing();
    Init_coords();
    Init_graphics_pipeline();
    use_z_hardware = z_hardware_;
    render_mode = shaded;
    current_projection_ptr = New_projection(perspective, 60, {0, 0, kSide, kSide}, 1);
    current_viewport_ptr = New_viewport(current_projection_ptr);
    Init_z_buffer();
    z_buffer_ = Open_z_buffer({kSide, kSide});
  }
  void TearDown() override {
    // The loop ends only because freeing the head declaration moves viewing_decls_ptr on.
    while (viewing_decls_ptr) {
      view_object_decl_type* decl = viewing_decls_ptr;
      Free_view_object(&decl);
    }
    for (view_object_inst_type*& root : roots_) Free_view_object_inst(&root);
    Free_viewport(&current_viewport_ptr);
    Free_projection(&current_projection_ptr);
    Close_z_buffer(z_buffer_);
    s_GlobalMouseX = s_GlobalMouseY = 0;
    ArrayScene::TearDown();
  }

  static view_object_decl_type* Open() {
    view_object_decl_type* decl = New_view_object_decl();
    // Pairs of minimum and maximum for x, y and z: the box lies in front of the eye, which looks
    // along y.
    const float box[6] = {-50, 50, 1, 100, -50, 50};
    std::copy(box, box + 6, decl->extent_box);
    return decl;
  }
  view_object_inst_type* Root(view_object_decl_type* decl) {
    Inst_view_object(decl, unit_trans, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
    view_object_inst_type* root = viewing_scene_ptr;
    // The new instance is taken out of the global scene, so the next Root starts from an empty one
    // and roots_ alone keeps it for TearDown.
    viewing_scene_ptr = nullptr;
    roots_.push_back(root);
    return root;
  }

  std::vector<view_object_inst_type*> roots_;
  int z_buffer_ = 0;

 private:
  bool z_hardware_;
};

}  // namespace arraytest
