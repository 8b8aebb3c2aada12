// Test support implementation.
#include "ov_test.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// C linkage makes this declaration match the function that the sanitizer runtime provides.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/errors.h"
#include "foundation/exit.h"

namespace ovtest {
namespace {

std::vector<Alert> s_Alerts;

void Capture_alert(const char* title, const char* text) { s_Alerts.push_back({title, text}); }

// The exception unwinds out of the code that asked to exit, so nothing after that request runs,
// and Exit_status or Run_to_exit picks up the status.
void Throw_exit(int status) { throw ExitCalled{status}; }

}  // namespace

// A reference to the live list, so a caller that holds on to it sees later alerts arrive and
// Clear_alerts empty it.
const std::vector<Alert>& Alerts() { return s_Alerts; }

void Clear_alerts() { s_Alerts.clear(); }

void Install_test_hooks() {
  Set_exit_hook(Throw_exit);
  Set_alert_sink(Capture_alert);
}

int Exit_status(const std::function<void()>& body) {
  try {
    body();
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the run did not end";
  // ADD_FAILURE does not leave the function, so a value is still needed, and INT_MIN is unlikely
  // to match an expected status.
  return INT_MIN;
}

ExitReport Run_to_exit(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  int status = INT_MIN;
  try {
    body();
  } catch (const ExitCalled& exit) {
    status = exit.status;
  }
  // The capture is ended on both paths, whether body threw or returned. A body that returns is no
  // failure here; the status stays INT_MIN for the caller to judge.
  return {status, testing::internal::GetCapturedStdout()};
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovtest-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable buffer with a terminating
  // zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away its own rights to the folder, and removing entries needs them back.
  // Errors go to a code that is ignored, since a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

bool Eventually(const std::function<bool()>& condition) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5); std::chrono::steady_clock::now() < end;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Catches a condition that came true during the last sleep.
  return condition();
}

void ScopedHome::Write_setting(const std::string& key, const std::string& value) {
  auto same = [&](const auto& setting) { return setting.first == key; };
  // An earlier value of the key is dropped first, so each key appears once in the file, which is
  // rewritten whole from the remembered settings.
  settings_.erase(std::remove_if(settings_.begin(), settings_.end(), same), settings_.end());
  settings_.emplace_back(key, value);
  std::string text;
  for (const auto& [name, text_value] : settings_) text += name + "=" + text_value + "\n";
  std::filesystem::create_directories(home_ / ".orvantium");
  Write_file(home_ / ".orvantium/OVRegistry.dat", text);
}

void Write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string Read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

size_t Heap_in_use() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // Large blocks are mapped separately by the allocator and are missing from uordblks, so both
  // counts are added.
  return info.uordblks + info.hblkhd;
#endif
}

ChildRun Run_in_child(const std::function<int()>& body) {
  long resident_pages = 0, size_pages = 0;
  std::ifstream("/proc/self/statm") >> size_pages >> resident_pages;
  const size_t resident = size_t(resident_pages) * size_t(sysconf(_SC_PAGESIZE));
  // Output still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  // _exit skips the exit handlers and static destructors, which belong to the parent's test run.
  if (child == 0) _exit(body());
  int status = 0;
  rusage usage{};
  ChildRun run{-1, 0, 0};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    ADD_FAILURE() << "no child process";
    return run;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  // Linux reports ru_maxrss in kilobytes.
  const size_t peak = size_t(usage.ru_maxrss) * 1024;
  // The child starts out with the parent's pages, so the size before the fork is taken off. The
  // comparison keeps the unsigned difference from wrapping when the peak is lower.
  run.peak_growth = peak > resident && !kSanitized ? peak - resident : 0;
  return run;
}

}  // namespace ovtest
