// Helpers for the runtime's tests: a fresh runtime per test, and how a body ended the run.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "host/host_window.h"
#include "interpreter/data_stack.h"
#include "interpreter/engine_objects.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "ov_test.h"

namespace runtimetest {

// How a body ended.
enum class Ending {
  returned,        // it did not end the run
  applet_error,    // Runtime_error: the "Stopped!" report on standard output
  internal_error,  // OVError type 10
  bad_case,        // OVError type 17
  other_error,     // another OVError type
};

// What a body did: how it ended, the message of its error and everything it printed.
struct Outcome {
  Ending ending;        // how it ended
  std::string message;  // Runtime_error's message (the last printed line), or the OVError detail text
  std::string output;   // standard output
};

// The detail text of an OVError alert: between the type's message and the code.
inline std::string Alert_detail(const std::string& text) {
  size_t start = text.find(":\n\n");
  if (start == std::string::npos) return "";
  start += 3;
  return text.substr(start, text.find("\n\n[", start) - start);
}

// The last line of a text, without its line end.
inline std::string Last_line(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

inline Outcome Outcome_of(const std::function<void()>& body) {
  ovtest::Clear_alerts();
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  if (report.status == INT_MIN) return {Ending::returned, "", report.output};
  if (ovtest::Alerts().empty()) return {Ending::applet_error, Last_line(report.output), report.output};
  const ovtest::Alert& alert = ovtest::Alerts().back();
  if (alert.text.find("internal bad case error") != std::string::npos) {
    return {Ending::bad_case, "", report.output};
  }
  Ending ending = alert.text.find("application internal error") != std::string::npos ? Ending::internal_error
                                                                                      : Ending::other_error;
  return {ending, Alert_detail(alert.text), report.output};
}

// Expects a body to stop the applet with a message.
inline void Expect_applet_error(const std::function<void()>& body, const std::string& message) {
  Outcome outcome = Outcome_of(body);
  EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output;
  EXPECT_EQ(outcome.message, message);
}

// Expects a body to end the run with an internal error whose text is message.
inline void Expect_internal_error(const std::function<void()>& body, const std::string& message) {
  Outcome outcome = Outcome_of(body);
  EXPECT_EQ(outcome.ending, Ending::internal_error) << outcome.output;
  EXPECT_EQ(outcome.message, message);
}

// Expects a body to end the run with an impossible-case report.
inline void Expect_bad_case(const std::function<void()>& body) {
  EXPECT_EQ(Outcome_of(body).ending, Ending::bad_case);
}

// The number of handles in use.
inline int32_t Handles_in_use() {
  int32_t live = 0;
  for (int32_t h = 1; h < MaxHandles; h++) live += handles[h].ref_count > 0 ? 1 : 0;
  return live;
}

// A fresh runtime: position, stacks, handles, memrefs and operand stack.
inline void Start_runtime() {
  Init_interpreter_position();
  Init_stacks();
  Init_handles();
  Init_memrefs();
  Init_operand_stacks();
}

// Frees what Start_runtime made.
inline void Stop_runtime() {
  Free_operand_stacks();
  Free_memrefs();
  Free_all_handles();
  Free_stacks();
}

// A test that starts with a fresh runtime and engine objects, and a host window, which every run of the engine
// has: without one, the statement walk's event check ends the run as a stop of the host does.
class RuntimeTest : public testing::Test {
 protected:
  void SetUp() override {
    Start_runtime();
    Init_engine_objects();
    mainWindow = &run_window_;
  }
  void TearDown() override {
    mainWindow = nullptr;
    Init_engine_objects();
    Stop_runtime();
    Init_interpreter_position();
  }

 private:
  OVHostWindow run_window_{true};
};

}  // namespace runtimetest
