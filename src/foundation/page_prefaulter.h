// Faults large fresh blocks in on a thread of its own, ahead of a reader that fills them in order: the
// kernel zero-fills every fresh page on its first touch, and that work then runs beside the reader instead of
// stalling it. Only a hint: a page the thread has not reached yet is faulted in by its first touch as before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/job_thread.h"

class Page_prefaulter {
 public:
  // A block to fault in: its first byte and its size, and how far its reader has come: *filled items of
  // item_size bytes from the first byte, or the first byte itself when filled is null.
  struct range_type {
    void* block;
    size_t size;
    const std::atomic<int64_t>* filled = nullptr;
    size_t item_size = 0;
  };

  Page_prefaulter() = default;
  ~Page_prefaulter() { Stop(); }
  Page_prefaulter(const Page_prefaulter&) = delete;
  Page_prefaulter& operator=(const Page_prefaulter&) = delete;

  // Stops any earlier work, then faults the blocks in, each step in the block whose faulted pages lead its
  // reader by the least share of its size, so that blocks filled side by side all stay ahead of their reader.
  // Pages its reader has gone into are left to it. The blocks must stay allocated until Stop returns.
  void Start(std::vector<range_type> ranges);

  // Ends the work and waits for the thread; the blocks may be released after it.
  void Stop();

 private:
  void Run(const std::vector<range_type>& ranges);

  Job_thread thread_;              // the faulting thread, kept between blocks
  std::atomic<bool> stop_{false};  // set to end the thread at its next step
};
