// OVAtExit and OVExit: handler order, the once-only rule, exits from inside handlers, and the clock.
#include "foundation/exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/errors.h"
#include "ov_test.h"

namespace {

using ovtest::Exit_status;

// Checks which exit handlers run, in what order and how often. Handlers append their data to this
// list, and the tests compare it with the order they expect. Exit_status catches the end of a run
// and returns its status, so a test can go on after OVExit. The handler table and exiting flag are
// process-wide, hence the reset around each test of the fixture. The death tests leave the hooks
// out and let a child process really end.
std::vector<std::string> s_Ran;

// Handler data is a plain void*, so callers cast the const off their literals. That is fine here,
// since the text is only read and copied.
void Record_run(void* data) { s_Ran.push_back(static_cast<const char*>(data)); }

void Exit_five(void*) { OVExit(5); }

void Register_late(void*) { OVAtExit(Record_run, const_cast<char*>("late"), "late"); }

// The reset before a test gives it an empty table and a clear flag. The one after it keeps test
// handlers from staying registered.
class Exit : public testing::Test {
 protected:
  void SetUp() override {
    Init_exit_handlers();
    s_Ran.clear();
  }
  void TearDown() override { Init_exit_handlers(); }
};

TEST_F(Exit, HandlersRunLastFirstWithTheirData) {
  OVAtExit(Record_run, const_cast<char*>("A"), "first");
  OVAtExit(Record_run, const_cast<char*>("B"), "second");
  OVAtExit(Record_run, const_cast<char*>("C"), "third");
  ASSERT_EQ(Exit_handler_count(), 3);
  // Slots count from 0 in order of registration, although the run goes from the last slot to the
  // first.
  EXPECT_STREQ(Exit_handler_name(1), "second");
  EXPECT_FALSE(OVExiting());
  EXPECT_EQ(Exit_status([] { OVExit(3); }), 3);
  EXPECT_TRUE(OVExiting());
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(Exit_handler_count(), 0);
}

TEST_F(Exit, SecondExitRunsNoHandler) {
  OVAtExit(Record_run, const_cast<char*>("A"), "a");
  EXPECT_EQ(Exit_status([] { OVExit(0); }), 0);
  // The first exit used up the one handler run, so B stays unrun even though it was registered in
  // time for the second exit.
  OVAtExit(Record_run, const_cast<char*>("B"), "registered after the run");
  EXPECT_EQ(Exit_status([] { OVExit(-1); }), -1);
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"A"}));
}

TEST_F(Exit, HandlerThatExitsEndsTheRunAtOnce) {
  OVAtExit(Record_run, const_cast<char*>("before"), "before");
  OVAtExit(Exit_five, nullptr, "exits");
  OVAtExit(Record_run, const_cast<char*>("after"), "after");
  // The order is "after", then Exit_five, whose own OVExit ends the run with 5 instead of 1, so
  // "before" is never reached.
  EXPECT_EQ(Exit_status([] { OVExit(1); }), 5);
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"after"}));
}

TEST_F(Exit, HandlerRegisteredWhileHandlersRunNeverRuns) {
  OVAtExit(Register_late, nullptr, "registers");
  EXPECT_EQ(Exit_status([] { OVExit(0); }), 0);
  // The late handler does get a slot, but the running pass doesn't pick it up, and the cleanup
  // below finds the pass already done.
  EXPECT_EQ(Exit_handler_count(), 1);
  OVExitCleanup();
  EXPECT_TRUE(s_Ran.empty());
}

TEST_F(Exit, AStopRunsTheHandlersOfTheMarkedRunOnlyAndOnce) {
  OVAtExit(Record_run, const_cast<char*>("process"), "process");
  OVRunHandlersCleanup();  // no run marked
  EXPECT_TRUE(s_Ran.empty());
  // Handlers registered from here on belong to the run. The stop removes B and C, and "process"
  // below the mark stays.
  OVMarkRunHandlers();
  OVAtExit(Record_run, const_cast<char*>("B"), "run first");
  OVAtExit(Record_run, const_cast<char*>("C"), "run second");
  OVRunHandlersCleanup();
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"C", "B"}));
  ASSERT_EQ(Exit_handler_count(), 1);
  EXPECT_STREQ(Exit_handler_name(0), "process");
  OVAtExit(Record_run, const_cast<char*>("D"), "after the stop");
  OVRunHandlersCleanup();  // the mark went with the stop
  EXPECT_EQ(Exit_handler_count(), 2);
  OVExitCleanup();
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"C", "B", "D", "process"}));
}

TEST_F(Exit, CleanupWithoutHandlersAndExitingFlag) {
  // Running the cleanup alone doesn't raise the exiting flag.
  OVExitCleanup();
  EXPECT_FALSE(OVExiting());
  SetOVExiting();
  EXPECT_TRUE(OVExiting());
}

// Writes to stderr because that is the stream EXPECT_EXIT matches.
void Say_cleaned_up(void*) { std::fputs("cleaned up\n", stderr); }

// Outside the tests' hooks the run really ends: the handlers run, then the process exits with the status.
TEST(ExitDeathTest, DefaultHooksEndTheProcess) {
  EXPECT_EXIT(
      {
        Set_exit_hook(nullptr);
        OVAtExit(Say_cleaned_up, nullptr, "say");
        OVExit(3);
      },
      testing::ExitedWithCode(3), "cleaned up");
  // An exit status keeps only its low eight bits, so -1 arrives as 255. Without a sink, the
  // alert's title and text go to stderr.
  EXPECT_EXIT(
      {
        Set_exit_hook(nullptr);
        Set_alert_sink(nullptr);
        OVError(kErrFile, 0, nullptr, 0, "cannot write %s", "x.dat");
      },
      testing::ExitedWithCode(255),
      "Orvantium 3D Player: A System Error has occured\n\n"
      "Orvantium 3D Player must close, because a system error has occured:\n\ncannot write x.dat\n");
}

TEST(Clock, MillisecondsAreMonotonic) {
  int64_t first = GetMilliSeconds();
  int64_t second = GetMilliSeconds();
  // Two quick calls may fall in the same millisecond, so equal values must pass.
  EXPECT_GE(second, first);
  EXPECT_GT(first, 0);
}

}  // namespace
