// The primitive surfaces: cases, caching, element counts by the rules, and geometric consistency.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/grid_prims.h"
#include "modeller/mesh_prims.h"
#include "b_rep_census.h"
#include "modeller_fixture.h"
#include "shapes.h"
#include "topology_shapes.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;
using modeller_test::Outward;
using modeller_test::Residual;
using modeller_test::shape_kind;
using modeller_test::Start_vertex;

using Primitives = ModellerTest;

// One builder call and what its surface must be.
struct primitive_case {
  const char* name;
  // Called anew for each facet count and up to twice in one pass, so a builder must read the
  // current facet count rather than keep a surface from an earlier call.
  std::function<surface_type*()> build;
  // self_similar marks a surface that two equal calls share; topo_similar marks one made anew each
  // time, which the caller must free.
  surface_kind_type kind;
  surface_closure_type closure;
  // Compared by address, both with surface->topology and with the getters in kGridTopologies, so a
  // getter has to return the same object on every call at one facet count.
  topology_type* (*topology)();
  shape_kind shape;
  float parameter;  // the shape parameter for the residual
  int facing;       // +1: vertex normals point outward (shapes.h), -1: inward
  int euler;        // Euler characteristic of the surface
};

std::vector<primitive_case> Primitive_cases() {
  using enum shape_kind;
  // Ranges written exactly 0 to 360 get the whole topologies. The cylinder sector and the southern
  // sector run -180 to 180, also a full turn, yet expect sweep topologies: their two end columns
  // stay apart, which gives Euler characteristic 1 instead of the whole cylinder's 0. Facing is -1
  // for the sphere ranges here that begin at a negative latitude, except the whole sphere, and for
  // cylinders and cones.
  return {
      {"whole sphere", [] { return Sphere_b_rep(0, 360, -90, 90); }, self_similar, closed_surface, Sphere_topology, sphere, 0, 1, 2},
      {"southern cap", [] { return Sphere_b_rep(0, 360, -90, 30); }, topo_similar, open_surface, Paraboloid_topology, sphere, 0, -1, 1},
      {"northern cap", [] { return Sphere_b_rep(0, 360, 0, 90); }, topo_similar, open_surface, Paraboloid_topology, sphere, 0, 1, 1},
      {"sphere band", [] { return Sphere_b_rep(0, 360, -45, 45); }, topo_similar, open_surface, Hyperboloid1_topology, sphere, 0, -1, 0},
      {"sphere lune", [] { return Sphere_b_rep(0, 180, -90, 90); }, topo_similar, open_surface, Sphere_sweep_topology, sphere, 0, -1, 1},
      {"southern sector", [] { return Sphere_b_rep(-180, 180, -90, -10); }, topo_similar, open_surface, Paraboloid_sweep_topology, sphere, 0, -1, 1},
      {"northern sector", [] { return Sphere_b_rep(30, 120, 20, 90); }, topo_similar, open_surface, Paraboloid_sweep_topology, sphere, 0, 1, 1},
      {"sphere patch", [] { return Sphere_b_rep(10, 100, -30, 60); }, topo_similar, open_surface, Hyperboloid1_sweep_topology, sphere, 0, -1, 1},
      {"cylinder", [] { return Cylinder_b_rep(0, 360); }, self_similar, open_surface, Cylinder_topology, cylinder, 0, -1, 0},
      {"cylinder sector", [] { return Cylinder_b_rep(-180, 180); }, topo_similar, open_surface, Cylinder_sweep_topology, cylinder, 0, -1, 1},
      {"cone", [] { return Cone_b_rep(0.5f, 0, 360); }, topo_similar, open_surface, Cylinder_topology, cone, 0.5f, -1, 0},
      {"cone sector", [] { return Cone_b_rep(0.25f, 45, 315); }, topo_similar, open_surface, Cylinder_sweep_topology, cone, 0.25f, -1, 1},
      {"paraboloid", [] { return Paraboloid_b_rep(0, 360); }, self_similar, open_surface, Paraboloid_topology, paraboloid, 0, 1, 1},
      {"paraboloid sector", [] { return Paraboloid_b_rep(0, 90); }, topo_similar, open_surface, Paraboloid_sweep_topology, paraboloid, 0, 1, 1},
      {"hyperboloid1", [] { return Hyperboloid1_b_rep(0.5f, 0, 360); }, topo_similar, open_surface, Hyperboloid1_topology, hyperboloid1, 0.5f, 1, 0},
      {"hyperboloid1 sector", [] { return Hyperboloid1_b_rep(0.3f, 0, 200); }, topo_similar, open_surface, Hyperboloid1_sweep_topology, hyperboloid1, 0.3f, 1, 1},
      {"hyperboloid2", [] { return Hyperboloid2_b_rep(0.5f, 0, 360); }, topo_similar, open_surface, Paraboloid_topology, hyperboloid2, 0.5f, 1, 1},
      {"hyperboloid2 sector", [] { return Hyperboloid2_b_rep(1.0f, 90, 180); }, topo_similar, open_surface, Paraboloid_sweep_topology, hyperboloid2, 1.0f, 1, 1},
      {"plane", [] { return Plane_b_rep(); }, self_similar, open_surface, Plane_topology, plane, 0, 1, 1},
      {"disk", [] { return Disk_b_rep(0, 360); }, self_similar, open_surface, Disk_topology, disk, 0, 1, 1},
      {"disk sector", [] { return Disk_b_rep(0, 90); }, topo_similar, open_surface, Disk_sweep_topology, disk, 0, 1, 1},
      {"ring", [] { return Ring_b_rep(0.5f, 0, 360); }, topo_similar, open_surface, Ring_topology, ring, 0.5f, 1, 0},
      {"ring sector", [] { return Ring_b_rep(0.25f, 270, 90); }, topo_similar, open_surface, Ring_sweep_topology, ring, 0.25f, 1, 1},
      {"torus", [] { return Torus_b_rep(0.25f, 0, 360, 0, 360); }, topo_similar, closed_surface, Torus_topology, torus, 0.25f, 1, 0},
      {"torus u sweep", [] { return Torus_b_rep(0.25f, 0, 180, 0, 360); }, topo_similar, open_surface, Torus_u_sweep_topology, torus, 0.25f, 1, 0},
      {"torus v sweep", [] { return Torus_b_rep(0.4f, 0, 360, -90, 90); }, topo_similar, open_surface, Torus_v_sweep_topology, torus, 0.4f, 1, 0},
      {"torus uv sweep", [] { return Torus_b_rep(0.5f, 30, 300, 0, 180); }, topo_similar, open_surface, Torus_uv_sweep_topology, torus, 0.5f, 1, 1},
      {"triangle", [] { return Triangle_b_rep(); }, self_similar, open_surface, Triangle_topology, plane, 0, 1, 1},
      {"parallelogram", [] { return Parallelogram_b_rep(); }, self_similar, open_surface, Parallelogram_topology, plane, 0, 1, 1},
      {"shaded triangle", [] { return Shaded_triangle_b_rep(z_vector, vector_type{0, 0.6f, 0.8f}, vector_type{0.6f, 0, 0.8f}); }, topo_similar, open_surface, Triangle_topology, plane, 0, 1, 1},
      {"block", [] { return Block_b_rep(); }, self_similar, closed_surface, Block_topology, block, 0, 1, 2},
  };
}

// Releases a surface that the caller owns; cached ones stay with their cache.
void Release(surface_type* surface) { Free_surface(&surface); }

// Builds each case at facet counts 1 to 4 and compares its geometry lists with a count taken from
// the topology itself. Geometry is matched to topology element by element, so one record too many
// or too few would leave the two out of step.
TEST_F(Primitives, EachCaseUsesItsTopologyAndEmitsOneRecordPerElement) {
  for (int facets = 1; facets <= 4; ++facets) {
    // The shared unit surfaces belong to one facet count, so the caches are emptied before the
    // count changes and the cases are built again.
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const primitive_case& c : Primitive_cases()) {
      SCOPED_TRACE(std::string(c.name) + " at facets " + std::to_string(facets));
      surface_type* surface = c.build();
      EXPECT_EQ(surface->kind, c.kind);
      EXPECT_EQ(surface->closure, c.closure);
      EXPECT_EQ(surface->shading, smooth_shading);
      // Identity, not equal shape: surfaces of one case share a single topology object.
      EXPECT_EQ(surface->topology, c.topology());
      b_rep_census census = Take_census(surface->topology);
      EXPECT_EQ(surface->geometry->point_count, census.points);
      EXPECT_EQ(surface->geometry->vertex_count, census.vertices);
      EXPECT_EQ(surface->geometry->face_count, census.faces);
      // The Euler characteristic does not depend on the facet count, so one number per case serves
      // all four passes.
      EXPECT_EQ(census.euler, c.euler);
      EXPECT_TRUE(surface->geometry->face_normals_valid && surface->geometry->vertex_normals_valid &&
                  surface->geometry->tangents_valid);
      // The second surface is built while the first is still alive. Had the first been freed, a
      // new surface could land at its old address and look shared.
      surface_type* again = c.build();
      EXPECT_EQ(again == surface, c.kind == self_similar) << "only unit surfaces are shared";
      // For a self_similar case both names hold the same pointer, so these two calls rely on
      // Free_surface leaving cached surfaces alone.
      Release(again);
      Release(surface);
    }
  }
}

TEST_F(Primitives, GridCasesCountAsTheirTopologyRulesSay) {
  // Independent of the builders: the rules of each topology give the geometry counts.
  for (int facets = 1; facets <= 4; ++facets) {
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const primitive_case& c : Primitive_cases()) {
      // The case is matched to its counting rule by the address of its topology getter.
      const modeller_test::topology_shape* shape = nullptr;
      for (const auto& s : modeller_test::kGridTopologies)
        if (s.get == c.topology) shape = &s;
      // Shapes whose topology is not in the grid table have no facet rule to count by, so they are
      // skipped here.
      if (!shape) continue;
      SCOPED_TRACE(std::string(c.name) + " at facets " + std::to_string(facets));
      surface_type* surface = c.build();
      b_rep_census expected = modeller_test::Expected_census(*shape, facets);
      EXPECT_EQ(surface->geometry->point_count, expected.points);
      EXPECT_EQ(surface->geometry->vertex_count, expected.vertices);
      EXPECT_EQ(surface->geometry->face_count, expected.faces);
      Release(surface);
    }
  }
}

// The Newell normal of a face's outer cycle, from the positions of its directed edges' start vertices.
vector_type Winding_normal(const face_type* face) {
  // Summing the cross products of successive corners gives a vector along the face normal by the
  // right-hand rule, twice the area long. For a square with corners at x and y of ±1, taken
  // counter-clockwise in the plane z = 0, each of the four products is 2 along z; the sum 8 is
  // twice the area 4.
  vector_type sum = zero_vector;
  const directed_edge_type* first = face->first_cycle->first_directed_edge;
  for (const directed_edge_type* d = first; d; d = d->next) {
    vector_type a = Start_vertex(d)->point->point_geometry->position;
    // The edge list ends in null instead of looping, so the last corner is paired with the first
    // by hand. Without that closing term the sum would depend on where the origin lies.
    vector_type b = Start_vertex(d->next ? d->next : first)->point->point_geometry->position;
    sum += Cross_product(a, b);
  }
  return sum;
}

// Checks a bound surface: points on the shape, vertex normals facing as the case says, face normals
// of unit length that agree with their cycle's winding and with their vertices' normals.
void Check_surface_geometry(const primitive_case& c, surface_type* surface, int facets) {
  SCOPED_TRACE(std::string(c.name) + " at facets " + std::to_string(facets));
  // Different surfaces share one topology, whose points, vertices and faces reach their geometry
  // through pointers. This surface must be bound before the walks below, or they would read
  // another surface's records or none.
  Bind_all(surface);
  for (const point_type* point = surface->topology->first_point; point; point = point->next)
    EXPECT_LT(Residual(c.shape, c.parameter, point->point_geometry->position), 2e-5f) << "point " << point->id;
  for (const vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next) {
    // The cosine between the normal and the outward direction, times the facing, must be positive.
    // An inward normal on the unit sphere gives a cosine of -1, and a facing of -1 turns it into
    // 1.
    vector_type outward = Outward(c.shape, c.parameter, vertex->point->point_geometry->position);
    vector_type normal = vertex->vertex_geometry->normal;
    // Where either vector has no length there is no direction to compare, and the division below
    // would yield no number.
    if (Vector_length(outward) < 1e-4f || Vector_length(normal) == 0.0f) continue;
    EXPECT_GT(c.facing * Dot_product(normal, outward) / (Vector_length(normal) * Vector_length(outward)), 0.01f)
        << "vertex " << vertex->id;
  }
  for (const face_type* face = surface->topology->first_face; face; face = face->next) {
    vector_type face_normal = face->face_geometry->normal;
    vector_type winding = Winding_normal(face);
    if (Vector_length(winding) < 1e-5f) continue;  // a face without area (the sphere at facet count 1)
    EXPECT_NEAR(Vector_length(face_normal), 1.0f, 1e-5f) << "face " << face->id;
    // Only the winding is divided by its length, since the face normal was just checked to be a
    // unit vector. A cosine above 0.99 allows roughly 8 degrees between the two.
    EXPECT_GT(Dot_product(face_normal, winding) / Vector_length(winding), 0.99f) << "winding of face " << face->id;
    for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) {
      vector_type normal = Start_vertex(d)->vertex_geometry->normal;
      if (Vector_length(normal) == 0.0f) continue;
      float agreement = Dot_product(face_normal, normal) / Vector_length(normal);
      // Columns of a whole turn stand 180 / facets degrees apart. At facet count 1 a cylinder's
      // columns lie at 0 and 180 degrees, so its face normals point along y while its vertex
      // normals point along x: the cosine is 0, and the limit only leaves room for rounding. At
      // count 2 the columns are 90 degrees apart and the cosine is already about 0.71.
      EXPECT_GT(agreement, facets == 1 ? -1e-5f : 0.05f) << "face " << face->id << ", vertex " << Start_vertex(d)->id;
    }
  }
}

TEST_F(Primitives, FacesAgreeWithTheirWindingAndVertexNormals) {
  for (int facets = 1; facets <= 4; ++facets) {
    Free_faceted_b_reps();
    Set_facets(facets);
    for (const primitive_case& c : Primitive_cases()) {
      surface_type* surface = c.build();
      Check_surface_geometry(c, surface, facets);
      Release(surface);
    }
  }
}

TEST_F(Primitives, WholeSphereAtFacets4) {
  surface_type* sphere = Sphere_b_rep(0, 360, -90, 90);
  // Two poles and three rows between them of 8 points each: 2 + 3 * 8 = 26.
  EXPECT_EQ(sphere->geometry->point_count, 26);
  // Five rows of 9 vertices. The closing column repeats the first one's points with vertices of
  // its own, and each pole point is shared by 9 vertices.
  EXPECT_EQ(sphere->geometry->vertex_count, 45);
  EXPECT_EQ(sphere->geometry->face_count, 32);
  // Only the faces that touch a pole are triangles, 8 at each end.
  EXPECT_EQ(Take_census(sphere->topology).triangles, 16);
  EXPECT_EQ(Sphere_b_rep(0, 360, -90, 90), sphere);
  // The old sphere pointer must not be used after the cache is emptied. The new count 3 leaves two
  // rows of 6 points between the poles.
  Set_facets(3);
  Free_faceted_b_reps();
  surface_type* rebuilt = Sphere_b_rep(0, 360, -90, 90);
  EXPECT_EQ(rebuilt->geometry->point_count, 2 + 2 * 6) << "built anew at the new facet count";
}

TEST_F(Primitives, HalfSphereAtFacets4FacesInwards) {
  OwnedSurface lune(Sphere_b_rep(0, 180, -90, 90));
  // A sweep is cut into as many columns as a whole turn, 8 at facet count 4, but it does not close
  // on itself, so each row between the poles has 9 points instead of 8.
  EXPECT_EQ(lune->geometry->point_count, 2 + 3 * 9);
  // A pole has one vertex for each of its 8 triangles, unlike the whole sphere's 9: 8 + 27 + 8 =
  // 43.
  EXPECT_EQ(lune->geometry->vertex_count, 8 + 3 * 9 + 8);
  for (vertex_geometry_type* v = lune->geometry->first_vertex; v; v = v->next)
    EXPECT_LT(v->normal.x * v->normal.x + v->normal.y * v->normal.y + v->normal.z * v->normal.z, 1.0001f);
  Bind_all(lune.get());
  // A point of the unit sphere is its own outward normal, so a product of -1 means the normal
  // points straight at the centre.
  for (vertex_type* vertex = lune->topology->first_vertex; vertex; vertex = vertex->next)
    EXPECT_NEAR(Dot_product(vertex->vertex_geometry->normal, vertex->point->point_geometry->position), -1.0f, 1e-5f);
}

// Checks the order of the geometry lists directly, without binding: points and faces both run from
// the pole down to the equator.
TEST_F(Primitives, NorthernCapListsThePoleFirstAndRowsDownwards) {
  OwnedSurface cap(Sphere_b_rep(0, 360, 0, 90));
  EXPECT_NEAR(Vector_length(cap->geometry->first_point->position - z_vector), 0.0f, 1e-6f);
  EXPECT_GT(cap->geometry->first_face->normal.z, 0.8f) << "the first face row touches the pole";
  EXPECT_LT(cap->geometry->last_face->normal.z, 0.5f);
  EXPECT_NEAR(cap->geometry->last_point->position.z, 0.0f, 1e-6f) << "the equator comes last";
}

TEST_F(Primitives, ConesAreNewAndCylindersShared) {
  surface_type* cone = Cone_b_rep(0.5f, 0, 360);
  // Both cones stay alive until the comparison is done, so different addresses really mean two
  // surfaces.
  surface_type* other = Cone_b_rep(0.5f, 0, 360);
  EXPECT_NE(cone, other);
  EXPECT_EQ(Cylinder_b_rep(0, 360), Cylinder_b_rep(0, 360));
  // This range is a full turn too, but it is not written 0 to 360, so it yields a surface of its
  // own that has to be freed.
  OwnedSurface sector(Cylinder_b_rep(-180, 180));
  EXPECT_EQ(sector->topology, Cylinder_sweep_topology()) << "a partial sweep";
  Release(cone);
  Release(other);
  EXPECT_EQ(unit_cone_ptr, nullptr) << "no builder fills the cone's cache";
}

TEST_F(Primitives, PlaneTransposesTheGrid) {
  Set_facets(1);
  // At facet count 1 the plane is a grid of 3 by 3 points, small enough to name single ones.
  Free_faceted_b_reps();
  surface_type* plane = Plane_b_rep();
  EXPECT_EQ(plane->geometry->point_count, 9);
  Bind_all(plane);
  // The second point of the list has moved along y while x stays at -1. Its texture agrees with (x
  // + 1) / 2 and (y + 1) / 2, which give 0 and 0.5.
  const point_type* slot_1_0 = plane->topology->first_point->next;  // created second, row 0
  EXPECT_EQ(slot_1_0->point_geometry->position, (vector_type{-1, 0, 0}));
  const vertex_type* vertex_1_0 = plane->topology->first_vertex->next;
  EXPECT_EQ(vertex_1_0->vertex_geometry->texture, (vector_type{0, 0.5f, 1}));
}

TEST_F(Primitives, DisksAndRingsAtFacets4) {
  surface_type* disk = Disk_b_rep(0, 360);
  // The centre and 8 points on the rim; the vertices form two rows of 9.
  EXPECT_EQ(disk->geometry->point_count, 9);
  EXPECT_EQ(disk->geometry->vertex_count, 18);
  OwnedSurface sector(Disk_b_rep(0, 90));
  // The rim of a sector does not close, so it has 9 points, 10 with the centre. The vertex count
  // equals the whole disk's, where the closing column already had vertices of its own.
  EXPECT_EQ(sector->geometry->point_count, 10);
  EXPECT_EQ(sector->geometry->vertex_count, 18);
  OwnedSurface ring(Ring_b_rep(0.5f, 0, 360));
  OwnedSurface other(Ring_b_rep(0.5f, 0, 360));
  EXPECT_NE(ring.get(), other.get());
  EXPECT_EQ(ring->kind, topo_similar);
  // Two circles of 8 points, each with 9 vertices because of the closing column.
  EXPECT_EQ(ring->geometry->point_count, 16);
  EXPECT_EQ(ring->geometry->vertex_count, 18);
}

TEST_F(Primitives, ToriAtFacets4) {
  OwnedSurface torus(Torus_b_rep(0.25f, 0, 360, 0, 360));
  EXPECT_EQ(torus->closure, closed_surface);
  EXPECT_EQ(torus->topology, Torus_topology());
  // Both directions close: 8 * 8 points, but 9 * 9 vertices, one extra row and column at the
  // seams.
  EXPECT_EQ(torus->geometry->point_count, 64);
  EXPECT_EQ(torus->geometry->vertex_count, 81);
  OwnedSurface half(Torus_b_rep(0.25f, 0, 180, 0, 360));
  EXPECT_EQ(half->topology, Torus_u_sweep_topology());
  // Only the tube closes here, so there are 9 columns of 8 points.
  EXPECT_EQ(half->geometry->point_count, 72);
  // With a tube of radius 0 all points lie on one circle, and a step around the tube has no
  // length. Scaling such a tangent to unit length would divide by zero.
  OwnedSurface flat(Torus_b_rep(0.0f, 0, 360, 0, 360));
  Bind_all(flat.get());
  for (vertex_type* v = flat->topology->first_vertex; v; v = v->next)
    ASSERT_TRUE(std::isfinite(v->vertex_geometry->v_tangent.z)) << "a tube of radius 0";
}

TEST_F(Primitives, FixedUnitSurfacesOutliveTheFacetCount) {
  surface_type* triangle = Triangle_b_rep();
  surface_type* square = Parallelogram_b_rep();
  surface_type* block = Block_b_rep();
  // The count is copied now because the plane itself does not survive Free_faceted_b_reps. The
  // three pointers above are kept on purpose, since those surfaces do not depend on the facet
  // count.
  int plane_points = Plane_b_rep()->geometry->point_count;
  Set_facets(2);
  Free_faceted_b_reps();
  EXPECT_EQ(unit_plane_ptr, nullptr);
  EXPECT_EQ(unit_disk_ptr, nullptr);
  EXPECT_EQ(Triangle_b_rep(), triangle);
  EXPECT_EQ(Parallelogram_b_rep(), square);
  EXPECT_EQ(Block_b_rep(), block);
  EXPECT_EQ(plane_points, 81);
  // The plane has 2 * facets + 1 points a side: 9 * 9 = 81 at count 4 and 5 * 5 = 25 at count 2.
  EXPECT_EQ(Plane_b_rep()->geometry->point_count, 25) << "the plane is built anew";
  EXPECT_EQ(Disk_b_rep(0, 360)->geometry->point_count, 5);
}

TEST_F(Primitives, ShadedTriangleKeepsItsNormals) {
  // The corner normals are deliberately not unit vectors, two of them zero, to show that they are
  // stored as given and that the face normal does not come from them.
  OwnedSurface shaded(Shaded_triangle_b_rep(zero_vector, vector_type{0, 0, 2}, zero_vector));
  EXPECT_TRUE(shaded->geometry->vertex_normals_valid);
  EXPECT_EQ(shaded->geometry->first_vertex->normal, zero_vector);
  EXPECT_EQ(shaded->geometry->first_vertex->next->normal, (vector_type{0, 0, 2})) << "not normalised";
  EXPECT_EQ(shaded->geometry->first_face->normal, z_vector);
  EXPECT_EQ(shaded->topology, Triangle_topology());
  EXPECT_EQ(shaded->geometry->last_point->position, (vector_type{-1, 1, 0}));
}

TEST_F(Primitives, BlockFacesCarryTheirTable) {
  surface_type* block = Block_b_rep();
  Bind_all(block);
  // In the order of the topology's faces, so f indexes both. A change of face order in the block
  // needs the same change here.
  const vector_type normals[6] = {neg_x_vector, x_vector, neg_y_vector, y_vector, neg_z_vector, z_vector};
  int f = 0;
  for (const face_type* face = block->topology->first_face; face; face = face->next, ++f) {
    EXPECT_EQ(face->face_geometry->normal, normals[f]);
    int k = 0;
    for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next, ++k) {
      const vertex_type* vertex = Start_vertex(d);
      EXPECT_EQ(vertex->vertex_geometry->normal, normals[f]);
      vector_type p = vertex->point->point_geometry->position;
      // The block reaches from -1 to 1 on each axis, so a corner lies on its face's plane when
      // this product is 1: on face 0, x = -1 times the normal's -1. Exact comparison works because
      // the coordinates are whole numbers.
      EXPECT_EQ(Dot_product(p, normals[f]), 1.0f) << "corner " << k << " of face " << f;
      EXPECT_EQ(Dot_product(vertex->vertex_geometry->u_tangent, normals[f]), 0.0f);
    }
    EXPECT_EQ(k, 4);
  }
  const vertex_geometry_type* first = block->geometry->first_vertex;
  EXPECT_EQ(first->texture, (vector_type{1, 0, 1}));
  EXPECT_EQ(first->u_tangent, neg_y_vector);
}

}  // namespace
