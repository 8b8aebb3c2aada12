// The preferences file: lines of a key, one separator (':', '=', blank or tab) and a value; '#' starts a
// comment line.
#include "host/preferences.h"

#include <cstdio>
#include <string>

#include "foundation/file.h"
#include "foundation/string_functions.h"
#include "host/standard_options.h"

namespace {

constexpr const char* kBlanks = " \t\n\r";
constexpr const char* kSeparators = ":= \t";

// A line's text without the characters of kBlanks at either end.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Applies one line; blank lines, comments and lines without a separator change nothing.
void Apply_preference_line(const std::string& line) {
  size_t start = line.find_first_not_of(kBlanks);
  if (start == std::string::npos || line[start] == '#') return;
  size_t separator = line.find_first_of(kSeparators, start);
  if (separator == std::string::npos) return;
  std::string key = line.substr(start, separator - start);
  std::string value = Trimmed(line.substr(separator + 1));
  if (key == "FORCE_RENDERER") {
    g_strForcedRenderer = value;
  } else if (key == "RENDERER" && g_strForcedRenderer.empty()) {
    g_strForcedRenderer = value;
  }
}

}  // namespace

void Read_renderer_preferences() {
  OVFile file;
  if (!file.GetAppPrefsPath()) return;
  file.AppendFile(kPreferencesFile);
  FILE* prefs = file.Open("r");
  if (!prefs) return;
  std::string line;
  bool more = true;
  while (more) {
    more = FReadLine(line, prefs);
    Apply_preference_line(line);
  }
  std::fclose(prefs);
}
