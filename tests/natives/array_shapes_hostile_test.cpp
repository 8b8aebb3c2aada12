// The polygon, point, line, blob and volume natives against hostile arrays: repeated, collinear and
// crossing vertices, loops too short to bound anything, and non-finite or huge numbers; the surfaces of
// what they make must build.
#include <limits>
#include <vector>

#include "modeller/b_rep.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/triangulate.h"
#include "native_shape_support.h"

namespace {

using nativetest::Call_params;
using nativetest::Scalar_array;
using nativetest::Vector_array;

// These row numbers are handed to Made, which runs the native and gives back the object it made,
// or null when there is no shape.
constexpr int32_t kPolygon = 57, kShadedPolygon = 61, kBlob = 63, kPoints = 64, kLine = 65, kVolume = 66;

// NaN compares false with everything, itself included, so a test that rejects values below or
// above a limit lets it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity passes tests for being positive, and subtracting it from itself gives NaN, so it can
// turn into NaN later in the geometry.
constexpr float kInf = std::numeric_limits<float>::infinity();

class HostileArrayShapes : public nativetest::ShapeTest {
 protected:
  // The surface of what a native made, its faces cut into triangles, then freed; false for no shape.
  static bool Surface_builds(object_inst_type* inst) {
    // Null is an accepted outcome, and the tests ignore the result. What they demand is that
    // making, building, triangulating and freeing all finish without a crash or an unexpected
    // error.
    if (!inst) return false;
    surface_type* surface = nullptr;
    // The kind decides which member of the object is read, so each builder must stay paired with
    // its own kind. Any other kind leaves the surface null, which skips both loops but still frees
    // the object.
    switch (inst->kind) {
      case flat_polygon_object: surface = Polygon_b_rep(inst->polygon); break;
      case shaded_polygon_object: surface = Shaded_polygon_b_rep(inst->shaded_polygon); break;
      case points_object: surface = Point_b_rep(inst->points); break;
      case lines_object: surface = Line_b_rep(inst->lines); break;
      case blob_object: surface = Blob_b_rep(inst->metaballs, inst->threshold, inst->blob_scales); break;
      case volume_object: surface = Volume_b_rep(inst->volume); break;
      default: break;
    }
    // A builder may return a chain of surfaces, so every link is triangulated, not just the first.
    for (surface_type* s = surface; s; s = s->next) {
      triangle_type* triangles = Triangulate_mesh(s);
      Free_triangles(&triangles);
    }
    while (surface) {
      // The next link is read before the free, since the surface cannot be read afterwards.
      surface_type* next = surface->next;
      Free_surface(&surface);
      surface = next;
    }
    // The object goes last, after the surfaces built from its data.
    Free_geom_object_inst(&inst);
    return true;
  }
};

// Returning to the first vertex of a loop closes it, and the vertices after that start another
// loop. This is how the hole cases put two loops into one list.
struct polygon_case_type {
  const char* what;
  std::vector<vector_type> vertices;
};

TEST_F(HostileArrayShapes, DegeneratePolygonsBuildOrMakeNothing) {
  // Each case removes something a builder may rely on. With the first three vertices collinear, a
  // normal taken from them alone is zero although the polygon has area. The bow tie crosses itself
  // at (0.5, 0.5). The huge square has sides of 2e38, which a float holds, but their products
  // overflow to infinity; products of the tiny sides underflow to 0.
  const polygon_case_type cases[] = {
      {"all equal", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"first three collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
      {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"back and forth", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"hole of one vertex", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}},
      {"hole of two vertices", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {1, 1, 0}}},
      {"hole outside", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}, {9, 9, 0}, {10, 9, 0}, {10, 10, 0}}},
      {"many empty loops", {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 2, 0}, {2, 2, 0}, {3, 3, 0}}},
      {"NaN", {{kNaN, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, kNaN, 0}}},
      {"inf", {{-kInf, 0, 0}, {kInf, 0, 0}, {1, kInf, 0}}},
      {"huge", {{-1e38f, -1e38f, 0}, {1e38f, -1e38f, 0}, {1e38f, 1e38f, 0}, {-1e38f, 1e38f, 0}}},
      {"tiny", {{0, 0, 0}, {1e-38f, 0, 0}, {1e-38f, 1e-38f, 0}, {0, 1e-38f, 0}}},
  };
  for (const polygon_case_type& c : cases) {
    SCOPED_TRACE(c.what);
    // One valid normal per vertex keeps the two arrays equally long, so the shaded polygon is
    // tested on its vertices and not on a count mismatch.
    const std::vector<vector_type> normals(c.vertices.size(), {0, 0, 1});
    // The same vertices go through all four natives, with new arrays each time; the 0 passes a
    // null handle for the last argument.
    Surface_builds(Made(Call_params().H(Vector_array(c.vertices)).H(0), kPolygon));
    Surface_builds(Made(Call_params().H(Vector_array(c.vertices)).H(Vector_array(normals)).H(0), kShadedPolygon));
    Surface_builds(Made(Call_params().H(Vector_array(c.vertices)), kPoints));
    Surface_builds(Made(Call_params().H(Vector_array(c.vertices)), kLine));
  }
}

struct blob_case_type {
  const char* what;
  std::vector<vector_type> centres;
  // Radii and strengths run parallel to the centres, one entry for each metaball.
  std::vector<float> radii, strengths;
  float threshold;
};

TEST_F(HostileArrayShapes, HostileBlobsBuildOrMakeNothing) {
  // Radii matter through d²/r²: radius 0 gives 0/0 at the centre, -1 squares to an ordinary 1, and
  // 1e38 squares to infinity. Threshold 0 equals the density of the empty space outside every
  // metaball, and minus infinity lies below any finite density.
  const blob_case_type cases[] = {
      {"radius 0", {{0, 0, 0}}, {0}, {1}, 0.5f},
      {"radius negative", {{0, 0, 0}, {1, 0, 0}}, {-1, 1}, {1, 1}, 0.5f},
      {"radius NaN", {{0, 0, 0}}, {kNaN}, {1}, 0.5f},
      {"radius inf", {{0, 0, 0}}, {kInf}, {1}, 0.5f},
      {"radius 1e38", {{0, 0, 0}}, {1e38f}, {1}, 0.5f},
      {"strength NaN", {{0, 0, 0}}, {1}, {kNaN}, 0.5f},
      {"strength inf", {{0, 0, 0}}, {1}, {kInf}, 0.5f},
      {"threshold NaN", {{0, 0, 0}}, {1}, {1}, kNaN},
      {"threshold -inf", {{0, 0, 0}}, {1}, {1}, -kInf},
      {"threshold 0", {{0, 0, 0}}, {1}, {1}, 0},
      {"centre NaN", {{kNaN, 0, 0}, {0, 0, 0}}, {1, 1}, {1, 1}, 0.5f},
      {"centre inf", {{kInf, 0, 0}}, {1}, {1}, 0.5f},
      {"all at one place", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 1, 1}, {1, 1, 1}, 0.5f},
  };
  for (const blob_case_type& c : cases) {
    SCOPED_TRACE(c.what);
    Surface_builds(Made(Call_params()
                            .H(Vector_array(c.centres))
                            .H(Scalar_array(c.radii))
                            .H(Scalar_array(c.strengths))
                            .S(c.threshold),
                        kBlob));
  }
}

struct volume_case_type {
  const char* what;
  std::vector<float> densities;
  // An empty list means that no vertex array is passed; otherwise there is one position for each
  // of the eight densities.
  std::vector<vector_type> vertices;
  float threshold;
};

TEST_F(HostileArrayShapes, HostileVolumesBuildOrMakeNothing) {
  // Densities and vertices pair up by index. The ramp is 0 wherever the cube has x = 0 and 1
  // wherever x = 1, so threshold 0.5 is crossed halfway along the x edges.
  const std::vector<float> ramp = {0, 1, 0, 1, 0, 1, 0, 1};
  const std::vector<vector_type> cube = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  // With z flattened the vertices coincide in pairs and the box has no depth, so scaling by its
  // extent would divide by zero on one axis. The eight equal vertices below do the same on all
  // three.
  std::vector<vector_type> flat = cube;
  for (vector_type& v : flat) v.z = 0;
  std::vector<vector_type> same(8, {1, 1, 1});
  std::vector<vector_type> nan = cube;
  nan[3] = {kNaN, kNaN, kNaN};
  std::vector<vector_type> huge = cube;
  // Coordinates of 1e38 and their differences still fit a float, but squared lengths overflow to
  // infinity.
  for (vector_type& v : huge) v = v * 1e38f;
  const volume_case_type cases[] = {
      {"densities NaN", {kNaN, 1, kNaN, 1, 0, kNaN, 0, 1}, {}, 0.5f},
      {"densities inf", {-kInf, kInf, 0, 1, 0, 1, kInf, 1}, {}, 0.5f},
      {"threshold NaN", ramp, {}, kNaN},
      {"threshold inf", ramp, {}, kInf},
      {"flat vertices", ramp, flat, 0.5f},
      {"equal vertices", ramp, same, 0.5f},
      {"NaN vertex", ramp, nan, 0.5f},
      {"huge vertices", ramp, huge, 0.5f},
  };
  for (const volume_case_type& c : cases) {
    SCOPED_TRACE(c.what);
    // Capping and smoothing are tried in all four combinations, so that each hostile input meets
    // both settings of either flag.
    for (bool capping : {false, true}) {
      for (bool smoothing : {false, true}) {
        // The vertex array has the same 2 by 2 by 2 shape as the densities, and a case without
        // vertices passes a null handle instead.
        int32_t vertices = c.vertices.empty() ? 0 : Vector_array(c.vertices, {2, 2, 2});
        Surface_builds(Made(Call_params()
                                .H(Scalar_array(c.densities, {2, 2, 2}))
                                .H(vertices)
                                .S(c.threshold)
                                .B(capping)
                                .B(smoothing),
                            kVolume));
      }
    }
  }
}

// Density arrays of one sample along some axis, or of fewer than three dimensions.
TEST_F(HostileArrayShapes, ThinVolumesBuildOrMakeNothing) {
  struct thin_case_type {
    const char* what;
    std::initializer_list<int32_t> counts;
  };
  // A count of 1 leaves no neighbouring sample along that axis, so there is no full cell of eight
  // corners to cut. The last two cases leave whole dimensions out.
  const thin_case_type cases[] = {
      {"1 x 1 x 1", {1, 1, 1}}, {"1 x 1 x 3", {1, 1, 3}}, {"3 x 1 x 1", {3, 1, 1}},
      {"2 x 2", {2, 2}},        {"4", {4}},
  };
  for (const thin_case_type& c : cases) {
    SCOPED_TRACE(c.what);
    // The array needs exactly as many values as the product of its counts, for example 1 * 1 * 3 =
    // 3.
    int64_t samples = 1;
    for (int32_t n : c.counts) samples *= n;
    std::vector<float> densities(static_cast<size_t>(samples));
    // Values alternate between 0 and 1, so consecutive samples lie on opposite sides of the 0.5
    // threshold. The single sample of the first case is 0 and stays below it.
    for (size_t i = 0; i < densities.size(); i++) densities[i] = float(i % 2);
    for (bool capping : {false, true}) {
      Surface_builds(Made(Call_params().H(Scalar_array(densities, c.counts)).H(0).S(0.5f).B(capping).B(true),
                          kVolume));
    }
  }
}

}  // namespace
