// Job_thread: one job at a time, handed over under a mutex; every object is listed for End_job_threads.
#include "foundation/job_thread.h"

#include <system_error>
#include <utility>

namespace {

// The objects alive, linked through next_. Constant-initialised and never destroyed, so that objects that end
// after the other statics still find them; the list holds no memory of its own.
constinit std::mutex s_ObjectsMutex;
constinit Job_thread* s_Objects = nullptr;

}  // namespace

Job_thread::Job_thread() {
  std::lock_guard lock(s_ObjectsMutex);
  next_ = s_Objects;
  s_Objects = this;
}

Job_thread::~Job_thread() {
  End();
  std::lock_guard lock(s_ObjectsMutex);
  Job_thread** link = &s_Objects;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

bool Job_thread::Start(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !job_ && !quit_; });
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

void Job_thread::End() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !job_ && !quit_; });
  if (!thread_.joinable()) return;
  std::thread ended = std::move(thread_);
  quit_ = true;  // until the thread has ended, no job starts and no other End begins
  lock.unlock();
  changed_.notify_all();
  ended.join();
  lock.lock();
  quit_ = false;
  lock.unlock();
  changed_.notify_all();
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

void End_job_threads() {
  std::lock_guard lock(s_ObjectsMutex);
  for (Job_thread* object = s_Objects; object; object = object->next_) object->End();
}
