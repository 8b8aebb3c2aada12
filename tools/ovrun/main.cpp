// ovrun: loads an applet (its container, program text and the debug file beside it, if any) and runs its
// program with the given arguments on the console. A headless host window stands in for the player's, so
// method calls run as under a host that never stops the applet. The program runs on a thread with the
// player's engine stack, so that the run's data-stack limit ends a runaway recursion first. The exit status
// is the run's: 0 when the program ends, 255 when an error of the applet stops it. The tree lives until the
// process ends, as in the engine. OV_PLAIN_TREE_WALK set in the environment (tests only) turns the direct
// evaluators off. The trimmed-NURBS kit is bound as at the engine's start-up. With --scene before the
// applet, the scene the applet built is printed after a run that ends normally (scene_report.h). There is no
// page: the applet's script requests are dropped while it runs, as the player drops them.
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "applet_loader.h"
#include "display/install_display.h"
#include "scene_report.h"
#include "foundation/exit.h"
#include "natives/ovx_main.h"
#include "host/script_messages.h"
#include "interpreter/direct_values.h"
#include "interpreter/interpret.h"
#include "modeller/trimmed_nurbs_client.h"
#include "natives/install_natives.h"
#include "platform/headless_window.h"
#include "raster/t3d_backend.h"
#include "player/engine_thread.h"

namespace {

// The applet path and its arguments, as on the command line.
struct Run {
  int argc;     // the count of argv
  char** argv;  // the program word, the applet path, then the applet's arguments
  bool scene;   // print the scene after the run
};

void* Run_applet(void* argument) {
  const Run* run = static_cast<const Run*>(argument);
  syntax_tree_type* tree = Load_applet_tree(run->argv[1], true);
  OVHeadlessWindow headless_window;
  mainWindow = &headless_window;
  InitTrimmedNURBSLoad();
  Interpret(tree, run->argc - 2, run->argv + 2, kEngineStackLimit);
  if (run->scene) Print_scene();
  OVExit(0);
}

// How long the main thread waits for the run between two drops of the script requests.
constexpr long kDropNs = 10'000'000;

// Held by each drop, and taken for good by the run's exit: the static destructors that the exit runs never meet
// a drop. Never destroyed.
std::mutex& Drop_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// The exit hook: waits for a drop under way, then ends the process as OVExit does by default.
[[noreturn]] void Exit_after_drops(int status) {
  static std::atomic<bool> taken{false};  // an exit from a destructor of the first must not wait for itself
  if (!taken.exchange(true)) Drop_lock().lock();
  std::exit(status);
}

// Waits until the thread has ended, dropping the script requests it queues meanwhile.
void Join_dropping_scripts(pthread_t thread) {
  for (;;) {
    {
      std::lock_guard<std::mutex> drop(Drop_lock());
      std::lock_guard<std::mutex> hold(g_ScriptCodeLock);
      g_ScriptCodeList.clear();
    }
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += kDropNs;
    if (deadline.tv_nsec >= 1'000'000'000) {
      deadline.tv_sec++;
      deadline.tv_nsec -= 1'000'000'000;
    }
    if (pthread_timedjoin_np(thread, nullptr, &deadline) != ETIMEDOUT) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool scene = argc > 1 && std::strcmp(argv[1], "--scene") == 0;
  if (scene) {
    argv[1] = argv[0];
    argc--;
    argv++;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--scene] FILE.ovvm [ARGS...]\n", argv[0]);
    return 1;
  }
  if (std::getenv("OV_PLAIN_TREE_WALK")) direct_evaluation = false;
  Set_exit_hook(Exit_after_drops);
  Install_natives();
  Install_display();
  Install_t3d_rasterizer();
  Run run{argc, argv, scene};
  pthread_t engine;
  if (!Start_with_engine_stack(&engine, Run_applet, &run)) {
    std::fprintf(stderr, "%s: cannot start the engine thread\n", argv[0]);
    return 1;
  }
  Join_dropping_scripts(engine);  // the run ends the process through OVExit
  return 0;
}
