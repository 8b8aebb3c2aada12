// ovrun: loads an applet (its container, program text and the debug file beside it, if any) and runs its
// program with the given arguments on the console. A headless host window stands in for the player's, so
// method calls run as under a host that never stops the applet. The exit status is the run's: 0 when the
// program ends, 255 when an error of the applet stops it. The tree lives until the process ends, as in the
// engine. OV_PLAIN_TREE_WALK set in the environment (tests only) turns the direct evaluators off.
#include <cstdio>
#include <cstdlib>

#include "applet_loader.h"
#include "foundation/exit.h"
#include "host/host_window.h"
#include "host/ovx_main.h"
#include "interpreter/direct_values.h"
#include "interpreter/interpret.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.ovvm [ARGS...]\n", argv[0]);
    return 1;
  }
  if (std::getenv("OV_PLAIN_TREE_WALK")) direct_evaluation = false;
  syntax_tree_type* tree = Load_applet_tree(argv[1], true);
  OVHostWindow headless_window{true};
  mainWindow = &headless_window;
  Interpret(tree, argc - 2, argv + 2, kEngineStackLimit);
  OVExit(0);
}
