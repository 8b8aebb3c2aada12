// Swept primitives: the part of the shape a longitude or tube range draws, however the range is written.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/grid_prims.h"
#include "modeller_fixture.h"
#include "shapes.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;
using modeller_test::Radial;
using modeller_test::Start_vertex;

constexpr float kTube = 0.25f;  // tube radius of the tori below

class PrimitiveSweeps : public ModellerTest {
 protected:
  void SetUp() override {
    ModellerTest::SetUp();
    Free_faceted_b_reps();
    Set_facets(16);  // fine enough that a sweep's area is close to its share of the whole
  }
};

float Degrees(float y, float x) { return std::atan2(y, x) * 180.0f / 3.14159265f; }

// One swept primitive: its builder over a range, the swept angle of a point on it (NaN where the angle
// is undefined, on the axis), and whether its area grows with the angle swept (not so around the tube).
struct swept_primitive {
  const char* name;
  std::function<surface_type*(float, float)> build;
  std::function<float(vector_type)> angle;
  bool even_area = true;
};

float Longitude_of(vector_type p) { return Radial(p) < 1e-4f ? NAN : Degrees(p.y, p.x); }

// The angle around the torus's elliptic tube, 0 on the outer equator and 90 on top.
float Tube_angle_of(vector_type p) { return Degrees(p.z, (Radial(p) - (1.0f - kTube)) / kTube); }

const swept_primitive kPrimitives[] = {
    {"sphere", [](float s, float e) { return Sphere_b_rep(s, e, -90, 90); }, Longitude_of},
    {"sphere cap", [](float s, float e) { return Sphere_b_rep(s, e, -90, 30); }, Longitude_of},
    {"cylinder", [](float s, float e) { return Cylinder_b_rep(s, e); }, Longitude_of},
    {"cone", [](float s, float e) { return Cone_b_rep(0.5f, s, e); }, Longitude_of},
    {"paraboloid", [](float s, float e) { return Paraboloid_b_rep(s, e); }, Longitude_of},
    {"hyperboloid1", [](float s, float e) { return Hyperboloid1_b_rep(0.5f, s, e); }, Longitude_of},
    {"hyperboloid2", [](float s, float e) { return Hyperboloid2_b_rep(0.5f, s, e); }, Longitude_of},
    {"disk", [](float s, float e) { return Disk_b_rep(s, e); }, Longitude_of},
    {"ring", [](float s, float e) { return Ring_b_rep(0.5f, s, e); }, Longitude_of},
    {"torus longitude", [](float s, float e) { return Torus_b_rep(kTube, s, e, 0, 360); }, Longitude_of},
    {"torus tube", [](float s, float e) { return Torus_b_rep(kTube, 0, 360, s, e); }, Tube_angle_of, false},
};

// A range as the scene hands it over (each end brought into 0..360 on its own, so a whole turn that does
// not begin at 0 arrives with equal ends), and the arc it must draw.
struct range_case {
  const char* name;
  float start, end;  // as handed over
  float from, span;  // the arc drawn, in degrees counter-clockwise from `from`
};

const range_case kRanges[] = {
    {"whole turn", 0, 360, 0, 360},
    {"whole turn written -180..180", 180, 180, 180, 360},
    {"whole turn written -40..320", 320, 320, 320, 360},
    {"whole turn written 10..370", 10, 10, 10, 360},
    {"half written -90..90", 270, 90, 270, 180},
    {"half written 90..-90", 90, 270, 90, 180},
    {"quarter across 0", 315, 45, 315, 90},
};

// Area of a surface and the arc its points cover, measured from the positions alone.
struct coverage {
  float area = 0.0f;
  float lowest = 1e9f, highest = -1e9f;  // angles relative to the case's `from`, in 0..360
};

coverage Measure(surface_type* surface, const swept_primitive& p, float from) {
  coverage c;
  Bind_all(surface);
  for (const face_type* face = surface->topology->first_face; face; face = face->next) {
    vector_type newell = zero_vector;
    const directed_edge_type* first = face->first_cycle->first_directed_edge;
    for (const directed_edge_type* d = first; d; d = d->next) {
      vector_type a = Start_vertex(d)->point->point_geometry->position;
      vector_type b = Start_vertex(d->next ? d->next : first)->point->point_geometry->position;
      newell += Cross_product(a, b);
    }
    c.area += Vector_length(newell) / 2.0f;
  }
  for (const point_type* point = surface->topology->first_point; point; point = point->next) {
    float angle = p.angle(point->point_geometry->position);
    if (std::isnan(angle)) continue;
    float relative = std::fmod(angle - from + 720.0f, 360.0f);
    if (relative > 359.99f) relative -= 360.0f;  // the start itself, within rounding
    c.lowest = std::fmin(c.lowest, relative);
    c.highest = std::fmax(c.highest, relative);
  }
  return c;
}

TEST_F(PrimitiveSweeps, EveryRangeDrawsItsArcAndNothingElse) {
  for (const swept_primitive& p : kPrimitives) {
    OwnedSurface whole(p.build(0, 360));
    float whole_area = Measure(whole.get(), p, 0).area;
    ASSERT_GT(whole_area, 0.1f) << p.name;
    for (const range_case& r : kRanges) {
      SCOPED_TRACE(std::string(p.name) + ", " + r.name);
      OwnedSurface swept(p.build(r.start, r.end));
      coverage c = Measure(swept.get(), p, r.from);
      if (p.even_area || r.span == 360.0f) {
        EXPECT_NEAR(c.area / whole_area, r.span / 360.0f, 0.01f);
      }
      EXPECT_GT(c.area, 0.0f);
      EXPECT_NEAR(c.lowest, 0.0f, 0.01f);
      float last_column = 360.0f - 180.0f / float(Get_facets());  // a whole turn closes on its first column
      EXPECT_NEAR(c.highest, r.span < 360.0f ? r.span : last_column, 0.01f);
    }
  }
}

bool Finite(vector_type v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// At one or two facets the grids collapse: a whole sphere at facet count 1 keeps only its poles, the
// torus, disk and ring lie on a line, and the other shapes fold flat. What later stages read must still
// be numbers, and face normals unit vectors.
TEST_F(PrimitiveSweeps, CoarseGridsGiveFiniteGeometry) {
  for (int facets : {1, 2}) {
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const swept_primitive& p : kPrimitives)
      for (const range_case& r : kRanges) {
        SCOPED_TRACE(std::string(p.name) + ", " + r.name + " at facets " + std::to_string(facets));
        OwnedSurface surface(p.build(r.start, r.end));
        const geometry_type* g = surface->geometry;
        for (const point_geometry_type* point = g->first_point; point; point = point->next)
          EXPECT_TRUE(Finite(point->position));
        for (const vertex_geometry_type* v = g->first_vertex; v; v = v->next)
          EXPECT_TRUE(Finite(v->normal) && Finite(v->texture) && Finite(v->u_tangent) && Finite(v->v_tangent));
        for (const face_geometry_type* face = g->first_face; face; face = face->next)
          EXPECT_NEAR(Vector_length(face->normal), 1.0f, 1e-5f);
      }
  }
}

}  // namespace
