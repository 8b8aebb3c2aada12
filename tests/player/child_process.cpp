// Test helper: child processes with pipes for their standard output and error.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace playertest {
namespace {

// Starts a program with fork and execv and gathers its output through two pipes. The constructor
// makes the pipes and forks; the child side never returns from Exec_child, while the parent keeps
// the read ends. Wait_for_output may then be called to read standard output up to a text, and
// Finish reads the rest and collects the exit status. The destructor kills and reaps a child that
// was not finished.
void Make_pipe(int fds[2]) {
  // The child's spare pipe ends close by themselves at execv; the copies dup2 makes as 1 and 2
  // lack the flag and stay open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// In the child: the environment, the working folder, the pipes, then the program.
[[noreturn]] void Exec_child(const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, const char*>>& environment,
                             const std::string& cwd, int output_fd, int errors_fd) {
  for (const auto& [name, value] : environment) {
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  // The folder changes before execv, so a relative program path is looked up from cwd.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  int input = open("/dev/null", O_RDONLY);
  dup2(input, 0);
  dup2(output_fd, 1);
  dup2(errors_fd, 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // parent.
  _exit(127);
}

// Appends what is available on fd; false at the end of the stream.
bool Read_some(int fd, std::string* into) {
  char buffer[4096];
  ssize_t n;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  into->append(buffer, size_t(n));
  return true;
}

// Reads both streams to their ends.
void Drain(int output_fd, int errors_fd, std::string* output, std::string* errors) {
  // Both pipes are watched at once: reading one to its end first could hang when the child blocks
  // on the other, full one.
  pollfd streams[2] = {{output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}};
  int open_streams = 2;
  while (open_streams > 0) {
    if (poll(streams, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; i++) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      if (!Read_some(streams[i].fd, i == 0 ? output : errors)) {
        // poll ignores a negative descriptor, so the ended stream is no longer reported.
        streams[i].fd = -1;
        open_streams--;
      }
    }
  }
}

}  // namespace

Child::Child(const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, const char*>>& environment, const std::string& cwd) {
  int output[2];
  int errors[2];
  Make_pipe(output);
  Make_pipe(errors);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) Exec_child(arguments, environment, cwd, output[1], errors[1]);
  // While the parent held a write end, reading would never meet the end of the stream.
  close(output[1]);
  close(errors[1]);
  output_fd_ = output[0];
  errors_fd_ = errors[0];
}

Child::~Child() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_fd_ >= 0) close(output_fd_);
  if (errors_fd_ >= 0) close(errors_fd_);
}

bool Child::Wait_for_output(const std::string& text) {
  // The search covers all output so far, so a text split over two reads is still found.
  while (output_.find(text) == std::string::npos) {
    if (!Read_some(output_fd_, &output_)) return false;
  }
  return true;
}

void Child::Signal(int signal_number) { kill(pid_, signal_number); }

ChildResult Child::Finish() {
  // Starts from what Wait_for_output has already taken out of the pipe.
  ChildResult result{false, 0, output_, ""};
  Drain(output_fd_, errors_fd_, &result.output, &result.errors);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Keeps the destructor from signalling a process id that is already reaped.
  pid_ = -1;
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

ChildResult Run_child(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, const char*>>& environment,
                      const std::string& cwd) {
  Child child(arguments, environment, cwd);
  return child.Finish();
}

}  // namespace playertest
