// Chains of nested objects rebuilt frame after frame: the bookkeeping that releases each frame's chain for the
// next, and the picture of a chain of moves, which is the picture of their sum in one object.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "line_picture_fixture.h"
#include "ov_test.h"
#include "picture_window.h"
#include "raytrace/screen_cells.h"
#include "raytrace/unit_lists.h"
#include "render/backend_window.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/scene_objects.h"

namespace {

constexpr float kStep = 1.0f / 64;  // each level's move along x: sums of it are exact

trans_type Move_x(float x) { return {{x, 0, 0}, x_vector, y_vector, z_vector}; }

// One frame: the scene object, opened first as a picture's is, holds the light and the outermost object of a
// chain whose innermost object holds the block and each other one the object before it, moved by kStep.
// Returns the objects in the order they end: the chain from the innermost, then the scene.
std::vector<object_decl_type*> Chain_frame(int depth) {
  object_decl_type* scene = Open_frame();
  std::vector<object_decl_type*> objects;
  for (int level = 0; level < depth; level++) {
    objects.push_back(New_object());
    if (level == 0)
      Inst_geom_prim(Init_block({-0.5f, 4, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    else
      Inst_geom_object(objects[level - 1], Move_x(kStep));
    End_object();
  }
  Inst_geom_object(objects.back(), unit_trans);
  Inst_geom_prim(Init_point_light(1.0f, false));
  Close_frame(scene);
  objects.push_back(scene);
  return objects;
}

std::vector<object_decl_type*> Listed(void (*first)(), object_decl_type* (*next)()) {
  std::vector<object_decl_type*> list;
  first();
  while (object_decl_type* decl = next()) list.push_back(decl);
  return list;
}

// The ids of a frame's objects in the order they were opened: the scene first, then the chain.
std::vector<int32_t> Opened_ids(const std::vector<object_decl_type*>& objects) {
  std::vector<int32_t> ids{objects.back()->id};
  for (size_t i = 0; i + 1 < objects.size(); i++) ids.push_back(objects[i]->id);
  return ids;
}

std::vector<int32_t> Ended_ids(const std::vector<object_decl_type*>& objects) {
  std::vector<int32_t> ids;
  for (const object_decl_type* decl : objects) ids.push_back(decl->id);
  return ids;
}

// Each frame's end terminates the whole previous frame, newest declaration first, and keeps the new one; the
// release frees exactly the previous frame's objects, leaves this frame's created objects listed, and gives the
// ids back to be issued again in the order their objects ended.
TEST(NestedFrames, EachFrameReleasesThePreviousChainAndReissuesItsIds) {
  Init_object_units();
  Init_anim();
  constexpr int kDepth = 3000;
  std::vector<std::vector<object_decl_type*>> frames;
  std::vector<std::vector<int32_t>> opened, ended;
  for (int frame = 0; frame < 4; frame++) {
    SCOPED_TRACE(frame);
    std::vector<object_decl_type*> objects = Chain_frame(kDepth);
    std::vector<object_decl_type*> previous = frames.empty() ? std::vector<object_decl_type*>{} : frames.back();
    EXPECT_EQ(Listed(Goto_first_terminated_object, Next_terminated_object),
              std::vector<object_decl_type*>(previous.rbegin(), previous.rend()));
    EXPECT_EQ(Listed(Goto_first_needed_object, Next_needed_object), objects);
    Next_object_group();
    EXPECT_EQ(Listed(Goto_first_created_object, Next_created_object), objects);
    std::vector<object_decl_type*> declared;
    for (object_decl_type* decl = geometry_decls_ptr; decl; decl = decl->next) declared.push_back(decl);
    EXPECT_EQ(declared, objects) << "only this frame's objects are left";
    for (object_decl_type* decl : objects) ASSERT_EQ(Index_decl_list(decl->id)->decl, decl);
    frames.push_back(objects);
    opened.push_back(Opened_ids(objects));
    ended.push_back(Ended_ids(objects));
  }
  EXPECT_EQ(opened[2], ended[0]);
  EXPECT_EQ(opened[3], ended[1]);
  EXPECT_EQ(opened[0][0], 1);
  EXPECT_EQ(opened[1][0], kDepth + 2) << "the first frame still held its ids";
  Init_object_units();
  Init_anim();
}

class NestedPicture : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({64, 48}, "nested");
    Look_at_walls();
    facets = 8;
    render_mode = shaded;
    Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), shaded);
    Set_shading_attributes(Top_attributes(model_attr_stack_ptr), face_shading);
    Set_window_viewing();
  }
  void TearDown() override {
    Release_pictures();
    VideoTest::TearDown();
  }

  // Draws the frame built so far, releases the previous frame's objects and returns the picture.
  std::vector<uint32_t> Draw() {
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    const backend_window& w = *current_window_ptr;
    const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
    std::vector<uint32_t> picture;
    for (int y = 0; y < w.height; y++) {
      const uint32_t* row = pixels + y * w.frame_stride;
      picture.insert(picture.end(), row, row + w.width);
    }
    return picture;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

// Sixty levels, within the 64 that the drawing stacks hold, drawn in three frames that each rebuild
// the chain, give the picture of one object moved by the sum.
TEST_F(NestedPicture, AChainOfMovesDrawsAsTheirSumFrameAfterFrame) {
  constexpr int kDepth = 60;
  Frame_of({Init_block({-0.5f + kStep * (kDepth - 1), 4, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
            Init_point_light(1.0f, false)});
  std::vector<uint32_t> flat = Draw();
  int background = 0;
  for (uint32_t pixel : flat) background += pixel == kWallBackground;
  ASSERT_GT(background, 0);
  ASSERT_LT(background, int(flat.size())) << "the block shows";
  Frame_of({Init_block({-0.5f, 4, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), Init_point_light(1.0f, false)});
  ASSERT_NE(Draw(), flat) << "the picture tells a move of the whole chain";
  for (int frame = 0; frame < 3; frame++) {
    Chain_frame(kDepth);
    EXPECT_EQ(Draw(), flat) << "frame " << frame;
  }
}

using NestingLimit = linepictures::LinePictures;

// A chain as deep as a picture nests (the scene, the chain and its block) is drawn by every renderer, and one a
// level deeper stops every one with the drawing walk's overflow: the z-buffer and OpenGL, shaded and in
// wireframe, and the ray tracer on either, single- or double-buffered.
TEST_F(NestingLimit, EveryRendererStopsOneLevelPastTheSameDepth) {
  const struct {
    const char* renderer;
    render_mode_type mode;
    int32_t facets;
    buffer_mode_type buffer;
  } cases[] = {{"t3d", shaded, 8, single_buffered},     {"t3d", wireframe, 8, single_buffered},
               {"ogl", shaded, 8, single_buffered},     {"ogl", wireframe, 8, single_buffered},
               {"t3d", shaded, 0, single_buffered},     {"t3d", shaded, 0, double_buffered},
               {"ogl", shaded, 0, double_buffered}};
  for (const auto& c : cases) {
    for (int depth : {kMaxPictureLevels - 2, kMaxPictureLevels - 1}) {
      SCOPED_TRACE(testing::Message() << c.renderer << ", mode " << c.mode << ", facets " << c.facets << ", buffer "
                                      << c.buffer << ", " << depth << " deep");
      Open(c.renderer);
      Set_buffer_mode(c.buffer);
      render_mode = c.mode;
      Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), c.mode);
      Chain_frame(depth);
      ovtest::Clear_alerts();
      if (depth + 2 <= kMaxPictureLevels) {
        const std::vector<uint32_t> picture = Draw(c.facets);
        EXPECT_LT(Count(picture, kWallBackground), int(picture.size()) - 30) << "the block shows";
      } else {
        EXPECT_NE(ovtest::Exit_status([&] { Draw(c.facets); }), INT32_MIN);
        ASSERT_FALSE(ovtest::Alerts().empty());
        EXPECT_NE(ovtest::Alerts().back().text.find("transformation stack overflow"), std::string::npos);
        Free_boxel_space();  // as the next run's start does with the cells of a trace the error ended
      }
    }
  }
}

}  // namespace
