// Traced pictures of awkward scenes: an object very far from the eye next to near ones, walls far wider than
// the view, and polygons with repeated corners. Pixels are traced through the screen cells or through the
// whole scene.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "modeller/polygons.h"
#include "ray_picture.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/planar_tracer.h"
#include "raytrace/traverse.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/projections.h"
#include "render/scene_objects.h"

namespace {

class SceneExtremes : public RayPicture {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    field_of_view = 30;
    Set_window_viewing();
    Look_from({0, -5, 0}, 0);
  }

  // One frame of the scene model whose root holds the shapes, copied for the ray tracer; with cells, the
  // screen cells of the eye are made too.
  static void Place(const std::vector<object_inst_type*>& shapes, bool cells) {
    Frame_of(shapes);
    Trace_frame();
    if (cells) Make_boxel_space(raytracing_scene_ptr, eye_trans);
  }

  // The world ray through the centre of a pixel, its direction of length 1.
  static ray_type Pixel_ray(pixel_type pixel) {
    ray_type ray = Project_window_point_to_ray({float(pixel.h) + 0.5f, float(pixel.v) + 0.5f});
    coord_axes_type eye;
    Trans_to_axes(&eye, &eye_trans);
    Transform_ray_to_axes(&ray, &eye);
    NormalizeInPlace(&ray.direction);
    return ray;
  }

  // The distance seen through the centre of a pixel, 1e38 for none.
  static float Seen(pixel_type pixel) {
    ray_type ray;
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    if (boxels_made) return Trace_boxel_pixel(pixel, &ray, 1e-6f, 1e38f, &hit);
    return Primary_ray_intersection(Pixel_ray(pixel), 1e-6f, 1e38f, &hit);
  }

  // Which pixels show something (nearer than far), row by row.
  static std::vector<bool> Coverage_seen(float far = 1e38f) {
    std::vector<bool> covered;
    for (int v = 0; v < 120; ++v)
      for (int h = 0; h < 160; ++h) covered.push_back(Seen({h, v}) < far);
    return covered;
  }

  // The pixels whose distance lies in [near, far).
  static int Covered(float near, float far) {
    int n = 0;
    for (int v = 0; v < 120; ++v) {
      for (int h = 0; h < 160; ++h) {
        const float t = Seen({h, v});
        if (t >= near && t < far) ++n;
      }
    }
    return n;
  }
};

// The eye 5 before the plane y = 0 sees x within ±1.08 and z within ±0.81 of it.
object_inst_type* Near_square() { return Init_parallelogram({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}); }

// A flat polygon of the given corners, in order.
object_inst_type* Polygon(std::initializer_list<vector_type> corners) {
  polygon_type* polygon = New_polygon();
  for (const vector_type& p : corners) Add_polygon_vertex(polygon, p, zero_vector);
  return Init_polygon(polygon);
}

// At distance 5 a unit is about 75 pixels: the square covers about 5500 pixels.
constexpr int kNearSquarePixels = 5000;

// With four balls behind the square the scene has enough members for an octree.
TEST_F(SceneExtremes, AnObjectFarFromTheEyeLeavesTheNearOnesDrawn) {
  for (float far : {1e6f, 1e10f, 1e20f}) {
    for (bool cells : {true, false}) {
      for (bool octree : {false, true}) {
        SCOPED_TRACE(testing::Message() << "far " << far << (cells ? " with cells" : " without cells")
                                        << (octree ? ", octree" : ""));
        std::vector<object_inst_type*> shapes{Near_square(), Init_sphere({0, far, 0}, 1, 0, 360, -90, 90)};
        for (int i = 0; octree && i < 4; ++i) shapes.push_back(Init_sphere({i - 1.5f, 3, 0}, 0.4f, 0, 360, -90, 90));
        Place(shapes, cells);
        if (octree) {
          EXPECT_NE(raytracing_scene_ptr->decl->voxels, nullptr);
        }
        EXPECT_GT(Covered(4.99f, 5.2f), kNearSquarePixels);
        Free_boxel_space();
      }
    }
  }
}

// A flat shape keeps its pixels beside a group nested 40 deep, each level turned against the one around it: the
// boxes of the turned levels widen the shared group's box a million times or more past the shapes in it.
TEST_F(SceneExtremes, AFlatShapeBesideADeeplyNestedGroupIsTracedAsAlone) {
  constexpr float c = 0.8f, s = 0.6f;
  const trans_type turn{{0, 0, 0}, {c, s, 0}, {-s * c, c * c, s}, {s * s, -s * c, c}};
  const struct {
    const char* name;
    object_inst_type* (*make)();
  } shapes[] = {
      {"parallelogram", Near_square},
      {"triangle", [] { return Init_triangle({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}); }},
      {"polygon", [] { return Polygon({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.3f, 0, 0.5f}, {-0.4f, 0, 0.2f}}); }},
  };
  for (const auto& shape : shapes) {
    for (bool cells : {true, false}) {
      SCOPED_TRACE(testing::Message() << shape.name << (cells ? " with cells" : " without cells"));
      Place({shape.make(), Init_sphere({0, 3, 0.8f}, 0.1f, 0, 360, -90, 90)}, cells);
      const int alone = Covered(4.99f, 5.2f);
      Free_boxel_space();
      object_decl_type* scene = Open_frame();
      object_decl_type* nested = New_object();
      Inst_geom_prim(Init_sphere({0, 3, 0.8f}, 0.1f, 0, 360, -90, 90));
      End_object();
      for (int level = 1; level < 40; level++) {
        object_decl_type* outer = New_object();
        Inst_geom_object(nested, turn);
        End_object();
        nested = outer;
      }
      Inst_geom_prim(shape.make());
      Inst_geom_object(nested, unit_trans);
      Close_frame(scene);
      Trace_frame();
      if (cells) Make_boxel_space(raytracing_scene_ptr, eye_trans);
      EXPECT_GT(alone, 2000);
      EXPECT_EQ(Covered(4.99f, 5.2f), alone);
      Free_boxel_space();
    }
  }
}

// Whether a world ray meets a unit quadric x² + y² + a z² + b z + c = 0 (cut to -1 <= z <= 1 when cut) placed
// by trans, in front of its origin: the ray carried into the quadric's frame and solved in long double.
bool Meets_quadric(const ray_type& ray, const trans_type& trans, long double a, long double b, long double c,
                   bool cut) {
  const vector_type axes[3] = {trans.x_axis, trans.y_axis, trans.z_axis};
  long double m[3][3], o[3], d[3];
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++) m[row][col] = (&axes[col].x)[row];
  const long double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  const long double from[3] = {ray.origin.x - (long double)trans.origin.x, ray.origin.y - (long double)trans.origin.y,
                               ray.origin.z - (long double)trans.origin.z};
  const long double along[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  for (int k = 0; k < 3; k++) {  // Cramer's rule, column k replaced
    long double mo[3][3], md[3][3];
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++) {
        mo[row][col] = col == k ? from[row] : m[row][col];
        md[row][col] = col == k ? along[row] : m[row][col];
      }
    auto det3 = [](long double q[3][3]) {
      return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
             q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    o[k] = det3(mo) / det;
    d[k] = det3(md) / det;
  }
  const long double qa = d[0] * d[0] + d[1] * d[1] + a * d[2] * d[2];
  const long double qb = 2 * (o[0] * d[0] + o[1] * d[1] + a * o[2] * d[2]) + b * d[2];
  const long double qc = o[0] * o[0] + o[1] * o[1] + a * o[2] * o[2] + b * o[2] + c;
  const long double disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return false;
  for (long double t : {(-qb - std::sqrt(disc)) / (2 * qa), (-qb + std::sqrt(disc)) / (2 * qa)})
    if (t > 0 && (!cut || std::fabs(o[2] + t * d[2]) <= 1)) return true;
  return false;
}

// A quadric a thousand or more times its size from the eye, seen through a field of view narrowed to show it
// whole (a quarter degree across the window's diagonal for the sphere 2000 away): every pixel shows it exactly
// where its ray meets it, solved in long double, but along its outline, where a pixel's neighbours disagree.
TEST_F(SceneExtremes, AQuadricFarFromTheEyeShowsWhereItsRaysMeetIt) {
  const long double s = -0.3L;  // the cone's (k - 1) / 2, k = 0.4
  const struct {
    const char* name;
    object_inst_type* (*make)();
    long double a, b, c;
    bool cut;
    float distance, field_of_view;
  } shapes[] = {
      {"sphere", [] { return Init_sphere({0.3f, 0, 0.1f}, 1, 0, 360, -90, 90); }, 1, 0, -1, false, 2000, 0.25f},
      {"sphere", [] { return Init_sphere({0.3f, 0, 0.1f}, 1, 0, 360, -90, 90); }, 1, 0, -1, false, 3000, 0.1f},
      {"cone", [] { return Init_cone({-0.1f, 0.4f, -0.7f}, {0.5f, -0.4f, 0.9f}, 1, 0.4f, 0, 360); }, -s * s,
       -2 * s * (s + 1), -(s + 1) * (s + 1), true, 1000, 0.25f},
      {"cone", [] { return Init_cone({-0.1f, 0.4f, -0.7f}, {0.5f, -0.4f, 0.9f}, 1, 0.4f, 0, 360); }, -s * s,
       -2 * s * (s + 1), -(s + 1) * (s + 1), true, 3000, 0.1f},
      {"cylinder", [] { return Init_cylinder({0.8f, -0.2f, -0.6f}, {-0.4f, 0.2f, 0.8f}, 0.8f, 0, 360); }, 0, 0, -1,
       true, 3000, 0.1f},
  };
  for (const auto& shape : shapes) {
    for (bool cells : {false, true}) {
      SCOPED_TRACE(testing::Message() << shape.name << " " << shape.distance << " away" << (cells ? ", cells" : ""));
      field_of_view = shape.field_of_view;
      Set_window_viewing();
      Look_from({0, -shape.distance, 0}, 0);
      object_inst_type* made = shape.make();
      const trans_type trans = made->trans;
      Place({made}, cells);
      std::vector<bool> meets;
      for (int v = 0; v < 120; ++v)
        for (int h = 0; h < 160; ++h)
          meets.push_back(Meets_quadric(Pixel_ray({h, v}), trans, shape.a, shape.b, shape.c, shape.cut));
      int inside = 0, wrong = 0;
      for (int v = 1; v < 119; ++v)
        for (int h = 1; h < 159; ++h) {
          const bool meet = meets[v * 160 + h];
          bool outline = false;
          for (int dv = -1; dv <= 1; dv++)
            for (int dh = -1; dh <= 1; dh++) outline |= meets[(v + dv) * 160 + h + dh] != meet;
          if (outline) continue;
          inside += meet;
          wrong += meet != (Seen({h, v}) < 1e38f);
        }
      EXPECT_GT(inside, 1000);
      EXPECT_EQ(wrong, 0);
      Free_boxel_space();
    }
  }
}

// A wall wider than the view fills every pixel, whatever its width.
TEST_F(SceneExtremes, AWallWiderThanTheViewFillsIt) {
  for (float half : {500.0f, 1000.0f, 1e5f}) {
    for (bool cells : {true, false}) {
      struct {
        const char* name;
        object_inst_type* (*make)(float half);
      } const walls[] = {
          {"parallelogram", [](float h) { return Init_parallelogram({-h, 0, -h}, {2 * h, 0, 0}, {0, 0, 2 * h}); }},
          {"block", [](float h) { return Init_block({-h, 0, -h}, {2 * h, 0, 0}, {0, 1, 0}, {0, 0, 2 * h}); }},
          {"disk", [](float h) { return Init_disk({0, 0, 0}, {0, -1, 0}, h, 0, 360); }},
          {"triangle", [](float h) { return Init_triangle({-h, 0, -h}, {h, 0, -h}, {0, 0, h}); }},
          {"polygon", [](float h) { return Polygon({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}); }},
      };
      for (const auto& wall : walls) {
        SCOPED_TRACE(testing::Message() << wall.name << " half-width " << half << (cells ? " with cells" : ""));
        Place({wall.make(half)}, cells);
        EXPECT_EQ(Covered(4.99f, 5.2f), 160 * 120);
        Free_boxel_space();
      }
    }
  }
}

// A small flat shape a third of a unit before the eye keeps its pixels beside a wall thousands of units away:
// in the declaration's unit cube that the wall widens, the shape spans a few hundred-thousandths.
TEST_F(SceneExtremes, ASmallFlatShapeNearTheEyeBesideAVastWallIsTracedAsAlone) {
  constexpr float y = -4.7f, s = 0.02f;
  const struct {
    const char* name;
    object_inst_type* (*make)();
  } shapes[] = {
      {"triangle", [] { return Init_triangle({-s, y, -s}, {s, y, -s}, {0, y, s}); }},
      {"parallelogram", [] { return Init_parallelogram({-s, y, -s}, {2 * s, 0, 0.5f * s}, {0, 0, 2 * s}); }},
      {"polygon", [] { return Polygon({{-s, y, -s}, {s, y, -s}, {s, y, 0}, {0, y, s}, {-s, y, 0.5f * s}}); }},
  };
  auto wall = [] { return Init_parallelogram({-1000, 2000, -1000}, {2000, 0, 0}, {0, 0, 2000}); };
  for (bool cells : {true, false}) {
    for (const auto& shape : shapes) {
      SCOPED_TRACE(testing::Message() << shape.name << (cells ? " with cells" : ""));
      Place({shape.make()}, cells);
      const std::vector<bool> alone = Coverage_seen(1);
      Free_boxel_space();
      EXPECT_GT(std::count(alone.begin(), alone.end(), true), 1000);
      Place({shape.make(), wall()}, cells);
      const std::vector<bool> beside = Coverage_seen(1);
      Free_boxel_space();
      EXPECT_EQ(Strays(alone, beside, 160, 120), 0);
      EXPECT_EQ(Strays(beside, alone, 160, 120), 0);
    }
  }
}

// In a large shape's frame every direction is short: a ray that crosses the plane head-on is not parallel to
// it for having a z component of 1e-6 or less, while one that is parallel for its length still misses, and a
// direction of length 1 or more keeps the bound 1e-6.
TEST(ShortDirections, CrossThePlaneUnlessParallelForTheirLength) {
  constexpr float miss = kMissDistance;
  const struct {
    const char* name;
    vector_type direction;
    float t;
  } cases[] = {
      {"head-on, 5e-7 long", {0, 0, -5e-7f}, 1e7f},
      {"slanted, 1e-7 long", {1.5e-8f, 0, -1e-7f}, 5e7f},
      {"grazing, 1e-3 long", {1e-3f, 0, -5e-10f}, miss},
      {"grazing, 1 long", {1, 0, -9.9e-7f}, miss},
      {"grazing, 100 long", {100, 0, -9.9e-7f}, miss},
      {"zero", {0, 0, 0}, miss},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ray_type ray{{0, 0, 5}, c.direction};
    EXPECT_FLOAT_EQ(Plane_intersection(ray, 0, miss), c.t);
    EXPECT_FLOAT_EQ(Parallelogram_intersection(ray, 0, miss), c.t);
  }
}

// Repeating a corner of a polygon right after itself, or adding a corner on one of its edges, leaves its shape,
// and so the pixels it covers, as they were: the polygon keeps its normal, so that its square bounds reach every
// cell it covers.
TEST_F(SceneExtremes, RepeatedCornersLeaveAPolygonAsItWas) {
  const vector_type a{-0.5f, 0, -0.5f}, b{0.5f, 0, -0.5f}, c{0.5f, 0, 0.5f}, d{-0.5f, 0, 0.5f};
  Place({Polygon({a, b, c, d})}, true);
  const int plain = Covered(4.99f, 5.2f);
  Free_boxel_space();
  EXPECT_GT(plain, kNearSquarePixels);
  const std::initializer_list<vector_type> repeated[] = {
      {a, a, b, c, d},
      {a, b, b, c, c, d},
      {a, b, c, d, d, a},
      {a, a, b, b, c, c, d, d},
      {c, d, a, (a + b) * 0.5f, b},
  };
  for (const auto& corners : repeated) {
    SCOPED_TRACE(testing::Message() << "case " << &corners - repeated);
    Place({Polygon(corners)}, true);
    EXPECT_NEAR(Covered(4.99f, 5.2f), plain, 200);  // its outline's pixels
    Free_boxel_space();
  }
}

}  // namespace
