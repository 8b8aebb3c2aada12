// ovvm tree and ovvm disasm on the hand-written applets packed at build time: the listing of each tree, the
// round trip through the writer, and hostile program texts refused as invalid data.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ov_test.h"
#include "ovvm_shell.h"

namespace {

// Fixture shared by the tests below. Googletest builds a new one for each test, so dir_ and
// whatever is packed into it belong to a single test, and file names need to differ only within
// that test.
class TreeTool : public testing::Test {
 protected:
  // Runs ovvm with the arguments through the shell, its outputs into the test's folder.
  Outcome Ovvm(const std::string& arguments) { return Run_ovvm(dir_, arguments); }

  // Path of an applet packed by the build, so these tests need the build to have produced
  // tests/applets first.
  static std::string Applet(const std::string& name) { return std::string(OV_BUILD_DIR) + "/tests/applets/" + name; }

  // Path of the program text in the source tree, for a test that does its own packing.
  static std::string Source(const std::string& name) { return std::string(OV_SOURCE_DIR) + "/tests/applets/" + name; }

  // The listing of an applet's tree without node numbers.
  std::string Listing(const std::string& path) {
    // The single quotes keep a path with blanks as one shell word.
    Outcome run = Ovvm("tree '" + path + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    // The blank goes with the number, so "e2 #2 index=1" becomes "e2 index=1". Labels such as e2
    // stay, so comparing two listings still checks the order and nesting of the nodes.
    return std::regex_replace(run.out, std::regex(" #[0-9]+"), "");
  }

  // Packs a program text into an applet of the test's folder.
  std::string Pack(const std::string& name, const std::string& text) { return Pack_applet(dir_, name, text); }

  ovtest::TempDir dir_;
};

TEST_F(TreeTool, HelloWritesAStringAndANewline) {
  std::string expected =
      "root data_size=0\n"
      "  stmts:\n"
      "    built_in_stmt s1 #1\n"
      "      instruct: string_write_inst n1\n"
      "        expr: char_array_expr e1 #1\n"
      "          bounds: bounds_list l1 dimensions=1\n"
      "            static_bounds b1 min=1 max=13\n"
      "          elements:\n";
  // Must match the text in the applet. Its 13 characters give the max=13 in the bounds above.
  const char* hello = "Hello, world!";
  // The array itself is e1, so character i is e(i+2): 'H' at i=0 gives "e2 #2 value=72" and '!' at
  // i=12 gives "e14 #14 value=33". The loop stops at the terminating zero, which is not an
  // element.
  for (int i = 0; hello[i]; ++i) {
    expected += "            char_lit e" + std::to_string(i + 2) + " #" + std::to_string(i + 2) +
                " value=" + std::to_string(int(hello[i])) + "\n";
  }
  expected +=
      "    built_in_stmt s2 #2\n"
      "      instruct: write_newline n2\n";
  Outcome run = Ovvm("tree '" + Applet("hello.ovvm") + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

TEST_F(TreeTool, GlobalsDeclaresAssignsAndWrites) {
  Outcome run = Ovvm("tree '" + Applet("globals.ovvm") + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  // The e labels run on from the declarations into the statements, e1 to e4, while index=1 ties
  // each use back to the one declared variable.
  EXPECT_EQ(run.out,
            "root data_size=1\n"
            "  decls:\n"
            "    integer_decl d1 #1 is_static=1 is_native=0\n"
            "      var_expr: global_identifier e1 #1 index=1\n"
            "  stmts:\n"
            "    integer_assign s1 #1\n"
            "      lhs: global_identifier e2 #2 index=1\n"
            "      rhs: integer_lit e3 #3 value=42\n"
            "    built_in_stmt s2 #2\n"
            "      instruct: integer_write n1\n"
            "        expr: global_identifier e4 #4 index=1\n"
            "    built_in_stmt s3 #3\n"
            "      instruct: write_newline n2\n");
}

TEST_F(TreeTool, CallsWithItsDebugFile) {
  Outcome run = Ovvm("tree '" + Applet("calls.ovvm") + "' --debug");
  EXPECT_EQ(run.status, 0) << run.err;
  // The call does not print the procedure again: "code: -> c1" points back to the question listed
  // under the declarations. Its argument appears as an assignment of 21 to the local at offset 1,
  // the same offset as the parameter x.
  EXPECT_EQ(run.out,
            "include 1 \"calls.src\"\n"
            "root data_size=3\n"
            "  decls:\n"
            "    integer_decl d1 #1 is_static=1 is_native=0 line=1 include=1 name=\"n\"\n"
            "      var_expr: global_identifier e1 #1 index=1\n"
            "    code_decl d2 #2 is_static=1 is_native=0 line=2 include=1 name=\"twice\"\n"
            "      var_expr: global_identifier e2 #2 index=2\n"
            "      code: question c1 #1 implementation=0 method_kind=0 receiver_by_reference=0 frame_size=1 "
            "params_size=1 method_index=0\n"
            "        param_decls:\n"
            "          integer_decl d3 #3 is_static=0 is_native=0 line=2 include=1 name=\"x\"\n"
            "            var_expr: local_identifier e3 #3 offset=1\n"
            "        body_stmts:\n"
            "          integer_answer s1 #1 line=3\n"
            "            value: integer_multiply e4 #4\n"
            "              left: local_identifier e5 #5 offset=1\n"
            "              right: integer_lit e6 #6 value=2\n"
            "  stmts:\n"
            "    integer_assign s2 #2 line=5\n"
            "      lhs: global_identifier e7 #7 index=1\n"
            "      rhs: user_fn e8 #8\n"
            "        method_call: static_method_stmt s3 #3\n"
            "          code: -> c1\n"
            "          param_stmts:\n"
            "            integer_assign s4 #4\n"
            "              lhs: local_identifier e9 #9 offset=1\n"
            "              rhs: integer_lit e10 #10 value=21\n"
            "    built_in_stmt s5 #5 line=6\n"
            "      instruct: integer_write n1\n"
            "        expr: global_identifier e11 #11 index=1\n"
            "    built_in_stmt s6 #6 line=7\n"
            "      instruct: write_newline n2\n");
  // Without --debug the records are not read.
  EXPECT_EQ(Listing(Applet("calls.ovvm")).find("line="), std::string::npos);
}

// Goes from applet to text, to a new applet, and back to text. The trees are compared through
// Listing, so a change in node numbers alone does not fail the test.
TEST_F(TreeTool, EveryHandWrittenTextSurvivesTheWriter) {
  for (const char* name : {"hello", "globals", "calls"}) {
    SCOPED_TRACE(name);
    Outcome text = Ovvm("disasm '" + Applet(std::string(name) + ".ovvm") + "'");
    // Fatal, because the output of a failed run would be no program text to pack.
    ASSERT_EQ(text.status, 0) << text.err;
    std::string again = Pack(std::string(name) + "-again", text.out);
    EXPECT_EQ(Listing(again), Listing(Applet(std::string(name) + ".ovvm")));
    // The second text must equal the first byte for byte, so writing is stable after one round.
    EXPECT_EQ(Ovvm("disasm '" + again + "'").out, text.out);
  }
}

TEST_F(TreeTool, InvalidTextsEndWithTheInvalidDataError) {
  struct Case {
    const char* what;
    const char* text;
  };
  // Each text carries the one fault named beside it. For instance, 2147483648 is one more than a
  // signed 32-bit integer can hold, 300 is beyond the 255 of an eight-bit value, and the cut-off
  // text stops right after "12" with no newline or "end".
  const Case cases[] = {
      {"a reference to a node never read",
       "Orvantium 0.99\nbgn 0 0 0 1 1 4 0 0 0 0 0 0\nnil\nnil\nbis inw iad ili 1 erf 4\nnil\nend\n"},
      {"an expression that is its own owned operand",
       "Orvantium 0.99\nbgn 0 0 0 1 1 2 0 0 0 0 0 0\nnil\nnil\nbis inw iad erf 1 ili 1\nnil\nend\n"},
      {"a count of 2^31", "Orvantium 0.99\nbgn 0 0 0 0 0 2147483648 0 0 0 0 0 0\nnil\nnil\nnil\nend\n"},
      {"two blanks where one is allowed",
       "Orvantium 0.99\nbgn 0 0 0 1 1 1 0 0 0 0 0 0\nnil\nnil\nbis inw ili  1\nnil\nend\n"},
      {"the end of the text inside a word", "Orvantium 0.99\nbgn 0 0 0 1 1 1 0 0 0 0 0 0\nnil\nnil\nbis inw ili 12"},
      {"a case value of 300",
       "Orvantium 0.99\nbgn 0 0 0 1 0 1 0 0 0 0 0 0\nnil\nnil\nccs cli 65 cse 300 nil nil nil nil nil\nnil\nend\n"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The serial gives each case its own file, invalid1 to invalid6. Refusal is expected from the
    // commands that read the applet, not from packing it.
    std::string applet = Pack("invalid" + std::to_string(++serial), c.text);
    for (const char* command : {"tree", "disasm"}) {
      Outcome run = Ovvm(std::string(command) + " '" + applet + "'");
      // Non-fatal checks, so one failing case still lets the other command and the later cases
      // run.
      EXPECT_EQ(run.status, 255);
      EXPECT_NE(run.out.find("The applet file contains invalid data, possibly because the file is corrupted, or "
                             "because of an error in the applet source code."),
                std::string::npos)
          << run.out;
      // Sanitizers report on standard error by default under names such as AddressSanitizer. In a
      // build that has them, this catches a memory error even when the status and message are
      // right.
      EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    }
  }
}

TEST_F(TreeTool, PackWritesTheDebugFileBesideTheApplet) {
  ovtest::Write_file(dir_ / "debug.txt", "1\n\"x.src\"\n0\n0\n");
  std::string applet = dir_ / "with.ovvm";
  // The / binds tighter than +, so the path of debug.txt is joined before it is added to the
  // command.
  Outcome run = Ovvm("pack '" + Source("globals.txt") + "' -o '" + applet + "' --debug '" + dir_ / "debug.txt" + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  // The command names only the applet, so --debug has to find the records through the applet's own
  // path.
  Outcome tree = Ovvm("tree '" + applet + "' --debug");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: 0 if the listing opens with the include line, npos otherwise.
  EXPECT_EQ(tree.out.rfind("include 1 \"x.src\"\n", 0), 0u) << tree.out;
}

}  // namespace
