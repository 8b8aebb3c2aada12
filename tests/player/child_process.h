// Test helper: runs a program as a child process with a chosen environment and working folder, feeding it
// nothing and collecting its standard output and error and how it ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace playertest {

// How a child ended and what it wrote.
struct ChildResult {
  bool exited;         // it ended through exit, with status
  int status;          // the exit status, or the signal that ended it
  std::string output;  // its standard output
  std::string errors;  // its standard error
};

// A running child whose standard output is read as it comes.
class Child {
 public:
  // Starts program with arguments (argument 0 is the program itself). Each environment entry sets a
  // variable, or unsets it when its value is null; cwd (when not empty) is the child's working folder.
  Child(const std::vector<std::string>& arguments,
        const std::vector<std::pair<std::string, const char*>>& environment, const std::string& cwd = "");
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads standard output until it holds text or the output ends; true when text was seen.
  bool Wait_for_output(const std::string& text);
  // Sends a signal.
  void Signal(int signal_number);
  // The child's process id.
  int Pid() const { return pid_; }
  // Reads the rest of the output and error and waits for the end.
  ChildResult Finish();

 private:
  int pid_;          // the child
  int output_fd_;    // read end of its standard output
  int errors_fd_;    // read end of its standard error
  std::string output_;  // standard output read so far
};

// Runs a child to its end.
ChildResult Run_child(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, const char*>>& environment,
                      const std::string& cwd = "");

}  // namespace playertest
