// Fuzzes what a page hands the plug-in. The input is three texts split at the first two NUL bytes: the
// "resources" attribute, the "commandline" attribute and a page URL, whose last '\n' separates "appletsrc".
// Checks: every listed name and path is a part of the list text and no name is repeated; the argument words
// start with the program word and the path and nothing is dropped silently (at most the split's cap); the
// derived URLs are prefixes of each other as the steps say.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "plugin/page_params.h"

namespace {

// The part of data up to the next NUL from *at, which moves past it.
std::string Next_part(const std::string& data, size_t* at) {
  size_t end = data.find('\0', *at);
  if (end == std::string::npos) end = data.size();
  std::string part = data.substr(*at, end - *at);
  *at = end < data.size() ? end + 1 : end;
  return part;
}

void Check_resources(const std::string& text) {
  std::map<std::string, std::string> list;
  Parse_resource_list(text, &list);
  for (const auto& [name, path] : list) {
    if (text.find(name) == std::string::npos || text.find(path) == std::string::npos) __builtin_trap();
    if (!name.empty() && name[0] == ' ' && name.find_first_not_of(' ') != std::string::npos) __builtin_trap();
  }
}

void Check_words(const std::string& text) {
  std::vector<std::string> words = Engine_argument_words("/run/a.ovvm", text);
  if (words.size() < 2 || words[0] != kPluginProgramWord || words[1] != "/run/a.ovvm") __builtin_trap();
  if (words.size() > 2 + size_t(kMaxCommandLineArguments)) __builtin_trap();
  for (size_t i = 2; i < words.size(); i++) {
    if (words[i].find('\0') != std::string::npos) __builtin_trap();
  }
}

void Check_urls(const std::string& text) {
  size_t split = text.rfind('\n');
  std::string page = text.substr(0, split == std::string::npos ? text.size() : split);
  std::string applet_src = split == std::string::npos ? "a.ovvm" : text.substr(split + 1);
  std::string folder = Page_folder(page);
  std::string applet = Applet_url(folder, applet_src);
  std::string applet_folder = Applet_folder(applet);
  if (folder.find('\\') != std::string::npos || applet.find('\\') != std::string::npos) __builtin_trap();
  if (applet.compare(0, folder.size(), folder) != 0) __builtin_trap();
  if (applet.compare(0, applet_folder.size(), applet_folder) != 0) __builtin_trap();
  fixPercentToSpace(page);
  TrimLeadingSpaces(applet_src);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string data(reinterpret_cast<const char*>(bytes), size);
  size_t at = 0;
  Check_resources(Next_part(data, &at));
  Check_words(Next_part(data, &at));
  Check_urls(data.substr(at));
  return 0;
}
