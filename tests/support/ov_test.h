// Test support: OVExit throws ExitCalled, alerts are captured, and temporary folders clean up after themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../foundation/scoped_env.h"

namespace ovtest {

// Thrown by the test exit hook in place of ending the process.
struct ExitCalled {
  int status;  // the status passed to OVExit
};

// One alert shown through OVError's sink.
struct Alert {
  std::string title;
  std::string text;
};

// The alerts shown since the last Clear_alerts.
const std::vector<Alert>& Alerts();
void Clear_alerts();

// Installs the throwing exit hook and the capturing alert sink (done once by the test main).
void Install_test_hooks();

// Runs body; returns the status it passed to OVExit, or fails the test when it returned normally.
int Exit_status(const std::function<void()>& body);

// What a body that ends the run printed on standard output, and its status.
struct ExitReport {
  int status;          // the OVExit status, or INT_MIN when the body returned
  std::string output;  // standard output while it ran
};
ExitReport Run_to_exit(const std::function<void()>& body);

// A fresh folder under $TMPDIR, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Points HOME at a fresh folder while it lives, so that settings come from the test alone.
class ScopedHome {
 public:
  ScopedHome() = default;
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  // Sets one key of the per-user settings file (the keys set before stay).
  void Write_setting(const std::string& key, const std::string& value);

 private:
  TempDir home_;                                               // the folder HOME names
  ScopedEnv env_{"HOME", home_.path().c_str()};                // HOME while the object lives
  std::vector<std::pair<std::string, std::string>> settings_;  // the keys written, in order
};

// Whether condition holds within five seconds, asked every 5 ms (and once more at the end).
bool Eventually(const std::function<bool()>& condition);

// Writes bytes to a file, replacing it.
void Write_file(const std::string& path, const std::string& bytes);

// Reads a whole file; fails the test when it cannot be read.
std::string Read_file(const std::string& path);

// The heap bytes the process has in use.
size_t Heap_in_use();

// The sanitizer builds run many times slower and keep freed memory in quarantine: tests stretch their time limits
// by kSlowdown, and a child's peak memory is not measured there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr int kSlowdown = kSanitized ? 10 : 1;

// What a body run in a child process cost: its exit code (-1 when a signal ended it), the most resident memory
// it added over the size it had at the fork, as the kernel counted it (0 in the sanitizer builds), and its wall
// time in seconds.
struct ChildRun {
  int exit_code;
  size_t peak_growth;
  double seconds;
};
ChildRun Run_in_child(const std::function<int()>& body);

}  // namespace ovtest
