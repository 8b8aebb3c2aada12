// The file and string callbacks: reads, writes, seeks and tells over stdio files and texts.
#include "foundation/file_callbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "ov_test.h"

namespace {

// Drives the read, write, seek and tell callbacks over a string cursor and over a stdio file. Both
// kinds move a position that the next call starts from, so the order of calls in each test
// matters. A read returns the count it got, while writes and seeks return success or failure.
TEST(StringCallbacks, ReadStopsAtTheEnd) {
  std::string text = "0123456789";
  StringCursor cursor{&text, 6, false};
  char buffer[16] = {};
  // Ten characters less position 6 leaves 4, so a request for 10 is cut short and isn't an error.
  EXPECT_EQ(string_read(&cursor, buffer, 10), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(string_tell(&cursor), 10);
  EXPECT_EQ(string_read(&cursor, buffer, 10), 0);
  EXPECT_EQ(string_tell(&cursor), 10);

  cursor.position = 0;
  EXPECT_EQ(string_read(&cursor, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "012");
  // Zero and negative lengths read nothing and leave the position at 3.
  EXPECT_EQ(string_read(&cursor, buffer, 0), 0);
  EXPECT_EQ(string_read(&cursor, buffer, -5), 0);
  EXPECT_EQ(string_tell(&cursor), 3);
}

TEST(StringCallbacks, SeekStaysInsideTheText) {
  std::string text = "abcde";
  StringCursor cursor{&text, 2, false};
  // In five characters the last accepted position is 4. The end itself is refused, although
  // reading can reach it.
  const std::pair<int, bool> cases[] = {{0, true}, {4, true}, {5, false}, {6, false}, {-1, false}};
  for (auto [position, accepted] : cases) {
    // Starting from 2 each time shows that a refused seek leaves the position alone.
    cursor.position = 2;
    EXPECT_EQ(string_seek(&cursor, position), accepted) << position;
    EXPECT_EQ(string_tell(&cursor), accepted ? position : 2) << position;
  }
  std::string empty;
  StringCursor on_empty{&empty, 0, false};
  EXPECT_FALSE(string_seek(&on_empty, 0));
}

TEST(StringCallbacks, WriteCutsAtThePositionAndAppends) {
  std::string text = "abcde";
  StringCursor cursor{&text, 2, true};
  // The text is cut at position 2 before the write, so the result is abXY and not abXYe.
  EXPECT_TRUE(string_write(&cursor, "XY", 2));
  EXPECT_EQ(text, "abXY");
  EXPECT_EQ(string_tell(&cursor), 4);
  EXPECT_TRUE(string_write(&cursor, "Z", 1));
  EXPECT_EQ(text, "abXYZ");
  EXPECT_EQ(string_tell(&cursor), 5);
  EXPECT_TRUE(string_write(&cursor, "", 0));
  EXPECT_FALSE(string_write(&cursor, "Q", -1));
  EXPECT_EQ(text, "abXYZ");

  // The third field permits writing. Without it, text and position stay as they were.
  StringCursor read_only{&text, 0, false};
  EXPECT_FALSE(string_write(&read_only, "Q", 1));
  EXPECT_EQ(text, "abXYZ");
  EXPECT_EQ(string_tell(&read_only), 0);
}

TEST(FileCallbacks, ReadWriteSeekTell) {
  ovtest::TempDir dir;
  FILE* f = std::fopen((dir / "f").c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(file_write(f, "hello world", 11));
  EXPECT_EQ(file_tell(f), 11);
  // C requires a seek or flush between writing and reading on the same stream.
  EXPECT_TRUE(file_seek(f, 6));
  EXPECT_EQ(file_tell(f), 6);
  char buffer[16] = {};
  EXPECT_EQ(file_read(f, buffer, 16), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_FALSE(file_seek(f, -1));
  EXPECT_EQ(file_read(f, buffer, 0), 0);
  std::fclose(f);

  FILE* read_only = std::fopen((dir / "f").c_str(), "rb");
  ASSERT_NE(read_only, nullptr);
  EXPECT_FALSE(file_write(read_only, "x", 1));
  std::fclose(read_only);
}

}  // namespace
