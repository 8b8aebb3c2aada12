// ovrun: loads an applet (its container, program text and the debug file beside it, if any) and runs its
// program with the given arguments on the console. A headless host window stands in for the player's, so
// method calls run as under a host that never stops the applet. The exit status is the run's: 0 when the
// program ends, 255 when an error of the applet stops it. The tree lives until the process ends, as in the
// engine.
#include <cstdio>

#include "applet_loader.h"
#include "foundation/exit.h"
#include "host/ovx_main.h"
#include "interpreter/interpret.h"
#include "platform/headless_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.ovvm [ARGS...]\n", argv[0]);
    return 1;
  }
  syntax_tree_type* tree = Load_applet_tree(argv[1], true);
  OVHeadlessWindow headless_window;
  mainWindow = &headless_window;
  Interpret(tree, argc - 2, argv + 2, kEngineStackLimit);
  OVExit(0);
}
