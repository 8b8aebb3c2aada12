// OVAtExit and OVExit: handler order, the once-only rule, exits from inside handlers, and the clock.
#include "foundation/exit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/clock.h"
#include "ov_test.h"

namespace {

using ovtest::Exit_status;

std::vector<std::string> s_Ran;

void Record_run(void* data) { s_Ran.push_back(static_cast<const char*>(data)); }

void Exit_five(void*) { OVExit(5); }

void Register_late(void*) { OVAtExit(Record_run, const_cast<char*>("late"), "late"); }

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
  OVAtExit(Record_run, const_cast<char*>("B"), "registered after the run");
  EXPECT_EQ(Exit_status([] { OVExit(-1); }), -1);
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"A"}));
}

TEST_F(Exit, HandlerThatExitsEndsTheRunAtOnce) {
  OVAtExit(Record_run, const_cast<char*>("before"), "before");
  OVAtExit(Exit_five, nullptr, "exits");
  OVAtExit(Record_run, const_cast<char*>("after"), "after");
  EXPECT_EQ(Exit_status([] { OVExit(1); }), 5);
  EXPECT_EQ(s_Ran, (std::vector<std::string>{"after"}));
}

TEST_F(Exit, HandlerRegisteredWhileHandlersRunNeverRuns) {
  OVAtExit(Register_late, nullptr, "registers");
  EXPECT_EQ(Exit_status([] { OVExit(0); }), 0);
  EXPECT_EQ(Exit_handler_count(), 1);
  OVExitCleanup();
  EXPECT_TRUE(s_Ran.empty());
}

TEST_F(Exit, CleanupWithoutHandlersAndExitingFlag) {
  OVExitCleanup();
  EXPECT_FALSE(OVExiting());
  SetOVExiting();
  EXPECT_TRUE(OVExiting());
}

TEST(Clock, MillisecondsAreMonotonic) {
  int64_t first = GetMilliSeconds();
  int64_t second = GetMilliSeconds();
  EXPECT_GE(second, first);
  EXPECT_GT(first, 0);
}

}  // namespace
