// Tests of whole-file reads.
#include "program/whole_file.h"

#include <gtest/gtest.h>

#include "ov_test.h"

namespace {

TEST(WholeFile, SlurpAppendsTheContents) {
  ovtest::TempDir dir;
  std::string big(5000, 'b');
  big[4321] = '\0';
  ovtest::Write_file(dir / "big", big);
  ovtest::Write_file(dir / "empty", "");
  std::string out = "kept:";
  EXPECT_TRUE(slurp_file((dir / "big").c_str(), out));
  EXPECT_EQ(out, "kept:" + big);
  std::string unchanged = "x";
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

}  // namespace
