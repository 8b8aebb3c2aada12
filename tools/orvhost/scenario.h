// orvhost's scenario file: one step a line; blank lines and lines starting with '#' are skipped.
//   destroy N   the browser destroys instance N (1 for the first --instance)
//   wait MS     the browser runs its event loop for MS milliseconds: null events and wake-ups
#pragma once

#include <string>
#include <vector>

// The kind of a step, with the field of host_step that it uses.
enum class host_step_kind {
  kDestroy,  // instance
  kWait,     // milliseconds
};

struct host_step {
  host_step_kind kind;
  int value;  // the instance number or the milliseconds
  int line;   // where the step stands in the file
};

// Reads the file; false, with a message naming the line in *error, for a step it does not know.
bool Read_scenario(const std::string& path, std::vector<host_step>* steps, std::string* error);
