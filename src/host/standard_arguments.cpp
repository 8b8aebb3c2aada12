// The standard command-line options that reach the applet.
#include "host/standard_arguments.h"

STANDARD_ARGUMENTS s_StandardArguments;

void Init_standard_arguments() { s_StandardArguments = STANDARD_ARGUMENTS{}; }
