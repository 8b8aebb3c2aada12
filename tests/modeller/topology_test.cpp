// Topology records and the current-surface builder: ids, links, counters, flags and the printers.
#include <gtest/gtest.h>

#include "modeller/make_b_rep.h"
#include "modeller/topology.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;
using modeller_test::Printed;

// The Make_ functions take no topology argument, so the records they make go into the topology
// made last. The fixture keeps that topology and an index of its vertices, and each test adds
// edges, faces and directed edges in that order.
class Topology : public ModellerTest {
 protected:
  void TearDown() override {
    // This drops one reference, so a test that takes a further one has to release it itself. A
    // test that has already freed its topology leaves null here, which is accepted.
    Free_topology(&topology_);
    ModellerTest::TearDown();
  }

  // A topology of n points, each with one vertex.
  void Start(int points) {
    // The old pointer is overwritten without being released, so a test that starts a second
    // topology must free the first one before calling this again.
    topology_ = Make_topology();
    for (int k = 0; k < points; ++k) vertices_[k] = Make_vertex_topology(Make_point_topology());
  }

  // One face bounded forward by hard edges between consecutive vertices 0..n-1.
  void Close_polygon(int n) {
    edge_type* edges[8];
    // The index wraps so that the last edge returns to vertex 0: n = 3 gives 0-1, 1-2 and 2-0. The
    // array and vertices_ both hold eight entries, so n may not exceed 8 or the count passed to
    // Start.
    for (int k = 0; k < n; ++k) edges[k] = Make_edge_topology(vertices_[k], vertices_[(k + 1) % n], hard_edge, nullptr);
    // The edges have to exist before the first face does, because every_vertex_on_edge is settled
    // at that moment.
    Make_face_topology();
    for (int k = 0; k < n; ++k) Make_directed_edge(edges[k], true);
  }

  topology_type* topology_ = nullptr;
  // Start fills only the first entries. After Start(4) and then Start(3), entry 3 still points to
  // a vertex of the earlier topology and must not be used.
  vertex_type* vertices_[8] = {};
};

TEST_F(Topology, IdsRunFromZeroInCreationOrder) {
  Start(4);
  Close_polygon(4);
  int expected = 0;
  // The increment inside the comparison checks the id and counts the records in one walk, so
  // expected ends as the length of the list.
  for (point_type* point = topology_->first_point; point; point = point->next) EXPECT_EQ(point->id, expected++);
  EXPECT_EQ(expected, 4);
  expected = 0;
  for (vertex_type* vertex = topology_->first_vertex; vertex; vertex = vertex->next) EXPECT_EQ(vertex->id, expected++);
  expected = 0;
  for (edge_type* edge = topology_->first_edge; edge; edge = edge->next) EXPECT_EQ(edge->id, expected++);
  EXPECT_EQ(expected, 4);
  EXPECT_EQ(topology_->last_point->id, 3);
  EXPECT_EQ(topology_->last_edge->id, 3);
  EXPECT_EQ(topology_->first_face, topology_->last_face);
  EXPECT_EQ(topology_->first_face->id, 0);
}

TEST_F(Topology, ReleaseFreesOnlyAtTheLastReference) {
  topology_ = New_topology();
  EXPECT_EQ(topology_->ref_count, 1);
  // A copy is the same record with its count raised from 1 to 2, which is why two releases are
  // needed before the pointer becomes null.
  EXPECT_EQ(Copy_topology(topology_), topology_);
  Free_topology(&topology_);
  ASSERT_NE(topology_, nullptr) << "one reference remains";
  EXPECT_EQ(topology_->ref_count, 1);
  Free_topology(&topology_);
  EXPECT_EQ(topology_, nullptr);
  Free_topology(&topology_);  // null does nothing
}

TEST_F(Topology, InspectWalksAndReportPrintsTheCounters) {
  Start(3);
  Close_polygon(3);
  // Three edges with two ends each give the 6 edge references. The walk finds 3 face references
  // where the counter below holds 6, since each directed edge adds two: one at its start vertex
  // and one at its edge.
  EXPECT_EQ(Printed([&] { Inspect_topology(topology_); }),
            "number of points = 3\nnumber of vertices = 3\nnumber of edges = 3\nnumber of faces = 1\n"
            "number of edge refs = 6\nnumber of face refs = 3\nnumber of cycles = 1\n"
            "number of directed edges = 3\n");
  EXPECT_EQ(Printed([&] { Report_topology(topology_); }),
            "number of points = 3\nnumber of vertices = 3\nnumber of edges = 3\nnumber of faces = 1\n"
            "number of edge refs = 6\nnumber of face refs = 6\nnumber of cycles = 1\n"
            "number of directed edges = 3\n");
  EXPECT_EQ(Printed([] { Inspect_topology(nullptr); }), "nil topology\n");
  EXPECT_EQ(Printed([] { Report_topology(nullptr); }), "nil topology\n");
}

TEST_F(Topology, EdgeKindWords) {
  EXPECT_EQ(Printed([] { Write_edge_kind(hard_edge); }), "hard_edge");
  EXPECT_EQ(Printed([] { Write_edge_kind(soft_edge); }), "soft_edge");
  EXPECT_EQ(Printed([] { Write_edge_kind(duplicate_edge); }), "duplicate_edge");
  // The cast forces a value that is none of the three kinds, to reach the error branch.
  EXPECT_NE(Error_text([] { Write_edge_kind(edge_kind_type(3)); }).find("bad case"), std::string::npos);
}

TEST_F(Topology, NoEdgeBetweenVerticesOfOnePoint) {
  topology_ = Make_topology();
  point_type* point = Make_point_topology();
  vertex_type* a = Make_vertex_topology(point);
  vertex_type* b = Make_vertex_topology(point);
  vertex_type* c = Make_vertex_topology(Make_point_topology());
  // Vertices a and b differ but share a point, so this shows that the refusal compares points and
  // not just vertices.
  EXPECT_EQ(Make_edge_topology(a, b, hard_edge, nullptr), nullptr);
  EXPECT_EQ(Make_edge_topology(a, a, hard_edge, nullptr), nullptr);
  EXPECT_EQ(Make_edge_topology(a, nullptr, hard_edge, nullptr), nullptr);
  // A refused edge must leave no trace: neither the counters, nor the point's reference list, nor
  // its flag may change.
  EXPECT_EQ(topology_->edge_count, 0);
  EXPECT_EQ(topology_->edge_ref_count, 0);
  EXPECT_EQ(point->first_edge_ref, nullptr);
  EXPECT_FALSE(point->on_edge);
  EXPECT_NE(Make_edge_topology(a, c, hard_edge, nullptr), nullptr);
  EXPECT_EQ(topology_->edge_count, 1);
}

TEST_F(Topology, EdgeKindsMarkTheirPoints) {
  Start(4);
  edge_type* hard = Make_edge_topology(vertices_[0], vertices_[1], hard_edge, nullptr);
  Make_edge_topology(vertices_[1], vertices_[2], soft_edge, nullptr);
  // The duplicate runs from vertex 2 to vertex 3 and names the hard edge as its twin, although
  // that edge lies between vertices 0 and 1. This makes it plain which of the two a reference
  // holds.
  Make_edge_topology(vertices_[2], vertices_[3], duplicate_edge, hard);
  point_type* p0 = vertices_[0]->point;
  point_type* p1 = vertices_[1]->point;
  point_type* p2 = vertices_[2]->point;
  point_type* p3 = vertices_[3]->point;
  EXPECT_TRUE(p0->on_edge);
  EXPECT_FALSE(p0->on_soft_edge);
  EXPECT_TRUE(p1->on_edge);
  EXPECT_TRUE(p1->on_soft_edge) << "hard and soft edges meet at p1";
  EXPECT_TRUE(p2->on_soft_edge);
  EXPECT_FALSE(p3->on_edge) << "a duplicate edge alone marks nothing";
  EXPECT_FALSE(p3->on_soft_edge);
  ASSERT_NE(p3->first_edge_ref, nullptr);
  EXPECT_EQ(p3->first_edge_ref->edge, hard) << "a duplicate's references name its twin";
  EXPECT_EQ(p2->first_edge_ref->edge, hard) << "newest reference first";
  // Each of the three edges adds a reference at both of its ends, the duplicate included.
  EXPECT_EQ(topology_->edge_ref_count, 6);
}

TEST_F(Topology, EveryVertexOnEdgeIsFixedByTheFirstFace) {
  Start(4);
  Close_polygon(3);  // vertex 3 lies on no edge when the first face is made
  EXPECT_FALSE(topology_->every_vertex_on_edge);
  Make_edge_topology(vertices_[2], vertices_[3], hard_edge, nullptr);
  Make_face_topology();
  EXPECT_FALSE(topology_->every_vertex_on_edge) << "not recomputed for later faces";

  // The flag stays fixed for the life of a topology, so the true case needs a new one.
  Free_topology(&topology_);
  Start(3);
  Close_polygon(3);
  EXPECT_TRUE(topology_->every_vertex_on_edge);
}

TEST_F(Topology, DirectedEdgesReferenceFacesFromVertexAndEdge) {
  Start(3);
  edge_type* e01 = Make_edge_topology(vertices_[0], vertices_[1], hard_edge, nullptr);
  edge_type* e21 = Make_edge_topology(vertices_[2], vertices_[1], duplicate_edge, e01);
  Make_face_topology();
  Make_directed_edge(nullptr, true);  // ignored
  Make_directed_edge(e21, false);     // starts at the duplicate's second vertex
  face_type* face = topology_->first_face;
  EXPECT_EQ(topology_->directed_edge_count, 1);
  // One reference hangs on the start vertex and one on the edge. The ignored null edge added
  // neither.
  EXPECT_EQ(topology_->face_ref_count, 2);
  ASSERT_NE(vertices_[1]->first_face_ref, nullptr);
  EXPECT_EQ(vertices_[1]->first_face_ref->face, face);
  EXPECT_EQ(vertices_[2]->first_face_ref, nullptr);
  ASSERT_NE(e01->first_face_ref, nullptr) << "the twin gets the face reference";
  EXPECT_EQ(e01->first_face_ref->face, face);
  EXPECT_EQ(e21->first_face_ref, nullptr);
  // The directed edge keeps the duplicate itself; only the face reference was moved to the twin.
  EXPECT_EQ(face->first_cycle->first_directed_edge->edge, e21);
  EXPECT_FALSE(face->first_cycle->first_directed_edge->orientation);
}

TEST_F(Topology, HolesAreCyclesOfTheCurrentFace) {
  Start(6);
  Close_polygon(3);
  edge_type* hole_edges[3];
  for (int k = 0; k < 3; ++k)
    hole_edges[k] = Make_edge_topology(vertices_[3 + k], vertices_[3 + (k + 1) % 3], hard_edge, nullptr);
  // From here on directed edges go to the new cycle, so the outer boundary has to be complete
  // before a hole is opened.
  cycle_type* hole = Make_hole();
  for (edge_type* edge : hole_edges) Make_directed_edge(edge, true);
  face_type* face = topology_->first_face;
  EXPECT_EQ(face->first_cycle->next, hole);
  EXPECT_EQ(hole->face, face);
  EXPECT_EQ(topology_->cycle_count, 2);
  int count = 0;
  for (directed_edge_type* d = hole->first_directed_edge; d; d = d->next) EXPECT_EQ(d->edge, hole_edges[count++]);
  EXPECT_EQ(count, 3);
  int outer = 0;
  for (directed_edge_type* d = face->first_cycle->first_directed_edge; d; d = d->next) ++outer;
  EXPECT_EQ(outer, 3) << "the hole's directed edges stay out of the outer cycle";
}

}  // namespace
