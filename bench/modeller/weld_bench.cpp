// Welding: a million scattered vertices (a quarter of them copies), and 64,000 distinct vertices packed into
// one cell of the weld table.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "modeller/mesh_registry.h"
#include "modeller/mesh_topology.h"
#include "modeller/polymeshes.h"
#include "modeller_setup.h"

namespace {

mesh_type* Vertices_mesh(const std::vector<vector_type>& positions) {
  mesh_type* mesh = New_mesh();
  for (vector_type p : positions) Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  return mesh;
}

void Weld(benchmark::State& state, const std::vector<vector_type>& positions, bool weld = true) {
  Start_modeller(4);
  mesh_type* mesh = Vertices_mesh(positions);
  for (auto _ : state) {
    topology_type* topology = Mesh_topology(mesh, hard_edge, false, weld);
    benchmark::DoNotOptimize(topology->point_count);
    Free_topology_mesh_link(topology);
    Free_topology(&topology);
  }
  Free_mesh(&mesh);
  Stop_modeller();
  state.SetItemsProcessed(state.iterations() * int64_t(positions.size()));
}

// A million scattered vertices, a quarter of them copies of earlier ones; argument 0 makes the topology
// without welding, for comparison.
void BM_WeldScattered(benchmark::State& state) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  std::vector<vector_type> positions;
  for (int k = 0; k < 1000000; ++k) {
    if (k % 4 == 3)
      positions.push_back(positions[random() % positions.size()]);
    else
      positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
  }
  Weld(state, positions, state.range(0) != 0);
}
BENCHMARK(BM_WeldScattered)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 40 × 40 × 40 vertices 2e-5 apart (twice the default tolerance) inside one 0.001 cell.
void BM_WeldOneCell(benchmark::State& state) {
  std::vector<vector_type> positions;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      for (int k = 0; k < 40; ++k)
        positions.push_back({0.1001f + 2e-5f * float(i), 0.2001f + 2e-5f * float(j), 0.3001f + 2e-5f * float(k)});
  Weld(state, positions);
}
BENCHMARK(BM_WeldOneCell)->Unit(benchmark::kMillisecond);

}  // namespace
