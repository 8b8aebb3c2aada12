// Isosurface caps: the faces that close an isosurface on the grid's boundary planes, and the flat cap.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "modeller/isoedges.h"
#include "modeller/isosurfaces.h"
#include "modeller/isovertices.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Face_cycle;
using modeller_test::Face_normal;
using modeller_test::Mesh_positions;
using modeller_test::ModellerTest;

using Caps = ModellerTest;

// Samples are 1 where the predicate holds and 0 elsewhere, with the threshold at 0.5, so a
// crossing falls exactly halfway between an inside and an outside sample. Capping is on from the
// start; the caller frees the volume.
volume_type* Make_volume(int nx, int ny, int nz, const std::function<bool(int, int, int)>& inside) {
  volume_type* volume = New_volume(0.5f, true, false);
  volume->densities = New_density_array(nx, ny, nz);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) *Index_density_array(volume->densities, i, j, k) = inside(i, j, k) ? 1.0f : 0.0f;
  return volume;
}

int Index_count(const mesh_face_type* face) { return face->index_count; }

// The face's centroid.
vector_type Centroid(const mesh_type* mesh, const mesh_face_type* face) {
  // Cycles name vertices from 1 while the positions vector starts at 0, hence the - 1 in the sum.
  std::vector<vector_type> positions = Mesh_positions(mesh);
  std::vector<int> cycle = Face_cycle(mesh, face);
  vector_type sum = zero_vector;
  for (int v : cycle) sum += positions[size_t(v) - 1];
  return sum * (1.0f / float(cycle.size()));
}

// A cap face of a volume spanning -1..1 faces away from the volume: its normal lies along the axis of the
// plane it lies on, pointing the way its centroid lies from the centre.
void Expect_facing_out(const mesh_type* mesh, const mesh_face_type* face) {
  vector_type normal = Face_normal(mesh, face);
  vector_type centroid = Centroid(mesh, face);
  float along = std::max({std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)});
  // A fatal assertion in a helper returns from the helper only, so the calling test carries on
  // with its next face after a face without area.
  ASSERT_GT(along, 0.0f);
  // Comparing floats with == works here because the largest component was copied from one of these
  // three values.
  vector_type axis = std::fabs(normal.x) == along ? x_vector : std::fabs(normal.y) == along ? y_vector : z_vector;
  // The length equals the largest component only when the other two are zero, so this also rejects
  // a face that is slightly tilted.
  EXPECT_EQ(Vector_length(normal), along) << "the face is flat in its plane";
  // Both factors take their sign along the same axis: on the plane x = -1 the centroid gives -1
  // and an outward normal is negative too, so the product is positive. An inward normal makes it
  // negative.
  EXPECT_GT(Dot_product(normal, axis) * Dot_product(centroid, axis), 0.0f);
}

// With every sample inside there are no crossings and the isosurface itself is empty, so all
// counts come from the caps. Each plane has 3 × 3 samples, which give 4 squares and 6 + 6 = 12
// edges; edges are shared between squares of one cap but not between caps.
TEST_F(Caps, AnAllInsideVolumeGetsSixCapsOfSquares) {
  volume_type* volume = Make_volume(3, 3, 3, [](int, int, int) { return true; });
  mesh_type* mesh = Volume_to_mesh(volume);
  EXPECT_EQ(mesh->face_count, 24);
  EXPECT_EQ(mesh->vertex_count, 6 * 9) << "each cap has its own vertex at every sample of its plane";
  EXPECT_EQ(mesh->edge_count, 6 * 12);
  for (const mesh_face_type* face = mesh->faces; face; face = face->next) {
    EXPECT_EQ(Index_count(face), 4);
    EXPECT_FLOAT_EQ(Vector_length(Face_normal(mesh, face)), 2.0f) << "a unit square (Newell normal is twice its area)";
    Expect_facing_out(mesh, face);
  }
  Free_mesh(&mesh);
  Free_volume(&volume);
}

// The inside sample lies on the planes x = -1, y = -1 and z = -1. The three opposite planes hold
// no inside sample and add no face.
TEST_F(Caps, OneInsideCornerGetsTriangularCaps) {
  volume_type* volume = Make_volume(2, 2, 2, [](int i, int j, int k) { return i + j + k == 0; });
  mesh_type* mesh = Volume_to_mesh(volume);
  ASSERT_EQ(mesh->face_count, 1 + 3) << "the isosurface's triangle and a cap on each plane through the corner";
  std::vector<vector_type> positions = Mesh_positions(mesh);
  // Skipping the first face relies on the isosurface's faces being put in the mesh before those of
  // the caps.
  for (const mesh_face_type* face = mesh->faces->next; face; face = face->next) {
    ASSERT_EQ(Index_count(face), 3);
    std::vector<int> cycle = Face_cycle(mesh, face);
    int corners = 0;
    for (int v : cycle) corners += positions[size_t(v) - 1] == vector_type{-1, -1, -1};
    EXPECT_EQ(corners, 1) << "the sample, then the two crossings joined by a chord";
    Expect_facing_out(mesh, face);
  }
  Free_mesh(&mesh);
  Free_volume(&volume);
}

// The face count tells the two possible outlines apart: cutting the corners off separately would
// also use six edges, but would give two triangles instead of one hexagon.
TEST_F(Caps, OppositeCornersOfACellJoinThroughTwoChords) {
  volume_type* volume = Make_volume(2, 2, 1, [](int i, int j, int) { return i == j; });
  mesh_type* mesh = Volume_to_mesh(volume);  // flat: the xy plane, one cell
  ASSERT_EQ(mesh->face_count, 1);
  EXPECT_EQ(Index_count(mesh->faces), 6) << "two half edges at each inside corner and two chords";
  EXPECT_EQ(mesh->vertex_count, 4 + 2 + 4) << "the isosurface's crossings, then the cap's samples and crossings";
  EXPECT_EQ(mesh->edge_count, 4 + 2);
  Free_mesh(&mesh);
  Free_volume(&volume);
}

TEST_F(Caps, AFlatVolumeGetsOneCap) {
  volume_type* volume = Make_volume(1, 2, 2, [](int, int, int) { return true; });
  mesh_type* mesh = Volume_to_mesh(volume);
  ASSERT_EQ(mesh->face_count, 1);
  EXPECT_EQ(Index_count(mesh->faces), 4);
  vector_type normal = Face_normal(mesh, mesh->faces);
  EXPECT_GT(normal.x, 0.0f);
  EXPECT_EQ(normal.y, 0.0f);
  EXPECT_EQ(normal.z, 0.0f);
  for (vector_type p : Mesh_positions(mesh)) EXPECT_EQ(p.x, 0.0f) << "the plane of a flat volume is at 0";
  Free_mesh(&mesh);
  // The same volume is extracted again with only the flag changed. It has no crossings, so without
  // its cap nothing is left.
  volume->capping = false;
  mesh = Volume_to_mesh(volume);
  EXPECT_EQ(mesh->face_count, 0);
  Free_mesh(&mesh);
  Free_volume(&volume);
}

// Capping is on, yet no boundary plane has an inside sample. The six crossings lie on the grid
// edges that leave the centre sample, and each of the 8 cubes meets that sample at one corner.
TEST_F(Caps, LayersWithoutInsideSamplesGetNothing) {
  volume_type* volume = Make_volume(3, 3, 3, [](int i, int j, int k) { return i == 1 && j == 1 && k == 1; });
  mesh_type* mesh = Volume_to_mesh(volume);
  EXPECT_EQ(mesh->vertex_count, 6) << "the isosurface's crossings only";
  EXPECT_EQ(mesh->face_count, 8) << "one triangle per cube";
  Free_mesh(&mesh);
  Free_volume(&volume);
}

TEST_F(Caps, LatticeEdgesTakeTheirCrossingsFromTheVolume) {
  // A 2 × 1 xy plane: sample 0 inside, sample 1 outside; the lattice names vertex 7 on the x edge between.
  vertex_array_type* vertices = New_vertex_array(2, 1, 3);
  edge_array_type* edges = New_edge_array(2, 1, 2);
  lattice_type* lattice = New_lattice(2, 1, 1, 3);
  *Index_vertex_array(vertices, 0, 0, 0) = 5;
  *Index_vertex_array(vertices, 0, 0, 1) = 6;  // the cap's own crossing, not used here
  *Index_lattice(lattice, 0, 0, 0, 0) = 7;
  mesh_type* mesh = New_mesh();
  // Edges are numbered from this global counter, so it must be back at zero for the new edge to
  // get number 1, the value expected in the edge array below.
  edge_counter = 0;
  Make_xy_lattice_edges(mesh, 1, edges, vertices, lattice);
  ASSERT_EQ(mesh->edge_count, 1);
  // The edge runs from the inside sample's vertex 5 to the lattice's 7. An end at 6 would mean the
  // cap's own crossing was used in place of the volume's.
  EXPECT_EQ(mesh->edges->first, 5);
  EXPECT_EQ(mesh->edges->second, 7);
  EXPECT_EQ(*Index_edge_array(edges, 0, 0, 0), 1);
  Init_edge_array(edges);
  EXPECT_EQ(*Index_edge_array(edges, 0, 0, 0), 0);
  Free_mesh(&mesh);
  Free_vertex_array(&vertices);
  Free_edge_array(&edges);
  Free_lattice(&lattice);
  EXPECT_EQ(vertices, nullptr);
}

}  // namespace
