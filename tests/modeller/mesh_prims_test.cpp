// The cached primitive topologies: element counts by the rules, edge kinds, sharing, caching and release.
#include <gtest/gtest.h>

#include "modeller/grid_prims.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"
#include "b_rep_census.h"
#include "modeller_fixture.h"
#include "topology_shapes.h"

namespace {

using modeller_test::Expected_census;
using modeller_test::kGridTopologies;
using modeller_test::ModellerTest;
using modeller_test::Rows;
using modeller_test::Start_vertex;
using modeller_test::topology_shape;

using Topologies = ModellerTest;

// Rebuilds every facet-dependent topology at a facet count.
void Use_facets(int facets) {
  // A getter hands back its cached topology as long as there is one, so those built at the old
  // count are dropped before the next request. The triangle, the parallelogram and the block do
  // not depend on facets and stay cached.
  Free_faceted_topologies();
  Set_facets(facets);
}

TEST_F(Topologies, CountsFollowTheRulesAtFacetCounts1To4) {
  for (int facets = 1; facets <= 4; ++facets) {
    Use_facets(facets);
    for (const topology_shape& shape : kGridTopologies) {
      topology_type* topology = shape.get();
      // The census is compared with the counts the rules predict, and then the topology's own
      // stored counters are compared with the census, so a counter that drifts from the lists
      // shows up.
      b_rep_census census = Take_census(topology);
      EXPECT_EQ(census, Expected_census(shape, facets)) << shape.name << " at facets " << facets;
      EXPECT_EQ(topology->point_count, census.points) << shape.name;
      EXPECT_EQ(topology->vertex_count, census.vertices) << shape.name;
      EXPECT_EQ(topology->edge_count, census.edges) << shape.name;
      EXPECT_EQ(topology->face_count, census.faces) << shape.name;
      EXPECT_EQ(topology->cycle_count, census.cycles) << shape.name;
      // Each edge is referenced from both of its ends, and each directed edge accounts for two
      // face references. Duplicates count here as well, since census.edges includes them.
      EXPECT_EQ(topology->edge_ref_count, 2 * census.edges) << shape.name;
      EXPECT_EQ(topology->face_ref_count, 2 * topology->directed_edge_count) << shape.name;
      EXPECT_TRUE(topology->every_vertex_on_edge) << shape.name;
    }
  }
}

TEST_F(Topologies, SphereAtFacets4) {
  topology_type* sphere = Sphere_topology();
  // Four facets give 8 columns and 4 rows: two poles and three rings of 8 points. Vertices are not
  // shared at the seam or the poles, so there is one for each of the 9 by 5 slots.
  EXPECT_EQ(sphere->point_count, 2 + 3 * 8);
  EXPECT_EQ(sphere->vertex_count, 9 * 5);
  EXPECT_EQ(sphere->face_count, 32);
  int triangles = 0;
  for (face_type* face = sphere->first_face; face; face = face->next) {
    int sides = 0;
    for (directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) ++sides;
    // Faces are numbered row by row, 8 to a row, so ids 0 to 7 and 24 to 31 touch a pole. One side
    // shrinks to nothing there, which leaves 8 triangles at each end.
    bool at_pole = face->id < 8 || face->id >= 24;
    EXPECT_EQ(sides, at_pole ? 3 : 4) << "face " << face->id;
    triangles += sides == 3;
  }
  EXPECT_EQ(triangles, 16);
}

TEST_F(Topologies, DiskAtFacets4) {
  topology_type* disk = Disk_topology();
  // One centre and 8 rim points make 9. The 18 vertices are 9 columns by 2 rows, because the
  // closing column and the centre slots keep vertices of their own.
  EXPECT_EQ(disk->point_count, 9);
  EXPECT_EQ(disk->vertex_count, 18);
  EXPECT_EQ(Take_census(disk).triangles, 8);
  EXPECT_EQ(disk->first_point->first_edge_ref != nullptr, true);
  const quad_mesh_type* mesh = quad_mesh_ptr;  // still holds the disk's slots
  for (int i = 0; i <= 8; ++i) {
    const edge_type* spoke = mesh->v_edges[i][0];
    ASSERT_NE(spoke, nullptr);
    // Spokes 0, 2, 4 and 6 lie on the quarter turns and are hard, and the odd ones between them
    // are soft. Spoke 8 closes the disk on spoke 0 and is its duplicate.
    edge_kind_type expected = i == 8 ? duplicate_edge : i % 2 == 0 ? hard_edge : soft_edge;
    EXPECT_EQ(spoke->kind, expected) << "spoke " << i;
  }
  EXPECT_EQ(mesh->v_edges[8][0]->twin, mesh->v_edges[0][0]);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(mesh->h_edges[i][0], nullptr) << "the centre row has no edges";
    EXPECT_EQ(mesh->h_edges[i][1]->kind, hard_edge);
    EXPECT_EQ(mesh->points[i][0], mesh->points[0][0]);
    EXPECT_NE(mesh->vertices[i][0], mesh->vertices[i + 1][0]) << "every centre slot has its own vertex";
  }
}

TEST_F(Topologies, TorusAtFacets1HasDuplicateSeams) {
  Use_facets(1);
  topology_type* torus = Torus_topology();
  const quad_mesh_type* mesh = quad_mesh_ptr;
  // The smallest torus has 2 by 2 cells. Its closing row and column still have edges of their own,
  // and each is a duplicate whose twin lies in row or column 0.
  ASSERT_EQ(mesh->h_count, 2);
  ASSERT_EQ(mesh->v_count, 2);
  EXPECT_EQ(torus->face_count, 4);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(mesh->h_edges[i][2]->kind, duplicate_edge);
    EXPECT_EQ(mesh->h_edges[i][2]->twin, mesh->h_edges[i][0]);
  }
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(mesh->v_edges[2][j]->kind, duplicate_edge);
    EXPECT_EQ(mesh->v_edges[2][j]->twin, mesh->v_edges[0][j]);
  }
  // The last slot wraps in both directions and so comes back to the very first point.
  EXPECT_EQ(mesh->points[2][2], mesh->points[0][0]);
}

// The kind of every edge of a freshly built grid topology, read back through the quad mesh.
struct kind_rules {
  const char* name;
  // The getter builds the grid and is also the key by which the test finds the matching entry of
  // kGridTopologies, so each one listed must occur there too.
  topology_type* (*get)();
  int h_rule;  // 0 all hard, 1 rows 0, f/2, f hard, 2 quarter rule by row
  // When false, a v-edge is hard only in the columns that fall on a quarter of the way round.
  bool v_all_hard;
};

// For v = 4, rule 1 makes rows 0, 2 and 4 hard and the others soft. Rule 2 makes a row hard where
// 4j divides evenly by v: rows 0, 2, 4, 6 and 8 for v = 8, but just 0, 3 and 6 for v = 6, where
// the quarters fall between rows.
edge_kind_type Expected_h_kind(int rule, int j, int v) {
  bool hard = rule == 0 || (rule == 1 && (j == 0 || j == v / 2 || j == v)) || (rule == 2 && 4 * j % v == 0);
  return hard ? hard_edge : soft_edge;
}

TEST_F(Topologies, EdgeKindsFollowTheQuarterAndLatitudeRules) {
  const kind_rules rules[] = {
      {"plane", Plane_topology, 0, true},          {"disk sweep", Disk_sweep_topology, 0, false},
      {"ring", Ring_topology, 0, false},           {"cylinder sweep", Cylinder_sweep_topology, 0, false},
      {"sphere", Sphere_topology, 1, false},       {"sphere sweep", Sphere_sweep_topology, 1, false},
      {"paraboloid", Paraboloid_topology, 1, false}, {"hyperboloid1 sweep", Hyperboloid1_sweep_topology, 1, false},
      {"torus", Torus_topology, 2, false},         {"torus uv sweep", Torus_uv_sweep_topology, 2, false},
  };
  for (int facets = 1; facets <= 4; ++facets)
    for (const kind_rules& rule : rules) {
      // This is called for each rule, even though the facet count is the same, because a cached
      // topology would come back without filling the quad mesh again. The slots read below would
      // then belong to another shape.
      Use_facets(facets);
      topology_type* topology = rule.get();
      const quad_mesh_type* mesh = quad_mesh_ptr;
      int h = mesh->h_count, v = mesh->v_count;
      const topology_shape* shape = nullptr;
      for (const topology_shape& s : kGridTopologies)
        if (s.get == rule.get) shape = &s;
      // The shape is dereferenced below, so a getter without a table entry has to stop the test
      // here.
      ASSERT_NE(shape, nullptr);
      ASSERT_EQ(v, Rows(shape->rows, facets));
      for (int j = 0; j <= v; ++j)
        for (int i = 0; i < h; ++i) {
          const edge_type* edge = mesh->h_edges[i][j];
          // A row that shrinks to a single point, such as the centre of the disk, has no h-edges,
          // and its slots are null.
          if (!edge) continue;
          // In a shape closed in v, the last row repeats row 0, so its edges are duplicates
          // whatever the rule says about that row.
          edge_kind_type expected = shape->closed_v && j == v ? duplicate_edge : Expected_h_kind(rule.h_rule, j, v);
          EXPECT_EQ(edge->kind, expected) << rule.name << " h-edge " << i << "," << j << " facets " << facets;
        }
      for (int i = 0; i <= h; ++i)
        for (int j = 0; j < v; ++j) {
          // For h = 8 the columns 0, 2, 4, 6 and 8 are hard. For h = 2 the remainder is 0 in every
          // column, so none is soft.
          bool hard = rule.v_all_hard || 4 * i % h == 0;
          edge_kind_type expected = shape->closed_h && i == h ? duplicate_edge : hard ? hard_edge : soft_edge;
          EXPECT_EQ(mesh->v_edges[i][j]->kind, expected) << rule.name << " v-edge " << i << "," << j;
        }
      EXPECT_EQ(topology->edge_count, Take_census(topology).edges);
    }
}

TEST_F(Topologies, FaceCyclesVisitTheirCellsCorners) {
  topology_type* plane = Plane_topology();  // forward faces
  const quad_mesh_type* mesh = quad_mesh_ptr;
  const face_type* face = plane->first_face->next;  // cell (1, 0)
  // A forward face goes up its left side first and returns down the right: (1, 0), (1, 1), (2, 1),
  // (2, 0).
  const vertex_type* expected[4] = {mesh->vertices[1][0], mesh->vertices[1][1], mesh->vertices[2][1],
                                    mesh->vertices[2][0]};
  int k = 0;
  for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next)
    EXPECT_EQ(Start_vertex(d), expected[k++]);
  EXPECT_EQ(k, 4);

  topology_type* torus = Torus_topology();  // reverse faces
  // The quad mesh describes the grid built last, so the pointer is fetched again once the torus
  // has been built.
  mesh = quad_mesh_ptr;
  face = torus->first_face;
  // A reverse face starts at the upper left corner and goes down first, so it runs round its cell
  // the opposite way to the plane's faces.
  const vertex_type* reverse[4] = {mesh->vertices[0][1], mesh->vertices[0][0], mesh->vertices[1][0],
                                   mesh->vertices[1][1]};
  k = 0;
  for (const directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next)
    EXPECT_EQ(Start_vertex(d), reverse[k++]);
  EXPECT_EQ(k, 4);
}

TEST_F(Topologies, SweepsShareTheirPoleAndApexVertices) {
  topology_type* sweep = Sphere_sweep_topology();
  const quad_mesh_type* mesh = quad_mesh_ptr;
  EXPECT_EQ(mesh->vertices[8][0], mesh->vertices[0][0]);
  EXPECT_EQ(mesh->vertices[8][4], mesh->vertices[0][4]);
  EXPECT_NE(mesh->vertices[7][0], mesh->vertices[0][0]);
  // The 9 by 5 slots would give 45 vertices. At each pole the closing column shares the vertex of
  // column 0, which saves two.
  EXPECT_EQ(sweep->vertex_count, 43);
  // The result is not needed: the call is made for the slots it leaves in the quad mesh.
  Paraboloid_topology();
  mesh = quad_mesh_ptr;
  EXPECT_EQ(mesh->vertices[8][0], mesh->vertices[0][0]);
  EXPECT_EQ(mesh->points[8][1], mesh->points[0][1]) << "closed in h";
}

TEST_F(Topologies, CachedTopologiesAreBuiltOnce) {
  topology_type* first = Sphere_topology();
  int points = first->point_count;
  EXPECT_EQ(Sphere_topology(), first);
  EXPECT_EQ(first->point_count, points);
  // The one reference is the cache's own. Asking again hands out the same pointer without adding
  // to the count, so a caller must not free it.
  EXPECT_EQ(first->ref_count, 1);
  topology_type* triangle = Triangle_topology();
  topology_type* square = Parallelogram_topology();
  topology_type* block = Block_topology();
  // This drops the sphere's last reference, so first must not be used from here on. The fixed
  // shapes are requested again below and must come back at the same addresses.
  Free_faceted_topologies();
  EXPECT_EQ(sphere_topology_ptr, nullptr);
  EXPECT_EQ(Triangle_topology(), triangle);
  EXPECT_EQ(Parallelogram_topology(), square);
  EXPECT_EQ(Block_topology(), block);
  EXPECT_EQ(triangle->point_count, 3);
}

// A copy's reference outlives the cache's: each way the cache lets go drops its own reference once and
// forgets the topology, so the next request builds a fresh one.
TEST_F(Topologies, TheCacheLetsGoOfItsOwnReferenceOnly) {
  const struct {
    const char* name;
    void (*let_go)();
  } kWays[] = {
      {"release", Free_faceted_topologies},
      {"restart", Init_mesh_prims},
  };
  for (const auto& way : kWays) {
    // The sphere now has two references, the cache's and this one.
    topology_type* held = Copy_topology(Sphere_topology());
    way.let_go();
    topology_type* fresh = Sphere_topology();
    // The held topology is still alive, so its address cannot be used again, and a different
    // pointer proves that a new sphere was built.
    EXPECT_NE(fresh, held) << way.name;
    EXPECT_EQ(held->ref_count, 1) << way.name;
    // This releases the fresh sphere. The count of the held one must stay at 1, which shows that
    // the cache no longer refers to it.
    Free_faceted_topologies();
    EXPECT_EQ(held->ref_count, 1) << way.name;
    Free_topology(&held);
  }
}

TEST_F(Topologies, FixedPolygonsAndTheBlock) {
  b_rep_census triangle = Take_census(Triangle_topology());
  EXPECT_EQ(triangle, (b_rep_census{3, 3, 3, 0, 1, 1, 1, 1}));
  b_rep_census square = Take_census(Parallelogram_topology());
  EXPECT_EQ(square, (b_rep_census{4, 4, 4, 0, 1, 0, 1, 1}));
  topology_type* block = Block_topology();
  // Six faces with four vertices and four edges each give 24 of both, and 12 of the edges are
  // duplicates. The closing 2 is 8 points less 12 distinct edges plus 6 faces.
  EXPECT_EQ(Take_census(block), (b_rep_census{8, 24, 24, 12, 6, 0, 6, 2}));
  int hard = 0;
  for (const edge_type* edge = block->first_edge; edge; edge = edge->next) {
    // The first 12 ids are the hard edges and the later ones are their duplicates, so a change in
    // the order of building the edges would fail here.
    if (edge->id < 12) {
      EXPECT_EQ(edge->kind, hard_edge);
      ++hard;
      continue;
    }
    ASSERT_EQ(edge->kind, duplicate_edge);
    const edge_type* twin = edge->twin;
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->kind, hard_edge);
    // A duplicate may run between its two points in either direction, so both orders are accepted.
    bool same = (twin->first_point == edge->first_point && twin->second_point == edge->second_point) ||
                (twin->first_point == edge->second_point && twin->second_point == edge->first_point);
    EXPECT_TRUE(same) << "duplicate " << edge->id;
  }
  EXPECT_EQ(hard, 12);
  // Every hard edge bounds two faces: its own and its duplicate's.
  for (const edge_type* edge = block->first_edge; edge; edge = edge->next) {
    int faces = 0;
    for (const face_ref_type* ref = edge->first_face_ref; ref; ref = ref->next) ++faces;
    // A duplicate has no face references of its own, since its face is recorded on the twin.
    // Anything that looks for the faces at an edge has to follow the twin.
    EXPECT_EQ(faces, edge->kind == hard_edge ? 2 : 0) << "edge " << edge->id;
  }
}

TEST_F(Topologies, PointsAndPolylines) {
  topology_type* points = Point_topology(3);
  EXPECT_EQ(Take_census(points), (b_rep_census{3, 3, 0, 0, 0, 0, 0, 3}));
  // These points have no edges at all, yet on_edge is expected to be set for them.
  for (point_type* point = points->first_point; point; point = point->next) EXPECT_TRUE(point->on_edge);
  // Four points in an open line make three edges, running from the first vertex to the last
  // without closing.
  topology_type* line = Line_topology(4);
  EXPECT_EQ(Take_census(line).edges, 3);
  EXPECT_EQ(line->first_edge->first_vertex, line->first_vertex);
  EXPECT_EQ(line->last_edge->second_vertex, line->last_vertex);
  // A line of one point has no edge and gives the same census as a single point would.
  topology_type* single = Line_topology(1);
  EXPECT_EQ(Take_census(single), (b_rep_census{1, 1, 0, 0, 0, 0, 0, 1}));
  // Unlike the cached primitives, these topologies belong to the caller, who has to free each of
  // them.
  Free_topology(&points);
  Free_topology(&line);
  Free_topology(&single);
}

}  // namespace
