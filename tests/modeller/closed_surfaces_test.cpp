// Whole-surface properties of the tessellations: a surface marked closed has no boundary and bounds a
// positive volume near the shape's own, its normals face outward, and nothing is NaN or infinite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/cmesh.h"
#include "modeller/grid_prims.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;

using ClosedSurfaces = ModellerTest;

constexpr double kPi = 3.14159265358979323846;

point_type* Tail(const directed_edge_type* d) {
  return (d->orientation ? d->edge->first_vertex : d->edge->second_vertex)->point;
}
point_type* Head(const directed_edge_type* d) {
  return (d->orientation ? d->edge->second_vertex : d->edge->first_vertex)->point;
}

vector_type Position(const point_type* p) { return p->point_geometry->position; }

bool Finite(vector_type v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A corner of a cycle: its point, or its position to 1e-5, where coincident points count as one.
using corner_key = std::tuple<long, long, long>;
corner_key Key(const point_type* p, bool by_position) {
  vector_type v = Position(p);
  if (by_position) return {std::lround(v.x * 1e5f), std::lround(v.y * 1e5f), std::lround(v.z * 1e5f)};
  return {p->id, 0, 0};
}

// What the faces' cycles say about the surface, by points (so welded seams count as joined) or, for
// surfaces whose builder makes coincident but separate points, by position.
struct shell_facts {
  int boundary_uses = 0;    // directed edges with no opposite use
  int repeated_uses = 0;    // directed edges used twice the same way (inconsistent winding or a fold)
  int degenerate_uses = 0;  // directed edges from a point to itself
  int flat_faces = 0;       // faces whose outer cycle encloses no area
  double volume = 0;        // signed volume of the cycles, fanned from their first point
};

shell_facts Shell(const surface_type* surface, bool by_position = false) {
  shell_facts facts;
  std::map<std::pair<corner_key, corner_key>, int> uses;
  for (const face_type* face = surface->topology->first_face; face; face = face->next) {
    for (const cycle_type* cycle = face->first_cycle; cycle; cycle = cycle->next) {
      std::vector<vector_type> ring;
      for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
        corner_key tail = Key(Tail(d), by_position), head = Key(Head(d), by_position);
        if (tail == head) ++facts.degenerate_uses;
        ++uses[{tail, head}];
        ring.push_back(Position(Tail(d)));
      }
      vector_type newell = zero_vector;
      for (size_t i = 0; i < ring.size(); ++i) newell += Cross_product(ring[i], ring[(i + 1) % ring.size()]);
      if (cycle == face->first_cycle && Vector_length(newell) < 1e-7f) ++facts.flat_faces;
      for (size_t i = 1; i + 1 < ring.size(); ++i)
        facts.volume += double(Dot_product(ring[0], Cross_product(ring[i], ring[i + 1]))) / 6.0;
    }
  }
  for (const auto& [key, count] : uses) {
    if (count > 1) facts.repeated_uses += count - 1;
    if (!uses.contains({key.second, key.first})) facts.boundary_uses += count;
  }
  return facts;
}

// Every number a renderer reads from the surface is finite.
void Expect_finite(const surface_type* surface) {
  const geometry_type* g = surface->geometry;
  for (const point_geometry_type* p = g->first_point; p; p = p->next) EXPECT_TRUE(Finite(p->position));
  for (const vertex_geometry_type* v = g->first_vertex; v; v = v->next) {
    EXPECT_TRUE(Finite(v->normal) && Finite(v->texture) && Finite(v->back_texture) && Finite(v->u_tangent) &&
                Finite(v->v_tangent));
  }
  for (const face_geometry_type* f = g->first_face; f; f = f->next) EXPECT_TRUE(Finite(f->normal));
}

// A closed primitive: how to build it, its volume, and the outward direction at a point.
struct closed_case {
  const char* name;
  std::function<surface_type*()> build;
  double volume;
  std::function<vector_type(vector_type)> outward;
  bool unit_normals;  // the grid gives unit vertex normals
};

std::vector<closed_case> Closed_cases() {
  auto from_centre = [](vector_type p) { return p; };
  auto tube = [](float r) {
    return [r](vector_type p) {
      float rho = std::sqrt(p.x * p.x + p.y * p.y);
      vector_type axis_point = rho > 0 ? vector_type{p.x, p.y, 0} * ((1 - r) / rho) : zero_vector;
      return p - axis_point;
    };
  };
  return {
      {"sphere", [] { return Sphere_b_rep(0, 360, -90, 90); }, 4.0 / 3.0 * kPi, from_centre, true},
      {"block", [] { return Block_b_rep(); }, 8.0, from_centre, true},
      // The torus tube is an ellipse of half axes r (across) and 1 (along z) about a circle of radius 1 - r.
      {"torus r 0.25", [] { return Torus_b_rep(0.25f, 0, 360, 0, 360); }, 2 * kPi * kPi * 0.75 * 0.25, tube(0.25f),
       false},
      {"torus r 0.5", [] { return Torus_b_rep(0.5f, 0, 360, 0, 360); }, 2 * kPi * kPi * 0.5 * 0.5, tube(0.5f), false},
  };
}

TEST_F(ClosedSurfaces, ClosedPrimitivesAreWatertightAndBoundTheirVolume) {
  for (const closed_case& c : Closed_cases()) {
    double previous_error = 1e9;
    for (int facets : {1, 2, 3, 4, 8, 16, 32}) {
      SCOPED_TRACE(std::string(c.name) + " at facets " + std::to_string(facets));
      Free_faceted_b_reps();
      Set_facets(facets);
      surface_type* surface = c.build();
      Bind_all(surface);
      EXPECT_EQ(surface->closure, closed_surface);
      shell_facts facts = Shell(surface);
      EXPECT_EQ(facts.boundary_uses, 0);
      EXPECT_EQ(facts.degenerate_uses, 0);
      Expect_finite(surface);
      // At facet count 1 the sphere is two lunes without area and the torus lies flat: nothing to measure.
      bool measurable = facets > 1 || std::string(c.name) == "block";
      if (measurable) {
        EXPECT_EQ(facts.flat_faces, 0);
        EXPECT_EQ(facts.repeated_uses, 0);
        EXPECT_GT(facts.volume, 0) << "faces wound outward";
        double error = std::fabs(facts.volume - c.volume) / c.volume;
        EXPECT_LE(error, previous_error + 1e-6) << "the volume approaches the shape's as facets grow";
        previous_error = error;
        if (facets >= 16) {
          EXPECT_LT(error, 0.02) << facts.volume << " against " << c.volume;
        }
      }
      for (const vertex_type* v = surface->topology->first_vertex; v; v = v->next) {
        vector_type n = v->vertex_geometry->normal;
        vector_type out = c.outward(Position(v->point));
        EXPECT_GT(Dot_product(n, out), 0) << "vertex " << v->id;
        if (c.unit_normals) {
          EXPECT_NEAR(Vector_length(n), 1.0f, 1e-5f) << "vertex " << v->id;
        }
        vector_type t = v->vertex_geometry->texture;
        EXPECT_TRUE(t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1 && t.z == 1) << "vertex " << v->id;
      }
      // Coarser tori have faces too skewed for the direction from the tube's circle to say which side is out.
      for (const face_type* f = surface->topology->first_face; f; f = f->next) {
        if (!measurable || (!c.unit_normals && facets < 4)) break;
        vector_type n = f->face_geometry->normal;
        vector_type centroid = zero_vector;
        int corners = 0;
        for (const directed_edge_type* d = f->first_cycle->first_directed_edge; d; d = d->next, ++corners)
          centroid += Position(Tail(d));
        centroid = centroid * (1.0f / float(corners));
        EXPECT_NEAR(Vector_length(n), 1.0f, 1e-5f) << "face " << f->id;
        EXPECT_GT(Dot_product(n, c.outward(centroid)), 0) << "face " << f->id;
      }
      Free_surface(&surface);
    }
  }
}

// Surfaces that must stay open: the closed flag would make the renderers cull faces seen through the gap.
TEST_F(ClosedSurfaces, OpenShapesHaveABoundaryAndAreNotMarkedClosed) {
  const std::vector<std::pair<const char*, std::function<surface_type*()>>> cases = {
      {"cylinder", [] { return Cylinder_b_rep(0, 360); }},
      {"cylinder swept all round", [] { return Cylinder_b_rep(-180, 180); }},
      {"cone", [] { return Cone_b_rep(0.5f, 0, 360); }},
      {"cone to a point", [] { return Cone_b_rep(0, 0, 360); }},
      {"sphere lune", [] { return Sphere_b_rep(0, 180, -90, 90); }},
      {"sphere swept all round", [] { return Sphere_b_rep(-180, 180, -90, 90); }},
      {"sphere band", [] { return Sphere_b_rep(0, 360, -45, 45); }},
      {"sphere cap", [] { return Sphere_b_rep(0, 360, -90, 89); }},
      {"torus u sweep", [] { return Torus_b_rep(0.25f, 0, 180, 0, 360); }},
      {"torus v sweep", [] { return Torus_b_rep(0.25f, 0, 360, 0, 359); }},
      {"torus swept all round", [] { return Torus_b_rep(0.25f, -180, 180, 0, 360); }},
      {"paraboloid", [] { return Paraboloid_b_rep(0, 360); }},
      {"hyperboloid1", [] { return Hyperboloid1_b_rep(0.5f, 0, 360); }},
      {"hyperboloid2", [] { return Hyperboloid2_b_rep(0.5f, 0, 360); }},
      {"disk", [] { return Disk_b_rep(0, 360); }},
      {"ring", [] { return Ring_b_rep(0.5f, 0, 360); }},
      {"plane", [] { return Plane_b_rep(); }},
  };
  // At facet count 1 these shapes have two cells around and lie flat, their sides folded onto each other.
  for (int facets : {2, 4, 32}) {
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const auto& [name, build] : cases) {
      SCOPED_TRACE(std::string(name) + " at facets " + std::to_string(facets));
      surface_type* surface = build();
      Bind_all(surface);
      EXPECT_EQ(surface->closure, open_surface);
      shell_facts facts = Shell(surface);
      EXPECT_GT(facts.boundary_uses, 0);
      EXPECT_EQ(facts.repeated_uses, 0) << "neighbouring faces are wound alike";
      Expect_finite(surface);
      Free_surface(&surface);
    }
  }
}

// A cube given as six faces of four corners each, 24 vertices in all; each face winds counter-clockwise
// seen from outside. Shared corners are separate vertices, so only welding joins the faces.
mesh_type* Cube_mesh(vector_type offset) {
  mesh_type* mesh = New_mesh();
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  auto corner = [offset](int k) {
    return vector_type{k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f} + offset;
  };
  for (const auto& face : faces)
    for (int k : face) Add_mesh_vertex(mesh, corner(k), zero_vector, corner(k), zero_vector);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) Add_mesh_edge(mesh, 4 * f + k + 1, 4 * f + (k + 1) % 4 + 1);
  for (int f = 0; f < 6; ++f) {
    Add_mesh_face(mesh, true);
    for (int k = 0; k < 4; ++k) Add_mesh_edge_index(mesh, 4 * f + k + 1);
  }
  return mesh;
}

// The renderers' computed normals on a closed mesh.
void Compute_normals(surface_type* surface) {
  Bind_all(surface);
  Find_mesh_face_normals(surface);
  Find_mesh_vertex_normals(surface);
}

TEST_F(ClosedSurfaces, AWeldedClosedMeshIsWatertightWithOutwardNormals) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "flat");
    vector_type centre{0.25f, -0.5f, 0.125f};
    mesh_type* mesh = Cube_mesh(centre);
    surface_type* surface = Mesh_b_rep(mesh, smooth, true, true, true);
    EXPECT_EQ(surface->closure, closed_surface);
    Compute_normals(surface);
    shell_facts facts = Shell(surface);
    EXPECT_EQ(facts.boundary_uses, 0);
    EXPECT_EQ(facts.repeated_uses, 0);
    EXPECT_NEAR(facts.volume, 8.0, 1e-4);
    Expect_finite(surface);
    for (const face_type* f = surface->topology->first_face; f; f = f->next) {
      vector_type p = Position(Tail(f->first_cycle->first_directed_edge)) - centre;
      EXPECT_NEAR(Vector_length(f->face_geometry->normal), 1.0f, 1e-5f);
      EXPECT_GT(Dot_product(f->face_geometry->normal, p), 0.5f) << "face " << f->id;
    }
    for (const vertex_type* v = surface->topology->first_vertex; v; v = v->next)
      EXPECT_GT(Dot_product(v->vertex_geometry->normal, Position(v->point) - centre), 0) << "vertex " << v->id;
    Free_surface(&surface);
    Free_mesh(&mesh);
  }
}

// A density that falls off from the centre: the ball of radius sqrt(level) at threshold 0. Mirrored, the
// samples are given positions with x and z swapped, a grid seen in a mirror.
volume_type* Ball_volume(int n, float level, bool capping, bool mirrored = false) {
  volume_type* volume = New_volume(0, capping, true);
  volume->densities = New_density_array(n, n, n);
  if (mirrored) volume->points = New_point_array(n, n, n);
  float step = 2.0f / float(n - 1);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        vector_type p{-1 + step * i, -1 + step * j, -1 + step * k};
        *Index_density_array(volume->densities, i, j, k) = level - Dot_product(p, p);
        if (mirrored) *Index_point_array(volume->points, i, j, k) = {p.z, p.y, p.x};
      }
  return volume;
}

// The volume of the ball of radius r clipped to the cube -1..1 (r at most sqrt 2), by integration.
double Clipped_ball_volume(double r) {
  const int steps = 400;
  double total = 0;
  for (int a = 0; a < steps; ++a)
    for (int b = 0; b < steps; ++b) {
      double x = -1 + (a + 0.5) * 2.0 / steps, y = -1 + (b + 0.5) * 2.0 / steps;
      double h = r * r - x * x - y * y;
      if (h > 0) total += 2 * std::min(1.0, std::sqrt(h)) * (2.0 / steps) * (2.0 / steps);
    }
  return total;
}

TEST_F(ClosedSurfaces, VolumeSurfacesAreClosedExactlyWhenCapped) {
  struct volume_case {
    const char* name;
    float level;   // the squared radius of the inside region
    bool capping;  // the volume asks for caps
    bool touches;  // the inside region reaches the grid's boundary
  };
  const volume_case cases[] = {
      {"ball inside, capped", 0.6f, true, false},
      {"ball inside, uncapped", 0.6f, false, false},
      {"ball cut by the grid, capped", 1.45f, true, true},
      {"ball cut by the grid, uncapped", 1.45f, false, true},
      {"everything inside, capped", 10.0f, true, true},
  };
  for (const volume_case& c : cases) {
    for (auto [n, mirrored] : {std::pair{2, false}, {5, false}, {16, false}, {5, true}, {16, true}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " samples" + (mirrored ? ", mirrored" : ""));
      volume_type* volume = Ball_volume(n, c.level, c.capping, mirrored);
      surface_type* surface = Volume_b_rep(volume);
      EXPECT_EQ(surface->closure, c.capping ? closed_surface : open_surface);
      if (!surface->topology->first_face) {
        EXPECT_LT(n, 5) << "only a coarse grid may miss the ball";
      } else {
        Compute_normals(surface);
        Expect_finite(surface);
        // Caps make their own vertices where they meet the isosurface and each other: closed by position.
        shell_facts facts = Shell(surface, true);
        EXPECT_EQ(facts.repeated_uses, 0);
        EXPECT_EQ(facts.degenerate_uses, 0);
        bool closed = c.capping || !c.touches;
        EXPECT_EQ(facts.boundary_uses == 0, closed);
        // Every face turns away from the ball's centre, however the samples are placed.
        for (const face_type* f = surface->topology->first_face; f; f = f->next)
          EXPECT_GT(Dot_product(f->face_geometry->normal, Position(Tail(f->first_cycle->first_directed_edge))), 0)
              << "face " << f->id;
        if (closed) {
          EXPECT_GT(facts.volume, 0);
          double expected = Clipped_ball_volume(std::sqrt(c.level));
          if (n == 16) {
            EXPECT_NEAR(facts.volume, expected, 0.05 * expected);
          }
        }
      }
      Free_surface(&surface);
      Free_volume(&volume);
    }
  }
}

TEST_F(ClosedSurfaces, ALoneMetaballIsAClosedBallWhereverItIsPlaced) {
  // Density S (1 - d^2/R^2)^2 reaches the threshold T at d = R sqrt(1 - sqrt(T / S)); with R = 1 the box's
  // -1..1 frame is the metaball's own, and the surface is moved by the centre and divided by the scale.
  const float threshold = 0.25f;
  const double radius = std::sqrt(1 - std::sqrt(0.25));
  struct placing {
    vector_type centre;
    vector_type scale;
  };
  for (const placing& p : {placing{zero_vector, {1, 1, 1}}, placing{{3, -2, 0.5f}, {2, 1, 0.5f}}}) {
    for (int facets : {2, 4, 16}) {
      SCOPED_TRACE("facets " + std::to_string(facets) + ", centre x " + std::to_string(p.centre.x));
      Free_faceted_b_reps();
      Set_facets(facets);
      metaball_type* ball = New_metaball(p.centre, 1.0f, 1.0f);
      surface_type* surface = Blob_b_rep(ball, threshold, p.scale);
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->next, nullptr);
      EXPECT_EQ(surface->closure, closed_surface);
      Compute_normals(surface);
      Expect_finite(surface);
      shell_facts facts = Shell(surface);
      EXPECT_EQ(facts.boundary_uses, 0);
      EXPECT_EQ(facts.repeated_uses, 0);
      double expected = 4.0 / 3.0 * kPi * radius * radius * radius / (p.scale.x * p.scale.y * p.scale.z);
      EXPECT_GT(facts.volume, 0);
      if (facets == 16) {
        EXPECT_NEAR(facts.volume, expected, 0.05 * expected);
      }
      vector_type centre = Vector_divide(p.centre, p.scale);
      for (const vertex_type* v = surface->topology->first_vertex; v; v = v->next) {
        // The gradient of the density in the placed frame: the offset from the centre times the scale squared.
        vector_type d = Position(v->point) - centre;
        vector_type out{d.x * p.scale.x * p.scale.x, d.y * p.scale.y * p.scale.y, d.z * p.scale.z * p.scale.z};
        EXPECT_GT(Dot_product(v->vertex_geometry->normal, out), 0) << "vertex " << v->id;
      }
      // Fitting into the unit cube keeps the shell closed and outward.
      trans_type trans;
      Unitize_mesh(surface, &trans);
      shell_facts fitted = Shell(surface);
      EXPECT_EQ(fitted.boundary_uses, 0);
      EXPECT_GT(fitted.volume, 0);
      Expect_finite(surface);
      Free_surface(&surface);
      Free_metaballs(&ball);
    }
  }
}

_POINT Soup_point(double longitude, double latitude) {
  _POINT p = {};
  p.position[0] = std::cos(latitude) * std::cos(longitude);
  p.position[1] = std::cos(latitude) * std::sin(longitude);
  p.position[2] = std::sin(latitude);
  for (int k = 0; k < 3; ++k) p.normal[k] = p.position[k];
  return p;
}

// What a welded mesh's triangles say: each edge run once each way, and the enclosed volume.
struct welded_facts {
  int unpaired_edges = 0;
  double volume = 0;
};

welded_facts Welded(const CMesh& mesh) {
  welded_facts facts;
  std::map<int32_t, std::pair<int, int>> runs;  // edge number: (runs from high to low, runs from low to high)
  for (int32_t t = 0; t < mesh.triangleCount; ++t) {
    double corner[3][3];
    for (int k = 0; k < 3; ++k) {
      int32_t e = mesh.triangles[t].edgeNumbers[k];
      (e > 0 ? runs[e].first : runs[-e].second)++;
      const _POINT& p = mesh.points[mesh.GetPoint(e) - 1];
      for (int c = 0; c < 3; ++c) corner[k][c] = p.position[c];
    }
    const double* a = corner[0];
    const double* b = corner[1];
    const double* c = corner[2];
    facts.volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
  }
  for (const auto& [edge, run] : runs)
    if (run.first != 1 || run.second != 1) ++facts.unpaired_edges;
  facts.unpaired_edges += mesh.edgeCount - int(runs.size());
  return facts;
}

TEST(ClosedSoup, PointsWithinToleranceWeldWhereverTheyAreSorted) {
  // Sorted exactly, the points at x = 0.499999 with greater y lie between (0.5, 0) and its equal (0.499999, 0).
  CMesh mesh(6, true, true, false, false);
  auto at = [](double x, double y) {
    _POINT p = {};
    p.position[0] = x, p.position[1] = y;
    return p;
  };
  EXPECT_EQ(mesh.AddPointToMesh(at(0.499999, 0)), 1);
  EXPECT_EQ(mesh.AddPointToMesh(at(0.499999, 1)), 2);
  EXPECT_EQ(mesh.AddPointToMesh(at(0.499999, 2)), 3);
  EXPECT_EQ(mesh.AddPointToMesh(at(0.5, 0)), 1);
  EXPECT_EQ(mesh.AddPointToMesh(at(0.5, 2.000001)), 3);
  EXPECT_EQ(mesh.AddPointToMesh(at(-1e-17, 1)), 4);
  EXPECT_EQ(mesh.AddPointToMesh(at(0.5, 0.5)), 5) << "only points within tolerance weld";
  EXPECT_EQ(mesh.AddPointToMesh(at(2e-16, 1)), 4);
  EXPECT_EQ(mesh.pointCount, 5);
}

TEST(ClosedSoup, AClosedTriangleSoupWeldsWatertightAndOutward) {
  // A sphere given as separate triangles, half of them wound inward, with outward reference normals:
  // welding joins every edge to exactly one partner run the other way, and the faces enclose the ball.
  for (int rows : {2, 3, 8, 24}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    CMesh mesh(6, true, true, true, true);
    int columns = 2 * rows;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) {
        double lo0 = 2 * kPi * i / columns, lo1 = 2 * kPi * (i + 1) / columns;
        double la0 = -kPi / 2 + kPi * j / rows, la1 = -kPi / 2 + kPi * (j + 1) / rows;
        _POINT a = Soup_point(lo0, la0), b = Soup_point(lo1, la0), c = Soup_point(lo1, la1), d = Soup_point(lo0, la1);
        _POINT out = Soup_point((lo0 + lo1) / 2, (la0 + la1) / 2);
        bool inward = (i + j) % 2 == 1;
        if (j > 0) inward ? mesh.AddTriangle(a, c, b, out) : mesh.AddTriangle(a, b, c, out);
        if (j < rows - 1) inward ? mesh.AddTriangle(a, d, c, out) : mesh.AddTriangle(a, c, d, out);
      }
    mesh.CookMesh();
    welded_facts facts = Welded(mesh);
    EXPECT_EQ(facts.unpaired_edges, 0);
    EXPECT_EQ(mesh.pointCount, 2 + (rows - 1) * columns) << "seam and pole corners weld";
    EXPECT_GT(facts.volume, 0);
    EXPECT_LT(facts.volume, 4.0 / 3.0 * kPi);
    if (rows == 24) {
      EXPECT_NEAR(facts.volume, 4.0 / 3.0 * kPi, 0.02 * 4.0 / 3.0 * kPi);
    }
  }
}

}  // namespace
