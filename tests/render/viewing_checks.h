// Test support for the viewing tests: a fixture that starts from clean camera, projection and viewport
// state, and checks for runs that end with an error.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../foundation/geometry_checks.h"
#include "ov_test.h"
#include "render/camera.h"
#include "render/projections.h"
#include "render/viewports.h"

namespace viewing_test {

// Clean viewing state before each test; the current projection and viewport are freed after it.
class ViewingTest : public testing::Test {
 protected:
  void SetUp() override {
    Init_camera();
    Init_stereo_settings();
    Init_project();
    Init_viewports();
  }
  void TearDown() override {
    Init_project();
    Init_viewports();
  }

  // Makes the projection of a width × height box at the origin current, with its viewport.
  static projection_type* Use_projection(int32_t width, int32_t height, float field_of_view = 60.0f,
                                         float aspect_ratio = 1.0f) {
    Init_project();
    Init_viewports();
    current_projection_ptr = New_projection(perspective, field_of_view, {0, 0, width, height}, aspect_ratio);
    current_viewport_ptr = New_viewport(current_projection_ptr);
    return current_projection_ptr;
  }
};

// Whether body ended the run with an error whose printed text holds the words.
inline testing::AssertionResult Ends_with(const std::function<void()>& body, const std::string& words) {
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  if (report.status == INT_MIN) return testing::AssertionFailure() << "the run went on";
  if (report.output.find(words) == std::string::npos)
    return testing::AssertionFailure() << "\"" << words << "\" is not in: " << report.output;
  return testing::AssertionSuccess();
}

// The impossible-case error.
inline testing::AssertionResult Ends_as_bad_case(const std::function<void()>& body) {
  return Ends_with(body, "bad case");
}

// What body printed on standard output while it returned normally.
inline std::string Printed(const std::function<void()>& body) {
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  EXPECT_EQ(report.status, INT_MIN) << "the run ended";
  return report.output;
}

}  // namespace viewing_test
