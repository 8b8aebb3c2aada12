// Material values from the applet that OpenGL refuses or cannot light with, set by the array renderer.
#include "display/array_lights.h"

#include <gtest/gtest.h>

#include <limits>

#include "array_scene_fixture.h"

namespace {

using namespace arraytest;

class ArrayMaterialValues : public ArrayScene {};

struct exponent_case {
  float exponent;   // what the applet gave
  float reference;  // the exponent it must look like
};

// A grey square with a white specular colour facing the eye, lit from the eye: an exponent outside 0..128
// looks like the nearest end of that range and leaves no OpenGL error behind.
TEST_F(ArrayMaterialValues, ExponentsOutsideTheRangeLookLikeItsNearestEnd) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const exponent_case cases[] = {{-5, 0}, {-kInf, 0}, {kNaN, 0}, {1e9f, 128}, {kInf, 128}};
  const color_type grey{0.5f, 0.5f, 0.5f};
  ambient_color = kBlack;
  auto centre = [&](float exponent) {
    Clear();
    Distant_lights({{0, -1, 0}});
    material_type* m = materials_.emplace_back(New_material(grey, kWhite, exponent, kBlack, kBlack, kBlack, kBlack,
                                                            nullptr, false));
    Draw(Square(), Facing(3, 1), With(m));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "exponent " << exponent;
    GLfloat shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_TRUE(shininess >= 0 && shininess <= 128) << "exponent " << exponent << " gave " << shininess;
    return Centre();
  };
  for (const exponent_case& c : cases) {
    uint32_t expected = centre(c.reference);
    EXPECT_EQ(centre(c.exponent), expected) << "exponent " << c.exponent;
  }
}

}  // namespace
