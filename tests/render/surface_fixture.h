// Test fixture for the software surface renderers: the z fixture's recorded window and z-buffer, a perspective
// view, the renderer's stacks with an object placed in front of the eye, and a colour function that gives each
// world normal its own colour.
#pragma once

#include <set>
#include <tuple>

#include "foundation/transform_stack.h"
#include "modeller/b_rep.h"
#include "z_fixture.h"

namespace surfacetest {

// The colour a sample with this normal gets: each channel (component + 1) / 2.
color_type Normal_color(vector_type normal);

// The map that puts the cube -1..1 at depth 8 with its corner (1, 1, 1) towards the eye.
trans_type Corner_on(float depth = 8.0f);

// The map that puts the object at depth, unturned.
trans_type Ahead(float depth, float size = 1.0f);

// A colour as comparable channels, rounded to 1/1000.
std::tuple<int, int, int> Key(color_type c);

class SurfaceTest : public ztest::ZTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes t the object's map into eye space.
  void Place(const trans_type& t);

  // The recorded colours, and the drawn pixels of one colour.
  std::set<std::tuple<int, int, int>> Colors() const;
  int Pixels_of(color_type c) const;
  int Pixels() const { return int(ztest::Recorded().canvas.size()); }

  trans_stack_type* stack_ = nullptr;
};

}  // namespace surfacetest
