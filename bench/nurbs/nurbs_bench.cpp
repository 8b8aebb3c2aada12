// NURBS tessellation: a trimmed square whose hole is a long polygon curve (sampled at every control point),
// and bicubic surfaces meshed by adaptive subdivision and on a uniform grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "modeller/trimmed_nurbs_client.h"
#include "modeller/nurbs_mesh.h"
#include "modeller/trimmed_nurbs.h"

namespace {

void Count_triangle(CallbackTriangle*, void* data) { ++*static_cast<int64_t*>(data); }

// The unit square with a circular hole given as one order-2 curve of n control points.
void BM_TrimmedLongHole(benchmark::State& state) {
  nurbs_component_load("trimmed_nurbs", 1, 1);
  const int32_t n = int32_t(state.range(0));
  std::vector<double> points, weights, knots = {0, 0};
  for (int32_t i = 0; i < n; ++i) {
    double t = -2 * M_PI * i / (n - 1);  // clockwise
    points.insert(points.end(), {0.5 + 0.3 * std::cos(t), 0.5 + 0.3 * std::sin(t), 0});
    weights.push_back(1);
    if (i > 0 && i < n - 1) knots.push_back(double(i) / (n - 1));
  }
  knots.insert(knots.end(), {1, 1});
  BoundaryCurve hole = {2, n, points.data(), weights.data(), int32_t(knots.size()), knots.data()};
  TrimLoop loop = {1, &hole};
  std::vector<double> knotsU = {0, 0, 1, 1}, net = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, netWeights = {1, 1, 1, 1};
  TrimmedNURBS surface = {2, 2, 4, 4, knotsU.data(), knotsU.data(), 4, net.data(), netWeights.data(), 0, nullptr,
                          1, &loop};
  for (auto _ : state) {
    int64_t triangles = 0;
    int32_t error = 0;
    if (!trimmed_nurbs_tesselate_trimmed_nurbs(Count_triangle, &surface, &error, 0, 0, 0, &triangles) || error != 0)
      state.SkipWithError("the tessellation failed");
    benchmark::DoNotOptimize(triangles);
  }
}
BENCHMARK(BM_TrimmedLongHole)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A bicubic height field of 8 × 8 control points with a fixed wave.
std::vector<double> Wave_net() {
  std::vector<double> net;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) net.insert(net.end(), {double(i), double(j), std::sin(i * 1.3) * std::cos(j * 0.7), 1});
  return net;
}

void Mesh(benchmark::State& state, bool subdivide) {
  const std::vector<double> knots = {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1}, net = Wave_net();
  for (auto _ : state) {
    Nurbs nurbs(4, 4, 8, 8, knots.data(), knots.data(), net.data(), 6, subdivide, int32_t(state.range(0)),
                double(state.range(0)) / 100, false, false, false, false, 0);
    benchmark::DoNotOptimize(nurbs.cmesh->triangleCount);
  }
}

// range: the flatness tolerance in hundredths.
void BM_SubdividedMesh(benchmark::State& state) { Mesh(state, true); }
BENCHMARK(BM_SubdividedMesh)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

// range: grid steps per direction.
void BM_UniformGridMesh(benchmark::State& state) { Mesh(state, false); }
BENCHMARK(BM_UniformGridMesh)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
