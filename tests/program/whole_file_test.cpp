// Tests of whole-file reads.
#include "program/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/memory.h"
#include "ov_test.h"

namespace {

TEST(WholeFile, SlurpAppendsTheContents) {
  ovtest::TempDir dir;
  std::string big(5000, 'b');
  // A zero byte inside the contents would cut the result short if the file were handled as a C
  // string.
  big[4321] = '\0';
  ovtest::Write_file(dir / "big", big);
  ovtest::Write_file(dir / "empty", "");
  std::string out = "kept:";
  EXPECT_TRUE(slurp_file((dir / "big").c_str(), out));
  EXPECT_EQ(out, "kept:" + big);
  std::string unchanged = "x";
  // An empty file is a success that appends nothing, while a missing one is a failure.
  EXPECT_TRUE(slurp_file((dir / "empty").c_str(), unchanged));
  EXPECT_EQ(unchanged, "x");
  EXPECT_FALSE(slurp_file((dir / "missing").c_str(), unchanged));
}

TEST(WholeFile, RestOfFileKeepsThePosition) {
  ovtest::TempDir dir;
  ovtest::Write_file(dir / "f", "0123456789");
  FILE* file = std::fopen((dir / "f").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 4, SEEK_SET);
  std::string out;
  EXPECT_TRUE(slurp_rest_of_file(file, out));
  EXPECT_EQ(out, "456789");
  EXPECT_EQ(std::ftell(file), 4);
  std::fclose(file);
}

// The rest of a file in a block, its length, and the position kept: small and large files, a file of whole read
// pieces, and a pipe, whose length is not known in advance.
TEST(WholeFile, RestOfFileInABlock) {
  ovtest::TempDir dir;
  // The fourth size is read from offset 4, which leaves exactly 64 KiB, so the data ends on a
  // block boundary.
  for (size_t size : {size_t(0), size_t(10), size_t(64) << 10, (size_t(64) << 10) + 4, size_t(3) << 20}) {
    std::string contents(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide a power of two, so blocks swapped
    // or repeated would show.
    for (size_t i = 0; i < size; ++i) contents[i] = char(i * 7 % 251);
    ovtest::Write_file(dir / "f", contents);
    FILE* file = std::fopen((dir / "f").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    long start = size > 4 ? 4 : 0;
    std::fseek(file, start, SEEK_SET);
    // Starts at 1, so the empty file passes only if the call stores 0. Even then a block is
    // returned, since null means failure.
    size_t length = 1;
    unsigned char* block = slurp_rest_of_file_block(file, &length);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), length), contents.substr(size_t(start))) << size;
    EXPECT_EQ(std::ftell(file), start) << size;
    OVFree_huge(block);
    std::fclose(file);
  }
  FILE* pipe = popen("seq 1 200000", "r");
  ASSERT_NE(pipe, nullptr);
  size_t length = 0;
  unsigned char* block = slurp_rest_of_file_block(pipe, &length);
  // The block is separate memory, so the pipe can be closed before the comparison.
  pclose(pipe);
  ASSERT_NE(block, nullptr);
  std::string expected;
  for (int i = 1; i <= 200000; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), length), expected);
  OVFree_huge(block);
}

TEST(WholeFile, RestOfFileInABlockFailsOnAReadError) {
  FILE* file = std::fopen("/dev/null", "w");  // open for writing only: reading it is an error
  ASSERT_NE(file, nullptr);
  size_t length = 7;
  EXPECT_EQ(slurp_rest_of_file_block(file, &length), nullptr);
  // A failed read leaves the caller's length untouched.
  EXPECT_EQ(length, 7u);
  std::fclose(file);
}

}  // namespace
