// The facet count, the trigonometric tables and the grid builders: shapes, normals, tangents and flags.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "foundation/memory.h"
#include "modeller/grid_prims.h"
#include "modeller_fixture.h"
#include "shapes.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;
using modeller_test::Printed;
using modeller_test::Radial;
using modeller_test::Residual;
using modeller_test::shape_kind;

// One grid is allocated for each test and refilled by every builder call, so a builder must
// overwrite whatever the previous one left. Tests that set no facet count rely on 4, which gives 8
// cells across.
class Grids : public ModellerTest {
 protected:
  void SetUp() override {
    ModellerTest::SetUp();
    grid_ = New_grid();
  }
  void TearDown() override {
    Dispose_grid(grid_);
    ModellerTest::TearDown();
  }
  grid_type* grid_ = nullptr;
};

// The count is held to 1..32. For a count n, longitude rises by 1 / 2n per index and lattitude by
// 1 / n, while sine and cosine cover a full turn in 2n steps, so with n = 4 index 2 is a quarter
// turn and index 4 a half.
TEST_F(Grids, FacetCountIsClampedAndTablesFollowIt) {
  Set_facets(0);
  EXPECT_EQ(Get_facets(), 1);
  Set_facets(-5);
  EXPECT_EQ(Get_facets(), 1);
  Set_facets(100);
  EXPECT_EQ(Get_facets(), 32);
  EXPECT_EQ(lookup_table_size, 32);
  Set_facets(4);
  EXPECT_EQ(longitude[8], 1.0f);
  EXPECT_EQ(lattitude[4], 1.0f);
  EXPECT_EQ(reverse_lattitude[8], -1.0f);
  EXPECT_NEAR(cosine[4], -1.0f, 1e-6f);
  EXPECT_NEAR(sine[2], 1.0f, 1e-6f);
  EXPECT_NEAR(sine[8], 0.0f, 1e-6f) << "index 2n is a full turn";
  EXPECT_NEAR(cosine[8], 1.0f, 1e-6f);
  EXPECT_NEAR(longitude[3], 3.0f / 8.0f, 1e-7f);
  // A planted value reveals a rebuild: it survives setting 4 again, and a change to 3 recomputes
  // the table.
  longitude[8] = 123.0f;
  Set_facets(4);
  EXPECT_EQ(longitude[8], 123.0f) << "the same count does not rebuild the tables";
  Set_facets(3);
  EXPECT_EQ(longitude[6], 1.0f);
}

TEST_F(Grids, FullRangesAreExactlyZeroTo360) {
  Grid_disk(grid_, 0, 360);
  EXPECT_TRUE(grid_->h_wraparound);
  Grid_disk(grid_, -180, 180);
  EXPECT_FALSE(grid_->h_wraparound) << "a partial sweep of the whole circle";
  Grid_sphere(grid_, 0, 360, -90, 90);
  EXPECT_TRUE(grid_->h_wraparound);
  EXPECT_TRUE(grid_->v_wraparound);
  Grid_sphere(grid_, 0, 360, -90, 80);
  EXPECT_FALSE(grid_->v_wraparound);
  Grid_torus(grid_, 0.25f, 10, 360, 0, 360);
  EXPECT_FALSE(grid_->h_wraparound);
  EXPECT_TRUE(grid_->v_wraparound);
  EXPECT_TRUE(Full_turn(0, 360));
  EXPECT_FALSE(Full_turn(0, 359));
  EXPECT_TRUE(Full_latitude(-90, 90));
}

TEST_F(Grids, AnEndBelowTheStartTakesATurnOffTheStart) {
  Grid_ring(grid_, 0.5f, -90, 90);
  vector_type expected[kGridSlots][2];
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 1; ++j) expected[i][j] = grid_->points[i][j];
  // As 270 is above 90, the start becomes 270 - 360 = -90, which must give the same nodes as the
  // first call.
  Grid_ring(grid_, 0.5f, 270, 90);
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 1; ++j) EXPECT_EQ(grid_->points[i][j], expected[i][j]) << i << "," << j;
  // Column 0 at -90 degrees on the outer edge is the point (0, -1), which rules out both calls
  // being wrong in the same way.
  EXPECT_NEAR(grid_->points[0][1].y, -1.0f, 1e-6f);
}

// Eight cells over 90 degrees are 11.25 degrees each, so column 4 lies at 30 + 45 = 75. The
// texture still spans the whole image over a partial sweep.
TEST_F(Grids, PartialSweepsSpreadTheirAnglesEvenly) {
  Grid_cylinder(grid_, 30, 120);
  for (int i = 0; i <= 8; ++i) {
    double angle = std::atan2(grid_->points[i][0].y, grid_->points[i][0].x) * 180.0 / M_PI;
    EXPECT_NEAR(angle, 30.0 + 90.0 * i / 8.0, 1e-4) << i;
    EXPECT_NEAR(grid_->textures[i][0].x, i / 8.0, 1e-6) << "u still runs over 0..1";
  }
}

// Start-up leaves a facet count of 1, and a plane has twice that many cells each way, hence 2 by 2
// cells and 3 by 3 nodes.
TEST_F(Grids, PlaneAfterStartUpHasUnitTextureCorners) {
  Init_grid_prims();
  Grid_plane(grid_);
  EXPECT_EQ(grid_->width, 2);
  EXPECT_EQ(grid_->height, 2);
  EXPECT_EQ(grid_->textures[0][0], (vector_type{0, 0, 1}));
  EXPECT_EQ(grid_->textures[0][2], (vector_type{0, 1, 1}));
  EXPECT_EQ(grid_->textures[2][0], (vector_type{1, 0, 1}));
  EXPECT_EQ(grid_->textures[2][2], (vector_type{1, 1, 1}));
  EXPECT_EQ(grid_->points[2][0], (vector_type{1, -1, 0}));
}

TEST_F(Grids, SphereRowsRunFromTheSouthPole) {
  Grid_sphere(grid_, 0, 360, -90, 90);
  EXPECT_EQ(grid_->height, 4);
  // Every column meets at a pole, so any column index serves for these two checks.
  EXPECT_NEAR(Vector_length(grid_->points[3][0] - neg_z_vector), 0.0f, 1e-6f);
  EXPECT_NEAR(Vector_length(grid_->points[5][4] - z_vector), 0.0f, 1e-6f);
  EXPECT_NEAR(grid_->points[0][2].x, 1.0f, 1e-6f);
  // Column 2 of 8 gives u = 0.25 and row 3 of 4 gives v = 0.75.
  EXPECT_EQ(grid_->textures[2][3], (vector_type{0.25f, 0.75f, 1}));
}

// A facet count of 1 keeps the dump to 3 by 3 nodes at -1, 0 and 1. The second index runs fastest.
TEST_F(Grids, WriteGridPrintsHeaderPointsAndNormals) {
  Set_facets(1);
  Grid_plane(grid_);
  std::string text = Printed([&] { Write_grid(grid_); });
  // A search backwards from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(text.rfind("grid width =            2\ngrid height =            2\ngrid h wraparound = FALSE\n"
                       "grid v wraparound = FALSE\ngrid point[0, 0 = ",
                       0),
            0u);
  EXPECT_NE(text.find("grid point[0, 0 = -1.000, -1.000, 0.000\ngrid point[0, 1 = -1.000, 0.000, 0.000\n"),
            std::string::npos);
  EXPECT_NE(text.find("grid normal[2, 2 = 0.000, 0.000, 1.000\n"), std::string::npos);
  Grid_disk(grid_, 0, 360);
  EXPECT_NE(Printed([&] { Write_grid(grid_); }).find("grid h wraparound =  TRUE\n"), std::string::npos);
}

// The fixture's own grid was allocated in SetUp, before the failure is armed. This fixture's
// TearDown does not clear the setting, so the test does it.
TEST_F(Grids, AFailedGridAllocationIsOutOfMemory) {
  EXPECT_NE(Error_text([] {
              Set_allocation_failures(0, 1);
              New_grid();
            }).find("Out of Memory"),
            std::string::npos);
  Set_allocation_failures(0, 0);
}

// One grid builder call and what its grid must satisfy.
struct grid_case {
  const char* name;
  // The builder runs when called and not when the table is made, so one case can be built at
  // several facet counts.
  std::function<void(grid_type*)> build;
  shape_kind shape;
  float parameter;      // the shape parameter for the residual
  int height_per_facet; // 0 for a height of 1
  // The expected flags are true only for a full range in that direction.
  bool h_wraps;
  bool v_wraps;
  // When false, the normal's length just has to be above zero.
  bool unit_normals;
};

// Most shapes appear with a full and a partial sweep, and the radius ones also at limits such as
// 0, where a cone point replaces the waist. The -180..180 cylinder expects no wraparound although
// it closes.
std::vector<grid_case> Grid_cases() {
  return {
      {"plane", [](grid_type* g) { Grid_plane(g); }, shape_kind::plane, 0, 2, false, false, true},
      {"disk", [](grid_type* g) { Grid_disk(g, 0, 360); }, shape_kind::disk, 0, 0, true, false, true},
      {"disk sector", [](grid_type* g) { Grid_disk(g, 20, 200); }, shape_kind::disk, 0, 0, false, false, true},
      {"ring", [](grid_type* g) { Grid_ring(g, 0.3f, 0, 360); }, shape_kind::ring, 0.3f, 0, true, false, true},
      {"ring sector", [](grid_type* g) { Grid_ring(g, 0.6f, -45, 45); }, shape_kind::ring, 0.6f, 0, false, false, true},
      {"torus", [](grid_type* g) { Grid_torus(g, 0.25f, 0, 360, 0, 360); }, shape_kind::torus, 0.25f, 2, true, true, false},
      {"torus uv sweep", [](grid_type* g) { Grid_torus(g, 0.4f, 30, 300, -90, 90); }, shape_kind::torus, 0.4f, 2, false, false, false},
      {"fat torus", [](grid_type* g) { Grid_torus(g, 0.5f, 0, 360, 0, 360); }, shape_kind::torus, 0.5f, 2, true, true, false},
      {"sphere", [](grid_type* g) { Grid_sphere(g, 0, 360, -90, 90); }, shape_kind::sphere, 0, 1, true, true, true},
      {"sphere patch", [](grid_type* g) { Grid_sphere(g, 10, 100, -30, 60); }, shape_kind::sphere, 0, 1, false, false, true},
      {"cylinder", [](grid_type* g) { Grid_cylinder(g, 0, 360); }, shape_kind::cylinder, 0, 0, true, false, true},
      {"cylinder sector", [](grid_type* g) { Grid_cylinder(g, -180, 180); }, shape_kind::cylinder, 0, 0, false, false, true},
      {"cone", [](grid_type* g) { Grid_cone(g, 0.5f, 0, 360); }, shape_kind::cone, 0.5f, 0, true, false, false},
      {"pointed cone", [](grid_type* g) { Grid_cone(g, 0.0f, 0, 90); }, shape_kind::cone, 0.0f, 0, false, false, false},
      {"paraboloid", [](grid_type* g) { Grid_paraboloid(g, 0, 360); }, shape_kind::paraboloid, 0, 1, true, false, false},
      {"hyperboloid1", [](grid_type* g) { Grid_hyperboloid1(g, 0.5f, 0, 360); }, shape_kind::hyperboloid1, 0.5f, 1, true, false, false},
      {"hyperboloid1 narrow", [](grid_type* g) { Grid_hyperboloid1(g, 0.1f, 0, 180); }, shape_kind::hyperboloid1, 0.1f, 1, false, false, false},
      {"hyperboloid1 cone", [](grid_type* g) { Grid_hyperboloid1(g, 0.0f, 0, 360); }, shape_kind::hyperboloid1, 0.0f, 1, true, false, false},
      {"hyperboloid1 wide", [](grid_type* g) { Grid_hyperboloid1(g, 1.5f, 0, 360); }, shape_kind::hyperboloid1, 1.5f, 1, true, false, false},
      {"hyperboloid2", [](grid_type* g) { Grid_hyperboloid2(g, 0.5f, 0, 360); }, shape_kind::hyperboloid2, 0.5f, 1, true, false, false},
      {"hyperboloid2 blunt", [](grid_type* g) { Grid_hyperboloid2(g, 2.0f, 90, 270); }, shape_kind::hyperboloid2, 2.0f, 1, false, false, false},
      {"hyperboloid2 cone", [](grid_type* g) { Grid_hyperboloid2(g, 0.0f, 0, 360); }, shape_kind::hyperboloid2, 0.0f, 1, true, false, false},
  };
}

// Neither vector may be zero: 0 / 0 gives NaN, which fails every comparison, so callers check
// lengths where a vector can vanish.
float Cosine(vector_type a, vector_type b) { return Dot_product(a, b) / (Vector_length(a) * Vector_length(b)); }

bool Finite(vector_type v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks one filled grid: header, points on the shape, normals across both tangents, texture coordinates.
void Check_grid(const grid_case& c, const grid_type* grid, int facets) {
  SCOPED_TRACE(std::string(c.name) + " at facets " + std::to_string(facets));
  // The size is asserted because it bounds the loops below. A failed assertion leaves this helper
  // only, so the remaining cases still run.
  ASSERT_EQ(grid->width, 2 * facets);
  // At 4 facets a sphere has 1 * 4 = 4 rows of cells and a torus 2 * 4 = 8.
  ASSERT_EQ(grid->height, c.height_per_facet ? c.height_per_facet * facets : 1);
  EXPECT_EQ(grid->h_wraparound, c.h_wraps);
  EXPECT_EQ(grid->v_wraparound, c.v_wraps);
  for (int i = 0; i <= grid->width; ++i)
    for (int j = 0; j <= grid->height; ++j) {
      vector_type p = grid->points[i][j], n = grid->normals[i][j];
      vector_type u = grid->u_tangents[i][j], v = grid->v_tangents[i][j];
      // Finiteness comes first, as a NaN would make the later failures hard to read.
      ASSERT_TRUE(Finite(p) && Finite(n) && Finite(u) && Finite(v)) << i << "," << j;
      EXPECT_LT(Residual(c.shape, c.parameter, p), 2e-5f) << "point " << i << "," << j;
      EXPECT_EQ(grid->textures[i][j].z, 1.0f);
      EXPECT_NEAR(grid->textures[i][j].x, float(i) / float(grid->width), 1e-6f);
      ASSERT_GT(Vector_length(n), 0.0f) << "normal " << i << "," << j;
      if (c.unit_normals) {
        EXPECT_NEAR(Vector_length(n), 1.0f, 1e-5f) << "normal " << i << "," << j;
      }
      // A tangent may be zero where its direction collapses, and then there is no angle to test.
      if (Vector_length(u) > 0.0f) {
        EXPECT_NEAR(Cosine(n, u), 0.0f, 1e-5f) << "u tangent " << i << "," << j;
      }
      if (Vector_length(v) > 0.0f) {
        EXPECT_NEAR(Cosine(n, v), 0.0f, 1e-5f) << "v tangent " << i << "," << j;
      }
    }
}

// The chord between the neighbours of a node along v, pointing towards increasing texture v; a band one
// cell high uses its two rows (its v lines are straight).
vector_type V_chord(const grid_type* grid, int i, int j) {
  // For taller grids j must lie in 1..height - 1, since both neighbouring rows are read.
  int low = grid->height == 1 ? 0 : j - 1, high = grid->height == 1 ? 1 : j + 1;
  vector_type chord = grid->points[i][high] - grid->points[i][low];
  // Some builders let texture v fall as the row index grows. The chord is then flipped, so that it
  // can be compared in sign with the grid's v tangent.
  return grid->textures[i][high].y > grid->textures[i][low].y ? chord : -chord;
}

// On a fine grid the finite-difference tangents follow the surface: the normals are perpendicular to them
// and the grid's own tangents point along them.
void Check_finite_differences(const grid_case& c, const grid_type* grid) {
  SCOPED_TRACE(c.name);
  // The outer columns are left out because the chord needs a neighbour on each side.
  for (int i = 1; i < grid->width; ++i)
    for (int j = grid->height == 1 ? 0 : 1; j <= (grid->height == 1 ? 1 : grid->height - 1); ++j) {
      vector_type n = grid->normals[i][j];
      vector_type u_chord = grid->points[i + 1][j] - grid->points[i - 1][j];
      vector_type v_chord = V_chord(grid, i, j);
      // At a pole or apex neighbouring columns coincide, and the chord is only rounding noise.
      if (Vector_length(u_chord) > 1e-6f) {
        // A cosine above 0.999 allows about 2.6 degrees and also fixes the sign, so a reversed
        // tangent fails.
        EXPECT_GT(Cosine(grid->u_tangents[i][j], u_chord), 0.999f) << "u at " << i << "," << j;
        EXPECT_NEAR(Cosine(n, u_chord), 0.0f, 0.01f) << "u at " << i << "," << j;
      }
      if (Vector_length(v_chord) > 1e-6f && Vector_length(grid->v_tangents[i][j]) > 0.0f) {
        EXPECT_GT(Cosine(grid->v_tangents[i][j], v_chord), 0.999f) << "v at " << i << "," << j;
        EXPECT_NEAR(Cosine(n, v_chord), 0.0f, 0.01f) << "v at " << i << "," << j;
      }
    }
}

// The counts include both ends of the allowed range, and 3, whose texture steps of 1 / 6 are not
// exact in binary. The count must be set before building, because the builder takes its size from
// it.
TEST_F(Grids, EveryBuilderSamplesItsShapeWithPerpendicularNormals) {
  for (const grid_case& c : Grid_cases())
    for (int facets : {1, 2, 3, 4, 32}) {
      Set_facets(facets);
      c.build(grid_);
      Check_grid(c, grid_, facets);
    }
}

// The largest facet count gives the shortest chords, so they stay close to the true tangents.
TEST_F(Grids, FiniteDifferenceTangentsAgreeOnAFineGrid) {
  Set_facets(32);
  for (const grid_case& c : Grid_cases()) {
    c.build(grid_);
    Check_finite_differences(c, grid_);
  }
}

TEST_F(Grids, TwoSheetHyperboloidNormalFollowsItsSlope) {
  // With r = 0.5 and w = 0.5: S = sqrt(0.25 + 2 * 0.25), the normal's z is S / 4, and the surface
  // falls by 2 (2r + 1) w / S per unit of w.
  Set_facets(2);
  Grid_hyperboloid2(grid_, 0.5f, 0, 360);
  double s = std::sqrt(0.75);
  vector_type n = grid_->normals[0][1];
  EXPECT_NEAR(n.x, 0.5, 1e-6);
  EXPECT_NEAR(n.z, s / 4.0, 1e-6);
  // Per unit of w the radius grows by 1 and z changes by -2 / 0.866 = -2.309. Against the normal
  // (0.5, 0.2165) this gives 0.5 - 0.5 = 0.
  vector_type slope{1.0f, 0.0f, float(-2.0 * 2.0 * 0.5 / s)};
  EXPECT_NEAR(Dot_product(n, slope), 0.0f, 1e-6f);
}

TEST_F(Grids, OneSheetHyperboloidVTangentFollowsItsSlope) {
  // r = 0.5, w = 0.5: g = sqrt(0.25 * 0.75 + 0.25), n = 0.5 * 0.75 / 2; dP/dw = (w (1 - rr) / g, 0, -2).
  Set_facets(2);
  Grid_hyperboloid1(grid_, 0.5f, 0, 360);
  double g = std::sqrt(0.4375), n = 0.1875;
  vector_type tangent = grid_->v_tangents[0][1];
  EXPECT_NEAR(tangent.x, -n, 1e-6);
  EXPECT_NEAR(tangent.z, g, 1e-6);
  // The derivative is about (0.567, 0, -2) and the tangent (-0.1875, 0, 0.661), which is the
  // derivative times -g / 2. They are exactly opposite, so the cosine is -1 and not 1.
  vector_type derivative{float(0.5 * 0.75 / g), 0.0f, -2.0f};
  EXPECT_NEAR(Cosine(tangent, derivative), -1.0f, 1e-6f) << "towards z = 1, where texture v grows";
}

// At radius 0 the torus tube shrinks to the unit circle, where differences between rows vanish, so
// the v tangent has to come from the formula.
TEST_F(Grids, DegenerateRadiiStayFinite) {
  Grid_torus(grid_, 0.0f, 0, 360, 0, 360);
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      ASSERT_TRUE(Finite(grid_->v_tangents[i][j])) << i << "," << j;
      EXPECT_EQ(grid_->v_tangents[i][j].x, 0.0f);
      // The tube sweep and the cosine table both take 8 steps per turn, so the row number serves
      // as the table index.
      EXPECT_NEAR(grid_->v_tangents[i][j].z, cosine[j], 1e-6f) << "the derivative along the flat tube";
      EXPECT_NEAR(Radial(grid_->points[i][j]), 1.0f, 1e-6f);
    }
  Grid_hyperboloid1(grid_, 0.0f, 0, 360);
  EXPECT_NEAR(Vector_length(grid_->normals[1][0] - vector_type{cosine[1], sine[1], 0.5f}), 0.0f, 1e-6f)
      << "the apex row keeps the cone's normal";
}

// Squares of 1e-40 and 1e-30 are too small for a float and become 0 while the radius itself is not
// 0, so a check for a zero radius alone would miss these cases.
TEST_F(Grids, ConeApexesKeepAUnitDirection) {
  // The expected normals read the sine and cosine tables here, so the facet count must not change
  // before the loop.
  struct Case {
    const char* name;
    std::function<void(grid_type*)> build;
    vector_type normal;  // at node (1, 0), normalised
  } cases[] = {
      {"two-sheet at radius 0: the axis", [](grid_type* g) { Grid_hyperboloid2(g, 0.0f, 0, 360); }, z_vector},
      {"two-sheet at a radius whose square underflows: the axis",
       [](grid_type* g) { Grid_hyperboloid2(g, 1e-40f, 0, 360); }, z_vector},
      {"one-sheet at a radius whose square underflows: the cone's",
       [](grid_type* g) { Grid_hyperboloid1(g, 1e-30f, 0, 360); },
       vector_type{cosine[1], sine[1], 0.5f} * (1.0f / std::sqrt(1.25f))},
  };
  for (const Case& c : cases) {
    c.build(grid_);
    // Column 1 is at 45 degrees, where sine and cosine are both nonzero, so a normal that ignored
    // the angle would show.
    vector_type n = grid_->normals[1][0], v = grid_->v_tangents[1][0];
    ASSERT_GT(Vector_length(n), 0.0f) << c.name;
    ASSERT_GT(Vector_length(v), 0.0f) << c.name;
    EXPECT_NEAR(Vector_length(n * (1.0f / Vector_length(n)) - c.normal), 0.0f, 1e-6f) << c.name;
    EXPECT_NEAR(Cosine(n, v), 0.0f, 1e-6f) << c.name;
  }
}

}  // namespace
