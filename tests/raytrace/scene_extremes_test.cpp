// Traced pictures of awkward scenes: an object very far from the eye next to near ones, walls far wider than
// the view, and polygons with repeated corners. Pixels are traced through the screen cells or through the
// whole scene.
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

  // The distance seen through the centre of a pixel, 1e38 for none.
  static float Seen(pixel_type pixel) {
    ray_type ray;
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    if (boxels_made) return Trace_boxel_pixel(pixel, &ray, 1e-6f, 1e38f, &hit);
    ray = Project_window_point_to_ray({float(pixel.h) + 0.5f, float(pixel.v) + 0.5f});
    coord_axes_type eye;
    Trans_to_axes(&eye, &eye_trans);
    Transform_ray_to_axes(&ray, &eye);
    NormalizeInPlace(&ray.direction);
    return Primary_ray_intersection(ray, 1e-6f, 1e38f, &hit);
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
