// Job_thread: one job at a time, handed over under a mutex.
#include "foundation/job_thread.h"

#include <system_error>
#include <utility>

Job_thread::~Job_thread() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !job_; });
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool Job_thread::Start(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !job_; });
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&Job_thread::Serve, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  job_ = std::move(job);
  lock.unlock();
  changed_.notify_all();
  return true;
}

void Job_thread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !job_; });
}

void Job_thread::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || quit_; });
    if (!job_) return;
    lock.unlock();
    job_();
    lock.lock();
    job_ = nullptr;
    changed_.notify_all();
  }
}
