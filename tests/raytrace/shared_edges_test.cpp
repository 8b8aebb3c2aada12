// Separate flat shapes that share edges and corners, every kind of them, filling a picture of even and of odd
// size, with their shared edges and corners on the centres of pixels: every pixel's ray meets exactly one of
// them, in a search of the scene and through the screen cells, and the traced picture has no background pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "modeller/polygons.h"
#include "ray_picture.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/screen_cells.h"
#include "raytrace/traverse.h"
#include "render/primitives.h"
#include "render/projections.h"

namespace {

// The point of the plane y = 0 (10 before the eye) seen through the centre of the pixel in the middle of the
// picture: the shapes' shared corner, their shared edges running from it along x and z.
vector_type Middle() {
  const ray_type ray =
      Project_window_point_to_ray({float(window_size.h / 2) + 0.5f, float(window_size.v / 2) + 0.5f});
  return {ray.direction.x * 10 / ray.direction.y, 0, ray.direction.z * 10 / ray.direction.y};
}

class SharedEdges : public RayPicture, public testing::WithParamInterface<pixel_type> {
 protected:
  SharedEdges() { picture_size_ = GetParam(); }

  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
    Trans_to_axes(&eye_, &eye_trans);
  }

  // The ray through the centre of a pixel, in eye coordinates, its direction of length 1.
  static ray_type Eye_ray(int h, int v) {
    ray_type ray = Project_window_point_to_ray({float(h) + 0.5f, float(v) + 0.5f});
    NormalizeInPlace(&ray.direction);
    return ray;
  }

  // How many of the scene's members the ray through each pixel meets, searched in the scene's frame.
  std::vector<int> Members_met() const {
    std::vector<int> met;
    for (int v = 0; v < window_size.v; v++)
      for (int h = 0; h < window_size.h; h++) {
        ray_type ray = Eye_ray(h, v);
        Transform_ray_to_axes(&ray, &eye_);
        Transform_point_to_axes(&ray.origin, &raytracing_scene_ptr->object_axes);
        Transform_vector_to_axes(&ray.direction, &raytracing_scene_ptr->object_axes);
        int n = 0;
        for (ray_object_inst_type* member = raytracing_scene_ptr->decl->first; member; member = member->next)
          n += Closest_intersection(ray, 1e-6f, kMissDistance, member) != kMissDistance;
        met.push_back(n);
      }
    return met;
  }

  // How many of the objects placed in the screen cells the ray through each pixel meets.
  static std::vector<int> Cell_objects_met() {
    std::vector<int> met;
    for (int v = 0; v < window_size.v; v++)
      for (int h = 0; h < window_size.h; h++) {
        const ray_type ray = Eye_ray(h, v);
        int n = 0;
        for (primary_object_type* object = primary_object_list; object; object = object->next) {
          hierarchical_object_type hit;
          n += Primary_object_intersection(ray, 1e-6f, kMissDistance, object, &hit) != kMissDistance;
        }
        met.push_back(n);
      }
    return met;
  }

  // Expects every pixel's ray to meet exactly one of the shapes, and the traced picture to cover every pixel.
  void Expect_one_shape_a_pixel(const std::function<std::vector<object_inst_type*>()>& shapes) {
    Frame_of(shapes());
    Trace_frame();
    const std::vector<int> searched = Members_met();
    Make_boxel_space(raytracing_scene_ptr, eye_trans);
    const std::vector<int> through_cells = Cell_objects_met();
    Free_boxel_space();
    for (const auto& [name, met] : {std::pair{"searched", searched}, std::pair{"through the cells", through_cells}}) {
      const auto none = std::count(met.begin(), met.end(), 0);
      const auto twice = std::count_if(met.begin(), met.end(), [](int n) { return n > 1; });
      EXPECT_EQ(none, 0) << name << ": pixels meeting no shape";
      EXPECT_EQ(twice, 0) << name << ": pixels meeting more than one";
    }
    facets = 0;
    Frame_of(shapes());
    const std::vector<bool> covered = Coverage(&kWallBackground);
    EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0) << "background pixels";
  }

  coord_axes_type eye_;
};

// A point of the plane y = 0 at (x, z) from the middle.
vector_type At(float x, float z) {
  const vector_type m = Middle();
  return {m.x + x, 0, m.z + z};
}

vector_type Across(float x, float z) { return {x, 0, z}; }

polygon_type* Flat_outline(std::initializer_list<vector_type> corners) {
  polygon_type* polygon = New_polygon();
  for (const vector_type& p : corners) Add_polygon_vertex(polygon, p, zero_vector);
  return polygon;
}

shaded_polygon_type* Shaded_outline(std::initializer_list<vector_type> corners) {
  shaded_polygon_type* polygon = New_shaded_polygon();
  for (const vector_type& p : corners) Add_shaded_polygon_vertex(polygon, p, {0, -1, 0.2f}, zero_vector);
  return polygon;
}

// The picture shows x within ±5.8 and z within ±4.4 of the middle: every arrangement reaches past it.
TEST_P(SharedEdges, EveryPixelMeetsExactlyOneShape) {
  const vector_type n{0, -1, 0};
  const struct {
    const char* name;
    std::function<std::vector<object_inst_type*>()> shapes;
  } arrangements[] = {
      {"two triangles on a diagonal",
       [] {
         return std::vector{Init_triangle(At(-8, -8), At(8, -8), At(8, 8)), Init_triangle(At(8, 8), At(-8, 8), At(-8, -8))};
       }},
      {"four parallelograms round a corner",
       [] {
         return std::vector{Init_parallelogram(At(-8, -8), Across(8, 0), Across(0, 8)),
                            Init_parallelogram(At(8, -8), Across(-8, 0), Across(0, 8)),
                            Init_parallelogram(At(8, 8), Across(0, -8), Across(-8, 0)),
                            Init_parallelogram(At(-8, 0), Across(8, 0), Across(0, 8))};
       }},
      {"six triangles round a corner",
       [] {
         std::vector<object_inst_type*> fan;
         for (int k = 0; k < 6; k++) {
           const float a = k * 1.0471976f, b = (k + 1) * 1.0471976f;
           const vector_type p = At(10 * std::cos(a), 10 * std::sin(a)), q = At(10 * std::cos(b), 10 * std::sin(b));
           fan.push_back(k % 2 ? Init_triangle(At(0, 0), p, q) : Init_triangle(q, At(0, 0), p));
         }
         return fan;
       }},
      {"shaded triangles on a diagonal",
       [&] {
         return std::vector{Init_shaded_triangle(At(-8, -8), At(8, -8), At(8, 8), n, n, n),
                            Init_shaded_triangle(At(8, 8), At(-8, 8), At(-8, -8), n, n, n)};
       }},
      {"a parallelogram and two triangles",
       [] {
         return std::vector{Init_parallelogram(At(-8, -8), Across(8, 0), Across(0, 16)),
                            Init_triangle(At(0, -8), At(8, -8), At(0, 0)), Init_triangle(At(8, 8), At(0, 8), At(0, 0)),
                            Init_triangle(At(0, 0), At(8, -8), At(8, 8))};
       }},
      {"flat polygons",
       [] {
         return std::vector{Init_polygon(Flat_outline({At(-8, -8), At(0, -8), At(0, 0), At(0, 8), At(-8, 8)})),
                            Init_polygon(Flat_outline({At(8, 8), At(0, 8), At(0, 0), At(0, -8), At(8, -8)}))};
       }},
      {"shaded polygons round a corner",
       [] {
         return std::vector{Init_shaded_polygon(Shaded_outline({At(-8, -8), At(0, -8), At(0, 0), At(-8, 0)})),
                            Init_shaded_polygon(Shaded_outline({At(0, 0), At(8, 0), At(8, 8), At(0, 8)})),
                            Init_shaded_polygon(Shaded_outline({At(0, -8), At(8, -8), At(8, 0), At(0, 0)})),
                            Init_shaded_polygon(Shaded_outline({At(-8, 0), At(0, 0), At(0, 8), At(-8, 8)}))};
       }},
      {"quarters of a disk",
       [&] {
         std::vector<object_inst_type*> quarters;
         for (int k = 0; k < 4; k++) quarters.push_back(Init_disk(At(0, 0), n, 10, 90.0f * k, 90.0f * (k + 1)));
         return quarters;
       }},
  };
  for (const auto& arrangement : arrangements) {
    SCOPED_TRACE(arrangement.name);
    Expect_one_shape_a_pixel(arrangement.shapes);
  }
}

// A point of a plane tilted a little before the eye (depth on y), at (x, z) of a square of 16 across that
// fills the picture, raised along y by fold.
vector_type Tilted(float depth, float x, float z, float fold = 0) {
  const float k = (10 + depth) / 10;
  const vector_type m = Middle();
  return {(m.x + x) * k, depth + (0.01f * x + 0.015f * z + fold) * k, (m.z + z) * k};
}

// One small polygon near the eye, its corners' places inexact in its tilted plane, so that it lies in its frame
// (whose depth is as thin as they let it be) flat only to their rounding; or folded along its diagonal. The
// diagonals between its own triangles leave no pixel uncovered.
TEST_P(SharedEdges, APolygonsOwnDiagonalsLeaveNoCrack) {
  const struct {
    const char* name;
    std::vector<vector_type> corners;
  } polygons[] = {
      {"a quadrilateral", {Tilted(-9, -8, -8), Tilted(-9, 8, -8), Tilted(-9, 8, 4), Tilted(-9, -8, 8)}},
      {"its first corner again",
       {Tilted(-9, -8, -8), Tilted(-9, 8, -8), Tilted(-9, 8, 4), Tilted(-9, -8, 8), Tilted(-9, -8, -8)}},
      {"a pentagon", {Tilted(-8, -8, -8), Tilted(-8, 8, -8), Tilted(-8, 8, 4), Tilted(-8, 0, 10), Tilted(-8, -8, 8)}},
      {"folded", {Tilted(-9, -8, -8), Tilted(-9, 8, -8, 0.5f), Tilted(-9, 8, 4), Tilted(-9, -8, 8, -0.25f)}},
      {"a pentagon half a unit before the eye",
       {Tilted(-9.5f, -8, -8), Tilted(-9.5f, 8, -8), Tilted(-9.5f, 8, 4), Tilted(-9.5f, 0, 10), Tilted(-9.5f, -8, 8)}},
  };
  for (const auto& polygon : polygons) {
    SCOPED_TRACE(polygon.name);
    Expect_one_shape_a_pixel([&] {
      polygon_type* outline = New_polygon();
      for (const vector_type& p : polygon.corners) Add_polygon_vertex(outline, p, zero_vector);
      return std::vector{Init_polygon(outline)};
    });
  }
}

INSTANTIATE_TEST_SUITE_P(EvenAndOddSizes, SharedEdges,
                         testing::Values(pixel_type{160, 120}, pixel_type{161, 121}, pixel_type{97, 75}),
                         [](const testing::TestParamInfo<pixel_type>& info) {
                           return std::to_string(info.param.h) + "x" + std::to_string(info.param.v);
                         });

}  // namespace
