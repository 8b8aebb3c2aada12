// Isosurface extraction: the derived case table, crossing vertices, shared edges and closed surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "modeller/isosurfaces.h"
#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/mesh_registry.h"
#include "b_rep_census.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Edge_uses;
using modeller_test::Error_text;
using modeller_test::Face_cycle;
using modeller_test::Face_normal;
using modeller_test::Mesh_positions;
using modeller_test::ModellerTest;

// The cube's tables as written in the design, for checking the derived case table.
constexpr int kEdgeCorners[13][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                     {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
// Row f lists the four edges round face f, and each edge appears in exactly two rows. Row 0 is
// filler in both tables, so that edges, faces and corners can be indexed from 1.
constexpr int kFaceEdges[7][4] = {{0, 0, 0, 0}, {4, 9, 8, 12}, {2, 11, 6, 10}, {1, 10, 5, 9},
                                  {3, 12, 7, 11}, {1, 4, 3, 2}, {5, 6, 7, 8}};

// Corner n is bit n - 1 of the configuration: 129 = 1 + 128 has corners 1 and 8 inside.
bool Inside(int configuration, int corner) { return (configuration >> (corner - 1)) & 1; }

// An edge is crossed when exactly one of its ends is inside. In configuration 1 only corner 1 is
// inside, which crosses the edges that meet there: 1 (to corner 2), 4 (to corner 4) and 9 (to
// corner 5).
std::set<int> Crossed_edges(int configuration) {
  std::set<int> crossed;
  for (int e = 1; e <= 12; ++e)
    if (Inside(configuration, kEdgeCorners[e][0]) != Inside(configuration, kEdgeCorners[e][1])) crossed.insert(e);
  return crossed;
}

// Copies the linked polygons of one table entry into vectors of edge numbers, keeping their order.
// The table must have been built by Make_cubes first; after Init_cubes an entry is null and the
// result is empty.
std::vector<std::vector<int>> Polygons(int configuration) {
  std::vector<std::vector<int>> polygons;
  for (const voxel_polygon_type* p = voxel_tessellation[configuration]; p; p = p->next) {
    polygons.emplace_back();
    for (const voxel_vertex_type* v = p->first; v; v = v->next) polygons.back().push_back(v->edge);
  }
  return polygons;
}

// The face holding both edges, or 0.
int Common_face(int a, int b) {
  // Two different edges of a cube lie together on at most one face, so the first match is the only
  // one. Opposite edges such as 1 and 7 share none.
  for (int f = 1; f <= 6; ++f) {
    const int* edges = kFaceEdges[f];
    if (std::count(edges, edges + 4, a) && std::count(edges, edges + 4, b)) return f;
  }
  return 0;
}

// The corner shared by two edges, or 0.
int Common_corner(int a, int b) {
  // Different edges meet in at most one corner, so the first match decides. Parallel edges give 0,
  // which the caller treats as a failure on an ambiguous face.
  for (int corner : kEdgeCorners[a])
    if (corner == kEdgeCorners[b][0] || corner == kEdgeCorners[b][1]) return corner;
  return 0;
}

using CaseTable = ModellerTest;

TEST_F(CaseTable, EveryConfigurationCrossesItsEdgesOnce) {
  Make_cubes();
  ASSERT_TRUE(cubes_done);
  for (int c = 0; c < kCubeConfigurations; ++c) {
    // A multiset keeps repeats, so the size comparison after the loop catches an edge used twice,
    // whether by one polygon or by two.
    std::multiset<int> used;
    for (const std::vector<int>& polygon : Polygons(c)) {
      EXPECT_GE(polygon.size(), 3u) << c;
      used.insert(polygon.begin(), polygon.end());
      for (size_t k = 0; k < polygon.size(); ++k) {
        int a = polygon[k];
        // The remainder pairs the last edge with the first, so the closing side of the polygon is
        // checked as well.
        int b = polygon[(k + 1) % polygon.size()];
        int face = Common_face(a, b);
        EXPECT_NE(face, 0) << "configuration " << c << ": consecutive edges " << a << ", " << b << " share a face";
        // On a face whose four edges are all crossed (two opposite corners inside), the polygon cuts off each
        // inside corner on its own.
        bool ambiguous = face && std::all_of(kFaceEdges[face], kFaceEdges[face] + 4,
                                             [&](int e) { return Crossed_edges(c).count(e) > 0; });
        // With corners 1 and 3 inside, face 5 has all of edges 1 to 4 crossed. The pair 4, 1 meets
        // at corner 1, which is inside, and passes; the pair 1, 2 meets at corner 2, which is
        // outside, and fails. Two cubes on either side of a face see the same four corners, so one
        // fixed choice makes their polygons meet there without a gap.
        if (ambiguous) {
          int corner = Common_corner(a, b);
          EXPECT_TRUE(corner && Inside(c, corner)) << "configuration " << c << ": " << a << ", " << b;
        }
      }
    }
    std::set<int> crossed = Crossed_edges(c);
    EXPECT_EQ(std::set<int>(used.begin(), used.end()), crossed) << c;
    EXPECT_EQ(used.size(), crossed.size()) << c << ": each crossed edge once";
    // 255 - c flips all eight corner bits. Swapping inside and outside leaves the same edges with
    // differing ends.
    EXPECT_EQ(Crossed_edges(255 - c), crossed) << c;
  }
  // Pins the start and the order of the cycle too, not just the set of edges, since vectors
  // compare element by element.
  EXPECT_EQ(Polygons(1), (std::vector<std::vector<int>>{{1, 4, 9}}));
  EXPECT_TRUE(Polygons(0).empty());
  EXPECT_TRUE(Polygons(255).empty());
  // Puts the table back to its unbuilt state: both the flag and the entries must be cleared, as a
  // flag left set would claim a table that is no longer there.
  Init_cubes();
  EXPECT_FALSE(cubes_done);
  EXPECT_EQ(voxel_tessellation[1], nullptr);
}

TEST(Polarity, IndexIsTheSumOfTheInsideCornersBits) {
  polarity_type polarity{};
  // Corners are indexed from 1, like the bits they stand for; the empty braces have set the others
  // to zero.
  polarity.corner[1] = polarity.corner[8] = 1;
  EXPECT_EQ(Polarity_to_index(&polarity), 1 + 128);
}

// A volume of nx × ny × nz samples whose density is f(i, j, k).
volume_type* Make_volume(int nx, int ny, int nz, float threshold, bool capping,
                         const std::function<float(int, int, int)>& f) {
  volume_type* volume = New_volume(threshold, capping, true);
  volume->densities = New_density_array(nx, ny, nz);
  // The function is called with i running fastest, then j, then k. Callers whose function keeps
  // state between calls, as in the hostile volumes below, depend on this order for their sequence
  // of densities.
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) *Index_density_array(volume->densities, i, j, k) = f(i, j, k);
  return volume;
}

using Isosurfaces = ModellerTest;

TEST_F(Isosurfaces, OneInsideCornerGivesOneTriangle) {
  for (float density : {1.0f, 0.5f}) {  // a sample exactly at the threshold is inside
    volume_type* volume = Make_volume(2, 2, 2, 0.5f, false, [density](int i, int j, int k) {
      return i + j + k == 0 ? density : 0.0f;
    });
    mesh_type* mesh = Volume_to_mesh(volume);
    EXPECT_EQ(mesh->vertex_count, 3);
    EXPECT_EQ(mesh->edge_count, 3);
    EXPECT_EQ(mesh->face_count, 1);
    EXPECT_EQ(Face_cycle(mesh, mesh->faces), (std::vector<int>{1, 2, 3}));
    // Only density 1 puts the crossings halfway, at 0. With a density of 0.5 the crossing falls on
    // the sample itself, so all three vertices coincide at the corner and the triangle has no
    // normal to test.
    if (density == 1.0f) {
      EXPECT_EQ(Mesh_positions(mesh),
                (std::vector<vector_type>{{0, -1, -1}, {-1, 0, -1}, {-1, -1, 0}}));  // x, then y, then z crossings
      // The positions above give a Newell normal of (1, 1, 1), so the product is 3. The reverse
      // winding would give -3.
      vector_type normal = Face_normal(mesh, mesh->faces);
      EXPECT_GT(Dot_product(normal, {1, 1, 1}), 0.0f) << "the face looks away from the inside corner";
    }
    // Extraction copies the position to the texture coordinates and leaves the normal at zero.
    EXPECT_EQ(mesh->vertices->texture, mesh->vertices->position);
    EXPECT_EQ(mesh->vertices->normal, zero_vector);
    Free_mesh(&mesh);
    Free_volume(&volume);
  }
}

TEST_F(Isosurfaces, EmptyAndFlatVolumes) {
  // A null volume, and below it one without densities, gives an empty mesh rather than a null
  // pointer, so the result is freed as usual.
  mesh_type* mesh = Volume_to_mesh(nullptr);
  EXPECT_EQ(mesh->vertex_count + mesh->face_count, 0);
  Free_mesh(&mesh);
  volume_type* empty = New_volume(0, true, true);
  mesh = Volume_to_mesh(empty);
  EXPECT_EQ(mesh->vertex_count + mesh->face_count, 0);
  Free_mesh(&mesh);
  Free_volume(&empty);

  // One sample along x means there are no cubes and hence no faces, but the y and z grid edges are
  // still searched for crossings. Capping is off; otherwise the plane would get its flat cap.
  volume_type* flat =
      Make_volume(1, 3, 3, 0.5f, false, [](int, int j, int k) { return j == 1 && k == 1 ? 1.0f : 0.0f; });
  mesh = Volume_to_mesh(flat);
  EXPECT_EQ(mesh->vertex_count, 4) << "the crossings around the inside sample";
  EXPECT_EQ(mesh->face_count, 0);
  EXPECT_EQ(mesh->vertices->position.x, 0.0f) << "an axis of one sample sits at 0";
  Free_mesh(&mesh);
  Free_volume(&flat);
}

TEST_F(Isosurfaces, PositionsMustMatchTheDensities) {
  volume_type* volume = Make_volume(2, 2, 2, 0.5f, false, [](int, int, int) { return 1.0f; });
  // The array of positions has one layer more along z than the densities, which must be reported
  // instead of being read with the wrong dimensions.
  volume->points = New_point_array(2, 2, 3);
  std::string text = Error_text([volume] { Volume_to_mesh(volume); });
  EXPECT_NE(text.find("volume positions do not match its densities."), std::string::npos) << text;
  Free_volume(&volume);
}

TEST_F(Isosurfaces, ALinearDensityGivesExactPositions) {
  // Density = the sample's grid x coordinate (-1, -0.5, 0, 0.5, 1): the surface is the plane x = 0.2.
  volume_type* volume = Make_volume(5, 4, 3, 0.2f, false, [](int i, int, int) { return -1.0f + 0.5f * float(i); });
  mesh_type* mesh = Volume_to_mesh(volume);
  // Density changes along x only, so each of the 4 × 3 rows of samples is crossed once, between i
  // = 2 (density 0) and i = 3 (density 0.5), and no y or z edge is crossed.
  ASSERT_EQ(mesh->vertex_count, 4 * 3);
  int n = 0;
  for (const mesh_vertex_type* v = mesh->vertices; v; v = v->next, ++n) {
    int j = n % 4, k = n / 4;  // x crossings: z outer, y inner
    EXPECT_FLOAT_EQ(v->position.x, 0.2f) << n;
    EXPECT_FLOAT_EQ(v->position.y, -1.0f + float(j) * (2.0f / 3.0f)) << n;
    EXPECT_FLOAT_EQ(v->position.z, -1.0f + float(k)) << n;
  }
  // The plane passes through the one slab of cubes between i = 2 and i = 3, which has 3 cubes
  // along y and 2 along z.
  EXPECT_EQ(mesh->face_count, 3 * 2) << "one quadrilateral per cube across the plane";
  Free_mesh(&mesh);

  // With sample positions the vertex lies between the two samples' positions.
  volume->points = New_point_array(5, 4, 3);
  // The y position also depends on i, so interpolation has to act on more than x. At t = 0.4 the
  // vertex of row j, layer k belongs at (4.8, 3j + 2.4, k).
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) *Index_point_array(volume->points, i, j, k) = {2.0f * i, 3.0f * j + i, float(k)};
  mesh = Volume_to_mesh(volume);
  // The fraction of the way from the sample with density 0 to the one with 0.5: 0.2 / 0.5 = 0.4.
  // It weights the far sample p1, and 1 - t the near one p0.
  const float t = (0.2f - 0.0f) / 0.5f;
  n = 0;
  for (const mesh_vertex_type* v = mesh->vertices; v; v = v->next, ++n) {
    int j = n % 4, k = n / 4;
    vector_type p0{4, 3.0f * j + 2, float(k)}, p1{6, 3.0f * j + 3, float(k)};
    vector_type expected = p1 * t + p0 * (1.0f - t);
    EXPECT_FLOAT_EQ(v->position.x, expected.x) << n;
    EXPECT_FLOAT_EQ(v->position.y, expected.y) << n;
    EXPECT_FLOAT_EQ(v->position.z, expected.z) << n;
  }
  Free_mesh(&mesh);
  Free_volume(&volume);
}

// A ball of radius 0.75 about a point of the grid's cube -1..1, sampled on n samples per axis.
volume_type* Ball_volume(int n, vector_type centre, bool capping) {
  // n samples leave n - 1 steps across the cube of width 2, so n must be at least 2.
  float step = 2.0f / float(n - 1);
  return Make_volume(n, n, n, 0.0f, capping, [=](int i, int j, int k) {
    vector_type p = vector_type{-1 + step * i, -1 + step * j, -1 + step * k} - centre;
    // 0.5625 is 0.75 squared. The density is positive within the ball, zero on its surface and
    // negative outside, which fits the threshold of 0.
    return 0.5625f - Dot_product(p, p);
  });
}

TEST_F(Isosurfaces, ABallInsideTheGridIsClosedAndOrientable) {
  for (int n : {5, 12, 17}) {
    volume_type* volume = Ball_volume(n, {0.05f, -0.1f, 0.02f}, false);
    mesh_type* mesh = Volume_to_mesh(volume);
    // In a closed surface with consistent winding, the two faces at an edge run along it in
    // opposite directions. A count of 0 on one side is a hole, and 2 + 0 is a face turned the
    // wrong way. The ball reaches at most 0.1 + 0.75 = 0.85 along an axis, so it never touches the
    // grid's boundary and needs no caps.
    for (const auto& [edge, use] : Edge_uses(mesh))
      EXPECT_TRUE(use.first == 1 && use.second == 1) << n << ": edge " << edge << " used " << use.first << "+"
                                                     << use.second;
    // Equal counts mean that no edge was added to the mesh without a face using it.
    EXPECT_EQ(int(Edge_uses(mesh).size()), mesh->edge_count);
    // Vertices minus edges plus faces is 2 for a single closed surface without handles; two
    // separate pieces would give 4.
    EXPECT_EQ(mesh->vertex_count - mesh->edge_count + mesh->face_count, 2) << n;
    std::vector<vector_type> positions = Mesh_positions(mesh);
    for (const mesh_face_type* face = mesh->faces; face; face = face->next) {
      vector_type centroid = zero_vector;
      std::vector<int> cycle = Face_cycle(mesh, face);
      for (int v : cycle) centroid += positions[size_t(v) - 1] * (1.0f / float(cycle.size()));
      EXPECT_GT(Dot_product(Face_normal(mesh, face), centroid - vector_type{0.05f, -0.1f, 0.02f}), -1e-6f)
          << "faces look outward (sliver faces of a vertex at a sample have next to no normal)";
    }
    Free_mesh(&mesh);
    // This call extracts its own mesh from the volume, so the one tested above can already be
    // freed.
    surface_type* surface = Volume_b_rep(volume);
    EXPECT_EQ(Take_census(surface->topology).euler, 2);
    EXPECT_EQ(surface->shading, smooth_shading);
    EXPECT_EQ(surface->closure, open_surface);
    EXPECT_EQ(mesh_topology_list, nullptr) << "the temporary mesh's link is gone with it";
    Free_surface(&surface);
    Free_volume(&volume);
  }
}

TEST_F(Isosurfaces, RecordsAndEdgeNodesAreReused) {
  volume_type* volume = Ball_volume(9, zero_vector, false);
  mesh_type* first = Volume_to_mesh(volume);
  ASSERT_NE(polarity_array_free_list, nullptr);
  ASSERT_NE(lattice_free_list, nullptr);
  ASSERT_NE(edge_node_block_list, nullptr);
  // The second extraction needs just as many edge nodes as the first, so it must manage with the
  // blocks already listed.
  edge_node_block_type* blocks = edge_node_block_list;
  mesh_type* second = Volume_to_mesh(volume);
  EXPECT_EQ(edge_node_block_list, blocks);
  // Equal meshes show that the reused records carry nothing over from the first extraction.
  EXPECT_TRUE(Same_mesh(first, second));
  Free_mesh(&first);
  Free_mesh(&second);
  Free_volume(&volume);
}

// Volumes of every thin shape, with densities and thresholds an applet can give (NaN, infinities) and
// sample positions that are unusable: each must become a surface whose faces use only its own edges.
TEST_F(Isosurfaces, HostileVolumesStillMakeSurfaces) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, 1.0f, nan, inf, -inf, 0.5f, -3e38f, 3e38f};
  const int shapes[][3] = {{1, 1, 1}, {1, 1, 4}, {1, 4, 1}, {4, 1, 1}, {2, 2, 2}, {3, 1, 3}, {4, 3, 2}, {1, 3, 3}};
  // The counter runs on from one volume to the next. As 5 and 8 have no common factor, any eight
  // calls in a row yield all eight values, beginning with indices 3, 0, 5, 2 (infinity, 0, 0.5,
  // NaN).
  int seed = 0;
  for (const auto& shape : shapes)
    for (float threshold : {0.5f, nan, inf, -inf})
      for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(testing::Message() << shape[0] << "x" << shape[1] << "x" << shape[2] << " threshold "
                                        << threshold << " variant " << variant);
        // Bit 0 of the variant switches capping and bit 1 the positions, so 0 to 3 cover all four
        // combinations.
        const bool capping = variant & 1, positions = variant & 2;
        volume_type* volume = Make_volume(shape[0], shape[1], shape[2], threshold, capping, [&](int, int, int) {
          return values[(seed++ * 5 + 3) % 8];
        });
        if (positions) {
          // The dimensions must match the densities, or the volume would be refused with an error
          // before the bad coordinates were ever used.
          volume->points = New_point_array(shape[0], shape[1], shape[2]);
          int64_t count = int64_t(shape[0]) * shape[1] * shape[2];
          for (int64_t n = 0; n < count; ++n)
            volume->points->samples[n] = {values[(n + seed) % 8], values[(n + 2) % 8], float(n)};
        }
        mesh_type* mesh = Volume_to_mesh(volume);
        for (const mesh_face_type* face = mesh->faces; face; face = face->next)
          for (const mesh_edge_index_type* index = face->first_index; index; index = index->next) {
            // The sign of an index gives the direction in which the face runs along the edge, and
            // its magnitude is the edge's number from 1. Zero would name no edge.
            EXPECT_NE(index->index, 0);
            EXPECT_LE(std::abs(index->index), mesh->edge_count);
          }
        for (const mesh_edge_type* edge = mesh->edges; edge; edge = edge->next) {
          EXPECT_GE(std::min(edge->first, edge->second), 1);
          EXPECT_LE(std::max(edge->first, edge->second), mesh->vertex_count);
        }
        Free_mesh(&mesh);
        surface_type* surface = Volume_b_rep(volume);
        // Geometry is bound to the topology before normals and tangents are worked out from it.
        // Nothing is expected of the resulting values, which may come from NaN positions; the test
        // is that every step returns.
        Bind_point_geometry(surface, surface->geometry);
        Bind_vertex_geometry(surface, surface->geometry);
        Bind_face_geometry(surface, surface->geometry);
        Find_mesh_face_normals(surface);
        Find_mesh_vertex_normals(surface);
        Find_mesh_uv_vectors(surface);
        Free_surface(&surface);
        Free_volume(&volume);
      }
}

}  // namespace
