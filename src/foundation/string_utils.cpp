// Path and URL helpers of StringUtils.
#include "foundation/string_utils.h"

#include <algorithm>
#include <cstring>

#include "foundation/string_functions.h"

namespace {

// s with every occurrence of from replaced by to.
std::string Replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains from is not
  // replaced again. from must not be empty, since an empty text matches at every position.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

}  // namespace

const char* PathFindFileNameChar(const char* s) {
  const char* slash = std::strrchr(s, '/');
  return slash ? slash + 1 : s + std::strlen(s);
}

std::string StringUtils::ConvertToForewardSlash(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string StringUtils::ConvertToBackwardsSlash(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string StringUtils::RemoveFileSpec(std::string s) {
  s = ConvertToForewardSlash(std::move(s));
  size_t slash = s.rfind('/');
  // Text without any slash is returned whole: "b.txt" stays as it is, while "a\b.txt" becomes
  // "a/".
  if (slash != std::string::npos) s.erase(slash + 1);
  return s;
}

// Only '/' separates here, so "a\b.txt" and "b.txt" both give the empty text. The result is copied
// before s, which the pointer refers into, goes away.
std::string StringUtils::PathFindFileName(std::string s) { return PathFindFileNameChar(s.c_str()); }

std::string StringUtils::PathCanonicalize(std::string s) { return s; }

std::string StringUtils::UrlToUnc(std::string s) { return Replace_all(std::move(s), "%20", " "); }

std::string StringUtils::AddBackslash(std::string s) {
  if (!s.empty() && s.back() != '\\' && s.back() != '/') s += '\\';
  return s;
}

std::string StringUtils::FormatBytes(float size) {
  if (size < 0) return "???";
  if (size < 1024) return string_printf("%.1f Bytes", double(size));
  // Each division moves up one unit: 1536 becomes 1.5 and prints as "1.5 KB". GB is the last unit,
  // however large the size.
  size /= 1024;
  if (size < 1024) return string_printf("%.1f KB", double(size));
  size /= 1024;
  if (size < 1024) return string_printf("%.1f MB", double(size));
  size /= 1024;
  return string_printf("%.2f GB", double(size));
}
