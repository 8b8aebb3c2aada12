// The differential test over random programs: each program runs with the direct evaluators and kernels and
// with the plain tree walk, and the two runs must print the same, end the same way and report the same error,
// but for the accepted differences below. Neither run may end with an internal error, but for those the
// language gives for the program.
//
// A fixed set of seeds runs with the other tests. More run on demand (make random-programs):
//   OV_RANDOM_PROGRAMS=N [OV_RANDOM_FIRST_SEED=S] random_program_tests --gtest_filter='*OnDemand*'
// runs N programs from seed S (default 1) and prints how they ended and every accepted difference met.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "../../foundation/scoped_env.h"
#include "../runtime_test_support.h"
#include "host/host_window.h"
#include "natives/ovx_main.h"
#include "interpreter/direct_values.h"
#include "interpreter/interpret.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/memory_files.h"
#include "program_generator.h"

namespace {

using runtimetest::Ending;
using runtimetest::Outcome;

// The stack of the thread the programs run on: the engine's.
constexpr size_t kRunStackSize = size_t(256) << 20;

// What the report of a run-time error adds to the output: its first line.
constexpr char kStopped[] = "Stopped!\n";

// The output a run printed before it stopped, without the stop's report.
std::string Output_before_stop(const Outcome& outcome) {
  size_t stop = outcome.output.rfind(kStopped);
  return stop == std::string::npos ? outcome.output : outcome.output.substr(0, stop);
}

// A difference between the two runs that is accepted, and why.
struct accepted_difference {
  const char* name;
  const char* reason;
  std::function<bool(const Outcome& plain, const Outcome& direct)> applies;
};

const accepted_difference kAcceptedDifferences[] = {
    {"deep recursion with pending operands",
     "the plain walk holds the pending operands of every level on the operand stack of 1024 entries, which "
     "overflows at about a thousand levels; the direct evaluators hold them in machine values, all of them (and "
     "go on to the data stack's limit) or those of the expressions they evaluate whole (and overflow the operand "
     "stack a few levels deeper). Both stop with a run-time error, the plain walk sooner, having printed less",
     [](const Outcome& plain, const Outcome& direct) {
       return plain.ending == Ending::applet_error && plain.message == "Operand stack overflow." &&
              direct.ending == Ending::applet_error &&
              (direct.message == "Stack overflow." || direct.message == "Operand stack overflow.") &&
              Output_before_stop(direct).compare(0, Output_before_stop(plain).size(), Output_before_stop(plain)) == 0;
     }},
};

// An internal error that the language gives for a program, and when.
struct given_internal_error {
  const char* message;
  const char* reason;
};

const given_internal_error kGivenInternalErrors[] = {
    {"Operand stack underflow.",
     "a question that ends without an answer, called inside an expression: the expression takes an answer "
     "that is not there"},
};

// Whether a run ended as the language lets a program end: normally, with a run-time error, or with an internal
// error that it gives for the program.
bool Allowed_ending(const Outcome& outcome) {
  if (outcome.ending == Ending::returned || outcome.ending == Ending::applet_error) return true;
  if (outcome.ending != Ending::internal_error) return false;
  for (const given_internal_error& given : kGivenInternalErrors)
    if (outcome.message == given.message) return true;
  return false;
}

// Runs a program text with the direct evaluators on or off.
Outcome Run_program(const std::string& text, bool direct) {
  direct_evaluation = direct;
  Outcome outcome = runtimetest::Outcome_of([&text] {
    Bytecode_Close_file();
    Bytecode_Init_files(0);
    Init_memory_files();  // a memory file written again would take the new text in front of the old ones
    OVVMFILE* file = Mem_open("random-program", "wbToMem");
    Mem_write(file, text.data(), int(text.size()));
    Mem_close(file);
    if (!Bytecode_Open_file("random-program")) return;
    Init_assembler();
    syntax_tree_type* tree = Assemble();
    Bytecode_Close_file();
    Interpret(tree, 0, nullptr, kEngineStackLimit);
  });
  Release_assembled_tree();
  direct_evaluation = true;
  return outcome;
}

// Runs body on a thread with the engine's stack, so that the data-stack limit ends a runaway recursion first,
// as in the player.
void On_engine_stack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kRunStackSize);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  bool started = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attributes);
  ASSERT_TRUE(started) << "cannot start a thread";
  pthread_join(thread, nullptr);
}

const char* Ending_name(Ending ending) {
  switch (ending) {
    case Ending::returned: return "ended";
    case Ending::applet_error: return "run-time error";
    case Ending::internal_error: return "internal error";
    case Ending::bad_case: return "impossible case";
    case Ending::other_error: return "other error";
  }
  return "?";
}

std::string Describe(const Outcome& outcome) {
  std::string text = std::string(Ending_name(outcome.ending));
  if (!outcome.message.empty()) text += " \"" + outcome.message + "\"";
  return text + ", output:\n" + outcome.output;
}

// How the programs of a run ended, for the report.
struct tally {
  int programs = 0;
  std::map<std::string, int> endings;     // by ending and message
  std::map<std::string, int> accepted;    // accepted differences met, by name
  std::map<std::string, int64_t> seeds;   // the first seed of each accepted difference
};

// Runs the program of one seed both ways and checks the runs against each other.
void Check_seed(uint64_t seed, tally* counts) {
  std::string text = Random_program(seed);
  Outcome plain = Run_program(text, false);
  Outcome direct = Run_program(text, true);
  counts->programs++;
  counts->endings[std::string(Ending_name(plain.ending)) + (plain.message.empty() ? "" : " " + plain.message)]++;
  bool same = plain.ending == direct.ending && plain.message == direct.message && plain.output == direct.output;
  if (!same) {
    for (const accepted_difference& difference : kAcceptedDifferences) {
      if (!difference.applies(plain, direct)) continue;
      if (counts->accepted[difference.name]++ == 0) counts->seeds[difference.name] = int64_t(seed);
      same = true;
      break;
    }
  }
  EXPECT_TRUE(same) << "seed " << seed << ": the runs differ.\nplain walk: " << Describe(plain)
                    << "\ndirect evaluators: " << Describe(direct) << "\nprogram:\n" << text;
  EXPECT_TRUE(Allowed_ending(plain) && Allowed_ending(direct))
      << "seed " << seed << ": an internal error.\nplain walk: " << Describe(plain)
      << "\ndirect evaluators: " << Describe(direct) << "\nprogram:\n" << text;
}

class RandomProgramsRun : public testing::Test {
 protected:
  void SetUp() override { mainWindow = &window_; }
  void TearDown() override { mainWindow = nullptr; }

  OVHostWindow window_{true};                     // the host window of the runs
  ovtest::TempDir home_;                          // an empty home folder: no settings
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
};

class RandomProgramsTest : public RandomProgramsRun, public testing::WithParamInterface<int> {};

// The fixed seeds, in shards that run side by side.
constexpr int kShards = 4;
constexpr int kSeedsPerShard = 250;

TEST_P(RandomProgramsTest, FixedSeedsAgree) {
  tally counts;
  int shard = GetParam();
  On_engine_stack([shard, &counts] {
    for (int i = 1; i <= kSeedsPerShard; i++) Check_seed(uint64_t(shard * kSeedsPerShard + i), &counts);
  });
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomProgramsTest, testing::Range(0, kShards));

// N more programs on demand, with a report of how they ended.
TEST_F(RandomProgramsRun, OnDemand) {
  const char* count = std::getenv("OV_RANDOM_PROGRAMS");
  if (!count) GTEST_SKIP() << "set OV_RANDOM_PROGRAMS to the number of programs";
  const char* first = std::getenv("OV_RANDOM_FIRST_SEED");
  uint64_t seed = first ? std::strtoull(first, nullptr, 10) : 1;
  tally counts;
  long programs = std::strtol(count, nullptr, 10);
  On_engine_stack([&] {
    for (long i = 0; i < programs; i++) Check_seed(seed + uint64_t(i), &counts);
  });
  std::printf("%d programs, each run both ways; the plain walk's endings:\n", counts.programs);
  for (const auto& [ending, n] : counts.endings) std::printf("  %6d  %s\n", n, ending.c_str());
  std::printf("accepted differences:\n");
  for (const accepted_difference& difference : kAcceptedDifferences) {
    std::printf("  %6d  %s (first at seed %lld): %s\n", counts.accepted[difference.name], difference.name,
                static_cast<long long>(counts.seeds[difference.name]), difference.reason);
  }
}

}  // namespace
