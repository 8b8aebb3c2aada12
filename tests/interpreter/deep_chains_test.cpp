// Class chains as deep as the reader lets through (kMaxTreeDepth parents), walked by the run: a struct copy
// of the last class runs the copier of every class up the chain, each nesting the next.
#include <string>

#include "class_chain_programs.h"
#include "loaded_program_support.h"
#include "program/tree_check.h"

namespace {

using runtimetest::Ending;

using DeepChains = runtimetest::LoadedProgramTest;

TEST_F(DeepChains, AStructCopyOfTheDeepestClassChainCopiesTheFieldsOfEveryLevel) {
  // The source's root and leaf fields are changed, the source copied into the destination, and the
  // destination's root and leaf fields written. Class i has its field at index i + 1.
  for (int classes : {3, kMaxTreeDepth}) {
    SCOPED_TRACE(classes);
    const int leaf = classes + 1;
    chaintest::Chain_stmts stmts;
    stmts.Set_field(2, 2, 99).Set_field(2, leaf, 98).Copy(1, 2, classes).Write_field(1, 2).Write_field(1, leaf);
    chaintest::Chain_program program = chaintest::Class_chain(std::string(classes, 'F'), stmts);
    runtimetest::Outcome outcome = Run(program.counts, program.body);
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
    EXPECT_EQ(outcome.output, "99\n98\n");
    Release_assembled_tree();
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
  }
}

}  // namespace
