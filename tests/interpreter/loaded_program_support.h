// Programs read from text and run without a data-stack limit.
#pragma once

#include <span>
#include <string>

#include "../foundation/scoped_env.h"
#include "asm_test_support.h"
#include "host/host_window.h"
#include "interpreter/direct_values.h"
#include "interpreter/interpret.h"
#include "interpreter/operand_stack.h"
#include "program/assembler.h"
#include "runtime_test_support.h"

namespace runtimetest {

// A program (its counts line and body) and what it prints when it ends normally.
struct program_case {
  const char* name;
  const char* counts;
  std::string body;
  const char* output;
};

class LoadedProgramTest : public RuntimeTest {
 protected:
  void TearDown() override {
    mainWindow = nullptr;
    Release_assembled_tree();
    RuntimeTest::TearDown();
  }

  // Reads the program of the counts line and body and runs it.
  Outcome Run(const std::string& counts, const std::string& body) {
    mainWindow = &window_;
    syntax_tree_type* tree = asmtest::Assemble_text(asmtest::Program(counts, body));
    return Outcome_of([tree] { Interpret(tree, 0, nullptr, 0); });
  }

  // Runs the program with the plain tree walk, then check(outcome), then again with the direct evaluators
  // and check(outcome).
  template <class Check>
  void Run_both_ways(const std::string& counts, const std::string& body, const Check& check) {
    for (bool direct : {false, true}) {
      SCOPED_TRACE(direct ? "direct evaluators" : "plain tree walk");
      direct_evaluation = direct;
      Outcome outcome = Run(counts, body);
      direct_evaluation = true;
      check(outcome);
      Release_assembled_tree();
    }
  }

  // Runs each program both ways: each must end normally, print its output and leave no operand behind.
  void Expect_outputs(std::span<const program_case> cases) {
    for (const program_case& c : cases) {
      SCOPED_TRACE(c.name);
      Run_both_ways(c.counts, c.body, [&c](const Outcome& outcome) {
        EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message << "\n" << outcome.output;
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(Operand_stack_height(), 0);
      });
    }
  }

  OVHostWindow window_{true};                     // the host window of the run
  ovtest::TempDir home_;                          // an empty home folder: no settings
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
};

}  // namespace runtimetest
