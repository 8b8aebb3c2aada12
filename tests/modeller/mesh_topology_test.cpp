// Mesh to topology: welding by distance and cell, the weld table's size and keys, index checks and duplicate
// edges, and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_settings.h"
#include "modeller/mesh_topology.h"
#include "b_rep_census.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Error_text;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;

using MeshWelding = ModellerTest;

// A mesh of the given vertices only.
mesh_type* Vertices_mesh(const std::vector<vector_type>& positions) {
  mesh_type* mesh = New_mesh();
  for (vector_type p : positions) Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  return mesh;
}

// The number of points of the welded topology and of point geometries of the welded surface.
std::pair<int, int> Welded_points(const std::vector<vector_type>& positions) {
  mesh_type* mesh = Vertices_mesh(positions);
  topology_type* topology = Mesh_topology(mesh, hard_edge, false, true);
  int points = topology->point_count;
  Free_topology_mesh_link(topology);
  Free_topology(&topology);
  surface_type* surface = Mesh_b_rep(mesh, false, true, false, false);
  int geometries = surface->geometry->point_count;
  Free_surface(&surface);
  Free_mesh(&mesh);
  return {points, geometries};
}

TEST_F(MeshWelding, DistancesAndCells) {
  struct weld_case {
    const char* name;
    std::vector<vector_type> positions;
    int points;
  } cases[] = {
      {"5e-6 apart weld", {{0.3f, 0.2f, 0.1f}, {0.300005f, 0.2f, 0.1f}}, 1},
      {"2e-5 apart do not", {{0.3f, 0.2f, 0.1f}, {0.30002f, 0.2f, 0.1f}}, 2},
      {"across a cell boundary through the neighbour probe", {{0.0004999f, 0, 0}, {0.0005001f, 0, 0}}, 1},
      {"across a boundary on every axis",
       {{0.0004999f, 0.0004999f, 0.0004999f}, {0.0005001f, 0.0005001f, 0.0005001f}},
       1},
      {"one vertex", {{0.5f, 0.5f, 0.5f}}, 1},
      {"two distinct vertices", {{0, 0, 0}, {1, 1, 1}}, 2},
      {"three distinct, two coincident", {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, 2},
      {"negative coordinates in the thousands",
       {{-4000, -2500, 1234.5f}, {-4000, -2500, 1234.5f}, {-4000, 2500, 0}},
       2},
      {"coordinates beyond 64-bit cells", {{1e30f, 0, 0}, {1e30f, 0, 0}, {-1e30f, 0, 0}, {3e38f, 1, 2}}, 3},
  };
  for (const weld_case& c : cases) {
    std::pair<int, int> found = Welded_points(c.positions);
    EXPECT_EQ(found.first, c.points) << c.name;
    EXPECT_EQ(found.second, c.points) << c.name << ": point geometries match the welded points";
  }
}

// The weld by the rule itself, vertex against every vertex kept before: each vertex joins the first kept
// coincident vertex of the cells it probes (neighbour combinations x outermost, where a shifted coordinate
// lies within 0.0001 of its cell's bound, then its own cell), the earliest kept within a cell. Answers, for
// each vertex, the index of the vertex whose point it takes.
std::vector<int> Brute_force_weld(const std::vector<vector_type>& positions) {
  auto cell = [](float shifted) { return std::trunc(double(shifted * 1000.0f)); };
  std::vector<int> owner, kept;
  for (size_t v = 0; v < positions.size(); ++v) {
    float around[3][3];
    bool other[3][3];
    const float coordinates[3] = {positions[v].x, positions[v].y, positions[v].z};
    for (int a = 0; a < 3; ++a) {
      float c = std::fabs(coordinates[a] + 0.0005f);
      around[a][0] = std::fabs(c - 0.0001f), around[a][1] = c, around[a][2] = c + 0.0001f;
      other[a][0] = cell(around[a][0]) != cell(c), other[a][1] = false, other[a][2] = cell(around[a][2]) != cell(c);
    }
    std::vector<std::array<double, 3>> probes;
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y)
        for (int z = 0; z < 3; ++z)
          if (!(x == 1 && y == 1 && z == 1) && (other[0][x] || other[1][y] || other[2][z]))
            probes.push_back({cell(around[0][x]), cell(around[1][y]), cell(around[2][z])});
    probes.push_back({cell(around[0][1]), cell(around[1][1]), cell(around[2][1])});
    int found = -1;
    for (size_t p = 0; p < probes.size() && found < 0; ++p)
      for (int k : kept) {
        const vector_type& w = positions[size_t(k)];
        std::array<double, 3> cells = {cell(std::fabs(w.x + 0.0005f)), cell(std::fabs(w.y + 0.0005f)),
                                       cell(std::fabs(w.z + 0.0005f))};
        vector_type d = w - positions[v];
        if (cells == probes[p] && mendingTolerance * mendingTolerance > Dot_product(d, d)) {
          found = k;
          break;
        }
      }
    owner.push_back(found < 0 ? int(v) : owner[size_t(found)]);
    if (found < 0) kept.push_back(int(v));
  }
  return owner;
}

// For each vertex, the index of the first vertex sharing its point in the welded topology.
std::vector<int> Welded_owners(const std::vector<vector_type>& positions) {
  mesh_type* mesh = Vertices_mesh(positions);
  topology_type* topology = Mesh_topology(mesh, hard_edge, false, true);
  std::vector<const point_type*> points;
  std::vector<int> owner;
  for (const vertex_type* v = topology->first_vertex; v; v = v->next) {
    auto first = std::find(points.begin(), points.end(), v->point);
    owner.push_back(first == points.end() ? int(points.size()) : int(first - points.begin()));
    points.push_back(v->point);
  }
  Free_topology_mesh_link(topology);
  Free_topology(&topology);
  Free_mesh(&mesh);
  return owner;
}

// Random vertices: scattered, in clusters around cell bounds and their mirror images across -0.0005, and
// packed into one cell a tolerance or so apart; then copies and near copies of earlier ones.
std::vector<vector_type> Random_weld_input(std::mt19937& random, int count) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<vector_type> positions;
  const float tolerance = std::fabs(mendingTolerance);
  for (int k = 0; k < count; ++k) {
    float spread = std::max(tolerance * 3, 1e-6f);
    switch (random() % 5) {
      case 0:
        positions.push_back({unit(random) * 4 - 2, unit(random) * 4 - 2, unit(random) * 4 - 2});
        break;
      case 1: {  // by a cell bound, or its mirror image
        float bound = 0.0005f + 0.001f * float(random() % 4) + spread * (unit(random) - 0.5f);
        float sign = random() % 2 ? 1.0f : -1.0f;
        positions.push_back({sign * bound - (sign < 0 ? 0.001f : 0.0f), 0.25f + spread * unit(random), 0.5f});
        break;
      }
      case 2:  // packed into one cell
        positions.push_back({0.1002f + 0.0006f * unit(random), 0.2002f + 0.0006f * unit(random), 0.3f});
        break;
      default: {
        if (positions.empty()) continue;
        vector_type earlier = positions[random() % positions.size()];
        positions.push_back(earlier + vector_type{spread * (unit(random) - 0.5f), spread * (unit(random) - 0.5f), 0});
      }
    }
  }
  return positions;
}

TEST_F(MeshWelding, TheGridWeldsAsTheRuleSays) {
  std::mt19937 random(50);
  for (float tolerance : {1e-5f, 5e-5f, 3e-4f, 0.02f, -1e-5f, 0.0f, 1e30f}) {
    mendingTolerance = tolerance;
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<vector_type> positions = Random_weld_input(random, 300);
      ASSERT_EQ(Welded_owners(positions), Brute_force_weld(positions))
          << "tolerance " << tolerance << ", trial " << trial;
    }
  }
  mendingTolerance = 1e-5f;
}

TEST_F(MeshWelding, TheToleranceIsTheSettingAndStrict) {
  mendingTolerance = 1e-5f;
  mesh_type* mesh = Vertices_mesh({{0.25f, 0, 0}, {0.25f, 0, 0}});
  EXPECT_TRUE(Coincident_vertices(mesh->vertices, mesh->vertex_tail));
  mendingTolerance = 0.0f;
  EXPECT_FALSE(Coincident_vertices(mesh->vertices, mesh->vertex_tail)) << "0 > 0 is false";
  Free_mesh(&mesh);
}

// A vertex with a NaN or infinite coordinate is coincident with nothing, yet such vertices all fall into one
// cell; a mesh framed around one infinite vertex has nothing else. Welding them must not compare each with
// every one kept before it (a few hundred thousand of them would take minutes).
TEST_F(MeshWelding, VerticesThatMeetNothingAreNotComparedWithEachOther) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  constexpr int kCount = 300000;
  std::vector<vector_type> positions;
  positions.reserve(kCount + 2);
  for (int k = 0; k < kCount; ++k) {
    switch (k % 4) {
      case 0: positions.push_back({nan, nan, nan}); break;
      case 1: positions.push_back({inf, 0.5f, 0.5f}); break;
      case 2: positions.push_back({0.25f, -inf, nan}); break;
      default: positions.push_back({nan, 0.25f, 0.25f}); break;
    }
  }
  positions.push_back({0.5f, 0.5f, 0.5f});
  positions.push_back({0.5f, 0.5f, 0.5f});
  std::pair<int, int> found = Welded_points(positions);
  EXPECT_EQ(found.first, kCount + 1) << "only the two finite vertices weld";
  EXPECT_EQ(found.second, kCount + 1);
}

TEST(WeldTable, EveryVertexCountLeavesAFreeSlot) {
  for (int64_t count : {0, 1, 2, 3, 4, 5, 6, 100, 1000000}) {
    int64_t size = Weld_table_size(count);
    EXPECT_GE(size - 1, count + 1) << count;
    if (count >= 5) {
      EXPECT_EQ(size, count * 142 / 100) << count;
    }
  }
}

TEST_F(MeshWelding, KeysStayInsideTheTable) {
  // Keys of cells in the thousands overflow 32 bits; every slot reported must still be a slot of the table.
  const int64_t size = Weld_table_size(4);
  std::vector<hash_table_element_type> table(size_t(size), hash_table_element_type{nullptr, nullptr});
  mesh_type* mesh = Vertices_mesh({{3000, 2000, 1000}, {-3000.5f, 2999, -1999}, {2147.483f, 2147.484f, 2147.485f}});
  for (mesh_vertex_type* vertex = mesh->vertices; vertex; vertex = vertex->next) {
    mesh_vertex_type* probe = vertex;
    point_type* point = nullptr;
    int64_t slot = -1;
    EXPECT_FALSE(HashForVertex(&probe, table.data(), size, &point, false, &slot));
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, size - 1);
    table[size_t(slot)].vertex = vertex;
  }
  mesh_vertex_type* again = mesh->vertex_tail;
  mesh_vertex_type copy = *again;
  mesh_vertex_type* probe = &copy;
  point_type* point = nullptr;
  EXPECT_TRUE(HashForVertex(&probe, table.data(), size, &point, false, nullptr));
  EXPECT_EQ(probe, again) << "a match hands back the stored vertex";
  Free_mesh(&mesh);
}

TEST_F(MeshWelding, ACubeInTheThousandsWeldsToEightPoints) {
  for (float scale : {1.0f, 2500.0f}) {
    mesh_type* mesh = Cube_mesh(scale, vector_type{3000, -1500, 700});
    OwnedSurface surface(Mesh_b_rep(mesh, true, true, true, true));
    b_rep_census census = Take_census(surface->topology);
    EXPECT_EQ(census.points, 8) << scale;
    EXPECT_EQ(census.vertices, 24) << scale;
    EXPECT_EQ(census.edges, 24) << scale;
    EXPECT_EQ(census.duplicate_edges, 12) << scale;
    EXPECT_EQ(census.euler, 2) << scale;
    EXPECT_EQ(surface->geometry->point_count, 8) << scale;
    Free_mesh_topology_link(mesh);
    Free_mesh(&mesh);
  }
}

int Face_refs(const edge_type* edge) {
  int count = 0;
  for (const face_ref_type* ref = edge->first_face_ref; ref; ref = ref->next) ++count;
  return count;
}

TEST_F(MeshWelding, ASharedEdgeGivenTwiceBecomesADuplicate) {
  // Two triangles sharing the geometric edge (0,0)-(1,0), each with its own vertices and edges.
  mesh_type* mesh = New_mesh();
  for (vector_type p : {vector_type{0, 0, 0}, vector_type{1, 0, 0}, vector_type{0, 1, 0}, vector_type{1, 0, 0},
                        vector_type{0, 0, 0}, vector_type{0, -1, 0.2f}})
    Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}}) Add_mesh_edge(mesh, a, b);
  for (int f = 0; f < 2; ++f) {
    Add_mesh_face(mesh, true);
    for (int k = 1; k <= 3; ++k) Add_mesh_edge_index(mesh, 3 * f + k);
  }
  OwnedSurface surface(Mesh_b_rep(mesh, true, true, false, true));
  edge_type* edges[6];
  edge_type* edge = surface->topology->first_edge;
  for (edge_type*& e : edges) e = edge, edge = edge->next;
  EXPECT_EQ(edges[3]->kind, duplicate_edge);
  EXPECT_EQ(edges[3]->twin, edges[0]);
  EXPECT_EQ(Face_refs(edges[3]), 0);
  EXPECT_EQ(Face_refs(edges[0]), 2);
  EXPECT_EQ(edges[0]->kind, soft_edge) << "the faces meet at far less than 89 degrees: not a boundary";
  EXPECT_EQ(edges[1]->kind, hard_edge) << "a boundary edge";
  Free_mesh_topology_link(mesh);
  Free_mesh(&mesh);
}

// Random edges between few positions, so that most repeat an earlier edge (either way round) and some join
// two vertices welded into one point: each edge made repeats the first edge made between its two points.
TEST_F(MeshWelding, ARepeatedEdgeIsADuplicateOfTheFirstBetweenItsPoints) {
  std::mt19937 random(7);
  mesh_type* mesh = New_mesh();
  for (int k = 0; k < 60; ++k)
    Add_mesh_vertex(mesh, {float(random() % 4), float(random() % 3), 0}, zero_vector, zero_vector, zero_vector);
  for (int k = 0; k < 400; ++k) Add_mesh_edge(mesh, int(random() % 60) + 1, int(random() % 60) + 1);
  topology_type* topology = Mesh_topology(mesh, soft_edge, true, true);
  std::vector<const edge_type*> made;
  int duplicates = 0;
  for (const edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    const edge_type* first = nullptr;
    for (const edge_type* earlier : made)
      if ((earlier->first_point == edge->first_point && earlier->second_point == edge->second_point) ||
          (earlier->first_point == edge->second_point && earlier->second_point == edge->first_point)) {
        first = earlier;
        break;
      }
    EXPECT_EQ(edge->kind, first ? duplicate_edge : soft_edge);
    EXPECT_EQ(edge->twin, first);
    duplicates += first ? 1 : 0;
    made.push_back(edge);
  }
  EXPECT_GT(duplicates, 300);
  Free_topology_mesh_link(topology);
  Free_topology(&topology);
  Free_mesh(&mesh);
}

// A grid of n by n squares, two triangles each with vertices and edges of their own, as a flat-shaded model
// comes: every inner edge is given twice. Finding the repeats must not search all edges made for every edge
// (with 240000 edges that took minutes).
TEST_F(MeshWelding, RepeatedEdgesOfALargeMeshAreFoundWithoutSearchingThemAll) {
  constexpr int n = 200;
  mesh_type* mesh = New_mesh();
  int32_t count = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int half = 0; half < 2; ++half) {
        auto corner = [&](int di, int dj) { return vector_type{float(i + di) / n, float(j + dj) / n, 0}; };
        const vector_type corners[3] = {corner(0, 0), half ? corner(1, 1) : corner(1, 0),
                                        half ? corner(0, 1) : corner(1, 1)};
        for (vector_type p : corners) Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
        Add_mesh_face(mesh, true);
        for (int k = 0; k < 3; ++k) {
          Add_mesh_edge(mesh, count + k + 1, count + (k + 1) % 3 + 1);
          Add_mesh_edge_index(mesh, count + k + 1);
        }
        count += 3;
      }
  OwnedSurface surface(Mesh_b_rep(mesh, true, true, false, true));
  b_rep_census census = Take_census(surface->topology);
  EXPECT_EQ(census.points, (n + 1) * (n + 1));
  EXPECT_EQ(census.edges, 6 * n * n);
  EXPECT_EQ(census.duplicate_edges, 3 * n * n - 2 * n) << "every edge inside the grid once";
  Free_mesh_topology_link(mesh);
  Free_mesh(&mesh);
}

// A triangle mesh with one edge or face index replaced.
mesh_type* Indexed_triangle(int first, int second, int face_index) {
  mesh_type* mesh = New_mesh();
  for (vector_type p : {vector_type{0, 0, 0}, vector_type{1, 0, 0}, vector_type{0, 1, 0}})
    Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  Add_mesh_edge(mesh, first, second);
  Add_mesh_edge(mesh, 2, 3);
  Add_mesh_edge(mesh, 3, 1);
  Add_mesh_face(mesh, true);
  for (int index : {face_index, 2, 3}) Add_mesh_edge_index(mesh, index);
  return mesh;
}

TEST_F(MeshWelding, CheckedIndices) {
  struct index_case {
    const char* name;
    int first, second, face_index;
    int edges, directed_edges;
    const char* error;
  } cases[] = {
      {"valid", 1, 2, 1, 3, 3, nullptr},
      {"first index 0 skips the edge", 0, 2, 1, 2, 2, nullptr},
      {"first index past the end skips the edge", 4, 2, 1, 2, 2, nullptr},
      {"second index 0 skips the edge", 1, 0, 1, 2, 2, nullptr},
      {"both ends on one vertex make no edge", 2, 2, 1, 2, 2, nullptr},
      {"face index 0 is skipped", 1, 2, 0, 3, 2, nullptr},
      {"second index past the end", 1, 4, 1, 0, 0, "mesh references nonexistent vertex."},
      {"face index past the end", 1, 2, 4, 0, 0, "mesh references nonexistent edge."},
      {"negative face index past the end", 1, 2, -4, 0, 0, "mesh references nonexistent edge."},
  };
  for (const index_case& c : cases) {
    mesh_type* mesh = Indexed_triangle(c.first, c.second, c.face_index);
    if (c.error) {
      std::string text = Error_text([mesh] { Mesh_topology(mesh, hard_edge, true, true); });
      EXPECT_NE(text.find(c.error), std::string::npos) << c.name << ": " << text;
      topology_type* partial = mesh_topology_list->topology;  // the registry still holds the unfinished topology
      Free_topology_mesh_link(partial);
      Free_topology(&partial);
    } else {
      topology_type* topology = Mesh_topology(mesh, hard_edge, true, true);
      EXPECT_EQ(topology->edge_count, c.edges) << c.name;
      EXPECT_EQ(topology->directed_edge_count, c.directed_edges) << c.name;
      Free_topology_mesh_link(topology);
      Free_topology(&topology);
    }
    Free_mesh_topology_link(mesh);
    Free_mesh(&mesh);
  }
}

TEST_F(MeshWelding, UncheckedIndicesOutOfRangeNameNothing) {
  mesh_type* mesh = Indexed_triangle(1, 9, -7);
  topology_type* topology = Mesh_topology(mesh, hard_edge, false, false);
  EXPECT_EQ(topology->edge_count, 2);
  EXPECT_EQ(topology->directed_edge_count, 2);
  Free_topology_mesh_link(topology);
  Free_topology(&topology);
  Free_mesh(&mesh);
}

TEST_F(MeshWelding, TheRegistryLinksTheTopologyUntilTheSurfaceGoes) {
  mesh_type* mesh = Cube_mesh();
  surface_type* surface = Mesh_b_rep(mesh, false, true, true, true);
  ASSERT_NE(mesh_topology_list, nullptr);
  EXPECT_EQ(mesh_topology_list->mesh, mesh);
  EXPECT_EQ(mesh_topology_list->topology, surface->topology);
  Free_surface(&surface);
  EXPECT_EQ(mesh_topology_list, nullptr);
  Free_mesh(&mesh);
}

}  // namespace
