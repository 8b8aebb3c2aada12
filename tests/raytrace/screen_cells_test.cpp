// The screen cells: every pixel of a window traced through its cell finds what the full search finds (tiny
// objects, objects across cell borders and the window edge, a plane, nested and clipped objects, the eye
// inside boxes), empty cells build no ray, distances of placed objects, and the parallelogram distance.
#include <cmath>
#include <random>

#include "ray_picture.h"
#include "foundation/transform_stack.h"
#include "raytrace/cell_scan.h"

namespace {

class ScreenCells : public RayPicture {
 protected:
  // The full search of the eye ray through a point of the window, in world coordinates.
  static float Full_search(float h, float v, ray_type* ray, hierarchical_object_type* hit) {
    *ray = Project_point2_to_ray({h - current_projection_ptr->h_center, current_projection_ptr->v_center - v});
    NormalizeInPlace(&ray->direction);
    Transform_ray_to_axes(ray, &scene_axes);
    Init_hierarchical_obj(hit);
    return Primary_ray_intersection(*ray, 1e-6f, 1e38f, hit);
  }

  // Whether the cell's answer is what the full search finds through the point or through points 1/500 or 1/50
  // of a pixel away from it: on silhouettes and grazing hits, frames composed in another order may round
  // either way.
  static bool Found_nearby(float h, float v, float t_cell, const hierarchical_object_type& cell_hit) {
    const float nudges[9][2] = {{0, 0},      {0.002f, 0}, {-0.002f, 0}, {0, 0.002f}, {0, -0.002f},
                                {0.02f, 0}, {-0.02f, 0}, {0, 0.02f},  {0, -0.02f}};
    for (const auto& nudge : nudges) {
      ray_type ray;
      hierarchical_object_type near;
      const float t = Full_search(h + nudge[0], v + nudge[1], &ray, &near);
      if (t == 1e38f && t_cell == 1e38f) return true;
      if (t != 1e38f && Same_hierarchical_object(near, cell_hit) && std::fabs(t_cell - t) <= 1e-4f * t) return true;
    }
    return false;
  }

  // Every pixel through its cell against the full search of the ray through its centre; returns the pixels hit.
  // At most one pixel in 500 may need the search's answers around it.
  static int Compare_every_pixel() {
    int hits = 0, nearby = 0;
    for (int32_t v = 0; v < window_size.v; v++) {
      for (int32_t h = 0; h < window_size.h; h++) {
        ray_type through, ray;
        hierarchical_object_type cell_hit, full_hit;
        const float t_cell = Trace_boxel_pixel({h, v}, &through, 1e-6f, 1e38f, &cell_hit);
        const float t_full = Full_search(float(h) + 0.5f, float(v) + 0.5f, &ray, &full_hit);
        hits += t_full != 1e38f;
        const bool same = t_full == 1e38f ? t_cell == 1e38f
                                          : std::fabs(t_cell - t_full) <= 1e-4f * t_full &&
                                                Same_hierarchical_object(cell_hit, full_hit);
        if (same) {
          if (t_cell == 1e38f) continue;
          EXPECT_NEAR(through.direction.x, ray.direction.x, 1e-5f) << "the ray in world coordinates";
          EXPECT_NEAR(through.origin.y, ray.origin.y, 1e-4f);
          continue;
        }
        nearby++;
        EXPECT_TRUE(Found_nearby(float(h) + 0.5f, float(v) + 0.5f, t_cell, cell_hit)) << h << " " << v << ": " << t_cell << " " << t_full;
      }
    }
    EXPECT_LE(nearby, window_size.h * window_size.v / 500);
    return hits;
  }

};

// Random primitives of the exact kinds, tiny to middling, inside the declaration's unit cube. The two-sheet
// hyperboloid is left out: near its asymptotes its distance, found in frames composed in another order,
// differs by more than the 1e-4 compared here.
void Fill(std::mt19937* random, int count, float spread) {
  static const object_kind_type kinds[] = {sphere_object,       cylinder_object, cone_object, paraboloid_object,
                                           hyperboloid1_object, disk_object,     ring_object, triangle_object,
                                           parallelogram_object, torus_object,   block_object};
  std::uniform_int_distribution<int> kind(0, 10);
  std::uniform_real_distribution<float> place(-spread, spread), size(0.005f, 0.15f), skew(-0.4f, 0.4f);
  for (int i = 0; i < count; i++) {
    const float s = size(*random);
    const trans_type frame{{place(*random), place(*random), place(*random)},
                           {s, s * skew(*random), 0},
                           {0, s, s * skew(*random)},
                           {s * skew(*random), 0, s}};
    Ray_prim(kinds[kind(*random)], frame);
  }
}

ray_object_decl_type* Declaration(std::mt19937* random, int count, float spread, bool clipped) {
  ray_object_decl_type* decl = New_ray_object_decl();
  Fill(random, count, spread);
  if (clipped) {
    trans_type cut = unit_trans;
    cut.origin = {0.1f, 0, 0};
    cut.z_axis = {0.8f, 0.6f, 0};
    Ray_prim(clipping_plane, cut);
  }
  End_ray_object_decl();
  return decl;
}

TEST_F(ScreenCells, EveryPixelFindsWhatTheFullSearchFinds) {
  for (unsigned seed = 1; seed <= 2; seed++) {
    SCOPED_TRACE(seed);
    Init_precalc();
    std::mt19937 random(seed);
    ray_object_decl_type* group = Declaration(&random, 8, 0.8f, false);
    ray_object_decl_type* clipped = Declaration(&random, 6, 0.8f, true);
    New_ray_object_decl();
    Fill(&random, 60, 0.85f);
    Ray_place(group, Ray_frame({0, -0.4f, 0}, 0.6f));          // covers most of the view: opened up
    Ray_place(group, Ray_frame({0.7f, 0.5f, 0.3f}, 0.15f));   // small: one object
    Ray_place(clipped, Ray_frame({-0.5f, 0.3f, 0}, 0.4f));
    Ray_prim(plane_object, Ray_frame({0, 0, -0.9f}, 1));
    End_scene();
    Look_from({0.3f, -11, 0.4f}, 8);
    Make_boxel_space(raytracing_scene_ptr, eye_trans);
    ASSERT_TRUE(boxels_made);
    ASSERT_NE(infinite_primary_list, nullptr) << "the plane is tested everywhere";
    EXPECT_GT(Compare_every_pixel(), 8000);
    Free_boxel_space();
    EXPECT_FALSE(boxels_made);
    EXPECT_EQ(primary_object_list, nullptr);
  }
}

TEST_F(ScreenCells, TheEyeInsideBoxesSeesWhatTheFullSearchSees) {
  std::mt19937 random(7);
  ray_object_decl_type* clipped = Declaration(&random, 12, 0.9f, true);
  New_ray_object_decl();
  Ray_prim(block_object, Ray_frame({0, 0, 0}, 0.9f));
  Ray_place(clipped, Ray_frame({0, 0.1f, 0}, 0.7f));
  Fill(&random, 20, 0.8f);
  End_scene();
  Look_from({0.2f, -1, 0.3f}, -15);
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  int inside = 0;
  for (primary_object_type* p = primary_object_list; p; p = p->next) inside += p->distance == 0;
  EXPECT_GE(inside, 2) << "the block and the clipped object";
  EXPECT_EQ(Compare_every_pixel(), window_size.h * window_size.v);
}

TEST_F(ScreenCells, AnEmptyCellBuildsNoRay) {
  New_ray_object_decl();
  Ray_prim(sphere_object, Ray_frame({0, 0, 0}, 0.1f));
  End_scene();
  Look_from({0, -10, 0}, 0);
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  ASSERT_EQ(infinite_primary_list, nullptr);
  ray_type ray{{7, 7, 7}, {7, 7, 7}};
  hierarchical_object_type hit;
  EXPECT_EQ(Trace_boxel_pixel({2, 2}, &ray, 1e-6f, 1e38f, &hit), 1e38f);
  EXPECT_EQ(ray.origin.x, 7) << "no ray for an empty cell";
  const pixel_type centre{window_size.h / 2, window_size.v / 2};
  EXPECT_LT(Trace_boxel_pixel(centre, &ray, 1e-6f, 1e38f, &hit), 1e38f);
  EXPECT_EQ(hit.primitive->kind, sphere_object);
  vector2_type point{centre.h + 0.5f, centre.v + 0.5f};
  EXPECT_LT(Trace_boxel_subpixel(point, &ray, 1e-6f, 1e38f, &hit), 1e38f);
}

TEST_F(ScreenCells, AnOutlineGrazingACellListsIt) {
  New_ray_object_decl();
  End_scene();
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  primary_object_type object{};
  global_primary_ptr = &object;
  Begin_boxel_edges(v_boxels + 1);
  // Crosses cell (13, 12) only near its left edge, 4.3 pixels from its centre.
  Boxelize_thick_line({105.406f, 84.7341f, 0}, {103.488f, 102.238f, 0});
  End_boxel_edges();
  for (int32_t j : {10, 11, 12}) {
    ASSERT_NE(*Index_boxel_array(13, j), nullptr) << j;
    EXPECT_EQ((*Index_boxel_array(13, j))->object, &object);
  }
  EXPECT_EQ(*Index_boxel_array(13, 13), nullptr);
  Free_boxel_space();
  global_primary_ptr = nullptr;
}

// Objects nested deeper than the frame stacks hold, each covering the view: the cells open them while the
// stacks have room and place the rest whole, and every pixel still finds what the full search finds.
TEST_F(ScreenCells, NestingDeeperThanTheFrameStacksIsPlacedWhole) {
  New_ray_object_decl();
  Ray_prim(sphere_object, Ray_frame({0.1f, 0, 0}, 0.6f));
  ray_object_decl_type* inner = current_raytracing_decl_ptr;
  End_ray_object_decl();
  for (int level = 0; level < kMaxStackHeight + 6; level++) {
    New_ray_object_decl();
    Ray_place(inner, unit_trans);
    inner = current_raytracing_decl_ptr;
    End_ray_object_decl();
  }
  New_ray_object_decl();
  Ray_place(inner, unit_trans);
  End_scene();
  Look_from({0, -11, 0}, 0);
  Make_boxel_space(raytracing_scene_ptr, eye_trans);
  ASSERT_TRUE(boxels_made);
  EXPECT_GT(Compare_every_pixel(), 2000);
}

TEST(ParallelogramDistance, IsTheHeightOverTheInsideElseAMiss) {
  struct Case {
    vector_type point;
    float distance;
  } cases[] = {{{0.5f, 0.5f, 3}, 3}, {{2, 0.5f, 3}, 1e38f}, {{0.25f, 0.75f, -2}, 2}, {{0, 0.5f, 1}, 1e38f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Perpendicular_parallelogram_distance({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.point), c.distance);
  EXPECT_EQ(Perpendicular_parallelogram_distance({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5f, 0, 1}), 1e38f)
      << "a flat parallelogram has no inside";
}

}  // namespace
