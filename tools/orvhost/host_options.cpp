// orvhost's command line.
#include "host_options.h"

#include <cstdio>
#include <cstring>

const char* const kHostUsage =
    "Usage: orvhost LIBRARY [--instance [--embed NAME=VALUE]...]... [--scenario FILE] [--rounds N]\n"
    "               [--size WxH] [--offset X,Y] [--tick MS] [--dump-window FILE.png]\n";

namespace {

// Reads two whole numbers separated by the given character, each within 0 to 100000.
bool Read_pair(const char* text, char separator, int* first, int* second) {
  char between = 0;
  char rest = 0;
  if (std::sscanf(text, "%d%c%d%c", first, &between, second, &rest) != 3 || between != separator) return false;
  return *first >= 0 && *first <= 100000 && *second >= 0 && *second <= 100000;
}

bool Read_count(const char* text, int low, int high, int* value) {
  char rest = 0;
  return std::sscanf(text, "%d%c", value, &rest) == 1 && *value >= low && *value <= high;
}

// Reads one option with its value; false for an unknown option or a bad value.
bool Read_option(const std::string& option, const char* value, host_options* options) {
  if (option == "--embed") {
    const char* equals = std::strchr(value, '=');
    if (options->instances.empty() || equals == nullptr) return false;
    options->instances.back().attributes.emplace_back(std::string(value, equals), equals + 1);
    return true;
  }
  if (option == "--scenario") return !(options->scenario = value).empty();
  if (option == "--dump-window") return !(options->dump_window = value).empty();
  if (option == "--rounds") return Read_count(value, 1, 1000, &options->rounds);
  if (option == "--tick") return Read_count(value, 1, 10000, &options->tick_ms);
  if (option == "--size") {
    return Read_pair(value, 'x', &options->width, &options->height) && options->width > 0 && options->height > 0;
  }
  if (option == "--offset") return Read_pair(value, ',', &options->offset_x, &options->offset_y);
  return false;
}

}  // namespace

bool Parse_host_options(int argc, char** argv, host_options* options, std::string* error) {
  if (argc < 2 || argv[1][0] == '-') {
    *error = "no plug-in library named";
    return false;
  }
  options->library = argv[1];
  for (int i = 2; i < argc; i++) {
    std::string option = argv[i];
    if (option == "--instance") {
      options->instances.emplace_back();
      continue;
    }
    if (i + 1 >= argc || !Read_option(option, argv[i + 1], options)) {
      *error = "bad option or value: " + option;
      return false;
    }
    i++;
  }
  return true;
}
