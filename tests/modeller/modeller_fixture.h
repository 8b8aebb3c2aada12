// Test support for the modeller: a fixture that starts the modeller's units and releases every cache after
// the test, and small helpers over b-reps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "modeller/b_rep.h"
#include "ov_test.h"
#include "modeller_setup.h"

namespace modeller_test {

// Starts the modeller at facet count 4; afterwards every cached surface and topology is released.
class ModellerTest : public testing::Test {
 protected:
  void SetUp() override { Start_modeller(4); }
  void TearDown() override { Stop_modeller(); }
};

// Releases a surface at the end of a scope.
class OwnedSurface {
 public:
  explicit OwnedSurface(surface_type* surface) : surface_(surface) {}
  ~OwnedSurface() { Free_surface(&surface_); }
  OwnedSurface(const OwnedSurface&) = delete;
  OwnedSurface& operator=(const OwnedSurface&) = delete;
  surface_type* get() const { return surface_; }
  surface_type* operator->() const { return surface_; }

 private:
  surface_type* surface_;
};

// Binds the surface's own point, vertex and face geometry.
inline void Bind_all(surface_type* surface) {
  Bind_point_geometry(surface, surface->geometry);
  Bind_vertex_geometry(surface, surface->geometry);
  Bind_face_geometry(surface, surface->geometry);
}

// The vertex where a directed edge starts.
inline vertex_type* Start_vertex(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_vertex : directed->edge->second_vertex;
}

// Runs a body that must end the run through OVError; returns the title and text of the alert it showed.
inline std::string Error_text(const std::function<void()>& body) {
  ovtest::Clear_alerts();
  EXPECT_EQ(ovtest::Exit_status(body), -1);
  if (ovtest::Alerts().empty()) return std::string();
  return ovtest::Alerts().back().title + "\n" + ovtest::Alerts().back().text;
}

// What a body printed on standard output.
inline std::string Printed(const std::function<void()>& body) { return ovtest::Run_to_exit(body).output; }

}  // namespace modeller_test
