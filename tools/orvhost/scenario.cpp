// orvhost's scenario file.
#include "scenario.h"

#include <fstream>
#include <sstream>

namespace {

// Reads one line's step; false when the line is no step.
bool Read_step(const std::string& text, int line, host_step* step) {
  std::istringstream words(text);
  std::string verb;
  std::string rest;
  long value = 0;
  if (!(words >> verb >> value) || (words >> rest)) return false;
  step->line = line;
  step->value = static_cast<int>(value);
  if (verb == "destroy" && value >= 1 && value <= 1000) {
    step->kind = host_step_kind::kDestroy;
    return true;
  }
  if (verb == "wait" && value >= 0 && value <= 600000) {
    step->kind = host_step_kind::kWait;
    return true;
  }
  return false;
}

}  // namespace

bool Read_scenario(const std::string& path, std::vector<host_step>* steps, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = "cannot read the scenario " + path;
    return false;
  }
  std::string text;
  for (int line = 1; std::getline(file, text); line++) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos || text[start] == '#') continue;
    host_step step;
    if (!Read_step(text, line, &step)) {
      *error = path + ":" + std::to_string(line) + ": unknown step: " + text;
      return false;
    }
    steps->push_back(step);
  }
  return true;
}
