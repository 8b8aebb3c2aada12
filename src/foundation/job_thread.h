// A thread kept for jobs handed to it one at a time. Starting a job wakes the thread, which costs its caller far
// less than making a thread does; the thread is made by the first job and ended with the object, or by
// End_job_threads, before a library that holds kept threads is unloaded.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Job_thread {
 public:
  Job_thread();
  ~Job_thread();
  Job_thread(const Job_thread&) = delete;
  Job_thread& operator=(const Job_thread&) = delete;

  // Runs job on the thread once the job started before it has ended; false, with job not run, when there is
  // no thread and none can be made.
  bool Start(std::function<void()> job);

  // Waits until the job started last has ended.
  void Wait();

  // Waits for the job started last, then ends the thread; the next job makes it again.
  void End();

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;   // the job waiting or running; empty when the thread is idle
  bool quit_ = false;           // set while End waits for the thread to end
  std::thread thread_;          // the thread, once made
  Job_thread* next_ = nullptr;  // the object made before this one, of those alive

  friend void End_job_threads();
};

// Ends the thread of every Job_thread; each is made again by its next job.
void End_job_threads();
