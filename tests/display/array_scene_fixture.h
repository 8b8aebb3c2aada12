// Test fixture for the vertex-array renderer's passes: a small headless OpenGL window under a perspective
// view, a transformation stack, lights, materials and surfaces that the fixture frees.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "display/array_passes.h"
#include "display/ogl_state.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/clipping.h"
#include "modeller/polygon_b_rep.h"
#include "ogl_fixture.h"
#include "raytrace/unit_lists.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace arraytest {

using ogltest::picture_type;

constexpr int32_t kSide = 33;  // odd: the centre pixel lies on the view axis
constexpr color_type kBlack{0, 0, 0}, kWhite{1, 1, 1};

// Object-to-eye: the unit square (xy plane) facing the eye at depth y, side 2 * half, shifted sideways by x.
inline trans_type Facing(float y, float half, float x = 0) {
  return {{x, y, 0}, {half, 0, 0}, {0, 0, half}, {0, 1, 0}};
}

inline trans_type Scaled_at(float y, float r) { return {{0, y, 0}, {r, 0, 0}, {0, r, 0}, {0, 0, r}}; }

inline uint32_t Red(uint32_t p) { return p >> 16 & 0xff; }
inline uint32_t Green(uint32_t p) { return p >> 8 & 0xff; }
inline uint32_t Blue(uint32_t p) { return p & 0xff; }

// A kSide × kSide headless OpenGL window under a 60-degree perspective, the eye at the world's origin, and the
// units a picture draws with started afresh; the transformation stack is pushed, and freed after the test.
class EyeView : public ogltest::OglTest {
 protected:
  void SetUp() override {
    OglTest::SetUp();
    Init_object_units();
    Init_state_vars();
    Init_render_traversal();
    Init_clip_planes();
    Open_cleared("ogl", kSide, kSide);
    Load_perspective(60, 0.5f, 100);
    stack_ = New_trans_stack();
    Push_trans_stack(stack_);
    world_to_eye = unit_trans;
  }
  void TearDown() override {
    Free_trans_stack(&stack_);
    OglTest::TearDown();
  }

  trans_stack_type* stack_ = nullptr;
};

class ArrayScene : public EyeView {
 protected:
  void SetUp() override {
    EyeView::SetUp();
    ambient_color = kWhite;
    Clear();
    setLights();
  }
  void TearDown() override {
    ResetOverlayObjects();
    ResetUnderlayObjects();
    for (light_type*& l : lights_) delete l;
    light_list = nullptr;
    for (material_type*& m : materials_) Free_material(m);
    for (surface_type*& s : owned_) Free_surface(&s);
    Free_faceted_b_reps();
    EyeView::TearDown();
  }

  void Clear() {
    backend.Set_color(0, 0, 0);
    backend.Clear_window();
  }

  // A material seen under white ambient light alone: its ambient colour.
  material_type* Flat(color_type c, z_texture_type* texture = nullptr) {
    return materials_.emplace_back(New_material(kBlack, kBlack, 0, c, kBlack, kBlack, kBlack, texture, false));
  }
  // A material lit only by diffuse light.
  material_type* Diffuse(color_type c) {
    return materials_.emplace_back(New_material(c, kBlack, 0, kBlack, kBlack, kBlack, kBlack, nullptr, false));
  }
  static object_attributes_type With(material_type* m, int32_t layer = 0, int32_t selection = 0) {
    object_attributes_type a;
    Set_material_attributes(&a, m);
    a.render_mode = shaded;
    if (layer != 0) Set_draw_layer_attributes(&a, layer);
    if (selection != 0) Set_selection_attributes(&a, selection);
    return a;
  }

  // The surface's arrays filled and the stack's top set to T.
  surface_type* Placed(surface_type* s, const trans_type& T) {
    stack_->levels[stack_->height] = T;
    if (!s->vertex_arrays.filled || !s->index_arrays.filled) FillSurfaceArrays(s, T);
    return s;
  }
  void Draw(surface_type* s, const trans_type& T, const object_attributes_type& a) {
    DrawSurface(Placed(s, T), stack_, a, false);
  }
  void Overlay(surface_type* s, const trans_type& T, const object_attributes_type& a) {
    AddOverlayObject(Placed(s, T), stack_, a);
  }
  void Underlay(surface_type* s, const trans_type& T, const object_attributes_type& a) {
    AddUnderlayObject(Placed(s, T), stack_, a);
  }

  // Loads a list of distant lights shining from the given directions, white.
  void Distant_lights(std::vector<vector_type> directions) {
    light_list = nullptr;
    for (const vector_type& d : directions) {
      auto* l = lights_.emplace_back(new light_type{});
      l->kind = distant_light_kind;
      l->location = l->direction = d;
      l->intensity = kWhite;
      l->next = light_list;
      light_list = l;
    }
    setLights();
  }

  // The frame shown; showing leaves the pixel projection loaded and lighting off, so the next frame starts
  // as a frame does: the perspective loaded again and the lights set.
  picture_type Look() {
    picture_type picture = Shown();
    Load_perspective(60, 0.5f, 100);
    setLights();
    return picture;
  }
  uint32_t Centre() { return Look().At(kSide / 2, kSide / 2); }

  surface_type* Own(surface_type* s) { return owned_.emplace_back(s); }
  surface_type* Square() {
    polygon_type* p = New_polygon();
    for (vector2_type c : {vector2_type{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) Add_polygon_vertex(p, {c.x, c.y, 0}, {0, 0, 1});
    surface_type* s = Polygon_b_rep(p);
    Free_polygon(&p);
    return Own(s);
  }

  std::vector<light_type*> lights_;
  std::vector<material_type*> materials_;
  std::vector<surface_type*> owned_;
};

}  // namespace arraytest
