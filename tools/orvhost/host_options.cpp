// orvhost's command line.
#include "host_options.h"

#include <cstdio>
#include <cstring>

// Parse_host_options takes the library path from the first argument, then walks the rest, handling
// the two options without a value itself. Other options go with the next argument to Read_option,
// which passes names it doesn't know on to Read_network_option. The readers write straight into
// the caller's struct, so after a failure it may hold part of the command line. Repeating a scalar
// option overwrites it, while the list options grow.
const char* const kHostUsage =
    "Usage: orvhost LIBRARY [--instance [--embed NAME=VALUE]...]... [--scenario FILE] [--rounds N] [--loads N]\n"
    "               [--size WxH] [--offset X,Y] [--port WxH] [--clip LEFT,TOP,RIGHT,BOTTOM] [--tick MS]\n"
    "               [--dump-window FILE.png]\n"
    "               [--page URL] [--user-agent TEXT] [--fail-url PART] [--stop-url PART]\n"
    "               [--stall-url PART:BYTES] [--unknown-length]\n";

namespace {

// Reads two whole numbers separated by the given character, each within 0 to 100000.
bool Read_pair(const char* text, char separator, int* first, int* second) {
  char between = 0;
  char rest = 0;
  // The last %c matches only when something follows the second number, so exactly 3 means the text
  // ended there: "640x480" gives 3, "640x480p" gives 4.
  if (std::sscanf(text, "%d%c%d%c", first, &between, second, &rest) != 3 || between != separator) return false;
  return *first >= 0 && *first <= 100000 && *second >= 0 && *second <= 100000;
}

// Reads four whole numbers separated by commas, each within 0 to 100000.
bool Read_clip(const char* text, host_options* options) {
  int* edges[] = {&options->clip_left, &options->clip_top, &options->clip_right, &options->clip_bottom};
  char rest = 0;
  if (std::sscanf(text, "%d,%d,%d,%d%c", edges[0], edges[1], edges[2], edges[3], &rest) != 4) return false;
  for (int* edge : edges) {
    if (*edge < 0 || *edge > 100000) return false;
  }
  // Sets the flag and the answer at once, and only after all four edges passed.
  return options->clipped = true;
}

// Reads one whole number from low to high, both included, with nothing after it. *value is
// overwritten even when the answer is false.
bool Read_count(const char* text, int low, int high, int* value) {
  char rest = 0;
  return std::sscanf(text, "%d%c", value, &rest) == 1 && *value >= low && *value <= high;
}

// Reads a stall: PART:BYTES with BYTES within 0 to 100000000.
bool Read_stall(const char* value, host_network_options* network) {
  // Splitting at the last colon lets PART hold colons itself: "a:b:500" gives "a:b" and 500 bytes.
  const char* colon = std::strrchr(value, ':');
  long bytes = 0;
  char rest = 0;
  // An empty PART is refused here, and so is an empty BYTES, for which sscanf converts nothing.
  if (colon == nullptr || colon == value || std::sscanf(colon + 1, "%ld%c", &bytes, &rest) != 1) return false;
  if (bytes < 0 || bytes > 100000000) return false;
  network->stall_urls.emplace_back(std::string(value, colon), bytes);
  return true;
}

// Last in the chain, so false means an unknown name as well as an empty value. Each line stores
// the value first and then tests the stored string.
bool Read_network_option(const std::string& option, const char* value, host_options* options) {
  host_network_options& network = options->network;
  if (option == "--page") return !(network.page_url = value).empty();
  if (option == "--user-agent") return !(options->user_agent = value).empty();
  if (option == "--fail-url") return !network.fail_urls.emplace_back(value).empty();
  if (option == "--stop-url") return !network.stop_urls.emplace_back(value).empty();
  if (option == "--stall-url") return Read_stall(value, &network);
  return false;
}

// Reads one option with its value; false for an unknown option or a bad value.
bool Read_option(const std::string& option, const char* value, host_options* options) {
  if (option == "--embed") {
    const char* equals = std::strchr(value, '=');
    // Attributes go to the latest --instance, so one must come before the first --embed.
    if (options->instances.empty() || equals == nullptr) return false;
    // The first equals sign splits, so "a=b=c" gives the name "a" and the value "b=c".
    options->instances.back().attributes.emplace_back(std::string(value, equals), equals + 1);
    return true;
  }
  if (option == "--scenario") return !(options->scenario = value).empty();
  if (option == "--dump-window") return !(options->dump_window = value).empty();
  if (option == "--rounds") return Read_count(value, 1, 1000, &options->rounds);
  if (option == "--loads") return Read_count(value, 1, 100, &options->loads);
  if (option == "--tick") return Read_count(value, 1, 10000, &options->tick_ms);
  if (option == "--size") {
    // Read_pair accepts 0, which a plug-in's size may not be; --port below keeps 0 as a valid
    // value.
    return Read_pair(value, 'x', &options->width, &options->height) && options->width > 0 && options->height > 0;
  }
  if (option == "--offset") return Read_pair(value, ',', &options->offset_x, &options->offset_y);
  if (option == "--port") return Read_pair(value, 'x', &options->port_width, &options->port_height);
  if (option == "--clip") return Read_clip(value, options);
  return Read_network_option(option, value, options);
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
    if (option == "--unknown-length") {
      options->network.unknown_length = true;
      continue;
    }
    if (i + 1 >= argc || !Read_option(option, argv[i + 1], options)) {
      *error = "bad option or value: " + option;
      return false;
    }
    // Steps over the value just read, so it isn't taken for an option.
    i++;
  }
  return true;
}
