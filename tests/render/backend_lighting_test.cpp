// The scene lights on the backend: sent in list order with the ambient light only when the list changed;
// the backend-lit surface path reports that no backend takes it.
#include <vector>

#include <gtest/gtest.h>

#include "render/backend.h"
#include "ov_test.h"
#include "render/backend_lighting.h"
#include "render/lights.h"
#include "render/render_state.h"

namespace {

std::vector<const void*> s_Sent;  // lights added, null for a clear, the colour for the ambient light

void Clear(void) { s_Sent.push_back(nullptr); }
void Add(light_type* light) { s_Sent.push_back(light); }
void Ambient(const color_type* color) { s_Sent.push_back(color); }

TEST(BackendLighting, SendsTheLightsOnlyWhenTheListChanged) {
  Init_state_vars();
  Init_lighting();
  Prepare_transport_noop();
  backend.Clear_lights = Clear;
  backend.Add_light = Add;
  backend.Set_ambient_light = Ambient;
  Make_point_light({0, 0, 5}, 1, {1, 1, 1}, false);
  Make_distant_light({0, 0, 0}, {0, 0, 1}, 1, {1, 1, 1}, false);
  ASSERT_TRUE(Is_lightlist_dirty());
  Setup_backend_lighting();
  std::vector<const void*> expected = {nullptr};
  for (light_type* light = light_list; light; light = light->next) expected.push_back(light);
  expected.push_back(&ambient_color);
  EXPECT_EQ(s_Sent, expected);
  EXPECT_FALSE(Is_lightlist_dirty());
  s_Sent.clear();
  Setup_backend_lighting();
  EXPECT_TRUE(s_Sent.empty());
  Prepare_transport_noop();
  Free_lights();
}

TEST(BackendLighting, NoBackendLightsSurfaces) {
  EXPECT_NE(ovtest::Exit_status([] { Backend_shade_surface(nullptr, bold_outline, nullptr, false, true); }), 0);
}

}  // namespace
