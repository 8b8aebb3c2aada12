// orvplay: plays the applet named on the command line, with the options and arguments that follow it.
#include "player/standalone_player.h"

int main(int argc, char** argv) { Run_player(argc, argv); }
