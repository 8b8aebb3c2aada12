// Parses a file through the XML wrapper whose one comment spans the whole file, at 1, 4 and 16 MB. The time
// per byte should stay flat as the file grows: a token that spans many read blocks must not be scanned again
// for every block. Reported as file bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "natives/xml_expat.h"

namespace {

// A file of about megabytes MB holding one element and one comment; its path.
std::string Comment_file(int64_t megabytes) {
  std::string path = "/tmp/xml_bench_" + std::to_string(megabytes) + ".xml";
  std::ofstream(path) << "<r><!--" << std::string(size_t(megabytes) << 20, 'c') << "--></r>\n";
  return path;
}

void BM_ParseFileWithOneLongComment(benchmark::State& state) {
  std::string path = Comment_file(state.range(0));
  for (auto _ : state) {
    XML_Expat::Instance().Reset();
    XML_Expat::Instance().parseFile(path.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
  std::remove(path.c_str());
}
BENCHMARK(BM_ParseFileWithOneLongComment)->RangeMultiplier(4)->Range(1, 16)->Unit(benchmark::kMillisecond);

}  // namespace
