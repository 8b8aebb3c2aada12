// Page_prefaulter: MADV_POPULATE_WRITE over a block's whole pages, a share of every block per round.
#include "foundation/page_prefaulter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace {

// The blocks advance together in this many shares; each share is faulted in steps of at most kStep bytes,
// so that Stop waits for one step at most.
constexpr size_t kRounds = 64;
constexpr size_t kStep = size_t(2) << 20;

uintptr_t Page_size() { return uintptr_t(sysconf(_SC_PAGESIZE)); }

}  // namespace

void Page_prefaulter::Start(std::vector<range_type> ranges) {
  Stop();
  stop_.store(false, std::memory_order_relaxed);
  try {
    thread_ = std::thread(&Page_prefaulter::Run, this, std::move(ranges));
  } catch (const std::system_error&) {
    // No thread to spare: the reader faults the pages in itself.
  }
}

void Page_prefaulter::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
}

void Page_prefaulter::Run(std::vector<range_type> ranges) {
  uintptr_t page = Page_size();
  std::vector<uintptr_t> done(ranges.size());  // per block, where its whole pages not yet faulted start
  for (size_t i = 0; i < ranges.size(); ++i) {
    done[i] = (reinterpret_cast<uintptr_t>(ranges[i].block) + page - 1) & ~(page - 1);
  }
  for (size_t round = 1; round <= kRounds; ++round) {
    for (size_t i = 0; i < ranges.size(); ++i) {
      uintptr_t begin = reinterpret_cast<uintptr_t>(ranges[i].block);
      uintptr_t end = (begin + ranges[i].size * round / kRounds) & ~(page - 1);
      while (done[i] < end) {
        if (stop_.load(std::memory_order_relaxed)) return;
        size_t length = std::min<size_t>(end - done[i], kStep);
        // Kernels without the advice refuse it: the reader then faults the pages in itself.
        if (madvise(reinterpret_cast<void*>(done[i]), length, MADV_POPULATE_WRITE) != 0) return;
        done[i] += length;
      }
    }
  }
}
