// ovrun: loads an applet (its container, program text and the debug file beside it, if any) and runs its
// program with the given arguments on the console. A headless host window stands in for the player's, so
// method calls run as under a host that never stops the applet. The program runs on a thread with the
// player's engine stack, so that the run's data-stack limit ends a runaway recursion first. The exit status
// is the run's: 0 when the program ends, 255 when an error of the applet stops it. The tree lives until the
// process ends, as in the engine. OV_PLAIN_TREE_WALK set in the environment (tests only) turns the direct
// evaluators off. The trimmed-NURBS kit is bound as at the engine's start-up. With --scene before the
// applet, the scene the applet built is printed after a run that ends normally (scene_report.h).
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "applet_loader.h"
#include "scene_report.h"
#include "foundation/exit.h"
#include "host/engine_services.h"
#include "host/ovx_main.h"
#include "interpreter/direct_values.h"
#include "interpreter/interpret.h"
#include "platform/headless_window.h"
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
  Run run{argc, argv, scene};
  pthread_t engine;
  if (!Start_with_engine_stack(&engine, Run_applet, &run)) {
    std::fprintf(stderr, "%s: cannot start the engine thread\n", argv[0]);
    return 1;
  }
  pthread_join(engine, nullptr);  // the run ends the process through OVExit
  return 0;
}
