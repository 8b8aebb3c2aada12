// Picking against the frame drawn: at pixels inside and outside drawn objects and near their edges, the
// picked id and depth are those of the object whose colour and depth the frame shows there.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "display/ogl_transport.h"
#include "display/plugin_rects.h"
#include "display/video_windows.h"
#include "host/download_manager.h"
#include "modeller/grid_prims.h"
#include "picking_scene.h"

namespace {

using namespace arraytest;

// A block centred at (x, y, z), scaled by s.
trans_type At(float x, float y, float z, float s = 1) { return {{x, y, z}, {s, 0, 0}, {0, s, 0}, {0, 0, s}}; }

const color_type kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};
const std::map<uint32_t, int32_t> kThreeIds = {{0xff0000, 7}, {0x00ff00, 8}, {0x0000ff, 9}};

class PickingFrames : public PickingScene {
 protected:
  PickingFrames() : PickingScene(true) {}

 public:
  object_attributes_type Coloured(color_type c, int32_t selection) {
    object_attributes_type a = With(Flat(c));
    if (selection != 0) Set_selection_attributes(&a, selection);
    return a;
  }
  void Block(const trans_type& T, color_type c, int32_t selection) {
    object_attributes_type a = Coloured(c, selection);
    Inst_view_prim(Block_b_rep(), T, &a, unit_trans, nullptr, nullptr, box_bounds);
  }
  // One frame asking for ids with the mouse at (h, v); the picked id.
  int32_t Pick_at(view_object_inst_type* root, const trans_type& W, std::initializer_list<int> ids, int h,
                  int v) {
    s_GlobalMouseX = h;
    s_GlobalMouseY = v;
    picking_shape = true;
    for (int id : ids) pickingObjects_shape->pushObject(id);
    Clear();
    Render_scene(root, W);
    GLfloat drawn = 1;
    glReadPixels(h, current_window_ptr->height - 1 - v, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &drawn);
    drawn_depth_ = Eye_depth(drawn);
    return selectedObject_shape;
  }
  picture_type Frame_of(view_object_inst_type* root, const trans_type& W) {
    Clear();
    Render_scene(root, W);
    return Shown();
  }

  // The projection, viewport and z-buffer of a picture of width x height pixels.
  void Picture_of(int32_t width, int32_t height, projection_kind_type kind = perspective) {
    Free_viewport(&current_viewport_ptr);
    Free_projection(&current_projection_ptr);
    Close_z_buffer(z_buffer_);
    current_projection_ptr = New_projection(kind, 60, {0, 0, width, height}, 1);
    current_viewport_ptr = New_viewport(current_projection_ptr);
    z_buffer_ = Open_z_buffer({width, height});
  }
  // Three blocks, two of them overlapping in depth, and the colours they are drawn in.
  view_object_inst_type* Three_blocks() {
    view_object_decl_type* scene = Open();
    Block(At(-1, 10, 1), kRed, 7);
    Block(At(1, 14, 0), kGreen, 8);
    Block(At(0, 6, -1, 0.5f), kBlue, 9);
    End_view_object_decl();
    return Root(scene);
  }

  // The eye depth of a window depth under the last frame's perspective (one map for both depths compared).
  static float Eye_depth(float d) { return 1.0f / (1.0f / glNear + (1.0f / glFar - 1.0f / glNear) * d); }

  float drawn_depth_ = 0;
};

// The eye transformation of a left-handed world: eye-space x negated.
trans_type Mirrored(trans_type t) {
  for (vector_type* v : {&t.origin, &t.x_axis, &t.y_axis, &t.z_axis}) v->x = -v->x;
  return t;
}

// Every pixel whose neighbourhood of 7 x 7 shows one colour (so that the pick square of 4 x 4 pixels around
// the mouse lies within it): the pick there gives the id drawn in that colour, or -1 on the background, and
// the depth drawn there (within 5 %, for faces slanting within the pick square).
void Expect_picks_match_frame(PickingFrames* test, view_object_inst_type* root, const trans_type& W,
                              const std::map<uint32_t, int32_t>& ids, std::initializer_list<int> asked,
                              bool depths_match = true) {
  picture_type p = test->Frame_of(root, W);
  int compared = 0, differing = 0;
  const int step = p.width > 40 ? 2 : 1;  // every other pixel of a large window
  for (int v = 3; v + 3 < p.height; v += step)
    for (int h = 3; h + 3 < p.width; h += step) {
      uint32_t c = p.At(h, v);
      bool uniform = true;
      for (int dv = -3; dv <= 3 && uniform; dv++)
        for (int dh = -3; dh <= 3 && uniform; dh++) uniform = p.At(h + dh, v + dv) == c;
      if (!uniform) continue;
      auto it = ids.find(c);
      ASSERT_TRUE(c == 0 || it != ids.end()) << std::hex << c;
      int32_t expected = c == 0 ? -1 : it->second;
      int32_t picked = test->Pick_at(root, W, asked, h, v);
      compared++;
      if (picked != -1 && depths_match && picked == expected) {
        float z = PickingFrames::Eye_depth(selectedObjectDepth_shape);
        if (std::fabs(z - test->drawn_depth_) > 0.05f * test->drawn_depth_ && differing++ < 5)
          ADD_FAILURE() << "at (" << h << ", " << v << ") picked at depth " << z << ", drawn at "
                        << test->drawn_depth_;
      }
      if (picked != expected && differing++ < 5)
        ADD_FAILURE() << "at (" << h << ", " << v << ") picked " << picked << ", drawn " << expected;
    }
  EXPECT_GT(compared, 50);
  EXPECT_EQ(differing, 0);
}

TEST_F(PickingFrames, OverlappingObjectsGiveTheNearerOneWhereverItIsDrawn) {
  Expect_picks_match_frame(this, Three_blocks(), unit_trans, kThreeIds, {7, 8, 9});
}

TEST_F(PickingFrames, NestedScaledInstancesArePickedWhereTheyAreDrawn) {
  view_object_decl_type* inner = Open();
  Block(At(1, 0, 0, 0.5f), kRed, 7);
  Block(At(-1, 2, 0, 0.75f), kGreen, 8);
  End_view_object_decl();
  view_object_decl_type* middle = Open();
  Inst_view_object(inner, At(0, 2, 1, 1.5f), null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  End_view_object_decl();
  view_object_decl_type* scene = Open();
  trans_type turned = {{0, 8, -1}, {0.8f, 0, 0.6f}, {0, 1, 0}, {-0.6f, 0, 0.8f}};
  Inst_view_object(middle, turned, null_attributes, unit_trans, nullptr, nullptr, box_bounds);
  Block(At(1, 16, -2, 2), kBlue, 9);
  End_view_object_decl();
  Expect_picks_match_frame(this, Root(scene), unit_trans, kThreeIds, {7, 8, 9});
}

TEST_F(PickingFrames, LeftHandedAndTurnedViewsPickWhatTheyDraw) {
  view_object_inst_type* root = Three_blocks();
  trans_type turned = {{0.5f, 1, 0.3f}, {0.96f, -0.28f, 0}, {0.28f, 0.96f, 0}, {0, 0, 1}};
  for (const trans_type& W : {Mirrored(unit_trans), turned, Mirrored(turned)}) {
    SCOPED_TRACE(W.x_axis.x);
    Expect_picks_match_frame(this, root, W, kThreeIds, {7, 8, 9});
  }
}

// Open squares, one facing the eye and one turned away, before a larger one, in both handednesses.
TEST_F(PickingFrames, OneSidedSquaresArePickedWhereTheyAreDrawn) {
  Open_cleared("ogl", 65, 65);
  Picture_of(65, 65);
  view_object_decl_type* scene = Open();
  auto square = [this](const trans_type& T, color_type c, int32_t selection) {
    polygon_type* p = New_polygon();
    for (vector2_type q : {vector2_type{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      Add_polygon_vertex(p, {q.x, q.y, 0}, {0, 0, 1});
    object_attributes_type a = Coloured(c, selection);
    Inst_view_prim(Polygon_b_rep(p), T, &a, unit_trans, nullptr, nullptr, box_bounds);
    Free_polygon(&p);
  };
  square({{-1.5f, 10, 0}, {1.2f, 0, 0}, {0, 0, 1.2f}, {0, 1, 0}}, kRed, 7);
  square({{1.5f, 10, 0}, {1.2f, 0, 0}, {0, 0, 1.2f}, {0, -1, 0}}, kGreen, 8);
  square({{0, 14, 0}, {4, 0, 0}, {0, 0, 4}, {0, -1, 0}}, kBlue, 9);
  End_view_object_decl();
  view_object_inst_type* root = Root(scene);
  for (const trans_type& W : {unit_trans, Mirrored(unit_trans)}) {
    SCOPED_TRACE(W.x_axis.x);
    Expect_picks_match_frame(this, root, W, kThreeIds, {7, 8, 9});
  }
}

// A closed block and a closed sphere around the eye show their insides; a block inside them is picked where
// it is drawn and the inside wherever else, whichever way the world is handed.
TEST_F(PickingFrames, AClosedSurfaceAroundTheEyeIsPickedFromInside) {
  auto around = [this](bool sphere) {
    view_object_decl_type* scene = Open();
    object_attributes_type a = Coloured(kRed, 7);
    surface_type* shape = sphere ? Sphere_b_rep(0, 360, -90, 90) : Block_b_rep();
    Inst_view_prim(shape, At(0, 2, 0, 30), &a, unit_trans, nullptr, nullptr, box_bounds);
    Block(At(0, 12, 0, 2), kGreen, 8);
    End_view_object_decl();
    return Root(scene);
  };
  Set_facets(16);
  for (bool sphere : {false, true})
    for (const trans_type& W : {unit_trans, Mirrored(unit_trans)}) {
      SCOPED_TRACE(std::string(sphere ? "sphere" : "block") + (W.x_axis.x < 0 ? ", mirrored" : ""));
      Expect_picks_match_frame(this, around(sphere), W, kThreeIds, {7, 8});
    }
  Init_grid_prims();
}

TEST_F(PickingFrames, AClippedAwayPartIsNotPicked) {
  Open_cleared("ogl", 65, 65);
  Picture_of(65, 65);
  view_object_decl_type* scene = Open();
  Inst_view_clip({{0, 10, -0.6f}, {1, 0, 0}, {0, 1, 0.3f}, {0, -0.3f, 1}}, null_attributes, unit_trans, nullptr,
                 nullptr);
  Block(At(0, 10, 0, 1.2f), kRed, 7);
  Block(At(0, 16, 0, 2.5f), kGreen, 8);
  End_view_object_decl();
  // The caps are not drawn in the selection pass: through a cut the depth is that of the far wall.
  Expect_picks_match_frame(this, Root(scene), unit_trans, kThreeIds, {7, 8}, false);
}

TEST_F(PickingFrames, OtherWindowSizesAndAResizedWindowPickWhatTheyDraw) {
  view_object_inst_type* root = Three_blocks();
  Open_cleared("ogl", 48, 30);
  Picture_of(48, 30);
  Expect_picks_match_frame(this, root, unit_trans, kThreeIds, {7, 8, 9});
  Resize_video_window(26, 40, 0, 0);
  Picture_of(26, 40);
  Expect_picks_match_frame(this, root, unit_trans, kThreeIds, {7, 8, 9});
}

// In the plug-in the drawable holds the picture alone, wherever the area lies in its port; here the area lies
// 12 rows above the port's bottom, as after a resize to a smaller height. The mouse, in the area's pixels,
// picks what is drawn under it, in every row, and is kept as it was.
TEST_F(PickingFrames, InThePlugInThePickFollowsTheAreaInItsPort) {
  struct plug_in {
    explicit plug_in(const OVRect& area) {
      g_IsPlugin = true;
      g_Rect = g_RectClip = area;
      DD_OGL_MakeCurrent(current_window_ptr);
    }
    ~plug_in() {
      g_IsPlugin = false;
      g_Rect = g_RectClip = {};
      DD_OGL_MakeCurrent(current_window_ptr);
    }
  };
  view_object_inst_type* root = Three_blocks();
  Open_cleared("ogl", kSide, kSide + 12);
  const int32_t port_height = current_window_ptr->host_window->Size().v;
  plug_in area({0, port_height - 12 - kSide, kSide, port_height - 12});
  Picture_of(kSide, kSide);
  Expect_picks_match_frame(this, root, unit_trans, kThreeIds, {7, 8, 9});
  Pick_at(root, unit_trans, {7}, 5, 4);
  EXPECT_EQ(mouseX, 5);
  EXPECT_EQ(mouseY, 4);
}

TEST_F(PickingFrames, AnOrthographicViewPicksWhatItDraws) {
  Picture_of(kSide, kSide, orthographic);
  Expect_picks_match_frame(this, Three_blocks(), unit_trans, kThreeIds, {7, 8, 9});
}

}  // namespace
