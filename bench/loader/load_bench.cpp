// Applet load against inflate: the time to open, verify and read a large generated applet into its syntax
// tree, beside the time zlib takes to inflate the same program text (deflated at level 9, as the applet
// writer stores it). Prints both throughputs, their ratio and the peak resident memory of a load.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <string>

#include "applet_loader.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Applet_path(const char* kind) { return std::string(OV_LOAD_APPLETS) + "/" + kind + ".ovvm"; }

// The program text of an applet, read through the character stream as the reader receives it.
std::string Program_text(const std::string& path) {
  Bytecode_Init_files(kBytecodeContainerFiles);
  std::string text;
  if (!Bytecode_Open_file(path.c_str())) return text;
  while (Bytecode_next_char != kBytecodeEndChar) text.push_back(char(Bytecode_Get_char()));
  Bytecode_Close_file();
  return text;
}

std::string Deflated(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
  out.resize(size);
  return out;
}

// The peak resident set of the process in kB; Reset_peak_memory starts it afresh from the current set.
long Peak_memory_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void Reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Load_against_inflate(benchmark::State& state, const char* kind) {
  std::string path = Applet_path(kind);
  std::string text = Program_text(path);
  std::string deflated = Deflated(text);
  std::string inflated(text.size(), '\0');
  double load_seconds = 0;
  double inflate_seconds = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    Reset_peak_memory();
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(Load_applet_tree(path.c_str(), false));
    double load = Seconds_since(start);
    peak_kb = std::max(peak_kb, Peak_memory_kb());
    Release_assembled_tree();

    start = Clock::now();
    uLongf size = inflated.size();
    int status = uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                            reinterpret_cast<const Bytef*>(deflated.data()), deflated.size());
    inflate_seconds += Seconds_since(start);
    if (status != Z_OK || inflated != text) state.SkipWithError("inflate failed");
    load_seconds += load;
    state.SetIterationTime(load);
  }
  double megabytes = double(text.size()) * double(state.iterations()) / 1e6;
  state.counters["text_MB"] = double(text.size()) / 1e6;
  state.counters["load_MBps"] = megabytes / load_seconds;
  state.counters["inflate_MBps"] = megabytes / inflate_seconds;
  state.counters["ratio"] = inflate_seconds / load_seconds;
  state.counters["peak_MB"] = double(peak_kb) / 1024;
}

void BM_LoadStatements(benchmark::State& state) { Load_against_inflate(state, "statements"); }
BENCHMARK(BM_LoadStatements)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LoadClasses(benchmark::State& state) { Load_against_inflate(state, "classes"); }
BENCHMARK(BM_LoadClasses)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
