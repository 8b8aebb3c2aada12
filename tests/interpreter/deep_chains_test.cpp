// Class chains as deep as the reader lets through (kMaxTreeDepth parents), walked by the run: a struct copy
// of the last class runs the copier of every class up the chain, each nesting the next.
#include <string>

#include "loaded_program_support.h"
#include "program/tree_check.h"

namespace {

using runtimetest::Ending;

using DeepChains = runtimetest::LoadedProgramTest;

// The counts line and body of a program of a chain of classes, each the parent of the next and with one
// integer field of its own, two globals holding new instances of the last class, then the statements (with
// their counts of statements, instructions and expressions). Class i (1-based) has data size i + 1 and its
// field at index i + 1, initialised to i; its base expression is expression 6(i - 1) + 1.
struct Chain_program {
  std::string counts;
  std::string body;
};

Chain_program Class_chain(int classes, const std::string& stmts, int stmt_count, int instructs, int exprs) {
  std::string body = "\nnil";
  for (int i = 1; i <= classes; ++i) {
    const std::string parent = i == 1 ? "nil" : "trf " + std::to_string(i - 1);
    const std::string field = "fdr erf " + std::to_string(6 * (i - 1) + 1) + " fid " + std::to_string(i + 1);
    body += "\ntyd cls 0 " + std::to_string(i + 1) + " 0 " + parent + " nil nil sbs trf " + std::to_string(i) +
            " ind 0 0 " + field + " ina " + field + " ili " + std::to_string(i) + " nil nil nil nil nil nil";
  }
  const std::string last = std::to_string(classes);
  body += "\nstd 0 0 gid 1 nil nil\nstd 0 0 gid 2 nil nil\nnil";
  body += "\nnss gid 1 snw trf " + last + " nil\nnss gid 2 snw trf " + last + " nil" + stmts + "\nnil";
  const std::string counts = std::to_string(2 * classes + 2) + " 0 " + std::to_string(classes) + " " +
                             std::to_string(classes + 2 + stmt_count) + " " + std::to_string(instructs) + " " +
                             std::to_string(6 * classes + 6 + exprs) + " 0 0 0 0 0 2";
  return {counts, body};
}

TEST_F(DeepChains, AStructCopyOfTheDeepestClassChainCopiesTheFieldsOfEveryLevel) {
  // The source's root and leaf fields are changed, the source copied into the destination, and the
  // destination's root and leaf fields written.
  for (int classes : {3, kMaxTreeDepth}) {
    SCOPED_TRACE(classes);
    const std::string last = std::to_string(classes);
    const std::string leaf = std::to_string(classes + 1);
    Chain_program program = Class_chain(classes,
                                        "\nina sdr gid 2 fid 2 ili 99"
                                        "\nina sdr gid 2 fid " + leaf + " ili 98"
                                        "\nras gid 1 gid 2 trf " + last +
                                        "\nbis inw sdr gid 1 fid 2\nbis nlw nil"
                                        "\nbis inw sdr gid 1 fid " + leaf + "\nbis nlw nil",
                                        7, 4, 16);
    runtimetest::Outcome outcome = Run(program.counts, program.body);
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
    EXPECT_EQ(outcome.output, "99\n98\n");
    Release_assembled_tree();
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
  }
}

}  // namespace
