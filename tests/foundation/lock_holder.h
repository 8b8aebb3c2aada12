// Test helper: a child process that holds an exclusive flock on a file, as another program would.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace ovtest {

class LockHolder {
 public:
  // Starts a child that locks path and holds the lock for hold_ms milliseconds (or until this
  // object goes). Returns once the child holds the lock; held() is false when it could not lock.
  LockHolder(const std::string& path, int hold_ms) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) Child(path, hold_ms, ready[1]);
    close(ready[1]);
    char answer = 0;
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }

  // Ends the child, which lets go of the lock; returns once it has.
  void Release() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  [[noreturn]] static void Child(const std::string& path, int hold_ms, int ready) {
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    bool locked = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    char answer = locked ? 'y' : 'n';
    if (write(ready, &answer, 1) != 1 || !locked) _exit(1);
    usleep(useconds_t(hold_ms) * 1000);
    _exit(0);
  }

  pid_t pid_ = -1;     // the child holding the lock
  bool held_ = false;  // the child reported that it holds the lock
};

}  // namespace ovtest
