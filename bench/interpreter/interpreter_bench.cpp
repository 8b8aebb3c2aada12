// Whole applets run by the interpreter: a recursive fib (method calls, frames, answers) and a long counting
// loop (statements, integer arithmetic, loads and stores). Each run reads the applet anew, untimed.
#include <benchmark/benchmark.h>

#include <string>

#include "applet_loader.h"
#include "display/install_display.h"
#include "host/host_window.h"
#include "interpreter/interpret.h"
#include "interpreter/typed_access.h"
#include "natives/install_natives.h"

namespace {

// The data-stack limit of a run, as the engine gives it.
constexpr long kMaxStack = 0x8000;

// Runs an applet once per iteration and checks the value it leaves in global 1 or 2.
void Run_applet(benchmark::State& state, const char* name, long global, int32_t expected) {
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
    if (Get_global_integer(global) != expected) state.SkipWithError("wrong result");
    Free_syntax_tree_method_data(tree);
    state.ResumeTiming();
  }
  mainWindow = nullptr;
}

void BM_RecursiveFib(benchmark::State& state) { Run_applet(state, "fib.ovvm", 1, 46368); }
BENCHMARK(BM_RecursiveFib)->Unit(benchmark::kMillisecond);

void BM_CountingLoop(benchmark::State& state) { Run_applet(state, "count.ovvm", 2, 2999998); }
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

}  // namespace
