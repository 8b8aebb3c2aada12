// The standard command-line options that reach the applet: the picture width and height.
#pragma once

#include <cstdint>

// The values of the -width and -height options.
struct STANDARD_ARGUMENTS {
  bool width_set;   // -width was given
  int32_t width;    // its value
  bool height_set;  // -height was given
  int32_t height;   // its value
};

// The options of this run.
extern STANDARD_ARGUMENTS s_StandardArguments;

// Forgets every option, as at the start of a process.
void Init_standard_arguments();
