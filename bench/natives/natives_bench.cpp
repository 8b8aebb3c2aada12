// The cost of a native call: a million calls of "sin" against a million calls of an applet function of one
// scalar, in the same loop. Reported per call ("ns/call"); each run reads the applet anew, untimed.
#include <benchmark/benchmark.h>

#include <string>

#include "applet_loader.h"
#include "display/install_display.h"
#include "host/host_window.h"
#include "interpreter/interpret.h"
#include "natives/install_natives.h"

namespace {

constexpr long kMaxStack = 0x8000;  // the data-stack limit of a run, as the engine gives it
constexpr double kCalls = 1000000;  // calls per run

void Run_loop(benchmark::State& state, const char* name) {
  Install_natives();
  Install_display();
  OVHostWindow window{true};
  mainWindow = &window;
  for (auto _ : state) {
    state.PauseTiming();
    syntax_tree_type* tree = Load_applet_tree((std::string(OV_BENCH_APPLETS) + "/" + name).c_str(), false);
    state.ResumeTiming();
    Interpret(tree, 0, nullptr, kMaxStack);
    state.PauseTiming();
    Free_syntax_tree_method_data(tree);
    state.ResumeTiming();
  }
  state.counters["time/call"] = benchmark::Counter(kCalls * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  mainWindow = nullptr;
}

void BM_NativeSinCalls(benchmark::State& state) { Run_loop(state, "sin_loop.ovvm"); }
BENCHMARK(BM_NativeSinCalls)->Unit(benchmark::kMillisecond);

void BM_AppletFunctionCalls(benchmark::State& state) { Run_loop(state, "applet_fn_loop.ovvm"); }
BENCHMARK(BM_AppletFunctionCalls)->Unit(benchmark::kMillisecond);

}  // namespace
