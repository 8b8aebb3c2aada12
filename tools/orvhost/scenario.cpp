// orvhost's scenario file.
#include "scenario.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A step's verb, its kind and how many numbers it takes at least and at most.
struct step_form_type {
  const char* verb;
  host_step_kind kind;
  size_t least;
  size_t most;
};

// "send" and "dump" are not here because they take text, not numbers; Read_step handles them
// before it searches this table.
constexpr step_form_type kForms[] = {
    {"destroy", host_step_kind::kDestroy, 1, 1},     {"wait", host_step_kind::kWait, 1, 1},
    {"key", host_step_kind::kKey, 1, 2},             {"keyup", host_step_kind::kKeyUp, 1, 2},
    {"mousedown", host_step_kind::kMouseDown, 3, 4}, {"mouseup", host_step_kind::kMouseUp, 2, 3},
    {"focus", host_step_kind::kFocus, 1, 1},         {"resize", host_step_kind::kResize, 2, 2},
    {"send-number", host_step_kind::kSendNumber, 1, 1}, {"send-none", host_step_kind::kSendNone, 0, 0},
    {"getvalue", host_step_kind::kGetValue, 1, 1},   {"location", host_step_kind::kLocation, 0, 0},
};

// Reads a whole number within -600000 .. 600000 (decimal or 0x hex).
bool Read_number(const std::string& word, long* value) {
  // Base 0 lets the prefix decide: "0x20" gives 32, and a leading 0 means octal, so "010" gives 8.
  char* end = nullptr;
  *value = std::strtol(word.c_str(), &end, 0);
  // Anything left after the digits fails the word, as in "12a". A number too big for long is
  // clamped by strtol and then fails the range.
  return !word.empty() && *end == '\0' && *value >= -600000 && *value <= 600000;
}

bool Read_numbers(std::istringstream& words, const step_form_type& form, host_step* step) {
  std::string word;
  while (words >> word) {
    long value = 0;
    // The count is tested before adding, so one number too many fails the line.
    if (step->numbers.size() == form.most || !Read_number(word, &value)) return false;
    step->numbers.push_back(value);
  }
  if (step->numbers.size() < form.least) return false;
  // Optional numbers left out become 0, so a step always holds form.most numbers and can be
  // indexed without a check: "key 65" gives 65 and 0.
  step->numbers.resize(form.most, 0);
  return true;
}

// The rest of the line after the verb and one blank.
std::string Rest_of_line(const std::string& text, const std::string& verb) {
  // Only blanks can stand before the verb, so the first match is the verb itself.
  size_t at = text.find(verb) + verb.size();
  // Just one character is skipped; further blanks belong to the text.
  return at < text.size() ? text.substr(at + 1) : std::string();
}

// Reads one line's step; false when the line is no step.
bool Read_step(const std::string& text, int line, host_step* step) {
  std::istringstream words(text);
  std::string verb;
  words >> verb;
  step->line = line;
  if (verb == "send" || verb == "dump") {
    step->kind = verb == "send" ? host_step_kind::kSend : host_step_kind::kDump;
    step->text = Rest_of_line(text, verb);
    // An empty text may be sent, but a dump needs a file name.
    return verb == "send" || !step->text.empty();
  }
  for (const step_form_type& form : kForms) {
    if (verb != form.verb) continue;
    step->kind = form.kind;
    if (!Read_numbers(words, form, step)) return false;
    if (form.kind == host_step_kind::kDestroy) return step->numbers[0] >= 1 && step->numbers[0] <= 1000;
    if (form.kind == host_step_kind::kWait) return step->numbers[0] >= 0;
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
    // getline leaves the carriage return of a CRLF line, which would otherwise end up in a sent
    // text or a file name.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Made anew for each line, since Read_numbers counts on an empty list.
    host_step step;
    if (!Read_step(text, line, &step)) {
      *error = path + ":" + std::to_string(line) + ": unknown step: " + text;
      return false;
    }
    steps->push_back(step);
  }
  return true;
}
