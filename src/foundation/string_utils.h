// Path and URL helpers over byte strings with '/' (or, from stored Windows paths, '\') as separator.
#pragma once

#include <string>

// A pointer just after the last '/' of s, or to its terminator when s holds none.
const char* PathFindFileNameChar(const char* s);

class StringUtils {
 public:
  // s with every '\' turned into '/'.
  static std::string ConvertToForewardSlash(std::string s);
  // s with every '/' turned into '\'.
  static std::string ConvertToBackwardsSlash(std::string s);
  // s with slashes made forward and everything after the last '/' removed (the '/' stays).
  static std::string RemoveFileSpec(std::string s);
  // The text after the last '/', or the empty text.
  static std::string PathFindFileName(std::string s);
  // s unchanged.
  static std::string PathCanonicalize(std::string s);
  // s with every "%20" turned into a blank; no other escape is decoded.
  static std::string UrlToUnc(std::string s);
  // s with one '\' appended unless it is empty or already ends in '\' or '/'.
  static std::string AddBackslash(std::string s);
  // A byte count as "N.N Bytes", "N.N KB", "N.N MB" or "N.NN GB"; "???" when negative.
  static std::string FormatBytes(float x);
};
