// ovvm tree --implicit-frees: the statements the player synthesises from a loaded applet, listed with its tree.
#include <gtest/gtest.h>

#include <string>

#include "ov_test.h"
#include "ovvm_shell.h"

namespace {

// A struct type with an integer and an array field, and a verb with an array parameter and a struct local.
// Expressions are numbered in reading order: the struct base is e1, the parameter's identifier e7, the
// local's e8.
const char* const kProgram =
    "Orvantium 0.99\n"
    "bgn 6 1 1 0 0 8 0 0 0 0 0 2\n"
    "nil\n"
    "tyd\n"
    "str 0 2\n"
    "sbs trf 1\n"
    "ind 0 0\n"
    "fdr erf 1 fid 1\n"
    "nil\n"
    "ard 0 0\n"
    "fdr erf 1 fid 2\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "cdd 1 0\n"
    "gid 1\n"
    "nil\n"
    "pro 0 0 0 2 1 0\n"
    "nil\n"
    "nil\n"
    "ard 0 0\n"
    "lid 1\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "std 0 0\n"
    "lid 2\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "nil\n"
    "end\n";

class ImplicitFreesTool : public testing::Test {
 protected:
  // Runs ovvm with the arguments; its standard output, after checking that it succeeded.
  std::string Ovvm(const std::string& arguments) {
    Outcome run = Run_ovvm(dir_, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  std::string Applet() { return Pack_applet(dir_, "frees", kProgram); }

  ovtest::TempDir dir_;
};

// Whether the lines appear in the text in this order.
bool In_order(const std::string& text, std::initializer_list<std::string> lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    at = text.find(line, at);
    if (at == std::string::npos) return false;
    at += line.size();
  }
  return true;
}

TEST_F(ImplicitFreesTool, ListsTheFreesOfTheVerbAndTheCopierOfTheStruct) {
  std::string listing = Ovvm("tree --implicit-frees '" + Applet() + "'");
  EXPECT_TRUE(In_order(listing, {"        body_stmts:\n",
                                 "          implicit_free_struct_stmt s4\n"
                                 "            var_expr: -> e18\n",
                                 "        implicit_free_stmts:\n"
                                 "          implicit_free_array_stmt s5\n"
                                 "            var_expr: -> e17\n"}))
      << listing;
  EXPECT_TRUE(In_order(listing, {"        copier:\n"
                                 "          struct_base_assign s1\n"
                                 "            lhs: struct_base e6\n"
                                 "            rhs: struct_base e7\n"
                                 "            field_stmts:\n"
                                 "              integer_assign s2\n"
                                 "                lhs: field_deref e8\n"
                                 "                  struct_expr: -> e6\n",
                                 "                rhs: field_deref e10\n"
                                 "                  struct_expr: -> e7\n",
                                 "              array_ptr_assign s3\n"}))
      << listing;
}

TEST_F(ImplicitFreesTool, WithoutTheFlagTheTreeIsAsRead) {
  std::string listing = Ovvm("tree '" + Applet() + "'");
  EXPECT_EQ(listing.find("implicit_free"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("copier"), std::string::npos) << listing;
  EXPECT_NE(listing.find("struct_decl d6 #6"), std::string::npos) << listing;
}

}  // namespace
