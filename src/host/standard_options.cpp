// The standard options: an exact-match table of names, each with the kind of value it takes and the
// setting it stores.
#include "host/standard_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "host/ov_log.h"
#include "host/preferences.h"
#include "host/standard_arguments.h"

bool g_bInstall = false;
int32_t g_h_size = 0;
int32_t g_v_size = 0;
bool g_benchmark = false;
int32_t g_num_frames = 0;
std::string g_strForcedRenderer;
int32_t starting_frame_number = 1;

namespace {

// The standard options; the order is that of kOptionNames.
enum StandardOption {
  kStartingFrameOption,  // -starting_frame <integer>: starting_frame_number
  kBenchOption,          // -bench: g_benchmark
  kLogSysinfoOption,     // -log_sysinfo: g_log_sysinfo
  kFramesOption,         // -frames <integer>: g_num_frames
  kWidthOption,          // -width <integer>: the applet's width and g_h_size
  kHeightOption,         // -height <integer>: the applet's height and g_v_size
  kInstallOption,        // -install: g_bInstall
  kRendererOption,       // -renderer <string>: g_strForcedRenderer
  kNoOption              // not a standard option
};

constexpr const char* kOptionNames[] = {"-starting_frame", "-bench",  "-log_sysinfo", "-frames",
                                        "-width",          "-height", "-install",     "-renderer"};
static_assert(std::size(kOptionNames) == kNoOption, "one name per standard option");

StandardOption Find_option(const char* argument) {
  for (int option = 0; option < kNoOption; option++) {
    if (std::strcmp(argument, kOptionNames[option]) == 0) return static_cast<StandardOption>(option);
  }
  return kNoOption;
}

// Whether the option is followed by a value.
bool Takes_value(StandardOption option) {
  switch (option) {
    case kStartingFrameOption:
    case kFramesOption:
    case kWidthOption:
    case kHeightOption:
    case kRendererOption:
      return true;
    case kBenchOption:
    case kLogSysinfoOption:
    case kInstallOption:
    case kNoOption:
      return false;
  }
  return false;
}

// An integer value as strtol reads it in base 0: decimal, 0x hexadecimal, 0 octal; no number gives 0, and
// a number outside the 32-bit range the nearest end of it.
int32_t Integer_value(const char* text) {
  return static_cast<int32_t>(std::clamp<long>(std::strtol(text, nullptr, 0), INT32_MIN, INT32_MAX));
}

// Stores an option's value (null for options without one).
void Apply_option(StandardOption option, const char* value) {
  switch (option) {
    case kStartingFrameOption:
      starting_frame_number = Integer_value(value);
      return;
    case kBenchOption:
      g_benchmark = true;
      return;
    case kLogSysinfoOption:
      g_log_sysinfo = true;
      return;
    case kFramesOption:
      g_num_frames = Integer_value(value);
      return;
    case kWidthOption:
      s_StandardArguments.width_set = true;
      s_StandardArguments.width = g_h_size = Integer_value(value);
      return;
    case kHeightOption:
      s_StandardArguments.height_set = true;
      s_StandardArguments.height = g_v_size = Integer_value(value);
      return;
    case kInstallOption:
      g_bInstall = true;
      return;
    case kRendererOption:
      g_strForcedRenderer = value;
      return;
    case kNoOption:
      return;
  }
}

// Removes removed entries at index, moving the later ones and the terminating entry at count down.
void Remove_arguments(int& count, char** args, int index, int removed) {
  std::memmove(args + index, args + index + removed, sizeof(char*) * (count - index - removed + 1));
  count -= removed;
}

}  // namespace

bool ParseStandardArguments(int& count, char** args) {
  int index = 0;
  while (index < count) {
    StandardOption option = Find_option(args[index]);
    if (option == kNoOption) {
      index++;
      continue;
    }
    int removed = Takes_value(option) ? 2 : 1;
    if (index + removed > count) return false;
    Apply_option(option, removed == 2 ? args[index + 1] : nullptr);
    Remove_arguments(count, args, index, removed);
  }
  Read_renderer_preferences();
  return true;
}

void Init_standard_options() {
  g_benchmark = false;
  g_log_sysinfo = false;
  g_num_frames = 0;
  Init_standard_arguments();
  g_h_size = 0;
  g_v_size = 0;
  g_bInstall = false;
  g_strForcedRenderer.clear();
}
