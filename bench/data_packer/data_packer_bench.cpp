// Packs and unpacks a million elements through CDataPacker, in the host's byte order (a block copy) and in
// the other one (a swap per element). The baselines copy the same bytes with memcpy, or swap them in a plain
// loop; the packer should reach at least half their speed. Reported as bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "natives/data_packer.h"

namespace {

constexpr uint32_t kElements = 1000000;

// An empty container of a byte order with room for the largest run.
CDataPacker& Empty_packer(Endian order) {
  static CDataPacker packers[3];
  CDataPacker& p = packers[order];
  p.SetByteEndian(order);
  p.SetSize(0, false);
  p.Reserve(int64_t(kElements) * 8, false);
  return p;
}

template <class T>
void Pack_one(CDataPacker& p, const std::vector<T>& values) {
  if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
    p.PackFloats(values.data(), kElements);
  } else if constexpr (sizeof(T) == 8) {
    p.PackDoubles(values.data(), kElements);
  } else {
    p.PackInts(values.data(), kElements, p.byte_order != Native_integer_order());
  }
}

template <class T>
void Unpack_one(CDataPacker& p, std::vector<T>& values) {
  if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
    p.UnpackFloats(values.data(), kElements);
  } else if constexpr (sizeof(T) == 8) {
    p.UnpackDoubles(values.data(), kElements);
  } else {
    p.UnpackInts(values.data(), kElements, p.byte_order != Native_integer_order());
  }
}

template <class T>
void BM_Pack(benchmark::State& state) {
  Endian order = Endian(state.range(0));
  CDataPacker& p = Empty_packer(order);
  std::vector<T> values(kElements, T(3));
  for (auto _ : state) {
    p.SetIndex(0);
    Pack_one(p, values);
    benchmark::DoNotOptimize(p.buffer);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kElements * sizeof(T));
}

template <class T>
void BM_Unpack(benchmark::State& state) {
  Endian order = Endian(state.range(0));
  CDataPacker& p = Empty_packer(order);
  std::vector<T> values(kElements, T(3));
  Pack_one(p, values);
  for (auto _ : state) {
    p.SetIndex(0);
    Unpack_one(p, values);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kElements * sizeof(T));
}

// The baselines over the same number of bytes.
template <class T>
void BM_Memcpy(benchmark::State& state) {
  std::vector<T> from(kElements, T(3)), to(kElements);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kElements * sizeof(T));
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kElements * sizeof(T));
}

template <class U>
void BM_Swap_loop(benchmark::State& state) {
  std::vector<U> from(kElements, U(0x01020304)), to(kElements);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kElements; i++) {
      if constexpr (sizeof(U) == 8) to[i] = __builtin_bswap64(from[i]);
      else to[i] = __builtin_bswap32(from[i]);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kElements * sizeof(U));
}

// Argument 1 is little-endian (the host's order here), 2 big-endian.
BENCHMARK_TEMPLATE(BM_Pack, uint32_t)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Unpack, uint32_t)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Pack, float)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Unpack, float)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Pack, double)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Unpack, double)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(BM_Memcpy, uint32_t);
BENCHMARK_TEMPLATE(BM_Memcpy, double);
BENCHMARK_TEMPLATE(BM_Swap_loop, uint32_t);
BENCHMARK_TEMPLATE(BM_Swap_loop, uint64_t);

}  // namespace
