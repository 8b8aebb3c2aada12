// What a call leaves on the operand stack, with the plain tree walk and with the direct evaluators alike: a
// question called as a statement leaves nothing (its answer is dropped, an array's handle released, a nil one
// skipped), and a question that answers nothing, called inside an expression, stops the run at that call,
// before anything around it takes another operand for its answer.
#include <string>

#include "loaded_program_support.h"

namespace {

using CallAnswers = runtimetest::LoadedProgramTest;
using runtimetest::Ending;
using runtimetest::Outcome;

// f answers the value given; g calls f as a statement, then answers 5; the main statements write 1 + g().
std::string Discarded_answer_program(const std::string& answer) {
  return "\nnil\ncdd 0 0 gid 1 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil " + answer + " nil"
         "\ncdd 0 0 gid 3 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil"
         "\n  sms crf 1 nil nil nil nil nil nil\n  rti ili 5\n  nil"
         "\nnil\nbis inw iad ili 1 ufn sms crf 2 nil nil nil nil nil nil\nbis nlw nil\nnil";
}

TEST_F(CallAnswers, AQuestionCalledAsAStatementLeavesNothingForTheExpressionsAfterIt) {
  struct answer_case {
    const char* name;
    const char* counts;
    const char* answer;
  };
  const answer_case cases[] = {
      {"an integer", "2 2 0 6 2 7 0 0 0 0 0 4", "rti ili 7"},
      {"an array", "2 2 0 6 2 10 1 1 0 0 0 4", "rta cax abl 1 sab 1 2 nil cli 65 cli 66 nil"},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.name);
    Run_both_ways(c.counts, Discarded_answer_program(c.answer), [](const Outcome& outcome) {
      EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
      EXPECT_EQ(outcome.output, "6\n");
      EXPECT_EQ(Operand_stack_height(), 0);
      EXPECT_EQ(runtimetest::Handles_in_use(), 0);
    });
  }
}

TEST_F(CallAnswers, NilAnswersOfQuestionsCalledAsStatementsAreDroppedToo) {
  // Three questions answer a one-character string, a nil object and a nil array; the main statements call
  // each as a statement and write a digit after it.
  const std::string body =
      "\nnil"
      "\ncdd 0 0 gid 1 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil rta cax abl 1 sab 1 1 nil cli 120 nil nil"
      "\ncdd 0 0 gid 3 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil rtt nls nil"
      "\ncdd 0 0 gid 5 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil rta nla nil"
      "\nnil"
      "\nsms crf 1 nil nil nil nil nil nil bis chw cli 49"
      "\nsms crf 2 nil nil nil nil nil nil bis chw cli 50"
      "\nsms crf 3 nil nil nil nil nil nil bis chw cli 51"
      "\nnil";
  Run_both_ways("3 3 0 9 3 10 1 1 0 0 0 6", body, [](const Outcome& outcome) {
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
    EXPECT_EQ(outcome.output, "123");
    EXPECT_EQ(Operand_stack_height(), 0);
    EXPECT_EQ(runtimetest::Handles_in_use(), 0);
  });
}

TEST_F(CallAnswers, AQuestionThatAnswersNothingStopsTheRunAtItsCall) {
  // f returns without an answer; g writes 1 + f(), then answers 2; the main statements write 5 + g(). The
  // 5 below g's call and the 1 below f's are no answer of f's.
  const std::string body =
      "\nnil\ncdd 0 0 gid 1 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil rtn nil"
      "\ncdd 0 0 gid 3 nil fun 0 0 0 0 0 0 nil nil nil nil nil nil nil"
      "\n  bis inw iad ili 1 ufn sms crf 1 nil nil nil nil nil nil\n  rti ili 2\n  nil"
      "\nnil\nbis inw iad ili 5 ufn sms crf 2 nil nil nil nil nil nil\nnil";
  Run_both_ways("2 2 0 6 2 9 0 0 0 0 0 4", body, [](const Outcome& outcome) {
    EXPECT_EQ(outcome.ending, Ending::internal_error);
    EXPECT_EQ(outcome.message, "Operand stack underflow.");
    EXPECT_TRUE(outcome.output.starts_with("Orvantium 3D Player must close")) << outcome.output;  // nothing written
  });
}

}  // namespace
