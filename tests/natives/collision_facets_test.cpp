// The collision natives after a ray-traced picture (facets 0): the vertex and touching queries tessellate the
// shapes as a picture with 4 facets does, rays still meet the exact surfaces, and a picture's own facet count
// above 0 is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "collision_query_support.h"
#include "interpreter/native_names.h"
#include "modeller/grid_prims.h"
#include "interpreter/native_binding.h"

namespace {

using namespace collisiontest;

// One answer line: a flag (TRUE or FALSE, or "-" for a vertex query) and up to two vectors.
struct answer_type {
  std::string flag;
  vector_type point{}, normal{};
};

std::vector<answer_type> Answers(const std::string& out) {
  std::vector<answer_type> answers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    answer_type a;
    if (line.rfind("TRUE", 0) == 0 || line.rfind("FALSE", 0) == 0) {
      words >> a.flag >> a.point.x >> a.point.y >> a.point.z >> a.normal.x >> a.normal.y >> a.normal.z;
    } else {
      a.flag = "-";
      words >> a.point.x >> a.point.y >> a.point.z;
    }
    answers.push_back(a);
  }
  return answers;
}

float Distance(vector_type a, vector_type b) {
  const vector_type d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class CollisionFacets : public CollisionQueryTest {
 protected:
  void SetUp() override {
    CollisionQueryTest::SetUp();
    cylinder_ = Native_shape("cylinder", kCylinder, 2, 3);
    torus_ = Native_shape("torus", kTorus, 2, 6);
    facets_ = Native_var(integer_decl, "facets", kNativeModelKinds + facets_data);
    ball_ = Ball("ball", {0, 0, 0}, 1);
    side_ball_ = Ball("side_ball", {1.5f, 0, 0}, 1);
    rim_ball_ = Ball("rim_ball", {3, 0, 0}, 1);
    // A unit cylinder along z from -1 to 1.
    can_ = Shape("can", b.Call(cylinder_, {V({0, 0, -1}), V({0, 0, 1}), b.Scalar(1), b.Scalar(0), b.Scalar(360)}));
    // A ring of tube radius 1 about a centre circle of radius 2 in the xy plane.
    ring_ = Shape("ring", b.Call(torus_, {V({0, 0, 0}), V({0, 0, 1}), b.Scalar(1), b.Scalar(3), b.Scalar(0),
                                          b.Scalar(360), b.Scalar(0), b.Scalar(360)}));
  }

  decl_type* Shape(const char* name, stmt_type* body) {
    decl_type* decl = b.Begin_code(shape, name);
    b.Body({body});
    b.End_code();
    return decl;
  }
  decl_type* Ball(const char* name, vector_type centre, float radius) {
    return Shape(name, b.Call(sphere_, {V(centre), b.Scalar(radius), b.Scalar(0), b.Scalar(360), b.Scalar(-90),
                                        b.Scalar(90)}));
  }

  // A picture with the facet count given, which the queries after it take up.
  void Draw_picture(int32_t facet_count) { b.Main({b.Assign(facets_, b.Int(facet_count)), b.Call(picture_, {})}); }
  void Line(stmt_type* query) { b.Main({query, b.Write_line()}); }

  decl_type* cylinder_ = nullptr;
  decl_type* torus_ = nullptr;
  decl_type* facets_ = nullptr;
  decl_type* ball_ = nullptr;
  decl_type* side_ball_ = nullptr;
  decl_type* rim_ball_ = nullptr;
  decl_type* can_ = nullptr;
  decl_type* ring_ = nullptr;
};

// Whether a point lies in a shape, grown by a margin for rounding.
bool In_ball(vector_type p, vector_type centre) { return Distance(p, centre) <= 1.01f; }
bool In_can(vector_type p) { return std::hypot(p.x, p.y) <= 1.01f && std::fabs(p.z) <= 1.01f; }
bool In_ring(vector_type p) { return std::hypot(std::hypot(p.x, p.y) - 2.0f, p.z) <= 1.01f; }

// Each query asked after a picture with 4 facets and again after a ray-traced one.
TEST_F(CollisionFacets, QueriesAfterARayTracedPictureSeeTheShapesAsWithFourFacets) {
  struct case_type {
    const char* what;
    std::string flag;              // "-" for a vertex query
    vector_type point;             // the nearest vertex, or where the ray meets the surface
    bool (*in_both)(vector_type);  // touching shapes: the crossing lies in both
  };
  const std::vector<case_type> cases = {
      {"nearest vertex of the ball to a point beside it", "-", {1, 0, 0}, nullptr},
      {"nearest vertex of the can to a point beside it", "-", {0, 1, 1}, nullptr},
      {"nearest vertex of the ring to a point beside it", "-", {0, 3, 0}, nullptr},
      {"vertex of the ball nearest to a plane beside it", "-", {1, 0, 0}, nullptr},
      {"vertex of the ring nearest to a plane above it", "-", {2, 0, 1}, nullptr},
      {"ray through the middle of the ball", "TRUE", {1, 0, 0}, nullptr},
      {"ray down into the ring's tube", "TRUE", {2, 0, 1}, nullptr},
      {"ray into the can's side", "TRUE", {0, 1, 0}, nullptr},
      {"two overlapping balls", "TRUE", {},
       [](vector_type p) { return In_ball(p, {0, 0, 0}) && In_ball(p, {1.5f, 0, 0}); }},
      {"a ball over the ring's outer wall", "TRUE", {},
       [](vector_type p) { return In_ball(p, {3, 0, 0}) && In_ring(p); }},
      {"a ball over the can's side", "TRUE", {},
       [](vector_type p) { return In_ball(p, {1.5f, 0, 0}) && In_can(p); }},
  };
  for (int32_t facet_count : {4, 0}) {
    Draw_picture(facet_count);
    Line(Closest_to_point({5, 0, 0}, ball_));
    Line(Closest_to_point({0, 5, 0}, can_));
    Line(Closest_to_point({0, 5, 0}, ring_));
    Line(Closest_to_plane({5, 0, 0}, {1, 0, 0}, ball_));
    Line(Closest_to_plane({0, 0, 5}, {0, 0, 1}, ring_));
    Ray_hits({5, 0, 0}, {-1, 0, 0}, ball_);
    Ray_hits({2, 0, 5}, {0, 0, -1}, ring_);
    Ray_hits({0, 5, 0}, {0, -1, 0}, can_);
    Shape_hits(ball_, side_ball_);
    Shape_hits(rim_ball_, ring_);
    Shape_hits(side_ball_, can_);
  }
  const std::vector<answer_type> answers = Answers(Output());
  ASSERT_EQ(answers.size(), 2 * cases.size());
  for (size_t i = 0; i < answers.size(); i++) {
    const case_type& c = cases[i % cases.size()];
    const answer_type& a = answers[i];
    SCOPED_TRACE(std::string(c.what) + (i < cases.size() ? ", 4 facets" : ", ray traced"));
    EXPECT_EQ(a.flag, c.flag);
    if (c.in_both) {
      EXPECT_TRUE(c.in_both(a.point)) << a.point.x << " " << a.point.y << " " << a.point.z;
    } else {
      EXPECT_LT(Distance(a.point, c.point), 1e-3f) << a.point.x << " " << a.point.y << " " << a.point.z;
    }
  }
}

// A picture's own facet count, even 1, is the one the queries tessellate at: a ball of one facet is its poles.
TEST_F(CollisionFacets, APicturesFacetCountAboveZeroIsKept) {
  Draw_picture(1);
  Line(Closest_to_point({5, 0, 0}, ball_));
  const std::string out = Output();
  const std::vector<answer_type> answers = Answers(out);
  ASSERT_EQ(answers.size(), 1u) << out;
  EXPECT_NEAR(std::fabs(answers[0].point.z), 1.0f, 1e-4f) << out;
  EXPECT_NEAR(answers[0].point.x, 0.0f, 1e-4f) << out;
  EXPECT_EQ(Get_facets(), 1);
}

}  // namespace
