// Closed surfaces around the eye through OpenGL: the eye inside a sphere or a block sees their inside, lit
// as the software pipeline lights it (the face turned to the eye); from outside the outside shows.
#include <GL/gl.h>

#include "array_scene_fixture.h"
#include "display/array_passes.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/clipping.h"
#include "modeller/grid_prims.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

using arraytest::kBlack;
using arraytest::kSide;
using arraytest::kWhite;

class ClosedAroundEye : public arraytest::EyeView {
 protected:
  void SetUp() override {
    EyeView::SetUp();
    ambient_color = kBlack;
    Set_facets(16);
    light_.kind = distant_light_kind;
    light_.direction = {0, -1, 0};  // towards the eye: faces turned to the eye are lit fully
    light_.intensity = kWhite;
    light_list = &light_;
    white_ = New_material(kWhite, kBlack, 0, kBlack, kBlack, kBlack, kBlack, nullptr, false);
  }
  void TearDown() override {
    Init_grid_prims();
    light_list = nullptr;
    Free_material(white_);
    for (surface_type*& s : owned_) Free_surface(&s);
    Free_faceted_b_reps();
    EyeView::TearDown();
  }

  // The centre pixel's green after drawing the closed surface alone, placed by T (object to eye).
  uint32_t Centre_green(surface_type* surface, const trans_type& T) {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
    glClear(GL_DEPTH_BUFFER_BIT);
    setLights();
    object_attributes_type a;
    Set_material_attributes(&a, white_);
    a.render_mode = shaded;
    stack_->levels[stack_->height] = T;
    if (!surface->vertex_arrays.filled || !surface->index_arrays.filled) FillSurfaceArrays(surface, T);
    DrawSurface(surface, stack_, a, false);
    ogltest::picture_type picture = Shown();
    Load_perspective(60, 0.5f, 100);
    return picture.At(kSide / 2, kSide / 2) >> 8 & 0xff;
  }

  surface_type* Own(surface_type* s) {
    owned_.push_back(s);
    return s;
  }

  // One rasteriser thread: with more, the leak checker's stop of the threads at exit can fault after a
  // two-sided picture (a sanitizer limitation, not the drawing).
  ovtest::ScopedEnv one_thread_{"LP_NUM_THREADS", "1"};
  light_type light_{};
  material_type* white_ = nullptr;
  std::vector<surface_type*> owned_;
};

// Each closed surface of half-size 3 around the eye (its far side 3 ahead) and, as a control, at depth 8.
TEST_F(ClosedAroundEye, AClosedSurfaceAroundTheEyeShowsItsInside) {
  struct {
    const char* name;
    surface_type* (*make)();
    bool shared;  // the modeller's cached unit shape, not ours to free
  } const cases[] = {
      {"sphere", [] { return Sphere_b_rep(0, 360, -90, 90); }, false},
      {"block", [] { return Block_b_rep(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    surface_type* surface = c.shared ? c.make() : Own(c.make());
    const trans_type around{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
    const trans_type ahead{{0, 8, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
    EXPECT_GT(Centre_green(surface, around), 200u) << "the far inside, turned to the eye";
    EXPECT_GT(Centre_green(surface, ahead), 200u) << "the near outside";
  }
}

}  // namespace
