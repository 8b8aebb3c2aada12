// The picture driver with recording stand-ins: the scene structures each case prepares, the buffers kept in
// the picture's slots (and resized with the window), ray-traced and stereo frames, the incremental flag,
// copied lights, the viewing set-up, and the errors of impossible modes and of a missing ray tracer.
#include "render/picture_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "picture_window.h"
#include "render/backend.h"
#include "render/video_settings.h"
#include "foundation/transform.h"
#include "modeller/grid_prims.h"
#include "natives/bullet_engine.h"
#include "raytrace/raytrace_units.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/display_windows.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/projections.h"
#include "render/render_calls.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/stereo.h"
#include "render/tracer_calls.h"
#include "render/view_builder.h"
#include "render/z_buffers.h"

namespace {

// The recorders below are free functions with no access to the fixture, so their notes go into
// file-level variables that outlive a test. Clear_notes empties them; SetUp calls it for each
// test.
std::vector<std::string> s_BackendCalls;  // the recorded backend slots, in order

// Clear_notes leaves this one alone, so the test that uses it sets it back to -1 itself.
int s_CallsAtPhysicsStep = -1;  // frame calls recorded when the physics read its clock, -1 before
// Stands in for the physics clock and reports time 0 on each reading. A later reading overwrites
// the count, so the value left after a frame belongs to the last one.
uint64_t Note_physics_step() {
  s_CallsAtPhysicsStep = int(Render_calls().size());
  return 0;
}

void Note_stereo_buffer(int buffer) { s_BackendCalls.push_back("Set_stereo_buffer " + std::to_string(buffer)); }
void Note_restore_window() { s_BackendCalls.push_back("Restore_window"); }

int s_Pixels = 0;                                // pixels the backend drew
std::vector<std::array<int, 4>> s_Rects;         // rectangles the backend filled, in order
void Note_pixel(int, int) { s_Pixels++; }
void Note_rect(int h0, int v0, int h1, int v1) { s_Rects.push_back({h0, v0, h1, v1}); }

// Fixture that opens a 64 by 48 window and draws whole frames through Draw_picture. The notes are
// cleared last in SetUp, so nothing that opening the window did is counted as part of a frame.
class PictureDriver : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({64, 48}, "picture");
    Clear_notes();
  }

  // Puts the recorders into the backend slots as well as emptying the notes. Tests that open a
  // second window call it again afterwards, so that recording starts with the frame itself.
  static void Clear_notes() {
    backend.Set_stereo_buffer = Note_stereo_buffer;
    backend.Restore_window = Note_restore_window;
    backend.Draw_pixel = Note_pixel;
    backend.Draw_rect = Note_rect;
    s_BackendCalls.clear();
    s_Pixels = 0;
    s_Rects.clear();
  }
  // What the scans painted, and how many passes ended with a restore.
  static int Painted() { return s_Pixels + int(s_Rects.size()); }
  static int Restores() { return int(std::count(s_BackendCalls.begin(), s_BackendCalls.end(), "Restore_window")); }
  // Stereo, the state variables and the lights are globals, so they are put back here while the
  // video set-up still stands; otherwise one test's stereo flag would reach the next.
  void TearDown() override {
    g_bUseStereo = false;
    Init_state_vars();
    Free_lights();
    VideoTest::TearDown();
  }

  // The mode goes into the attributes on top of the modelling stack, not into the global
  // render_mode. Frames drawn later in the same test keep it.
  static void Picture_mode(render_mode_type mode) { Set_render_mode_attributes(Top_attributes(model_attr_stack_ptr), mode); }
  static void Picture_reflections() { Set_reflection_attributes(Top_attributes(model_attr_stack_ptr), true); }

  // Passes the same three slots each time, so a second Draw in a test finds the ids that the first
  // one left there.
  void Draw() { Draw_picture(&z_buffer_, &parity_, &scan_buffer_); }

  // Whether a frame since the last Init_make_boxels sized a grid of screen cells.
  static bool Cells_made() { return h_boxels != 0; }

  // Buffer ids as a picture keeps them between frames; 0 means that no buffer has been opened for
  // that slot yet.
  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

TEST_F(PictureDriver, ALineModeWithFacetsZeroIsTessellatedWithFourAndNeverRayTraced) {
  Picture_mode(wireframe);
  facets = 0;
  Draw();
  EXPECT_EQ(Get_facets(), 4);
  EXPECT_EQ(previous_facets, 4) << "Make_preview ran";
  EXPECT_EQ(Restores(), 0) << "nothing traced";
  EXPECT_EQ(z_buffer_ + parity_ + scan_buffer_, 0) << "line modes open no buffers";
}

TEST_F(PictureDriver, ThePhysicsStepsBeforeAnythingIsDrawn) {
  Picture_mode(wireframe);
  CBulletEngine::Instance();
  CBulletEngine::clock_function previous = CBulletEngine::Set_clock(Note_physics_step);
  s_CallsAtPhysicsStep = -1;
  // Starts the record of frame calls afresh, so the count noted at the physics step covers this
  // frame alone.
  Init_render_calls();
  Draw();
  CBulletEngine::Set_clock(previous);
  CBulletEngine::Release();
  EXPECT_EQ(s_CallsAtPhysicsStep, 1) << "only the frame's own start came before the step";
}

TEST_F(PictureDriver, ScanAndZBufferSlotsBothSurviveASwitch) {
  Picture_mode(shaded);
  // With shaded mode, 0 facets means ray tracing, which uses the scan buffer; 8 facets further
  // down means tessellation, which uses the z-buffer. The test goes traced, tessellated, traced,
  // and the scan id must come through unchanged.
  facets = 0;
  Draw();
  EXPECT_EQ(z_buffer_, 0);
  int32_t scan = scan_buffer_;
  EXPECT_EQ(scan, 1);
  EXPECT_EQ(Get_scan_buffer(), scan);
  facets = 8;
  Draw();
  EXPECT_NE(z_buffer_, 0);
  EXPECT_EQ(scan_buffer_, scan);
  facets = 0;
  Draw();
  EXPECT_EQ(scan_buffer_, scan);
  EXPECT_EQ(Get_scan_buffer(), scan);
}

TEST_F(PictureDriver, AScanBufferFollowsTheWindowSizeUnderItsId) {
  Picture_mode(shaded);
  facets = 0;
  Draw();
  int32_t scan = scan_buffer_;
  // The first Draw made the buffer for 64 by 48. The new size is set by hand, and the viewing is
  // worked out again from it before the next frame.
  window_size = {100, 80};
  Set_window_viewing();
  Draw();
  EXPECT_EQ(scan_buffer_, scan);
  EXPECT_EQ(scan_buffer_ptr->width, 100);
  EXPECT_EQ(scan_buffer_ptr->height, 80);
  // One spare column and one spare row, with three values per pixel: 101 × 81 × 3 = 24,543 for a
  // window of 100 by 80.
  EXPECT_EQ(scan_buffer_ptr->pixels.size(), 101u * 81u * 3u);
}

TEST_F(PictureDriver, AShadedFrameLeavesAParityBufferOfTheZBuffersSizeInTheSpareSlot) {
  Picture_mode(shaded);
  facets = 8;
  Draw();
  ASSERT_NE(z_buffer_, 0);
  ASSERT_NE(parity_, 0);
  EXPECT_EQ(Get_z_buffer(), z_buffer_);
  EXPECT_EQ(Get_parity_buffer(), parity_);
  EXPECT_EQ(parity_buffer_ptr->size, z_buffer_ptr->size);
  EXPECT_EQ(z_buffer_ptr->size, window_size);
  // The second frame must reuse both buffers: new ids here would mean that each frame opens
  // another pair.
  int32_t z = z_buffer_, parity = parity_;
  Draw();
  EXPECT_EQ(z_buffer_, z);
  EXPECT_EQ(parity_, parity);
  EXPECT_EQ(scan_buffer_, 0);
}

TEST_F(PictureDriver, BuffersFollowTheDrawingAreaWhenItChangesSize) {
  Picture_mode(hidden_line);
  facets = 8;
  Draw();
  int32_t z = z_buffer_, parity = parity_;
  // From 64 by 48 the window first grows and then shrinks below its starting size, so both
  // directions of resizing are covered under the same ids.
  for (pixel_type size : {pixel_type{100, 80}, pixel_type{20, 10}}) {
    window_size = size;
    Set_window_viewing();
    Draw();
    EXPECT_EQ(z_buffer_, z);
    EXPECT_EQ(parity_, parity);
    EXPECT_EQ(z_buffer_ptr->size, size);
    EXPECT_EQ(parity_buffer_ptr->size, size);
    // Every entry of the new size can be written.
    *Index_z_buffer(z_buffer_ptr, size.h - 1, size.v - 1) = 0.5f;
    *Index_parity_buffer(parity_buffer_ptr, size.h - 1, size.v - 1) = 1;
  }
}

TEST_F(PictureDriver, ReflectionsWithFacetsBuildTheRayStructuresButDrawThroughTheZBuffer) {
  Picture_mode(shaded);
  Picture_reflections();
  // The facet count decides how the picture is drawn: with 8 facets it goes through the z-buffer
  // even though reflections are on.
  facets = 8;
  Draw();
  EXPECT_EQ(previous_facets, 8);
  EXPECT_EQ(scan_buffer_, 0) << "not traced";
  EXPECT_FALSE(Cells_made());
  EXPECT_TRUE(reflections);
}

TEST_F(PictureDriver, ARayTracedStereoPictureIsTracedOnceWithoutTheStereoBuffers) {
  Picture_mode(shaded);
  facets = 0;
  // A linear scan draws pixel by pixel in a single pass, which makes the pixel count below exact.
  scanning = linear_scanning;
  g_bUseStereo = true;
  Draw();
  // The 64 by 48 window plus one spare column and row gives 65 × 49 = 3185 pixels. Tracing once
  // for each eye would give 6370.
  EXPECT_EQ(s_Pixels, 65 * 49) << "every pixel and the spares, once";
  EXPECT_FALSE(Cells_made()) << "no screen cells in stereo";
  EXPECT_EQ(s_BackendCalls, std::vector<std::string>{"Restore_window"});
  EXPECT_FALSE(boxels_made);
}

TEST_F(PictureDriver, AStereoPictureDrawsEachEyeIntoItsBuffer) {
  Picture_mode(shaded);
  facets = 8;
  g_bUseStereo = true;
  Draw();
  // Buffer 1, then 2, then back to 0 so that later drawing is not left in one eye's buffer. No
  // Restore_window appears, because nothing was traced.
  EXPECT_EQ(s_BackendCalls,
            (std::vector<std::string>{"Set_stereo_buffer 1", "Set_stereo_buffer 2", "Set_stereo_buffer 0"}));
}

TEST_F(PictureDriver, ARayTracedFrameMakesViewObjectsOnlyInASingleBufferedWindowWithoutFeatureBounds) {
  struct Case {
    bool double_buffered;
    float feature;
    bool tessellated, preview, cells;  // Set_facets(4) rather than Set_facets(0)
  } cases[] = {{false, 0.0f, true, true, true}, {true, 0.0f, false, false, true}, {false, 0.5f, false, false, false}};
  // Measured rather than written as a number, so the cases without a preview compare with whatever
  // the modeller makes of 0.
  Set_facets(0);
  int untessellated = Get_facets();  // what the modeller makes of a count of 0
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.double_buffered << " " << c.feature);
    // Puts previous_facets back to -1 and the cell counts to 0. Without this, the first case's
    // preview and cells would still show in the later cases and pass for their own.
    Init_preview();
    Init_make_boxels();
    // Set before Init_window, so that the new window is opened in the buffer mode of the case.
    double_buffer_mode = c.double_buffered;
    int32_t window = 0;
    Init_window("other", &window);
    Clear_notes();
    Picture_mode(shaded);
    facets = 0;
    min_feature_size = c.feature;
    Draw();
    EXPECT_EQ(Get_facets(), c.tessellated ? 4 : untessellated);
    EXPECT_EQ(previous_facets != -1, c.preview);
    EXPECT_EQ(Cells_made(), c.cells);
    EXPECT_FALSE(boxels_made) << "freed after the trace";
    EXPECT_GT(Restores(), 1) << "ordered is the default scan: a restore after each pass";
  }
}

// Negative facets draw the preview, tessellated with 4, in every buffer mode and with feature bounds or
// without: nothing is traced, so a frame without a preview would show the last frame's view objects.
TEST_F(PictureDriver, NegativeFacetsDrawAPreviewAsASingleBufferedWindowDoes) {
  for (bool double_buffered : {false, true}) {
    for (float feature : {0.0f, 0.5f}) {
      SCOPED_TRACE(testing::Message() << double_buffered << " " << feature);
      // Returns previous_facets to -1, so any other value after Draw comes from this round's
      // preview and not from an earlier one.
      Init_preview();
      double_buffer_mode = double_buffered;
      int32_t window = 0;
      Init_window("other", &window);
      Clear_notes();
      Picture_mode(shaded);
      facets = -4;
      min_feature_size = feature;
      Draw();
      EXPECT_EQ(Get_facets(), 4);
      EXPECT_NE(previous_facets, -1) << "Make_preview ran";
      EXPECT_EQ(Restores(), 0) << "nothing traced";
      EXPECT_EQ(scan_buffer_, 0);
    }
  }
}

TEST_F(PictureDriver, TheIncrementalFlagNeedsALaterFrameOfAnAnimationWithFeatureBounds) {
  struct Case {
    bool animating;
    int32_t frame;
    float feature;
    // Only the first row meets all three conditions. Each other row breaks one: frame 1 is the
    // starting frame, the animation is off, or the feature size is 0.
    int32_t incremental;
  } cases[] = {{true, 2, 0.5f, 1}, {true, 1, 0.5f, 0}, {false, 2, 0.5f, 0}, {true, 2, 0.0f, 0}};
  Picture_mode(shaded);
  facets = 0;
  scanning = random_scanning;
  starting_frame_number = 1;
  for (const Case& c : cases) {
    // The check looks at the first rectangle noted, so rectangles of the previous case must be
    // gone before this frame.
    Clear_notes();
    animating = c.animating;
    frame_number = c.frame;
    min_feature_size = c.feature;
    Draw();
    // A fresh random scan paints the whole window first; an incremental one only the first sample's cell.
    ASSERT_FALSE(s_Rects.empty());
    // Both corners are inclusive, so a window of 64 by 48 filled from its origin ends at 63, 47.
    bool whole = s_Rects.front() == std::array<int, 4>{0, 0, 63, 47};
    EXPECT_EQ(whole, !c.incremental) << c.animating << c.frame << c.feature;
    EXPECT_EQ(Restores(), 1) << "the random scan restores nothing itself";
  }
}

TEST_F(PictureDriver, AFrameRestoresRenderingAndFreesItsLights) {
  Picture_mode(shaded);
  facets = 8;
  Make_point_light(zero_vector, 1.0f, white_color, false);  // left over from before the frame
  // Set to false beforehand, so the check after Draw shows that the frame puts back the value it
  // found.
  rendering = false;
  Draw();
  EXPECT_FALSE(rendering);
  EXPECT_EQ(light_list, nullptr);
}

TEST_F(PictureDriver, ImpossibleScanOrdersAndRenderModesEndTheRun) {
  Picture_mode(shaded);
  facets = 0;
  scanning = 3;
  EXPECT_NE(ovtest::Exit_status([&] { Draw(); }), 0);
  EXPECT_EQ(Painted(), 0);
  // Set on the global and handed straight to Render_picture, since Draw would start from the
  // attributes' mode. The cast is needed to give the enum a value of 5.
  render_mode = static_cast<render_mode_type>(5);
  EXPECT_NE(ovtest::Exit_status([] { Render_picture(eye_trans); }), 0);
}

TEST_F(PictureDriver, WithoutTheRayTracerATracedFrameEndsWithAStartUpError) {
  const tracer_calls_type installed = tracer_calls;
  tracer_calls = missing_tracer_calls;
  Picture_mode(shaded);
  facets = 0;
  ovtest::Clear_alerts();
  const int status = ovtest::Exit_status([&] { Draw(); });
  // Put back before any check: a failing ASSERT leaves the test at once, and later tests would
  // then run without a tracer.
  tracer_calls = installed;
  EXPECT_NE(status, 0);
  EXPECT_EQ(Painted(), 0);
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_NE(ovtest::Alerts().back().text.find("The ray tracer is not installed."), std::string::npos);
}

TEST_F(PictureDriver, CopiedLightsTakeBrightnessFromTheAxesAndDirectionFromTheZAxis) {
  object_attributes_type red;  // a colour of length 1 leaves the brightness as copied
  Set_color_attributes(&red, {1.0f, 0.0f, 0.0f});
  object_inst_type distant{}, spot{}, member{};
  distant.attributes = spot.attributes = &red;
  // Axes of length 2 give a brightness of 2, while the expected direction is the z axis brought
  // back to length 1.
  trans_type twice{{1.0f, 2.0f, 3.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
  distant.kind = distant_light;
  distant.trans = twice;
  spot.kind = spot_light;
  // The last argument is the z axis, here x_vector. Its axes have length 1, hence the expected
  // brightness of 1.
  spot.trans = To_trans(&zero_vector, &y_vector, &z_vector, &x_vector);  // shines along x
  spot.spot_angle = 30.0f;
  spot.shadows = true;
  spot.next = &member;
  // A sphere after the spot light in the same object: it must be passed over, which leaves two
  // lights in the count.
  member.kind = sphere_object;
  object_decl_type decl{};
  decl.first = &spot;
  decl.has_lights = true;
  object_inst_type placed{};
  placed.kind = complex_object;
  placed.decl = &decl;
  placed.trans = unit_trans;
  // The spot light sits at its own object's origin, so its expected location of 0, 10, 0 comes
  // wholly from this placement.
  placed.trans.origin = {0.0f, 10.0f, 0.0f};
  distant.next = &placed;
  Copy_lights(&distant, unit_trans);
  ASSERT_EQ(Get_num_lights(), 2);
  // The spot light, reached through the placed object after the distant light, was copied second
  // and so heads the list.
  const light_type* s = light_list;  // newest first
  const light_type* d = light_list->next;
  EXPECT_FLOAT_EQ(d->brightness, 2.0f);
  EXPECT_EQ(d->location, (vector_type{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(d->direction, z_vector);
  EXPECT_EQ(s->kind, spot_light_kind);
  EXPECT_FLOAT_EQ(s->brightness, 1.0f);
  EXPECT_EQ(s->direction, x_vector);
  EXPECT_EQ(s->location, (vector_type{0.0f, 10.0f, 0.0f}));
  EXPECT_FLOAT_EQ(s->spot_angle, 30.0f);
  EXPECT_TRUE(s->shadows);
}

TEST_F(PictureDriver, ViewingTakesThePixelAspectFromTheScreenAndTheWindowSize) {
  h_screen_size = 1024;
  v_screen_size = 768;
  screen_physical_aspect_ratio = 0.75f;
  window_size = {200, 100};
  Set_window_viewing();
  // 768 / 1024 is 0.75, equal to the physical ratio set above, so a pixel comes out square at 1.0
  // even though the window is twice as wide as high.
  EXPECT_FLOAT_EQ(screen_pixel_aspect_ratio, 0.75f);
  EXPECT_FLOAT_EQ(pixel_aspect_ratio, 1.0f);
  ASSERT_NE(current_projection_ptr, nullptr);
  EXPECT_EQ(current_projection_ptr->kind, perspective);
}

}  // namespace
