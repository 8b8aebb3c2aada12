// A code nested in another reaches its enclosing code's locals through its static link: the frame of the
// enclosing code's call that the running code sees, also after the enclosing code has recursed (its nested
// code's declaration then last ran in a deeper call's frame, since closed), with the plain tree walk and with
// the direct evaluators alike.
#include <string>

#include "loaded_program_support.h"

namespace {

using NestedCodeFrames = runtimetest::LoadedProgramTest;
using runtimetest::Ending;
using runtimetest::Outcome;

// p(n) calls p(n - 1) while n > 0, then the nested k, which writes p's n (nid 1 0 1); the main statements
// call p(2). k's frame holds locals of its own (a declaration list), or none ("").
std::string Recursion_program(const std::string& k_locals) {
  return "\nnil\ncdd 0 0 gid 1 nil"
         "\n  pro 0 0 0 3 1 0 nil nil ind 0 0 lid 1 nil nil nil nil nil"
         "\n    cdd 0 0 lid 2 nil"
         "\n      pro 0 0 0 " + std::string(k_locals.empty() ? "0" : "1") + " 0 0 nil nil nil nil nil nil " +
         k_locals + "nil\n        bis inw nid 1 0 1 bis nlw nil nil"
         "\n    nil"
         "\n    ift igt lid 1 ili 0 nil sms crf 1 nil nil ina lid 1 isb nid 0 1 1 ili 1 nil nil nil nil nil nil nil"
         "\n    sms crf 2 nil nil nil nil nil nil"
         "\n    nil"
         "\nnil\nsms crf 1 nil nil ina lid 1 ili 2 nil nil nil nil\nnil";
}

TEST_F(NestedCodeFrames, ANestedCodeCalledAfterItsEnclosingCodeRecursedReadsThatCodesLocal) {
  Run_both_ways("3 2 0 8 2 15 0 0 0 0 0 2", Recursion_program(""), [](const Outcome& outcome) {
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
    EXPECT_EQ(outcome.output, "0\n1\n2\n");
  });
  Run_both_ways("4 2 0 8 2 16 0 0 0 0 0 2", Recursion_program("ind 0 0 lid 1 nil "), [](const Outcome& outcome) {
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
    EXPECT_EQ(outcome.output, "0\n1\n2\n");
  });
}

TEST_F(NestedCodeFrames, ANestedCodeCalledBySiblingsAndInsideArgumentsFindsTheSameFrame) {
  // p(n) holds k1, which writes n, k2, which calls k1, and k3, which answers 10 n; after p(n - 1) it calls k2,
  // then the global q with k3() as its argument (run in q's new frame), which q writes.
  const std::string body =
      "\nnil\ncdd 0 0 gid 1 nil"
      "\n  pro 0 0 0 7 1 0 nil nil ind 0 0 lid 1 nil nil nil nil nil"
      "\n    cdd 0 0 lid 2 nil pro 0 0 0 0 0 0 nil nil nil nil nil nil nil bis inw nid 1 0 1 bis chw cli 32 nil"
      "\n    cdd 0 0 lid 4 nil pro 0 0 0 0 0 0 nil nil nil nil nil nil nil sms crf 2 nil nil nil nil nil nil nil"
      "\n    cdd 0 0 lid 6 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil rti iml nid 1 0 1 ili 10 nil"
      "\n    nil"
      "\n    ift igt lid 1 ili 0 nil sms crf 1 nil nil ina lid 1 isb nid 0 1 1 ili 1 nil nil nil nil nil nil nil"
      "\n    sms crf 3 nil nil nil nil nil nil"
      "\n    sms crf 5 nil nil ina lid 1 ufn sms crf 4 nil nil nil nil nil nil nil nil nil nil"
      "\n    nil"
      "\ncdd 0 0 gid 3 nil pro 0 0 0 1 1 0 nil nil ind 0 0 lid 1 nil nil nil nil nil nil bis inw lid 1 bis nlw nil nil"
      "\nnil\nsms crf 1 nil nil ina lid 1 ili 2 nil nil nil nil\nnil";
  Run_both_ways("7 5 0 16 4 29 0 0 0 0 0 4", body, [](const Outcome& outcome) {
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
    EXPECT_EQ(outcome.output, "0 0\n1 10\n2 20\n");
  });
}

}  // namespace
