// Texture coordinates and tangents of the primitives' vertices, recomputed from each vertex's position: u
// follows the angle over the swept range, v the shape's own parameter, and no face spans more than one
// column of the texture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/grid_prims.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_registry.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"
#include "shapes.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::Free_polygon_chain;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;
using modeller_test::Radial;
using modeller_test::Start_vertex;

using TextureCoordinates = ModellerTest;

constexpr float kTube = 0.25f;   // tube radius of the tori
constexpr float kInner = 0.5f;   // inner radius of the rings
constexpr float kRadius = 0.5f;  // shape parameter of the cones and hyperboloids

float Degrees(float y, float x) { return std::atan2(y, x) * 180.0f / 3.14159265f; }

// An angle range as the scene hands it over, and the arc it sweeps.
struct range_case {
  const char* name;
  float start, end;  // as handed over
  float from, span;  // the arc, counter-clockwise from `from`, in degrees
};

const range_case kRanges[] = {
    {"whole turn", 0, 360, 0, 360},
    {"whole turn from 180", 180, 180, 180, 360},
    {"half across 0", 270, 90, 270, 180},
    {"quarter", 0, 90, 0, 90},
    {"most of a turn", 30, 330, 30, 300},
};

// Where an angle lies along a range, 0 at its start and 1 at its end; NaN for an undefined angle. `near`
// picks between 0 and 1 where a whole turn closes on its start.
float Along(float angle, const range_case& r, float near) {
  if (std::isnan(angle)) return NAN;
  float relative = std::fmod(angle - r.from + 720.0f, 360.0f);
  if (relative > 359.95f) relative -= 360.0f;
  float t = relative / r.span;
  if (r.span == 360.0f && std::fabs(t + 1.0f - near) < std::fabs(t - near)) t += 1.0f;
  return t;
}

float Longitude_of(vector_type p) { return Radial(p) < 1e-4f ? NAN : Degrees(p.y, p.x); }

// The angle around the torus's elliptic tube, 0 on the outer equator and 90 on top.
float Tube_angle_of(vector_type p) { return Degrees(p.z, (Radial(p) - (1.0f - kTube)) / kTube); }

// One primitive over a range: the builder, the texture v its position must carry, and the second range
// (latitude of the sphere, tube of the torus) that v follows.
struct primitive {
  const char* name;
  std::function<surface_type*(const range_case&)> build;
  std::function<float(vector_type, float)> v_of;  // from a position, nearest the stored v at a seam
};

const primitive kPrimitives[] = {
    {"sphere", [](const range_case& r) { return Sphere_b_rep(r.start, r.end, -90, 90); },
     [](vector_type p, float) { return Degrees(Radial(p), -p.z) / 180.0f; }},
    {"southern cap", [](const range_case& r) { return Sphere_b_rep(r.start, r.end, -90, 30); },
     [](vector_type p, float) { return Degrees(Radial(p), -p.z) / 120.0f; }},
    {"northern cap", [](const range_case& r) { return Sphere_b_rep(r.start, r.end, -30, 90); },
     [](vector_type p, float) { return (Degrees(Radial(p), -p.z) - 60.0f) / 120.0f; }},
    {"sphere band", [](const range_case& r) { return Sphere_b_rep(r.start, r.end, -45, 60); },
     [](vector_type p, float) { return (Degrees(Radial(p), -p.z) - 45.0f) / 105.0f; }},
    {"cylinder", [](const range_case& r) { return Cylinder_b_rep(r.start, r.end); },
     [](vector_type p, float) { return (p.z + 1.0f) / 2.0f; }},
    {"cone", [](const range_case& r) { return Cone_b_rep(kRadius, r.start, r.end); },
     [](vector_type p, float) { return (p.z + 1.0f) / 2.0f; }},
    {"paraboloid", [](const range_case& r) { return Paraboloid_b_rep(r.start, r.end); },
     [](vector_type p, float) { return 1.0f - Radial(p); }},
    {"hyperboloid1", [](const range_case& r) { return Hyperboloid1_b_rep(kRadius, r.start, r.end); },
     [](vector_type p, float) { return (p.z + 1.0f) / 2.0f; }},
    {"hyperboloid2", [](const range_case& r) { return Hyperboloid2_b_rep(kRadius, r.start, r.end); },
     [](vector_type p, float) { return 1.0f - Radial(p); }},
    {"disk", [](const range_case& r) { return Disk_b_rep(r.start, r.end); },
     [](vector_type p, float) { return 1.0f - Radial(p); }},
    {"ring", [](const range_case& r) { return Ring_b_rep(kInner, r.start, r.end); },
     [](vector_type p, float) { return (1.0f - Radial(p)) / (1.0f - kInner); }},
    {"torus", [](const range_case& r) { return Torus_b_rep(kTube, r.start, r.end, 0, 360); },
     [](vector_type p, float near) { return Along(Tube_angle_of(p), kRanges[0], near); }},
    {"torus tube sector", [](const range_case& r) { return Torus_b_rep(kTube, r.start, r.end, 300, 60); },
     [](vector_type p, float near) { return Along(Tube_angle_of(p), {"", 300, 60, 300, 120}, near); }},
};

// The stored u and v of the vertices of every face against those recomputed from their positions, their
// u tangents against the direction of increasing longitude, and their v tangents against increasing v.
void Check_revolved(const primitive& shape, const range_case& r, surface_type* surface, int facets) {
  Bind_all(surface);
  float column = 1.0f / float(2 * facets);
  for (const face_type* face = surface->topology->first_face; face; face = face->next) {
    float low_u = 2.0f, high_u = -1.0f;
    for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) {
      const vertex_type* vertex = Start_vertex(d);
      vector_type p = vertex->point->point_geometry->position;
      const vertex_geometry_type* g = vertex->vertex_geometry;
      low_u = std::fmin(low_u, g->texture.x);
      high_u = std::fmax(high_u, g->texture.x);
      std::string where = "face " + std::to_string(face->id) + ", vertex " + std::to_string(vertex->id);
      EXPECT_EQ(g->texture.z, 1.0f) << where;
      EXPECT_NEAR(g->texture.y, shape.v_of(p, g->texture.y), 2e-3f) << where;
      float u = Along(Longitude_of(p), r, g->texture.x);
      if (std::isnan(u)) continue;  // on the axis
      EXPECT_NEAR(g->texture.x, u, 2e-3f) << where;
      vector_type around{-p.y / Radial(p), p.x / Radial(p), 0.0f};
      EXPECT_GT(Dot_product(g->u_tangent, around) / Vector_length(g->u_tangent), 0.999f) << where;
      vector_type step = p + g->v_tangent * (1e-3f / Vector_length(g->v_tangent));
      EXPECT_GT(shape.v_of(step, g->texture.y), shape.v_of(p, g->texture.y)) << where << ": v tangent against increasing v";
    }
    EXPECT_LE(high_u - low_u, column + 1e-5f) << "face " << face->id << " spans u " << low_u << ".." << high_u;
  }
}

TEST_F(TextureCoordinates, RevolvedPrimitivesFollowTheirAnglesOverTheSweptRange) {
  for (int facets : {1, 2, 3, 4, 7}) {
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const primitive& shape : kPrimitives)
      for (const range_case& r : kRanges) {
        if (facets == 1 && std::string(shape.name).find("torus") == 0) continue;  // the tube folds flat
        SCOPED_TRACE(std::string(shape.name) + ", " + r.name + ", facets " + std::to_string(facets));
        OwnedSurface surface(shape.build(r));
        Check_revolved(shape, r, surface.get(), facets);
      }
  }
}

// The flat and boxy primitives: texture coordinates as a function of the position on each face's plane.
struct flat_case {
  const char* name;
  std::function<surface_type*()> build;
};

// u and v across a face whose outward normal is `normal`, and the u and v tangents that go with them.
struct face_frame {
  vector_type normal;
  vector_type u_axis;  // u = (1 + p . u_axis) / 2
  vector_type v_axis;  // v = (1 + p . v_axis) / 2
};

const face_frame kFrames[] = {
    {z_vector, x_vector, y_vector},          {neg_z_vector, x_vector, neg_y_vector},
    {neg_x_vector, neg_y_vector, z_vector},  {x_vector, y_vector, z_vector},
    {neg_y_vector, x_vector, z_vector},      {y_vector, neg_x_vector, z_vector},
};

TEST_F(TextureCoordinates, FlatPrimitivesMapTheirSquaresOntoTheTexture) {
  const flat_case cases[] = {
      {"plane", [] { return Plane_b_rep(); }},
      {"triangle", [] { return Triangle_b_rep(); }},
      {"square", [] { return Parallelogram_b_rep(); }},
      {"shaded triangle", [] { return Shaded_triangle_b_rep(z_vector, z_vector, z_vector); }},
      {"block", [] { return Block_b_rep(); }},
  };
  for (int facets : {1, 3}) {
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const flat_case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", facets " + std::to_string(facets));
      OwnedSurface surface(c.build());
      Bind_all(surface.get());
      for (const face_type* face = surface->topology->first_face; face; face = face->next) {
        vector_type normal = face->face_geometry->normal;
        const face_frame* frame = nullptr;
        for (const face_frame& f : kFrames)
          if (Dot_product(f.normal, normal) > 0.99f) frame = &f;
        ASSERT_NE(frame, nullptr) << "face " << face->id;
        for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) {
          const vertex_type* vertex = Start_vertex(d);
          vector_type p = vertex->point->point_geometry->position;
          const vertex_geometry_type* g = vertex->vertex_geometry;
          std::string where = "face " + std::to_string(face->id) + ", vertex " + std::to_string(vertex->id);
          EXPECT_NEAR(g->texture.x, (1.0f + Dot_product(p, frame->u_axis)) / 2.0f, 1e-6f) << where;
          EXPECT_NEAR(g->texture.y, (1.0f + Dot_product(p, frame->v_axis)) / 2.0f, 1e-6f) << where;
          EXPECT_EQ(g->texture.z, 1.0f) << where;
          EXPECT_EQ(g->u_tangent, frame->u_axis) << where;
          EXPECT_EQ(g->v_tangent, frame->v_axis) << where;
        }
      }
    }
  }
}

// Polygons keep the texture point given with each vertex, on the outline and on the holes alike, for the
// cached triangle and square topologies as for a polygon of its own.
vector_type Planar_texture(vector_type p) { return {0.5f * p.x + 0.25f, 2.0f * p.y, 1.0f}; }

TEST_F(TextureCoordinates, PolygonsKeepTheTexturePointOfEachVertex) {
  const std::vector<std::vector<vector_type>> outlines = {
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}},
      {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}},
  };
  for (bool hole : {false, true})
    for (const auto& outline : outlines) {
      SCOPED_TRACE(std::to_string(outline.size()) + " vertices" + (hole ? " and a hole" : ""));
      polygon_type* polygon = New_polygon();
      for (vector_type p : outline) Add_polygon_vertex(polygon, p, Planar_texture(p));
      if (hole) {
        polygon->next = New_polygon();
        for (vector_type p : {vector_type{0.5f, 0.2f, 0}, vector_type{0.8f, 0.2f, 0}, vector_type{0.5f, 0.5f, 0}})
          Add_polygon_vertex(polygon->next, p, Planar_texture(p));
      }
      OwnedSurface surface(Polygon_b_rep(polygon));
      Bind_all(surface.get());
      int corners = 0;
      for (const cycle_type* cycle = surface->topology->first_face->first_cycle; cycle; cycle = cycle->next)
        for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next, ++corners) {
          const vertex_type* vertex = Start_vertex(d);
          EXPECT_EQ(vertex->vertex_geometry->texture, Planar_texture(vertex->point->point_geometry->position));
        }
      EXPECT_EQ(corners, int(outline.size()) + (hole ? 3 : 0));
      Free_polygon_chain(polygon);
    }
}

// A welded mesh shares the position of coincident vertices, but each face corner keeps the texture point of
// its own mesh vertex: two squares on the same four corners, textured in different rows.
TEST_F(TextureCoordinates, WeldedMeshCornersKeepTheirOwnTexturePoints) {
  for (bool weld : {false, true}) {
    SCOPED_TRACE(weld ? "welded" : "not welded");
    mesh_type* mesh = New_mesh();
    const vector_type corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int copy = 0; copy < 2; ++copy)
      for (const vector_type& p : corners)
        Add_mesh_vertex(mesh, p, z_vector, {p.x, p.y + float(copy), 1}, zero_vector);
    for (int copy = 0; copy < 2; ++copy)
      for (int k = 0; k < 4; ++k) Add_mesh_edge(mesh, 4 * copy + k + 1, 4 * copy + (k + 1) % 4 + 1);
    for (int copy = 0; copy < 2; ++copy) {
      Add_mesh_face(mesh, true);
      for (int k = 1; k <= 4; ++k) Add_mesh_edge_index(mesh, 4 * copy + k);
    }
    OwnedSurface surface(Mesh_b_rep(mesh, true, weld, false, true));
    Bind_all(surface.get());
    int copy = 0;
    for (const face_type* face = surface->topology->first_face; face; face = face->next, ++copy)
      for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) {
        const vertex_type* vertex = Start_vertex(d);
        vector_type p = vertex->point->point_geometry->position;
        EXPECT_EQ(vertex->vertex_geometry->texture, (vector_type{p.x, p.y + float(copy), 1})) << "face " << copy;
      }
    EXPECT_EQ(copy, 2);
    Free_mesh_topology_link(mesh);
    Free_mesh(&mesh);
  }
}

}  // namespace
