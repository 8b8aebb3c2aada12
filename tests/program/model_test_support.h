// Helpers for the program model's tests: printed text, refused kinds and a fresh model per test.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "ov_test.h"
#include "program/syntax_trees.h"

namespace modeltest {

// What a body printed on standard output; fails the test when it ended the run.
inline std::string Printed(const std::function<void()>& body) {
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  EXPECT_EQ(report.status, INT_MIN) << "the body ended the run";
  return report.output;
}

// The text of the alert with which a body ended the run; empty when it returned.
inline std::string Error_text(const std::function<void()>& body) {
  ovtest::Clear_alerts();
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  if (report.status == INT_MIN || ovtest::Alerts().empty()) return "";
  return ovtest::Alerts().back().text;
}

// Whether a body ended the run with an impossible-case report (error type 17).
inline bool Refused(const std::function<void()>& body) {
  return Error_text(body).find("because an internal bad case error has occured") != std::string::npos;
}

// A test that starts from a freshly initialised model.
class ModelTest : public testing::Test {
 protected:
  void SetUp() override { Init_syntax_trees(); }
};

}  // namespace modeltest
