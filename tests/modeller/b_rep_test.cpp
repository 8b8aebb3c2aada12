// Surfaces: creation, the three sharing kinds, reference counting, forcing, binding, printers and mending.
#include <gtest/gtest.h>

#include "foundation/memory.h"
#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/grid_prims.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_settings.h"
#include "b_rep_census.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::Error_text;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;
using modeller_test::Printed;

using Surfaces = ModellerTest;

// A dissimilar surface of separate triangles, each with its own three points, given corner by corner.
surface_type* Triangles_surface(const vector_type* corners, int triangles) {
  // The Make_ calls that follow name no surface, so the order of calls ties each record to its
  // owner: they build into the surface made here, and geometry is given after its topology.
  surface_type* surface = Make_surface(dissimilar, open_surface, flat_shading);
  for (int t = 0; t < triangles; ++t) {
    vertex_type* vertices[3];
    for (int k = 0; k < 3; ++k) {
      // A new point for each corner keeps neighbouring triangles apart even where their corners
      // coincide; two triangles give six points until they are mended.
      vertices[k] = Make_vertex_topology(Make_point_topology());
      // The array must hold three corners per triangle: triangle 1, corner 2 reads corners[5].
      Make_point_geometry(corners[3 * t + k]);
      Make_vertex_geometry(z_vector, zero_vector, x_vector, y_vector);
    }
    edge_type* edges[3];
    // The modulo closes the loop: the edges run 0-1, 1-2 and 2-0.
    for (int k = 0; k < 3; ++k) edges[k] = Make_edge_topology(vertices[k], vertices[(k + 1) % 3], soft_edge, nullptr);
    Make_face_topology();
    // All three edges are used forwards, so the face's cycle follows the corners in the order
    // given.
    for (edge_type* edge : edges) Make_directed_edge(edge, true);
    Make_face_geometry(z_vector);
  }
  return surface;
}

// Walks the edge's list of face references to its null end; an edge without faces gives 0.
int Face_refs(const edge_type* edge) {
  int count = 0;
  for (const face_ref_type* ref = edge->first_face_ref; ref; ref = ref->next) ++count;
  return count;
}

TEST_F(Surfaces, NewSurfaceStartsWithOneReferenceAndEmptyCaches) {
  OwnedSurface surface(New_surface(topo_similar, closed_surface, flat_shading));
  EXPECT_EQ(surface->kind, topo_similar);
  EXPECT_EQ(surface->closure, closed_surface);
  EXPECT_EQ(surface->shading, flat_shading);
  EXPECT_EQ(surface->ref_count, 1);
  EXPECT_EQ(surface->topology, nullptr);
  // A count of -1 cannot be a real number of vertices, so an unfilled cache differs from one that
  // holds none.
  EXPECT_EQ(surface->vertex_arrays.count, -1);
  EXPECT_FALSE(surface->vertex_arrays.filled);
  EXPECT_EQ(surface->index_arrays.triangles, nullptr);
  EXPECT_EQ(surface->index_arrays.triangle_count, 0);
  // Unlike the vertex and index caches, the edge arrays exist from the start, with room for
  // INIT_SIZE edges.
  ASSERT_NE(surface->edge_arrays.edges, nullptr);
  ASSERT_NE(surface->edge_arrays.sil_color, nullptr);
  EXPECT_EQ(surface->edge_arrays.edge_capacity, INIT_SIZE);
  EXPECT_EQ(*surface->edge_arrays.edge_color, (color_type{0, 0, 0}));
}

// A released record goes to the head of the free list and the next New_surface takes it from
// there, so the same address must come back with fresh fields.
TEST_F(Surfaces, RecordsAreRecycled) {
  surface_type* surface = New_surface(topo_similar, open_surface, smooth_shading);
  // Gives the record a geometry to lose; the check for null after reuse shows that no old pointer
  // survives recycling.
  surface->geometry = New_geometry();
  // Free_surface nulls the pointer it is given, so the address is kept here for the comparisons.
  surface_type* record = surface;
  Free_surface(&surface);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(surface_free_list, record);
  OwnedSurface again(New_surface(dissimilar, open_surface, flat_shading));
  EXPECT_EQ(again.get(), record);
  EXPECT_EQ(again->kind, dissimilar);
  EXPECT_EQ(again->ref_count, 1);
  EXPECT_EQ(again->geometry, nullptr);
  EXPECT_NE(again->edge_arrays.edges, nullptr) << "the edge arrays are allocated again";
}

TEST_F(Surfaces, AFailedRecordAllocationIsOutOfMemory) {
  EXPECT_NE(Error_text([] {
              Set_allocation_failures(0, 1);
              New_surface(dissimilar, open_surface, flat_shading);
            }).find("Out of Memory"),
            std::string::npos);
  // Sets both values back to zero, so that the failure armed inside the lambda does not reach
  // later allocations.
  Set_allocation_failures(0, 0);
}

// Copying takes a reference and returns the same record. For a self-similar unit surface the count
// takes no part: it is 1 after the copy and still 1 after the release.
TEST_F(Surfaces, CopyingNullOrSelfSimilarChangesNothing) {
  EXPECT_EQ(Copy_surface(nullptr), nullptr);
  surface_type* sphere = Sphere_b_rep(0, 360, -90, 90);
  EXPECT_EQ(Copy_surface(sphere), sphere);
  EXPECT_EQ(sphere->ref_count, 1);
  // Free_surface may null its argument, so it gets a second pointer and sphere stays usable for
  // the checks.
  surface_type* held = sphere;
  Free_surface(&held);
  EXPECT_EQ(held, sphere) << "releasing a shared unit surface leaves the pointer";
  EXPECT_EQ(sphere->ref_count, 1);
  EXPECT_EQ(unit_sphere_ptr, sphere);
}

// Follows three references down to none. Each copy of a dissimilar surface also counts on its
// topology, so the two counts move together: 3 and 3, then 1 and 1 before the last release.
TEST_F(Surfaces, ADissimilarSurfaceGoesWithItsLastReference) {
  const vector_type corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  surface_type* surface = Triangles_surface(corners, 1);
  topology_type* topology = surface->topology;
  geometry_type* geometry = surface->geometry;
  Add_mesh_topology_link(nullptr, topology);
  // The returned pointer can be dropped because it is the same record; two copies take the count
  // from 1 to 3.
  Copy_surface(surface);
  Copy_surface(surface);
  EXPECT_EQ(surface->ref_count, 3);
  EXPECT_EQ(topology->ref_count, 3);

  // Index arrays for one triangle, three indices, are put in by hand so that the first release has
  // something to discard. The surface owns them from here on.
  surface->index_arrays.triangles = new uint32_t[3];
  surface->index_arrays.triangle_count = 1;
  surface->index_arrays.filled = true;
  surface_type* held = surface;
  // The count falls from 3 to 2: the caches go, but the record and the pointer to it stay.
  Free_surface(&held);
  EXPECT_EQ(held, surface);
  EXPECT_EQ(surface->index_arrays.triangles, nullptr) << "the index arrays go on every release";
  EXPECT_FALSE(surface->index_arrays.filled);
  Free_surface(&held);
  EXPECT_EQ(held, surface);
  EXPECT_EQ(topology->ref_count, 1);
  EXPECT_NE(mesh_topology_list, nullptr) << "the registry link stays while others hold the topology";
  // The last reference takes the registry link with it and puts the surface and geometry records
  // at the head of their free lists. The saved addresses serve for comparison and are not
  // followed.
  Free_surface(&held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(mesh_topology_list, nullptr);
  EXPECT_EQ(surface_free_list, surface);
  EXPECT_EQ(geometry_free_list, geometry);
}

// A topo-similar surface borrows its topology from a cache. Copying therefore raises the surface's
// count to 2 while the topology's stays at 1, unlike the dissimilar case above.
TEST_F(Surfaces, TopoSimilarCopiesLeaveTheCachedTopologyAlone) {
  surface_type* cone = Cone_b_rep(0.5f, 0, 360);
  topology_type* topology = cone->topology;
  EXPECT_EQ(topology, cylinder_topology_ptr);
  EXPECT_EQ(Copy_surface(cone), cone);
  EXPECT_EQ(cone->ref_count, 2);
  EXPECT_EQ(topology->ref_count, 1);
  // Two releases match the creation and the copy; the second one nulls cone.
  Free_surface(&cone);
  Free_surface(&cone);
  EXPECT_EQ(cone, nullptr);
  EXPECT_EQ(cylinder_topology_ptr, topology) << "the cache keeps its topology";

  Free_faceted_b_reps();
  EXPECT_EQ(cylinder_topology_ptr, nullptr) << "freed with the facet-dependent caches";
  Set_facets(3);
  OwnedSurface rebuilt(Cone_b_rep(0.5f, 0, 360));
  EXPECT_EQ(rebuilt->topology, cylinder_topology_ptr);
  // Two faces per facet: 3 facets give 6 faces, as 2 give 4 in the next test.
  EXPECT_EQ(Take_census(rebuilt->topology).faces, 6);
}

// Here the facet count changes while the old topology is still cached and in use. The next cone
// must get a new topology, and the old one must stay whole for the surface that points to it.
TEST_F(Surfaces, AFacetChangeWithoutFreeingRebuildsTheCachedTopology) {
  Set_facets(2);
  surface_type* before = Cone_b_rep(0.5f, 0, 360);
  topology_type* old_topology = before->topology;
  Set_facets(3);
  OwnedSurface after(Cone_b_rep(0.5f, 0, 360));
  ASSERT_NE(after->topology, old_topology);
  EXPECT_EQ(Take_census(after->topology).faces, 6);
  EXPECT_EQ(Take_census(before->topology).faces, 4) << "the earlier surface keeps its own";
  // Binding writes geometry pointers into the topology's records. The loops below look for a
  // record left null, which would mean that the geometry was built for another facet count.
  Bind_all(after.get());
  for (point_type* point = after->topology->first_point; point; point = point->next)
    EXPECT_NE(point->point_geometry, nullptr);
  for (vertex_type* vertex = after->topology->first_vertex; vertex; vertex = vertex->next)
    EXPECT_NE(vertex->vertex_geometry, nullptr);
  for (face_type* face = after->topology->first_face; face; face = face->next)
    EXPECT_NE(face->face_geometry, nullptr);
  // The surface goes first because it still points to the old topology. Its release leaves a
  // borrowed topology alone, and the cache has moved on to the new one, so the test must free the
  // old one itself.
  Free_surface(&before);
  Free_topology(&old_topology);
}

TEST_F(Surfaces, ForcingFreesTheRecordButNotTheCachedTopology) {
  surface_type* none = nullptr;
  Force_free_surface(&none);
  EXPECT_EQ(none, nullptr);
  surface_type* sphere = Sphere_b_rep(0, 360, -90, 90);
  topology_type* topology = sphere->topology;
  // Passing the global pointer itself lets the forced release null it; Free_surface would have
  // left this shared surface in place.
  Force_free_surface(&unit_sphere_ptr);
  EXPECT_EQ(unit_sphere_ptr, nullptr);
  EXPECT_EQ(surface_free_list, sphere);
  EXPECT_EQ(sphere_topology_ptr, topology);
  EXPECT_EQ(topology->ref_count, 1);
  // The next request makes a new unit sphere, which picks up the topology still in the cache.
  EXPECT_NE(Sphere_b_rep(0, 360, -90, 90)->topology, nullptr);
  EXPECT_EQ(unit_sphere_ptr->topology, topology);
}

// A restart of the units (a later run in the same process) lets the cached topologies go; the unit surfaces
// that borrowed them go too, and the next request builds them afresh on fresh topologies.
TEST_F(Surfaces, ARestartReleasesTheUnitSurfacesWithTheirTopologies) {
  // Holds the addresses of the globals, not their values, so the same list shows their state
  // before and after the restart.
  surface_type** const units[] = {&unit_block_ptr, &unit_triangle_ptr, &unit_parallelogram_ptr, &unit_plane_ptr,
                                  &unit_disk_ptr, &unit_sphere_ptr};
  // The requests are made for their side effect of filling the unit pointers; the disk and sphere
  // are asked for with full sweeps.
  Block_b_rep();
  Triangle_b_rep();
  Parallelogram_b_rep();
  Plane_b_rep();
  Disk_b_rep(0, 360);
  Sphere_b_rep(0, 360, -90, 90);
  // Stops the test if a unit was not built, since finding it null after the restart would then
  // prove nothing.
  for (surface_type** unit : units) ASSERT_NE(*unit, nullptr);
  Init_mesh_prims();
  Init_b_rep_prims();
  for (surface_type** unit : units) EXPECT_EQ(*unit, nullptr);
  surface_type* block = Block_b_rep();
  EXPECT_EQ(block->topology, block_topology_ptr);
  Bind_all(block);
  EXPECT_EQ(Take_census(block->topology).faces, 6);
}

// Both cones use one topology, whose records have room for one geometry pointer each. What they
// show belongs to the surface bound last, so a surface must be bound before its data is read
// through the topology.
TEST_F(Surfaces, SurfacesSharingATopologySeeTheirOwnDataOnceBound) {
  OwnedSurface wide(Cone_b_rep(1.0f, 0, 360));
  OwnedSurface pointed(Cone_b_rep(0.0f, 0, 360));
  ASSERT_EQ(wide->topology, pointed->topology);
  point_type* top_point = wide->topology->last_point;  // row 1 (z = 1), last node
  Bind_point_geometry(wide.get(), wide->geometry);
  // The distance from (0, 0, 1) is the radius at the top: 1 for the cone made with 1.0, and 0 for
  // the one made with 0.0.
  EXPECT_NEAR(Vector_length(top_point->point_geometry->position - vector_type{0, 0, 1}), 1.0f, 1e-6f);
  Bind_point_geometry(pointed.get(), pointed->geometry);
  EXPECT_NEAR(Vector_length(top_point->point_geometry->position - vector_type{0, 0, 1}), 0.0f, 1e-6f);
  // Points, vertices and faces are bound separately, so the topology can hold the wide cone's
  // vertices beside the pointed cone's points.
  Bind_vertex_geometry(wide.get(), wide->geometry);
  EXPECT_EQ(wide->topology->first_vertex->vertex_geometry, wide->geometry->first_vertex);
  Bind_face_geometry(pointed.get(), pointed->geometry);
  EXPECT_EQ(pointed->topology->last_face->face_geometry, pointed->geometry->last_face);
}

TEST_F(Surfaces, PrintedWords) {
  EXPECT_EQ(Printed([] { Write_surface_kind(self_similar); }), "self_similar");
  EXPECT_EQ(Printed([] { Write_surface_kind(topo_similar); }), "topo_similar");
  EXPECT_EQ(Printed([] { Write_surface_kind(dissimilar); }), "dissimilar");
  EXPECT_EQ(Printed([] { Write_surface_closure(open_surface); }), "open surface");
  EXPECT_EQ(Printed([] { Write_surface_closure(closed_surface); }), "closed surface");
  EXPECT_EQ(Printed([] { Write_surface_shading(flat_shading); }), "flat shading");
  EXPECT_EQ(Printed([] { Write_surface_shading(smooth_shading); }), "smooth_shading");
  // The unary plus turns each lambda into a plain function pointer, giving the list a single
  // element type. The values lie just outside their enumerations.
  for (auto write : {+[] { Write_surface_kind(surface_kind_type(3)); },
                     +[] { Write_surface_closure(surface_closure_type(-1)); },
                     +[] { Write_surface_shading(surface_shading_type(2)); }})
    EXPECT_NE(Error_text(write).find("bad case"), std::string::npos);
}

TEST_F(Surfaces, InspectPrintsTopologyThenGeometry) {
  EXPECT_EQ(Printed([] { Inspect_surface(nullptr); }), "nil surface\n");
  std::string text = Printed([] { Inspect_surface(Triangle_b_rep()); });
  // Each of the 3 edges is referenced from both ends, hence 6 edge refs, and borders the one face,
  // hence 3 face refs.
  EXPECT_EQ(text,
            "number of points = 3\nnumber of vertices = 3\nnumber of edges = 3\nnumber of faces = 1\n"
            "number of edge refs = 6\nnumber of face refs = 3\nnumber of cycles = 1\n"
            "number of directed edges = 3\nnumber of point geometries =            3\n"
            "number of vertex geometries =            3\nnumber of edge geometries =            0\n"
            "number of face geometries =            1\n");
}

TEST_F(Surfaces, MendingWeldsCoincidentPointsAndDuplicatesRepeatedEdges) {
  // Two triangles that share the edge (1, 0)-(0, 1), the second's copy of it 5e-6 away.
  const vector_type corners[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.000005f, 0, 0}, {1, 1, 0}, {0, 1.000005f, 0}};
  OwnedSurface surface(Triangles_surface(corners, 2));
  topology_type* topology = surface->topology;
  // Points minus edges plus faces is 3 - 3 + 1 = 1 for each triangle, so 2 together.
  EXPECT_EQ(Take_census(topology).euler, 2) << "two separate triangles";
  Mend_surface(surface.get());
  b_rep_census census = Take_census(topology);
  EXPECT_EQ(census.points, 4);
  EXPECT_EQ(topology->point_count, 4);
  EXPECT_EQ(surface->geometry->point_count, 4);
  // Mending merges points but keeps the vertices, so each triangle still has its own three.
  EXPECT_EQ(census.vertices, 6);
  EXPECT_EQ(census.duplicate_edges, 1);
  // With the duplicate left out, 4 points - 5 edges + 2 faces = 1.
  EXPECT_EQ(census.euler, 1) << "one quadrilateral made of two triangles";
  int id = 0;
  // The remaining points are renumbered 0 to 3 in list order, without gaps.
  for (point_type* point = topology->first_point; point; point = point->next) EXPECT_EQ(point->id, id++);
  Bind_point_geometry(surface.get(), surface->geometry);
  // Corners 3 and 5 merged into the first triangle's points, so corner 4 is the one point the
  // second triangle adds.
  EXPECT_EQ(topology->last_point->point_geometry->position, (vector_type{1, 1, 0}));
  for (edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    if (edge->kind != duplicate_edge) continue;
    ASSERT_NE(edge->twin, nullptr);
    // The edges were built soft; the twin that now joins the two faces ends up hard.
    EXPECT_EQ(edge->twin->kind, hard_edge);
    EXPECT_EQ(Face_refs(edge->twin), 2) << "the duplicate's face moved to its twin";
    EXPECT_EQ(Face_refs(edge), 0);
  }

  // The tolerance is a global read while mending, so it must be set before the call.
  mendingTolerance = 1e-6f;
  OwnedSurface apart(Triangles_surface(corners, 2));
  Mend_surface(apart.get());
  EXPECT_EQ(Take_census(apart->topology).points, 6) << "5e-6 apart is not within 1e-6";
}

TEST_F(Surfaces, MendingLeavesSharedTopologiesAlone) {
  OwnedSurface cone(Cone_b_rep(0.0f, 0, 360));
  int points = Take_census(cone->topology).points;
  // With a top radius of 0 the top row's points all lie at the apex, well within the tolerance.
  // Welding them would damage the cached topology for other cones, whose top points are distinct.
  Mend_surface(cone.get());
  EXPECT_EQ(Take_census(cone->topology).points, points) << "the apex points are coincident but shared";
}

}  // namespace
