// The page's parameters.
#include "plugin/page_params.h"

#include <strings.h>

#include <cstring>

#include "foundation/string_utils.h"
#include "host/command_line.h"

namespace {

// One item of the resource list, the text before its ';': "'name,path'" with blanks anywhere around.
bool Read_resource_item(const std::string& item, std::map<std::string, std::string>* list) {
  size_t first = item.find('\'');
  size_t last = item.rfind('\'');
  // With no quote the first search fails; with a single quote both searches stop at the same
  // place, so this one test covers both malformed cases.
  if (first == std::string::npos || last == first) return false;
  size_t comma = item.find(',', first + 1);
  // The first comma after the opening quote ends the name, so a path may hold commas but a name
  // can't: 'a,b,c' gives the name a and the path b,c.
  if (comma == std::string::npos || comma > last) return false;
  std::string name = TrimLeadingSpaces(item.substr(first + 1, comma - first - 1));
  std::string path = TrimLeadingSpaces(item.substr(comma + 1, last - comma - 1));
  list->emplace(name, path);
  return true;
}

std::string Forward(const std::string& url) {
  return StringUtils::ConvertToForewardSlash(StringUtils::PathCanonicalize(url));
}

}  // namespace

std::string TrimLeadingSpaces(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? text : text.substr(start);
}

std::string fixPercentToSpace(const std::string& url) {
  std::string decoded = StringUtils::UrlToUnc(url);
  return decoded.size() > 7 ? decoded.substr(7) : std::string();
}

bool Parse_resource_list(const std::string& resources, std::map<std::string, std::string>* list) {
  size_t start = 0;
  // The split ignores quotes, so a ';' inside a path ends its item early; the piece before it then
  // has one quote and fails the reading.
  for (size_t end = resources.find(';'); end != std::string::npos; end = resources.find(';', start)) {
    if (!Read_resource_item(resources.substr(start, end - start), list)) return false;
    start = end + 1;
  }
  return true;
}

std::string Page_folder(const std::string& page_url) { return StringUtils::RemoveFileSpec(page_url); }

std::string Applet_url(const std::string& page_folder, const std::string& applet_src) {
  return Forward(page_folder + applet_src);
}

std::string Resource_url(const std::string& page_folder, const std::string& path) {
  return Forward(page_folder + path);
}

std::string Applet_folder(const std::string& applet_url) {
  return StringUtils::ConvertToForewardSlash(StringUtils::RemoveFileSpec(applet_url));
}

std::vector<std::string> Engine_argument_words(const std::string& local_path, const std::string& command_args) {
  // The path goes in as a word of its own, before any splitting, so blanks in it can't break it
  // up.
  std::vector<std::string> words = {kPluginProgramWord, local_path};
  std::vector<char> line(command_args.begin(), command_args.end());
  // The split works on a writable, NUL-terminated copy, which leaves command_args untouched.
  line.push_back('\0');
  int count = 0;
  std::vector<char*> split(kMaxCommandLineArguments + 1, nullptr);
  ParseWin32Commandline(line.data(), count, split.data());
  for (int i = 0; i < count; i++) words.emplace_back(split[i]);
  return words;
}

bool Url_has_scheme(const std::string& url, const char* scheme) {
  // A url shorter than the scheme differs at its terminating NUL, so it doesn't match.
  return strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0;
}
