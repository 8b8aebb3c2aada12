// The calls into the display library before it is installed.
#include "render/display_calls.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/transform.h"
#include "ov_test.h"
#include "render/attributes.h"
#include "render/display_windows.h"

namespace {

// Swaps the global call table for the one used when no library is installed, and puts the former
// table back after each test so that later tests in the same program still find it.
class MissingDisplay : public testing::Test {
 protected:
  void SetUp() override { display_calls = missing_display_calls; }
  void TearDown() override { display_calls = installed_; }

  // Expects body to end the run with the start-up error that names the missing library.
  static void Expect_startup_error(const std::function<void()>& body) {
    // A status of INT_MIN means that body returned instead of ending the run. The output is
    // checked as well, so an exit for some other reason does not pass.
    ovtest::ExitReport report = ovtest::Run_to_exit(body);
    EXPECT_NE(report.status, INT_MIN) << "the run went on";
    EXPECT_NE(report.output.find("The display library is not installed."), std::string::npos) << report.output;
  }

  // Copied while the fixture is constructed, which googletest does before SetUp. A copy taken
  // after SetUp's assignment would hold the missing table and restore the wrong one.
  const display_calls_type installed_ = display_calls;
};

TEST_F(MissingDisplay, AWindowStartEndsTheRunWithAStartUpError) { Expect_startup_error(Init_display); }

TEST_F(MissingDisplay, EveryCallEndsTheRunWithAStartUpError) {
  trans_type trans{};
  trans_stack_type* stack = nullptr;
  object_attributes_type a{};
  const display_calls_type& c = display_calls;
  // Nothing enumerates the members of the table, so a call added to it needs a row here. The
  // arguments only satisfy the signatures, since each call is expected to end the run.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"init_video", [&] { c.init_video(); }},
      {"open_video_window", [&] { c.open_video_window("w", 8, 8, 0, 0); }},
      {"close_video_window", [&] { c.close_video_window(1); }},
      {"set_video_window", [&] { c.set_video_window(1); }},
      {"resize_video_window", [&] { c.resize_video_window(8, 8, 0, 0); }},
      {"draw_array_surface", [&] { c.draw_array_surface(nullptr, trans, a, true); }},
      {"draw_array_edges", [&] { c.draw_array_edges(nullptr, a, false); }},
      {"add_overlay_object", [&] { c.add_overlay_object(nullptr, stack, a); }},
      {"add_underlay_object", [&] { c.add_underlay_object(nullptr, stack, a); }},
      {"reset_overlay_objects", [&] { c.reset_overlay_objects(); }},
      {"reset_underlay_objects", [&] { c.reset_underlay_objects(); }},
      {"push_name", [&] { c.push_name(1); }},
      {"pop_name", [&] { c.pop_name(); }},
      {"run_picking", [&] { c.run_picking(nullptr); }},
      {"draw_layer_passes", [&] { c.draw_layer_passes(); }},
      {"draw_after_passes", [&] { c.draw_after_passes(); }},
      {"set_lights", [&] { c.set_lights(); }},
      {"draw_underlay_objects", [&] { c.draw_underlay_objects(); }},
      {"disable_fragment_program", [&] { c.disable_fragment_program(); }},
      {"count_text_frame", [&] { c.count_text_frame(); }},
  };
  for (const auto& [name, call] : calls) {
    // Adds the call's name to a failure, which would otherwise point at the shared helper only.
    SCOPED_TRACE(name);
    Expect_startup_error(call);
  }
}

}  // namespace
