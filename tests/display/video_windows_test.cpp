// The video windows: opening, closing and selecting windows, the rasteriser choice, frames shown and the
// per-window data of attribute clients.
#include "display/video_windows.h"

#include <cstring>
#include <algorithm>
#include <filesystem>

#include "display/rasterizers.h"
#include "platform/frame_writer.h"
#include "platform/headless_window.h"
#include "raster/t3d_backend.h"
#include "raster/t3d_draw.h"
#include "video_fixture.h"

namespace {

using videotest::VideoTest;

// The text of the only alert shown, or a failure.
std::string Only_alert() {
  // The check does not stop the test, so the next line runs whatever the count is. It must
  // therefore cope with an empty list, and with several alerts it returns the text of the last
  // one.
  EXPECT_EQ(ovtest::Alerts().size(), 1u);
  return ovtest::Alerts().empty() ? "" : ovtest::Alerts().back().text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A window opened with no forced name and no setting gets the second entry of the rasteriser
// table, and the backend's slots are then compared one by one with the functions expected there.
TEST_F(VideoTest, AT3dWindowReportsItsCapsAndLeavesItsOwnSlotsAlone) {
  Open_current(32, 24);
  EXPECT_EQ(current_rasterizer, &rasterizers[1]);
  // The comparison is byte for byte, so a changed value, a reordered field or a new one in
  // backend_caps makes it fail and this list must follow.
  backend_caps expected = {1, 0, 1, 0, 0};
  EXPECT_EQ(0, std::memcmp(&g_backend_caps, &expected, sizeof expected));
  EXPECT_EQ(backend.Set_color, Set_t3d_color);
  EXPECT_EQ(backend.Draw_line, Draw_t3d_line24);
  EXPECT_EQ(backend.Show_window, Show_t3d_window);
  // From here on the slots hold operations that do nothing. Callers can go through any of them
  // without asking which rasteriser is current, because a slot is filled with a function of its
  // own signature.
  EXPECT_EQ(backend.Set_persistent_display, Noop1b);
  EXPECT_EQ(backend.Clear_z_buffer, Noop);
  EXPECT_EQ(backend.SetVertexArray, NoopPtrF);
  EXPECT_EQ(backend.SetNormalArray, NoopPtrF);
  EXPECT_EQ(backend.SetTextureArray, NoopPtrF);
  EXPECT_EQ(backend.DrawTriangleArray, Noop1i1ui);
  EXPECT_EQ(backend.DrawQuadArray, Noop1i1ui);
  EXPECT_EQ(backend.DrawLineArray, Noop1i1ui);
  EXPECT_EQ(dibDepth, 32);
}

TEST_F(VideoTest, SelectingNoWindowInstallsTheNoOperations) {
  int32_t id = Open_current(16, 16);
  EXPECT_EQ(Get_video_window(), id);
  // Id 0 stands for no window. It is a valid argument here, unlike in Close_video_window.
  Set_video_window(0);
  EXPECT_EQ(current_window_ptr, nullptr);
  EXPECT_EQ(Get_video_window(), 0);
  EXPECT_EQ(backend.Set_color, Noop3f);
  EXPECT_EQ(backend.Draw_rect, Noop4i);
  // This slot is the exception: it still belongs to the t3d rasteriser while the drawing slots are
  // already no-operations.
  EXPECT_EQ(backend.Make_window_current, Make_t3d_window_current);
  // Selecting no window when none is current must be harmless and leave the no-operations
  // installed.
  Set_video_window(0);
  EXPECT_EQ(backend.Show_window, Noop);
}

// How the first window's rasteriser is chosen: the forced name, then the setting.
struct choice_case {
  const char* forced;     // -renderer
  const char* settings;   // the user's settings file
  bool works;             // a rasteriser is found
};

// Each case needs a layer on which no window has been opened, because the rasteriser is picked for
// the first window and kept. A forced "ogl" fails since the fixture lets no OpenGL context be had,
// and "foo" since no rasteriser has that name.
TEST_F(VideoTest, TheRasteriserChoiceFollowsTheForcedNameAndTheSetting) {
  const choice_case cases[] = {
      {"", "", true},
      {"t3d", "", true},
      {"", "Backend/UseOpenGL=false\n", true},
      {"t3d", "Backend/UseOpenGL=false\n", true},
      {"ogl", "", false},
      {"foo", "", false},
  };
  for (const choice_case& c : cases) {
    SCOPED_TRACE(std::string(c.forced) + " / " + c.settings);
    // The fixture has already run SetUp for the first case, so the loop starts by undoing it. The
    // last SetUp is matched by the fixture's own TearDown.
    TearDown();
    SetUp();
    // The home folder outlives TearDown and SetUp, so the file is written even for an empty text;
    // otherwise the setting of the case before would still apply.
    Write_settings(c.settings);
    g_strForcedRenderer = c.forced;
    ovtest::Clear_alerts();
    if (c.works) {
      Open_current(8, 8);
      EXPECT_STREQ(current_rasterizer->name, "t3d");
    } else {
      EXPECT_NE(ovtest::Exit_status([] { Open_video_window("w", 8, 8, 4, 4); }), 0);
      EXPECT_TRUE(Contains(Only_alert(), "Failed to find a workable rasterizer."));
      // After the failure the backend still has its stub, so no half-chosen rasteriser is left
      // installed.
      EXPECT_EQ(backend.Make_window_current, Make_stub_window_current);
    }
  }
}

// Every window is closed before the next is opened, so at most one lives at a time. The limit is
// on the ids handed out: 1 to kMaxVideoWindows are used up once and the next open ends the run.
TEST_F(VideoTest, IdsAreNeverReusedSoThe65thOpenFails) {
  for (int32_t i = 1; i <= kMaxVideoWindows; i++) {
    ASSERT_EQ(Open_current(4, 4), i);
    Close_video_window(i);
  }
  // The count covers windows opened so far, closed ones included.
  EXPECT_EQ(GetNumWindows(), kMaxVideoWindows);
  EXPECT_NE(ovtest::Exit_status([] { Open_video_window("w", 4, 4, 2, 2); }), 0);
  EXPECT_TRUE(Contains(Only_alert(), "Opened too many windows"));
}

TEST_F(VideoTest, BadWindowIdsEndTheRun) {
  Open_current(4, 4);
  // With window 1 open, ids 0 and 1 can be selected; -1 and 2 are the nearest values on either
  // side.
  for (int32_t id : {-1, 2}) {
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status([id] { Set_video_window(id); }), 0) << id;
    EXPECT_TRUE(Contains(Only_alert(), "Invalid window id")) << id;
  }
  ovtest::Clear_alerts();
  // No window can be selected through id 0, but there is nothing behind it to close.
  EXPECT_NE(ovtest::Exit_status([] { Close_video_window(0); }), 0);
  EXPECT_TRUE(Contains(Only_alert(), "Invalid window id"));
}

// A closed id remains within the range of ids handed out, so the second close passes the range
// check, finds an empty slot and returns without an alert.
TEST_F(VideoTest, ClosingAClosedWindowIsIgnored) {
  int32_t id = Open_current(4, 4);
  Close_video_window(id);
  Close_video_window(id);
  EXPECT_EQ(window_ptr_array[id], nullptr);
  EXPECT_EQ(current_window_ptr, nullptr);
}

TEST_F(VideoTest, WindowSizesOutOfRangeEndTheRun) {
  // A side may be 1 to 16384 pixels, so 16385 is the first one refused. In 8192 x 8192 both sides
  // are allowed, but the area of 67108864 pixels is too large.
  const pixel_type sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {16385, 1}, {1, 16385}, {8192, 8192}};
  for (pixel_type size : sizes) {
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status([size] { Open_video_window("w", size.h, size.v, 0, 0); }), 0)
        << size.h << "x" << size.v;
    EXPECT_TRUE(Contains(Only_alert(), "window size out of range."));
  }
  // The size is checked before an id is taken, so refused windows use none up.
  EXPECT_EQ(GetNumWindows(), 0);
  // The largest side is accepted when the other is small. The window also gives the resize below
  // something to act on, which must pass the same size check as an open.
  Open_current(16384, 1);
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([] { Resize_video_window(40000, 10, 0, 0); }), 0);
  EXPECT_TRUE(Contains(Only_alert(), "window size out of range."));
}

// Left is 200 - 101 / 2 = 150 in whole numbers and top is 100 - 50 / 2 = 75. Right and bottom are
// the last pixels inside: 150 + 101 - 1 = 250 and 75 + 50 - 1 = 124.
TEST_F(VideoTest, AWindowIsPlacedAroundItsCentre) {
  Open_video_window("w", 101, 50, 200, 100);
  Set_video_window(1);
  const backend_window& window = *current_window_ptr;
  EXPECT_EQ(window.left, 150);
  EXPECT_EQ(window.top, 75);
  EXPECT_EQ(window.right, 250);
  EXPECT_EQ(window.bottom, 124);
  EXPECT_EQ(window.projection.h_max, 101);
  EXPECT_FLOAT_EQ(window.projection.aspect_ratio, 101.0f / 50.0f);
  EXPECT_TRUE(is_projection_perspective());
  EXPECT_EQ(get_current_window_width(), 101);
  EXPECT_EQ(get_current_window_height(), 50);
  EXPECT_EQ(get_current_window_hwnd(), host_);
  EXPECT_EQ(Get_video_window_by_hwnd(host_), 1);
  // An unknown host window gives -1, because 0 already means no window.
  EXPECT_EQ(Get_video_window_by_hwnd(nullptr), -1);
}

TEST_F(VideoTest, WithoutAWindowTheSizeIsThePictureDefault) {
  g_h_size = 320;
  g_v_size = 200;
  EXPECT_EQ(get_current_window_width(), 320);
  EXPECT_EQ(get_current_window_height(), 200);
  EXPECT_EQ(get_current_window_hwnd(), nullptr);
}

TEST_F(VideoTest, ResizingRemakesTheBuffersCleared) {
  Open_current(20, 10);
  backend.Set_color(1, 1, 1);
  backend.Draw_rect(0, 0, 19, 9);
  // The frame was filled with white just before, so pixels carried over from the old buffer would
  // show up in the count of zeros below.
  Resize_video_window(30, 12, 15, 6);
  const backend_window& window = *current_window_ptr;
  EXPECT_EQ(window.frame_width, 30);
  EXPECT_EQ(window.frame_height, 12);
  // A row of the depth buffer is 20 entries longer than the window is wide, so depth rows must be
  // stepped by z_stride and not by the width.
  EXPECT_EQ(window.z_stride, 30 + 20);
  // The pointer is taken after the resize because the buffers have been made anew.
  const auto* pixels = static_cast<const uint32_t*>(window.frame_buffer);
  EXPECT_EQ(std::count(pixels, pixels + 30 * 12, 0u), 30 * 12);
  // The colour set before the resize still applies: no Set_color comes between, and all 360 pixels
  // turn white. The corners of the rectangle are inclusive.
  backend.Draw_rect(0, 0, 29, 11);
  EXPECT_EQ(std::count(pixels, pixels + 30 * 12, 0xffffffu), 30 * 12);
}

TEST_F(VideoTest, TheScreenIsTheHostWindowsScreen) {
  EXPECT_EQ(g_screen_size, kHeadlessScreenSize);
  EXPECT_EQ(h_screen_size, 1024);
  EXPECT_EQ(v_screen_size, 768);
}

// The host window takes the picture size, not the 50 x 40 of the video window, and a height of 0
// falls back to 480. The second window is opened with another g_h_size and must leave the host
// window as it is.
TEST_F(VideoTest, TheFirstWindowFixesTheHostWindowSize) {
  g_h_size = 300;
  g_v_size = 0;
  Open_current(50, 40);
  EXPECT_EQ(host_->Size(), (pixel_type{300, 480}));
  g_h_size = 100;
  Open_current(50, 40);
  EXPECT_EQ(host_->Size(), (pixel_type{300, 480}));
}

TEST_F(VideoTest, ShowPresentsTheFrameAndUpdateDoesNot) {
  Open_current(4, 2);
  backend.Set_color(1, 0, 0);
  backend.Draw_pixel(1, 1);
  Update_video_window();
  EXPECT_TRUE(recording_host_.frames.empty());
  Show_video_window();
  ASSERT_EQ(recording_host_.frames.size(), 1u);
  // Pixel (1, 1) of a frame 4 wide is entry 1 * 4 + 1 = 5.
  EXPECT_EQ(recording_host_.frames[0], (std::vector<uint32_t>{0, 0, 0, 0, 0, 0xff0000, 0, 0}));
}

TEST_F(VideoTest, TheFramesCountEndsTheRunAfterItsLastFrameIsWritten) {
  ovtest::TempDir frames;
  ovtest::ScopedEnv frame_dir("ORV_FRAME_DIR", frames.path().c_str());
  OVHeadlessWindow headless;
  // The host window is replaced before a video window is opened, so that the window is attached to
  // the one that writes files.
  mainWindow = &headless;
  Reset_frame_numbers();
  g_num_frames = 3;
  Open_current(8, 8);
  Show_video_window();
  {
    // A partial show is not counted. If it were, the show after it would be the third and would
    // already have written frame 3 and ended the run.
    OVPartialShow partial(&headless);
    Show_video_window();
  }
  Show_video_window();
  EXPECT_FALSE(std::filesystem::exists(frames / "frame-00003.png"));
  // This is the third full show: its frame is written first, then the run ends with status 0, as a
  // normal end and not an error.
  EXPECT_EQ(ovtest::Exit_status([] { Show_video_window(); }), 0);
  EXPECT_TRUE(std::filesystem::exists(frames / "frame-00003.png"));
  EXPECT_FALSE(std::filesystem::exists(frames / "frame-00004.png"));
}

TEST_F(VideoTest, BenchmarkReportsTheFrameRateAtClose) {
  g_benchmark = true;
  int32_t id = Open_current(8, 8);
  Show_video_window();
  // Alerts are cleared here so that the one read below comes from the close. After a single frame
  // the reported rate is exactly zero, which keeps the text the same in every run.
  ovtest::Clear_alerts();
  Close_video_window(id);
  EXPECT_TRUE(Contains(Only_alert(), "0.000000 FPS.")) << Only_alert();
}

TEST_F(VideoTest, DefaultSettersStoreTheDefaultForNewWindows) {
  // With no window current these setters only change the defaults, which the next window copies
  // when it is opened.
  Set_double_buffer(true);
  Set_video_dither(true);
  Set_dynamic_color_selection();
  Open_current(4, 4);
  EXPECT_TRUE(current_window_ptr->double_buffer);
  EXPECT_TRUE(current_window_ptr->dithering);
  EXPECT_TRUE(current_window_ptr->dynamic_color_selection);
  // With a window current the setter reaches that window too.
  Set_double_buffer(false);
  EXPECT_FALSE(current_window_ptr->double_buffer);
}

// A client's data that counts how many of its kind live.
struct counted_data : IWindowAttributeData {
  counted_data() { live++; }
  ~counted_data() override { live--; }
  // One counter is shared by the data of all managers, so it shows whether closing a window
  // destroys what every client made for it.
  static inline int live = 0;
};

// The attribute layer calls this for each new window and owns the result: it deletes it through
// the base type when the window closes.
struct counting_manager : IWindowAttributeManager {
  IWindowAttributeData* NewWindowData() override { return new counted_data; }
};

TEST_F(VideoTest, AttributeClientsGetDataPerWindow) {
  counting_manager first, second;
  IWindowAttributeManager::Register(&first);
  // Registering null is ignored and uses up no client id, which is why the second manager gets id
  // 1.
  IWindowAttributeManager::Register(nullptr);
  EXPECT_EQ(IWindowAttributeManager::GetWindowAttributeData(0, 0), nullptr);
  IWindowAttributeManager::Register(&second);
  EXPECT_EQ(second.ClientID(), 1);
  int32_t id = Open_current(4, 4);
  EXPECT_EQ(counted_data::live, 2);
  EXPECT_NE(IWindowAttributeManager::GetWindowAttributeData(id, 1), nullptr);
  Close_video_window(id);
  EXPECT_EQ(counted_data::live, 0);
  // The id of a closed window is still in range, so the request yields null and does not end the
  // run.
  EXPECT_EQ(IWindowAttributeManager::GetWindowAttributeData(id, 0), nullptr);
}

// A bad request to the attribute layer and the message that ends the run.
struct attribute_error_case {
  int32_t window_id;
  int32_t client_id;
  const char* message;
};

TEST_F(VideoTest, AttributeRequestsOutOfRangeEndTheRun) {
  counting_manager managers[5];
  // Four managers fill the table, and the refused fifth must not raise the count: client id 4 is
  // still out of range below.
  for (int i = 0; i < 4; i++) IWindowAttributeManager::Register(&managers[i]);
  EXPECT_NE(ovtest::Exit_status([&] { IWindowAttributeManager::Register(&managers[4]); }), 0);
  EXPECT_TRUE(Contains(Only_alert(), "Exceeded maximum window attribute managers."));
  // No window is open, so window id 0 is the only one in range, and 1 and -1 lie just outside.
  const attribute_error_case cases[] = {
      {0, 4, "ClientID is outside allocated range."},
      {0, -1, "ClientID is outside allocated range."},
      {1, 0, "WindowID is outside allocated range."},
      {-1, 0, "WindowID is outside allocated range."},
  };
  for (const attribute_error_case& c : cases) {
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status([&] { IWindowAttributeManager::GetWindowAttributeData(c.window_id, c.client_id); }),
              0);
    EXPECT_TRUE(Contains(Only_alert(), c.message)) << c.window_id << " " << c.client_id;
  }
}

}  // namespace
