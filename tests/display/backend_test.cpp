// The backend table before any window and the null backend.
#include "render/backend.h"

#include <cstring>

#include "render/backend_window.h"
#include "video_fixture.h"

namespace {

using videotest::VideoTest;

// Calls every drawing slot once with harmless arguments.
void Call_every_drawing_slot() {
  backend_projection projection = {};
  color_type color = {1, 1, 1};
  vector_type position = {0, 0, 0};
  // One zeroed array serves as vertices, normals and texture coordinates; the three zero indices
  // all name its first point.
  float array[3] = {};
  unsigned indices[3] = {};
  // Each call goes through the table's function pointer, so an unset slot would crash the test
  // here. Nothing is asserted in this helper.
  backend.Show_window();
  backend.Restore_window();
  backend.Update_window();
  backend.Set_stereo_buffer(1);
  backend.Set_double_buffer(true);
  backend.Set_persistent_display(true);
  backend.Set_color(1, 0, 0);
  backend.Set_dynamic_color_selection();
  backend.Set_normal_color_selection();
  backend.Set_dither(true);
  backend.Clear_window();
  backend.Clear_z_buffer();
  backend.Move_to(1, 1);
  backend.Draw_to(2, 2);
  backend.Draw_h_line(0, 5, 1);
  backend.Draw_line(0, 0, 5, 5);
  backend.Draw_span(0, 5, 1, 1, 1, 1);
  backend.Draw_pixel(1, 1);
  backend.Draw_rect(0, 0, 3, 3);
  backend.Set_3d_projection(projection);
  backend.Draw_3d_polygon();
  backend.Draw_3d_line();
  backend.Draw_3d_thick_line(2);
  backend.Draw_3d_points();
  backend.Set_fog(&color, 1);
  backend.Set_material(nullptr, true);
  backend.Set_light_model(surface_shading_type(0));
  backend.Set_ambient_light(&color);
  backend.Add_light(nullptr);
  backend.Clear_lights();
  backend.Draw_text("x", &position, "", false, false, false, 12, OVHTextAlign(0), OVVTextAlign(0), &color, false,
                    &color);
  backend.SetVertexArray(array);
  backend.SetNormalArray(array);
  backend.SetTextureArray(array);
  backend.DrawTriangleArray(3, indices);
  // The count is 0 because the index array has three entries, too few for one quad.
  backend.DrawQuadArray(0, indices);
  backend.DrawLineArray(2, indices);
}

TEST_F(VideoTest, BeforeAnyWindowEverySlotIsCallableAndTheCapsAreZero) {
  // Returning from this call is itself the first check; the state is examined afterwards.
  Call_every_drawing_slot();
  EXPECT_EQ(current_window_ptr, nullptr);
  // One sum covers five fields: a single capability set to 1 would make it 1.
  EXPECT_EQ(g_backend_caps.first + g_backend_caps.hardware_projection + g_backend_caps.textures +
                g_backend_caps.hardware_fog + g_backend_caps.light_limit,
            0);
  // Comparing addresses after the calls shows that these slots still hold the stubs.
  EXPECT_EQ(backend.SetVertexArray, NoopPtrF);
  EXPECT_EQ(backend.Make_window_current, Make_stub_window_current);
}

TEST_F(VideoTest, ANewRunStartsWithZeroCapsWhateverTheLastRunsWindowHad) {
  Open_current(8, 8);
  ASSERT_EQ(g_backend_caps.textures, 1);
  // Ending and restarting the fixture by hand imitates a second run within one test. The
  // framework's own TearDown then pairs with this second SetUp.
  TearDown();
  SetUp();
  EXPECT_EQ(g_backend_caps.first + g_backend_caps.hardware_projection + g_backend_caps.textures +
                g_backend_caps.hardware_fog + g_backend_caps.light_limit,
            0);
}

TEST(NullBackend, GetCapsClearsEveryCapability) {
  // Every field starts nonzero, so one left unwritten would show up below.
  backend_caps caps = {1, 1, 1, 1, 8};
  Get_stub_caps(nullptr, caps);
  EXPECT_EQ(caps.first + caps.hardware_projection + caps.textures + caps.hardware_fog, 0);
  EXPECT_EQ(caps.light_limit, 0);
}

TEST(NullBackend, PrepareLoadsTheWholeTemplate) {
  // Two slots are spoilt first, so the comparison can only succeed if loading rewrites them.
  backend.Set_color = nullptr;
  backend.Close_window = nullptr;
  EXPECT_TRUE(Prepare_transport_noop());
  EXPECT_EQ(0, std::memcmp(&backend, &dib_transport, sizeof backend));
}

TEST(NullBackend, InstallNullDrawingKeepsTheWindowOperations) {
  // The table is global, so it is saved here and put back at the end for later tests. Failed
  // EXPECT checks do not stop the test, so the restore is still reached.
  backend_type before = backend;
  // The null acts as a marker: it must survive the install, while the two nulled drawing slots
  // must be filled.
  backend.Close_window = nullptr;
  backend.Set_color = nullptr;
  backend.DrawLineArray = nullptr;
  Install_null_drawing();
  EXPECT_EQ(backend.Close_window, nullptr);
  EXPECT_EQ(backend.Set_color, Noop3f);
  EXPECT_EQ(backend.DrawLineArray, Noop1i1ui);
  backend = before;
}

}  // namespace
