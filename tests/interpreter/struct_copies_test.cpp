// Struct assignments of programs read from text: copiers whose types hold themselves.
#include <string>

#include "asm_test_support.h"
#include "loaded_program_support.h"
#include "program/assembler.h"

namespace {

using runtimetest::Ending;

using LoadedStructCopies = runtimetest::LoadedProgramTest;

// A struct assignment of a static struct type whose field is a static struct of its own type (or of a type
// that holds the first): the copier copies the field with the same copier, at the same address, without end
// and without a frame. No instance is made, so nothing stops the run before the copy: the copy itself must
// stop with a stack overflow, not crash.
TEST_F(LoadedStructCopies, ACopyOfAStaticStructThatHoldsItselfStopsWithAStackOverflow) {
  struct Case {
    const char* name;
    const char* counts;  // decls, codes, types, stmts, instructs, exprs, five zero counts, data size
    const char* body;
  };
  const Case cases[] = {
      {"itself", "3 0 1 2 1 7 0 0 0 0 0 1",
       "\nnil"
       "\ntyd str 1 1 tbs trf 1\n  ssd 0 0 fos erf 1 fid 1 nil trf 1\n  nil"
       "\nind 0 0 gid 1 nil"
       "\nnil"
       "\nras gid 1 gid 1 trf 1"
       "\nbis inw ili 7"
       "\nnil"},
      {"each other", "5 0 2 2 1 10 0 0 0 0 0 1",
       "\nnil"
       "\ntyd str 1 1 tbs trf 1\n  ssd 0 0 fos erf 1 fid 1 nil trf 2\n  nil"
       "\ntyd str 1 1 tbs trf 2\n  ssd 0 0 fos erf 4 fid 1 nil trf 1\n  nil"
       "\nind 0 0 gid 1 nil"
       "\nnil"
       "\nras gid 1 gid 1 trf 1"
       "\nbis inw ili 7"
       "\nnil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtimetest::Outcome outcome = Run(c.counts, c.body);
    EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output << outcome.message;
    EXPECT_EQ(outcome.message, "Stack overflow.");
    Release_assembled_tree();
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
  }
}

}  // namespace
