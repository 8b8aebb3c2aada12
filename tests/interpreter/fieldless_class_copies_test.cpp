// Struct copies of class chains in which some classes have no fields of their own: a copy of any class of
// the chain copies every field up the chain.
#include <string>

#include "class_chain_programs.h"
#include "loaded_program_support.h"

namespace {

using runtimetest::Ending;

using FieldlessClassCopies = runtimetest::LoadedProgramTest;

TEST_F(FieldlessClassCopies, ACopyOfAnyClassCopiesEveryFieldUpItsChain) {
  // Root first: 'F' a class with a field in its fields, 'M' in its more_fields, '-' one without. Every field
  // of the source is set to 100 + its level, the source copied into the destination as the last class, and
  // the destination's fields written, root first.
  const char* const shapes[] = {"-",  "F",   "F-",  "-F",  "--",   "F-F",   "FF-", "-F-",
                                "F--", "--F", "F--F", "-F-F-", "M", "F-M", "M-F", "FM-F"};
  for (const std::string shape : shapes) {
    SCOPED_TRACE(shape);
    const int classes = static_cast<int>(shape.size());
    chaintest::Chain_stmts stmts;
    std::string expected;
    for (int level = 1; level <= classes; ++level) {
      if (shape[level - 1] != '-') stmts.Set_field(2, chaintest::Field_index(shape, level), 100 + level);
    }
    stmts.Copy(1, 2, classes);
    for (int level = 1; level <= classes; ++level) {
      if (shape[level - 1] == '-') continue;
      stmts.Write_field(1, chaintest::Field_index(shape, level));
      expected += std::to_string(100 + level) + "\n";
    }
    chaintest::Chain_program program = chaintest::Class_chain(shape, stmts);
    runtimetest::Outcome outcome = Run(program.counts, program.body);
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
    EXPECT_EQ(outcome.output, expected);
    Release_assembled_tree();
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
  }
}

// A static struct whose field is an instance of a static class without fields of its own, whose parent has
// one: a copy of the struct copies the parent's field. The destination's field starts at 7; a copy of the
// parent onto itself marks the parent for copying.
TEST_F(FieldlessClassCopies, ACopyOfAStructCopiesAFieldOfAFieldlessClass) {
  const std::string body =
      "\nnil"
      "\ntyd cls 1 1 0 nil nil nil tbs trf 1 ind 0 0 fos erf 1 fid 1 nil nil nil nil nil nil nil"
      "\ntyd cls 1 1 0 trf 1 nil nil tbs trf 2 nil nil nil nil nil nil"
      "\ntyd str 1 1 tbs trf 3 ssd 0 0 fos erf 5 fid 1 nil trf 2 nil"
      "\nssd 0 0 gid 1 nil trf 3\nssd 0 0 gid 2 nil trf 3\nnil"
      "\nina sos sos gid 1 fid 1 fid 1 ili 7"
      "\nras sos gid 1 fid 1 sos gid 1 fid 1 trf 1"
      "\nina sos sos gid 2 fid 1 fid 1 ili 42"
      "\nras gid 1 gid 2 trf 3"
      "\nbis inw sos sos gid 1 fid 1 fid 1\nbis nlw nil"
      "\nnil";
  runtimetest::Outcome outcome = Run("7 0 3 6 2 34 0 0 0 0 0 2", body);
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "42\n");
}

}  // namespace
