// Texture coordinates of the patch and NURBS natives, recomputed per vertex from the surface parameter under
// its position or from the texture box, and the boxes an applet may get wrong (reversed, flat, not finite).
#include <cmath>
#include <string>
#include <vector>

#include "foundation/transform.h"
#include "modeller/b_rep.h"
#include "modeller/cmesh.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/mesh_registry.h"
#include "modeller/polymeshes.h"
#include "modeller/topology.h"
#include "native_shape_support.h"

namespace {

using nativetest::Call_params;
using nativetest::Integer_array;
using nativetest::Scalar_array;
using nativetest::Vector_array;

constexpr int32_t kPatch = 249, kNurbsMesh = 193, kTrimmedMesh = 214;

std::vector<const mesh_vertex_type*> Vertices(const mesh_type* mesh) {
  std::vector<const mesh_vertex_type*> vertices;
  for (const mesh_vertex_type* v = mesh->vertices; v; v = v->next) vertices.push_back(v);
  return vertices;
}

// A mesh vertex where the applet put it (the scene keeps meshes fitted into the unit cube), and its texture.
struct placed_vertex_type {
  vector_type position, texture;
};
std::vector<placed_vertex_type> Placed_vertices(const object_inst_type* inst) {
  std::vector<placed_vertex_type> vertices;
  for (const mesh_vertex_type* v = inst->mesh->vertices; v; v = v->next) {
    vector_type p = v->position;
    Transform_point(&p, &inst->trans);
    vertices.push_back({p, v->texture});
  }
  return vertices;
}
const placed_vertex_type* Past(const std::vector<placed_vertex_type>& vertices) {
  return vertices.data() + vertices.size();
}

bool Finite(vector_type v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Where(const placed_vertex_type* v) {
  return "vertex at (" + std::to_string(v->position.x) + ", " + std::to_string(v->position.y) + ", " +
         std::to_string(v->position.z) + ")";
}

// The NURBS surface of these tests: biquadratic over u in 0..2 and v in 0..4, with x = 3u and y = −v/2
// exactly (evenly spaced control points) and a bump in z, so that the parameter under any vertex is known.
constexpr float kUEnd = 2, kVEnd = 4;
float U_of(vector_type p) { return p.x / 3; }
float V_of(vector_type p) { return -2 * p.y; }

int32_t Bump_points() {
  std::vector<vector_type> points;
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++)
      points.push_back({3.0f * column, -1.0f * row, row == 1 && column == 1 ? 2.0f : 0.0f});
  return Vector_array(points);
}

// "nurbs_mesh" of the bump, weights all 1, 6 significant digits.
Call_params Nurbs_mesh(bool subdivide, int32_t mapping) {
  return Call_params()
      .I(3).I(3).H(Scalar_array({0, 0, 0, kUEnd, kUEnd, kUEnd})).H(Scalar_array({0, 0, 0, kVEnd, kVEnd, kVEnd}))
      .H(Bump_points()).H(0)
      .I(6).B(subdivide).I(5).S(0.5f)
      .B(false).B(false).B(false).B(false).B(false).I(mapping);
}

// A one-element array holding a handle.
int32_t One(int32_t h) {
  int32_t array = nativetest::New_test_array({1}, 1);
  Set_handle_handle(array, 4, h);
  return array;
}

// An order-2 closed loop through the given parameter points.
struct loop_type {
  int32_t knots, points, weights;
};
loop_type Polyline_loop(std::vector<vector_type> corners) {
  corners.push_back(corners.front());
  std::vector<float> knots{0}, weights;
  for (size_t i = 0; i < corners.size(); i++) knots.push_back(float(i)), weights.push_back(1);
  knots.push_back(float(corners.size() - 1));
  return {Scalar_array(knots), Vector_array(corners), Scalar_array(weights)};
}

// "trimmed_nurbs_mesh" of the bump inside a rectangle of its domain (u from `inset` to 2 − `inset`, v from
// 2 `inset` to 4 − 2 `inset`) around a square hole.
Call_params Trimmed_mesh(bool flip, int32_t mapping, vector_type start, vector_type end, float inset = 0.2f) {
  const float u0 = inset, u1 = kUEnd - inset, v0 = 2 * inset, v1 = kVEnd - 2 * inset;
  loop_type outer = Polyline_loop({{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}});
  loop_type hole = Polyline_loop({{0.8f, 1.5f, 0}, {0.8f, 2.5f, 0}, {1.2f, 2.5f, 0}, {1.2f, 1.5f, 0}});
  return Call_params()
      .I(3).I(3).H(Scalar_array({0, 0, 0, kUEnd, kUEnd, kUEnd})).H(Scalar_array({0, 0, 0, kVEnd, kVEnd, kVEnd}))
      .H(Bump_points()).H(Scalar_array(std::vector<float>(9, 1.0f)))
      .H(Integer_array({2})).H(One(outer.knots)).H(One(outer.points)).H(One(outer.weights))
      .H(One(Integer_array({2}))).H(One(One(hole.knots))).H(One(One(hole.points))).H(One(One(hole.weights)))
      .I(4).S(0.1f).S(0.1f).S(0.1f)
      .B(false).B(false).B(false).B(false).B(false).B(flip).I(mapping).V(start).V(end);
}

// The box of the vertices' positions.
struct box_type {
  vector_type low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
};
box_type Box_of(const std::vector<placed_vertex_type>& vertices) {
  box_type box;
  for (const placed_vertex_type& v : vertices) {
    box.low = {std::fmin(box.low.x, v.position.x), std::fmin(box.low.y, v.position.y),
               std::fmin(box.low.z, v.position.z)};
    box.high = {std::fmax(box.high.x, v.position.x), std::fmax(box.high.y, v.position.y),
                std::fmax(box.high.z, v.position.z)};
  }
  return box;
}

// Where p lies along the box on one axis, 0 .. 1; a box of no extent puts it in the middle.
float Along(float p, float low, float high) { return high == low ? 0.5f : (p - low) / (high - low); }

// The planar kinds' (u, v) of a position in a box.
vector_type Planar(int32_t kind, vector_type p, const box_type& b) {
  float x = Along(p.x, b.low.x, b.high.x), y = Along(p.y, b.low.y, b.high.y), z = Along(p.z, b.low.z, b.high.z);
  switch (kind) {
    case kMappingPlanarX: return {y, z, 0};
    case kMappingPlanarY: return {x, z, 0};
    default: return {x, y, 0};
  }
}

class SurfaceTextures : public nativetest::NurbsShapeTest {};

const int32_t kPlanarMappings[] = {kMappingPlanarX, kMappingPlanarY, kMappingPlanarZ};
const int32_t kNurbsMappings[] = {0,  // parametric
                                  kMappingPerPatch, kMappingObject, kMappingPlanarX, kMappingPlanarY, kMappingPlanarZ};

TEST_F(SurfaceTextures, NurbsMeshTexturesFollowTheParameterUnderEachVertex) {
  for (bool subdivide : {false, true}) {
    for (int32_t mapping : kNurbsMappings) {
      SCOPED_TRACE(std::string(subdivide ? "subdivided" : "uniform grid") + ", mapping " + std::to_string(mapping));
      object_inst_type* inst = Made(Nurbs_mesh(subdivide, mapping), kNurbsMesh);
      ASSERT_NE(inst, nullptr);
      std::vector<placed_vertex_type> vertices = Placed_vertices(inst);
      ASSERT_GT(vertices.size(), 8u);
      box_type box = Box_of(vertices);
      for (const placed_vertex_type* v = vertices.data(); v != Past(vertices) && !HasFailure(); v++) {
        const vector_type p = v->position, t = v->texture;
        ASSERT_TRUE(Finite(t)) << Where(v);
        vector_type expected = t;
        if (mapping == 0) expected = {V_of(p) / kVEnd, U_of(p) / kUEnd, 0};
        if (mapping == kMappingObject) expected = p;
        if (mapping >= kMappingPlanarX) expected = Planar(mapping, p, box);
        if (mapping == kMappingPerPatch) {
          EXPECT_TRUE(t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1 && t.z == 0) << Where(v);
          continue;
        }
        // Six significant digits; a subdivision vertex moved onto its neighbour's edge keeps its own parameter.
        const float tolerance = subdivide ? 2e-3f : 2e-4f;
        EXPECT_NEAR(t.x, expected.x, tolerance) << Where(v);
        EXPECT_NEAR(t.y, expected.y, tolerance) << Where(v);
        EXPECT_NEAR(t.z, expected.z, tolerance) << Where(v);
      }
      Free_geom_object_inst(&inst);
    }
  }
}

constexpr double kPi = 3.14159265358979323846;

// A wrap's angle of (a, b) as a fraction of a turn; b = 0 with a > 0 gives 1.
double Turn(double a, double b) {
  double r = std::sqrt(a * a + b * b), theta = std::acos(a / r);
  return (b / r <= 0 ? 2 * kPi - theta : theta) / (2 * kPi);
}

// The wraps recomputed from each vertex's place in the surface's box, away from the seam (where u snaps to 0 or
// 1 and split points lie) and from the axis (where a corner takes its triangle's direction).
TEST_F(SurfaceTextures, NurbsMeshWrapsFollowTheAngleAboutTheBoxAxis) {
  for (int32_t mapping = kMappingCylindricalX; mapping <= kMappingSphericalZ; mapping++) {
    SCOPED_TRACE("mapping " + std::to_string(mapping));
    object_inst_type* inst = Made(Nurbs_mesh(false, mapping), kNurbsMesh);
    ASSERT_NE(inst, nullptr);
    std::vector<placed_vertex_type> vertices = Placed_vertices(inst);
    box_type box = Box_of(vertices);
    const int axis = (mapping - kMappingCylindricalX) % 3, first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
    int compared = 0;
    for (const placed_vertex_type* v = vertices.data(); v != Past(vertices) && !HasFailure(); v++) {
      const float p[3] = {v->position.x, v->position.y, v->position.z};
      const float low[3] = {box.low.x, box.low.y, box.low.z}, high[3] = {box.high.x, box.high.y, box.high.z};
      double c[3];
      for (int k = 0; k < 3; k++) c[k] = 2 * Along(p[k], low[k], high[k]) - 1;
      double u = Turn(c[first], c[second]);
      if (axis == 1) u = 1 - u;
      double v_expected = mapping <= kMappingCylindricalZ ? (c[axis] + 1) / 2 : 1 - std::acos(c[axis]) / kPi;
      double off_axis = std::hypot((high[first] - low[first]) * c[first], (high[second] - low[second]) * c[second]);
      double diagonal = std::hypot(high[first] - low[first], high[second] - low[second]);
      // A point split at the seam interpolates its texture along the edge it splits.
      if (v->texture.x == 0 || v->texture.x == 1) continue;
      EXPECT_NEAR(v->texture.y, v_expected, 2e-4) << Where(v);
      if (u < 0.011 || u > 0.989 || off_axis < 0.01 * diagonal) continue;
      EXPECT_NEAR(v->texture.x, u, 2e-4) << Where(v);
      compared++;
    }
    EXPECT_GT(compared, 8);
    Free_geom_object_inst(&inst);
  }
}

// The wraps about each axis of the surface's box, whose axes pierce the surface, and the box kind: finite and
// within the texture, seam splits included.
TEST_F(SurfaceTextures, NurbsMeshWrapsStayWithinTheTexture) {
  for (int32_t mapping = kMappingCylindricalX; mapping <= kMappingBox; mapping++) {
    SCOPED_TRACE("mapping " + std::to_string(mapping));
    object_inst_type* inst = Made(Nurbs_mesh(false, mapping), kNurbsMesh);
    ASSERT_NE(inst, nullptr);
    std::vector<placed_vertex_type> vertices = Placed_vertices(inst);
    for (const placed_vertex_type* v = vertices.data(); v != Past(vertices) && !HasFailure(); v++) {
      EXPECT_TRUE(Finite(v->texture)) << Where(v);
      EXPECT_TRUE(v->texture.x >= 0 && v->texture.x <= 1 && v->texture.y >= 0 && v->texture.y <= 1) << Where(v);
    }
    EXPECT_GT(inst->mesh->face_count, 8);
    Free_geom_object_inst(&inst);
  }
}

TEST_F(SurfaceTextures, TrimmedNurbsTexturesAreTheParameterUnderEachVertex) {
  for (float inset : {0.2f, 0.0f})
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(flip ? "flipped" : "not flipped") + (inset == 0 ? ", whole domain" : ""));
      object_inst_type* inst = Made(Trimmed_mesh(flip, 0, {}, {}, inset), kTrimmedMesh);
      ASSERT_NE(inst, nullptr);
      std::vector<placed_vertex_type> vertices = Placed_vertices(inst);
      ASSERT_GT(vertices.size(), 8u);
      box_type box = Box_of(vertices);
      for (const placed_vertex_type* v = vertices.data(); v != Past(vertices) && !HasFailure(); v++) {
        // Four significant digits.
        EXPECT_NEAR(v->texture.x, U_of(v->position), 2e-3f) << Where(v);
        EXPECT_NEAR(v->texture.y, V_of(v->position), 4e-3f) << Where(v);
        EXPECT_EQ(v->texture.z, 0.0f) << Where(v);
      }
      // The corners of the loop are vertices of the mesh.
      EXPECT_NEAR(U_of(box.low), inset, 1e-3f);
      EXPECT_NEAR(U_of(box.high), kUEnd - inset, 1e-3f);
      EXPECT_NEAR(V_of(box.high), 2 * inset, 2e-3f);
      EXPECT_NEAR(V_of(box.low), kVEnd - 2 * inset, 2e-3f);
      Free_geom_object_inst(&inst);
    }
}

// The applet's box for the trimmed surface: as given, reversed, flat along an axis; each planar kind.
TEST_F(SurfaceTextures, TrimmedNurbsPlanarKindsMapTheAppletsBox) {
  const struct {
    const char* name;
    vector_type start, end;
  } boxes[] = {
      {"around the surface", {0, -2, 0}, {6, 0, 2}},
      {"larger", {-6, -4, -1}, {12, 4, 3}},
      {"reversed", {6, 0, 2}, {0, -2, 0}},
      {"flat in z", {0, -2, 1}, {6, 0, 1}},
      {"a point", {1, 1, 1}, {1, 1, 1}},
  };
  for (const auto& b : boxes)
    for (int32_t mapping : kPlanarMappings) {
      SCOPED_TRACE(std::string(b.name) + ", mapping " + std::to_string(mapping));
      object_inst_type* inst = Made(Trimmed_mesh(false, mapping, b.start, b.end), kTrimmedMesh);
      ASSERT_NE(inst, nullptr);
      box_type box{b.start, b.end};
      std::vector<placed_vertex_type> vertices = Placed_vertices(inst);
      for (const placed_vertex_type* v = vertices.data(); v != Past(vertices) && !HasFailure(); v++) {
        vector_type expected = Planar(mapping, v->position, box);
        EXPECT_NEAR(v->texture.x, expected.x, 2e-3f) << Where(v);
        EXPECT_NEAR(v->texture.y, expected.y, 2e-3f) << Where(v);
        EXPECT_EQ(v->texture.z, 0.0f) << Where(v);
      }
      Free_geom_object_inst(&inst);
    }
}

// Boxes with infinite or undefined corners: every kind still gives a mesh, and no texture coordinate that is
// not a number.
TEST_F(SurfaceTextures, TrimmedNurbsBoxesThatAreNotFiniteGiveFiniteTextures) {
  const struct {
    const char* name;
    vector_type start, end;
  } boxes[] = {
      {"NaN start", {NAN, NAN, NAN}, {6, 0, 2}},
      {"NaN end", {0, -2, 0}, {NAN, 0, NAN}},
      {"infinite end", {0, -2, 0}, {INFINITY, INFINITY, INFINITY}},
      {"infinite both ways", {-INFINITY, -INFINITY, -INFINITY}, {INFINITY, INFINITY, INFINITY}},
      {"huge", {-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}},
  };
  for (const auto& b : boxes)
    for (int32_t mapping = kMappingPlanarX; mapping <= kMappingBox; mapping++) {
      SCOPED_TRACE(std::string(b.name) + ", mapping " + std::to_string(mapping));
      object_inst_type* inst = Made(Trimmed_mesh(false, mapping, b.start, b.end), kTrimmedMesh);
      ASSERT_NE(inst, nullptr);
      std::vector<placed_vertex_type> vertices = Placed_vertices(inst);
      for (const placed_vertex_type* v = vertices.data(); v != Past(vertices) && !HasFailure(); v++)
        EXPECT_TRUE(Finite(v->texture)) << Where(v);
      Free_geom_object_inst(&inst);
    }
}

// The bicubic patch's texture box: the patch parameter (t across a row, s down the rows) scaled into the box,
// for boxes given either way round, flat, or not finite.
TEST_F(SurfaceTextures, PatchTextureBoxesFollowThePatchParameter) {
  std::vector<vector_type> g(16, vector_type{});
  g[0] = {0, 0, 0}, g[1] = {1, 0, 0.5f}, g[4] = {0, 1, 0}, g[5] = {1, 1, 0};
  g[2] = {1, 0, 1}, g[10] = {0, 0, 1};  // tangents and a twist, so that the patch is curved
  const struct {
    vector_type start, end;
  } boxes[] = {
      {{0, 0, 0}, {1, 1, 0}}, {{2, -1, 5}, {-2, 3, 7}}, {{0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}}, {{1, 1, 0}, {0, 0, 0}},
  };
  for (const auto& b : boxes)
    for (auto [nu, nw] : {std::pair{4, 4}, std::pair{3, 6}}) {
      SCOPED_TRACE("steps " + std::to_string(nu) + " by " + std::to_string(nw));
      object_inst_type* inst = Made(Call_params().I(nu).I(nw).H(Vector_array(g)).B(true).B(false).B(true)
                                        .V(b.start).V(b.end), kPatch);
      ASSERT_NE(inst, nullptr);
      std::vector<const mesh_vertex_type*> v = Vertices(inst->mesh);
      ASSERT_EQ(v.size(), size_t((nu + 1) * (nw + 1)));
      for (int a = 0; a <= nw; a++)
        for (int c = 0; c <= nu; c++) {
          const vector_type& t = v[size_t(a * (nu + 1) + c)]->texture;
          EXPECT_FLOAT_EQ(t.x, b.start.x + (float(c) / float(nu)) * (b.end.x - b.start.x)) << a << ", " << c;
          EXPECT_FLOAT_EQ(t.y, b.start.y + (float(a) / float(nw)) * (b.end.y - b.start.y)) << a << ", " << c;
          EXPECT_EQ(t.z, b.start.z);
        }
      Free_geom_object_inst(&inst);
    }
}

// Texture boxes of a patch that are not finite: the applet's own texture values pass through as given, and
// the mesh and its tangents are still made.
TEST_F(SurfaceTextures, PatchBoxesThatAreNotFiniteStillMakeAMesh) {
  std::vector<vector_type> g(16, vector_type{});
  g[0] = {0, 0, 0}, g[1] = {1, 0, 0}, g[4] = {0, 1, 0}, g[5] = {1, 1, 0};
  const vector_type kNan{NAN, NAN, NAN}, kInfinite{INFINITY, INFINITY, INFINITY};
  const std::pair<vector_type, vector_type> boxes[] = {{kNan, kNan}, {{}, kInfinite}, {-kInfinite, kInfinite}};
  for (auto [start, end] : boxes) {
    object_inst_type* inst =
        Made(Call_params().I(3).I(3).H(Vector_array(g)).B(true).B(false).B(true).V(start).V(end), kPatch);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->mesh->vertex_count, 16);
    surface_type* surface = Mesh_b_rep(inst->mesh, true, false, false, true);
    ASSERT_NE(surface, nullptr);
    Bind_point_geometry(surface, surface->geometry);
    Bind_vertex_geometry(surface, surface->geometry);
    Bind_face_geometry(surface, surface->geometry);
    Find_mesh_uv_vectors(surface);
    Free_surface(&surface);
    Free_mesh_topology_link(inst->mesh);
    Free_geom_object_inst(&inst);
  }
}

// The texture tangents of a patch's mesh: the u tangent of an inner vertex runs along the patch's t direction
// (across a row) and the v tangent down the rows, both ways round as the box runs.
TEST_F(SurfaceTextures, PatchTangentsRunAlongTheTextureDirections) {
  std::vector<vector_type> g(16, vector_type{});
  g[0] = {0, 0, 0}, g[1] = {1, 0, 0.5f}, g[4] = {0, 1, 0}, g[5] = {1, 1, 0.25f};
  for (float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign > 0 ? "box as given" : "box reversed");
    const int n = 6;
    object_inst_type* inst = Made(Call_params().I(n).I(n).H(Vector_array(g)).B(true).B(false).B(true)
                                      .V({0, 0, 0}).V({sign, sign, 0}), kPatch);
    ASSERT_NE(inst, nullptr);
    std::vector<const mesh_vertex_type*> v = Vertices(inst->mesh);
    surface_type* surface = Mesh_b_rep(inst->mesh, true, false, false, true);
    ASSERT_NE(surface, nullptr);
    Bind_point_geometry(surface, surface->geometry);
    Bind_vertex_geometry(surface, surface->geometry);
    Bind_face_geometry(surface, surface->geometry);
    Find_mesh_uv_vectors(surface);
    int k = 0;
    for (vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next, k++) {
      int a = k / (n + 1), c = k % (n + 1);
      if (a == 0 || a == n || c == 0 || c == n) continue;
      vector_type across = v[size_t(k + 1)]->position - v[size_t(k - 1)]->position;
      vector_type down = v[size_t(k + n + 1)]->position - v[size_t(k - n - 1)]->position;
      const vertex_geometry_type* geometry = vertex->vertex_geometry;
      EXPECT_GT(sign * Dot_product(geometry->u_tangent, across), 0.0f) << a << ", " << c;
      EXPECT_GT(sign * Dot_product(geometry->v_tangent, down), 0.0f) << a << ", " << c;
      EXPECT_TRUE(Finite(geometry->u_tangent) && Finite(geometry->v_tangent)) << a << ", " << c;
    }
    Free_surface(&surface);
    Free_mesh_topology_link(inst->mesh);
    Free_geom_object_inst(&inst);
  }
}

}  // namespace
