// Path and URL helpers of StringUtils.
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct PathCase {
  std::string in;
  std::string out;
};

TEST(StringUtils, SlashConversions) {
  EXPECT_EQ(StringUtils::ConvertToForewardSlash("C:\\dir\\f.txt"), "C:/dir/f.txt");
  EXPECT_EQ(StringUtils::ConvertToForewardSlash(""), "");
  EXPECT_EQ(StringUtils::ConvertToBackwardsSlash("a/b/c"), "a\\b\\c");
  // PathCanonicalize returns this path as it is. Callers can't rely on it to resolve "." or ".."
  // parts.
  EXPECT_EQ(StringUtils::PathCanonicalize("a/../b/./c"), "a/../b/./c");
}

// The result keeps its last slash and uses forward slashes throughout. A name without a directory
// comes back whole, not as an empty text.
TEST(StringUtils, RemoveFileSpec) {
  const PathCase cases[] = {
      {"C:\\dir\\file.txt", "C:/dir/"},
      {"file.txt", "file.txt"},
      {"a\\file.txt", "a/"},
      {"/x/y/", "/x/y/"},
      {"", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(StringUtils::RemoveFileSpec(c.in), c.out) << c.in;
}

// A bare name gives an empty result, because the name is only what follows a slash.
TEST(StringUtils, PathFindFileName) {
  const PathCase cases[] = {{"a/b/c.png", "c.png"}, {"c.png", ""}, {"a/b/", ""}, {"/c", "c"}, {"", ""}};
  for (const PathCase& c : cases) EXPECT_EQ(StringUtils::PathFindFileName(c.in), c.out) << c.in;

  // The char form returns a pointer into its argument, valid only as long as that text. Here
  // "a/b/" takes four characters, hence path + 4.
  const char* path = "a/b/c.png";
  EXPECT_EQ(PathFindFileNameChar(path), path + 4);
  const char* bare = "c.png";
  EXPECT_EQ(PathFindFileNameChar(bare), bare + 5) << "points at the terminator";
}

TEST(StringUtils, UrlToUncDecodesOnlyBlanks) {
  EXPECT_EQ(StringUtils::UrlToUnc("My%20Docs/a%20b%2Fc"), "My Docs/a b%2Fc");
  // The incomplete "%2" is copied as it stands, and the scan still finds the "%20" right behind
  // it.
  EXPECT_EQ(StringUtils::UrlToUnc("%2%20"), "%2 ");
}

TEST(StringUtils, AddBackslash) {
  // Either kind of slash at the end counts as present, but the one added is a backslash, even
  // after forward slashes.
  const PathCase cases[] = {{"C:/dir/", "C:/dir/"}, {"", ""}, {"C:/dir", "C:/dir\\"}, {"C:\\dir\\", "C:\\dir\\"}};
  for (const PathCase& c : cases) EXPECT_EQ(StringUtils::AddBackslash(c.in), c.out) << c.in;
}

TEST(StringUtils, FormatBytes) {
  // Units change at powers of 1024, with one decimal up to MB and two for GB. GB is the largest
  // unit here, so 2048 GB is not turned into a larger one.
  const std::pair<float, std::string> cases[] = {
      {-1, "???"},
      {0, "0.0 Bytes"},
      {1023, "1023.0 Bytes"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},  // 1023.999 KB rounds up in the text but is still below 1024
      {1048576, "1.0 MB"},
      {5 * 1048576 + 524288, "5.5 MB"},
      {3.0f * 1024 * 1024 * 1024, "3.00 GB"},
      {2048.0f * 1024 * 1024 * 1024, "2048.00 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(StringUtils::FormatBytes(bytes), text) << bytes;
}

}  // namespace
