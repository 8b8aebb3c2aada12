// Faults large fresh blocks in on a thread of its own, ahead of a reader that fills them in order: the
// kernel zero-fills every fresh page on its first touch, and that work then runs beside the reader instead of
// stalling it. Only a hint: a page the thread has not reached yet is faulted in by its first touch as before.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class Page_prefaulter {
 public:
  // A block to fault in: its first byte and its size.
  struct range_type {
    void* block;
    size_t size;
  };

  Page_prefaulter() = default;
  ~Page_prefaulter() { Stop(); }
  Page_prefaulter(const Page_prefaulter&) = delete;
  Page_prefaulter& operator=(const Page_prefaulter&) = delete;

  // Stops any earlier work, then faults the blocks in, each a share at a time, so that blocks filled side by
  // side are all ahead of their reader. The blocks must stay allocated until Stop returns.
  void Start(std::vector<range_type> ranges);

  // Ends the work and waits for the thread; the blocks may be released after it.
  void Stop();

 private:
  void Run(std::vector<range_type> ranges);

  std::thread thread_;             // the faulting thread, while it may run
  std::atomic<bool> stop_{false};  // set to end the thread at its next step
};
