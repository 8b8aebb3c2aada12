// The ray-trace scans on a software window: the smallest block from the feature size, the three orders giving
// the same full-resolution frame, what each order paints first, the scan buffer's comparisons and limits, and
// the supersampling marks and sample places.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../display/video_fixture.h"
#include "../raytrace/ray_picture.h"
#include "render/backend.h"
#include "raytrace/unit_lists.h"
#include "render/video_settings.h"
#include "foundation/errors.h"
#include "raytrace/raytrace_units.h"
#include "raytrace/scan_rays.h"
#include "raytrace/screen_cells.h"
#include "render/display_windows.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/object_identity.h"
#include "render/picture_driver.h"
#include "render/render_calls.h"
#include "render/primitives.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

namespace {

std::vector<std::array<int, 4>> s_Rects;  // rectangles the backend was asked to fill
void (*s_DrawRect)(int, int, int, int) = nullptr;
void Note_rect(int h0, int v0, int h1, int v1) {
  s_Rects.push_back({h0, v0, h1, v1});
  s_DrawRect(h0, v0, h1, v1);
}

class RayScans : public videotest::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    g_strForcedRenderer = "t3d";
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    save_pictures = true;
    window_size = {64, 48};
    eye_point = {0, -10, 0};
    lookat_point = zero_vector;
    Set_window_viewing();
    Init_window("scans", &window_);
    background_color = {0.25f, 0.5f, 1.0f};
    facets = 0;
    Build_scene();
    Copy_lights(geometry_scene_ptr, unit_trans);
    Open_scan_buffer(window_size);
    s_DrawRect = backend.Draw_rect;
    backend.Draw_rect = Note_rect;
    s_Rects.clear();
  }
  void TearDown() override {
    Free_lights();
    Init_precalc();
    Init_state_vars();
    VideoTest::TearDown();
  }

  // A white sphere of radius 2 at (0.3, 0, 0), lit by a distant white light from the eye's side. The group's first
  // object is its root, so the scene is opened first and the ball declared inside it; otherwise the group ends
  // the scene. Spheres take their kind's colour, black until set.
  static void Build_scene() {
    sphere_color = white_color;
    object_decl_type* scene = Open_frame();
    object_decl_type* ball = New_object();
    Inst_geom_prim(Init_sphere({0.3f, 0, 0}, 2.0f, 0, 360, -90, 90));
    End_object();
    Inst_geom_object(ball, unit_trans);
    Inst_geom_prim(Init_distant_light({0, -1, 0}, 1, false));
    Close_frame(scene);
    Trace_frame();
  }

  static void Clear_black() {
    backend.Set_color(0, 0, 0);
    Clear_window();
  }

  // The window's frame buffer, rows packed.
  static std::vector<uint32_t> Frame() {
    const backend_window& w = *current_window_ptr;
    const auto* pixels = static_cast<const uint32_t*>(w.frame_buffer);
    std::vector<uint32_t> frame;
    for (int y = 0; y < w.height; y++) frame.insert(frame.end(), pixels + y * w.frame_stride, pixels + y * w.frame_stride + w.width);
    return frame;
  }

  using scan_function = std::function<void()>;
  std::vector<uint32_t> Scanned(const scan_function& scan) {
    Clear_black();
    scan();
    return Frame();
  }

  int32_t window_ = 0;
};

TEST_F(RayScans, TheSmallestBlockIsAFractionOfTheDiagonal) {
  window_size = {640, 480};
  current_projection_ptr->aspect_ratio = 4.0f / 3.0f;
  const struct {
    float feature;
    int32_t pixels;
  } rows[] = {{0.01f, 4}, {0.005f, 2}, {0.001f, 1}, {0.0f, 1}, {0.1f, 64}};
  for (const auto& row : rows) {
    min_feature_size = row.feature;
    Set_scanning(raytracing_scene_ptr);
    EXPECT_EQ(min_pixel_size, row.pixels) << row.feature;
  }
}

// The middle pixel (32, 24) is traced through its centre, half a pixel right of and below the view axis: with
// D = 40 / tan 30° that ray is (0.5, D, -0.5) in the eye's frame, which in this left-handed world leans towards
// -x. It meets the ball where the normal is (-0.179, -0.983, -0.029): Lambert's cosine with the light is 0.9834,
// 250.8 of 255.
TEST_F(RayScans, TheBallIsLitByTheCopiedLight) {
  min_feature_size = 0.0f;
  std::vector<uint32_t> frame = Scanned([] { Linear_raytrace(raytracing_scene_ptr); });
  const uint32_t middle = frame[24 * 64 + 32];
  for (int shift : {0, 8, 16}) EXPECT_NEAR(int(middle >> shift & 0xff), 250, 1) << "channel shift " << shift;
  EXPECT_EQ(frame[0] & 0xffffffu, 0x3f7fffu) << "the background";
}

// Whether the ball is seen through a point of the window in pixel coordinates: the ray from the eye (0, -10, 0)
// through (x - 32, D, 24 - y) in the eye's frame, its x turned to -x in this left-handed world, passes within 2
// of the ball's centre (0.3, 0, 0). Points within 0.07 pixels of the outline give -1: either answer is right.
int Ball_seen(float x, float y) {
  const double d = 40 / std::tan(3.14159265358979 / 6), r[3] = {32 - x, d, 24 - y}, to_centre[3] = {0.3, 10, 0};
  double along = 0, length = 0, square = 0;
  for (int k = 0; k < 3; k++) along += r[k] * to_centre[k], length += r[k] * r[k], square += to_centre[k] * to_centre[k];
  const double miss = std::sqrt(square - along * along / length);
  return std::fabs(miss - 2) < 0.01 ? -1 : miss < 2;
}

// A pixel is traced through its centre and an extra sample through its own point, where the projection puts
// what lies there, through the screen cells or not: every pixel off the outline shows the ball exactly when the
// ball lies at that point.
TEST_F(RayScans, APixelIsTracedThroughItsCentreAndASampleThroughItsPoint) {
  Set_scanning(raytracing_scene_ptr);
  for (bool cells : {false, true}) {
    SCOPED_TRACE(cells ? "screen cells" : "full search");
    if (cells) Make_boxel_space(raytracing_scene_ptr, eye_trans);
    int seen = 0;
    for (int v = 0; v < 48; v++) {
      for (int h = 0; h < 64; h++) {
        const vector2_type point{h + 0.25f, v + 0.75f};
        if (int ball = Ball_seen(h + 0.5f, v + 0.5f); ball >= 0) {
          seen += ball;
          EXPECT_EQ(Trace_pixel({h, v}) != background_color, bool(ball)) << "pixel " << h << ", " << v;
        }
        if (int ball = Ball_seen(point.x, point.y); ball >= 0) {
          EXPECT_EQ(Trace_subpixel(point) != background_color, bool(ball)) << "point " << point.x << ", " << point.y;
        }
      }
    }
    EXPECT_GT(seen, 500);
  }
  Free_boxel_space();
}

TEST_F(RayScans, AtFullResolutionTheThreeOrdersAndTheMailboxesGiveTheSameFrame) {
  min_feature_size = 0.0f;
  std::vector<uint32_t> linear = Scanned([] { Linear_raytrace(raytracing_scene_ptr); });
  EXPECT_GT(std::set<uint32_t>(linear.begin(), linear.end()).size(), 1u) << "the sphere shows";
  EXPECT_EQ(Scanned([] { Ordered_raytrace(raytracing_scene_ptr, false); }), linear);
  EXPECT_EQ(Scanned([] { Random_raytrace(raytracing_scene_ptr, false); }), linear);
  g_use_mailboxes = !g_use_mailboxes;
  EXPECT_EQ(Scanned([] { Linear_raytrace(raytracing_scene_ptr); }), linear);
  g_use_mailboxes = !g_use_mailboxes;
}

TEST_F(RayScans, ScreenCellsOnAndOffDifferByAtMostOneStepPerChannel) {
  min_feature_size = 0.0f;
  std::vector<uint32_t> off = Scanned([] { Linear_raytrace(raytracing_scene_ptr); });
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  ASSERT_TRUE(boxels_made);
  std::vector<uint32_t> on = Scanned([] { Linear_raytrace(raytracing_scene_ptr); });
  Free_boxel_space();
  ASSERT_EQ(on.size(), off.size());
  for (size_t i = 0; i < on.size(); i++)
    for (int shift : {0, 8, 16}) {
      int a = int(on[i] >> shift & 0xff), b = int(off[i] >> shift & 0xff);
      EXPECT_LE(std::abs(a - b), 1) << "pixel " << i % 64 << ", " << i / 64 << " channel shift " << shift;
    }
}

TEST_F(RayScans, AFreshOrderedScanFirstPaintsTheWindowInPixelZerosColour) {
  Clear_black();
  Ordered_raytrace(raytracing_scene_ptr, false);
  ASSERT_FALSE(s_Rects.empty());
  EXPECT_EQ(s_Rects.front(), (std::array<int, 4>{0, 0, 63, 47}));
  EXPECT_EQ(Read_scan_color({0, 0}), Stored_color(background_color));
}

TEST_F(RayScans, RandomPassOneGivesEachQuadrantItsOwnSample) {
  min_feature_size = 0.5f;  // min_pixel_size 32: pass 1 only
  Random_raytrace(raytracing_scene_ptr, false);
  // The first sample fills its whole square, then one block of 32 per other quadrant (base (0, -8)).
  ASSERT_EQ(s_Rects.size(), 4u);
  EXPECT_EQ(s_Rects[0], (std::array<int, 4>{0, 0, 63, 47}));
  EXPECT_EQ(s_Rects[1], (std::array<int, 4>{32, 0, 63, 23}));
  EXPECT_EQ(s_Rects[2], (std::array<int, 4>{32, 24, 63, 47}));
  EXPECT_EQ(s_Rects[3], (std::array<int, 4>{0, 24, 31, 47}));
}

TEST_F(RayScans, AnUnchangedIncrementalFrameRepaintsOnlyWhatTheRulesAsk) {
  min_feature_size = 0.05f;
  Ordered_raytrace(raytracing_scene_ptr, false);
  s_Rects.clear();
  Ordered_raytrace(raytracing_scene_ptr, true);
  EXPECT_TRUE(s_Rects.empty());
  Random_raytrace(raytracing_scene_ptr, true);
  EXPECT_EQ(s_Rects.size(), 2u) << "pass 1 is always painted: the two of its cells inside the window";
}

TEST_F(RayScans, AnOverBrightBlockOverBlackIsPainted) {
  background_color = {1.004f, 1.004f, 1.004f};
  min_feature_size = 0.05f;
  Clear_black();
  Linear_raytrace(raytracing_scene_ptr);
  EXPECT_FALSE(s_Rects.empty());
  EXPECT_EQ(Read_scan_color({0, 0}), (stored_color_type{255, 255, 255}));
  EXPECT_EQ(Frame()[0] & 0xffffffu, 0xffffffu);
}

TEST_F(RayScans, ALinearBlockScanPaintsBlocksStartingOnTheLastColumn) {
  window_size = {65, 48};  // centre 32: with blocks of 4 a block starts at column 64
  Set_window_viewing();
  int32_t window = 0;
  Init_window("odd", &window);
  s_DrawRect = backend.Draw_rect;
  backend.Draw_rect = Note_rect;
  Resize_scan_buffer(Get_scan_buffer(), window_size);
  min_feature_size = 0.05f;
  Linear_raytrace(raytracing_scene_ptr);
  ASSERT_EQ(min_pixel_size, 4);
  bool last_column = false;
  for (const auto& r : s_Rects) last_column |= r[0] == 64 && r[2] == 64;
  EXPECT_TRUE(last_column);
}

TEST_F(RayScans, ScanBufferIdsAreCheckedAndLimitedToSixteen) {
  for (int i = 2; i <= kMaxScanBuffers; i++) EXPECT_EQ(Open_scan_buffer({4, 4}), i);
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([] { Open_scan_buffer({4, 4}); }), 0);
  EXPECT_NE(ovtest::Alerts().back().text.find("opened too many scan buffers"), std::string::npos);
  EXPECT_EQ(ovtest::Alerts().back().title, Error_row(kErrApplication)->title);
  Close_scan_buffer(3);
  for (int id : {0, 17, 3}) {
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status([id] { Set_scan_buffer(id); }), 0) << id;
    EXPECT_EQ(ovtest::Alerts().back().title, Error_row(kErrInternal)->title);
    EXPECT_NE(ovtest::Alerts().back().text.find("invalid scan buffer id"), std::string::npos);
  }
  Set_scan_buffer(16);
  EXPECT_EQ(Get_scan_buffer(), 16);
}

TEST_F(RayScans, ColoursDifferFromOneSeventeenthOn) {
  EXPECT_TRUE(Colors_different({0, 0, 0}, {0, max_delta, 0}));
  EXPECT_FALSE(Colors_different({0, 0, 0}, {0, 0, max_delta - 1e-6f}));
  EXPECT_FALSE(Colors_different({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}));
}

TEST_F(RayScans, SamplesArePlacedByTheJitterTables) {
  const struct {
    int sample;
    vector2_type expected;
  } rows[] = {{1, {10.279802f, 20.443347f}}, {2, {10.314501f, 20.161739f}}, {5, {10.800775f, 20.505349f}}};
  for (const auto& row : rows) {
    vector2_type p = Subpixel_placement({10, 20}, row.sample);
    EXPECT_NEAR(p.x, row.expected.x, 1e-5f) << row.sample;
    EXPECT_NEAR(p.y, row.expected.y, 1e-5f) << row.sample;
  }
  for (int k = 1; k <= 16; k++) {  // far rows and columns: the products need 64 bits
    vector2_type p = Subpixel_placement({5000, 5000}, k);
    EXPECT_GE(p.x, 5000.0f);
    EXPECT_LT(p.x, 5001.0f);
    EXPECT_GE(p.y, 5000.0f);
    EXPECT_LT(p.y, 5001.0f);
  }
}

TEST_F(RayScans, ADotIsMarkedWithItsNeighboursButNeverOnRowOrColumnZero) {
  Clear_black();
  backend.Set_color(1, 1, 1);
  Draw_pixel({1, 1});
  Draw_pixel({10, 10});
  Set_ss_mode(ss_marking);
  Find_ss_pixels();
  std::vector<pixel_type> marked;
  for (int y = 0; y <= 48; y++)
    for (int x = 0; x <= 64; x++)
      if (Supersampling_required({x, y})) marked.push_back({x, y});
  std::vector<pixel_type> expected = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (int y = 9; y <= 11; y++)
    for (int x = 9; x <= 11; x++) expected.push_back({x, y});
  std::sort(expected.begin(), expected.end(), [](pixel_type a, pixel_type b) { return a.v != b.v ? a.v < b.v : a.h < b.h; });
  EXPECT_EQ(marked, expected);
  Set_ss_mode(ss_off);
  EXPECT_FALSE(Supersampling_required({1, 1}));
}

TEST_F(RayScans, AnUnknownSupersamplingModeIsAnImpossibleCase) {
  EXPECT_NE(ovtest::Exit_status([] { Set_ss_mode(ss_mode_type(2)); }), 0);
  EXPECT_EQ(ovtest::Alerts().back().title, Error_row(kErrBadCase)->title);
}

}  // namespace
