// Page_prefaulter: MADV_POPULATE_WRITE over the whole pages of blocks, a step at a time in the block whose
// reader is closest behind.
#include "foundation/page_prefaulter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

// Pages are faulted in steps that end on a multiple of kStep (a huge page), so that Stop waits for one step at
// most and the thread starts no page its reader is in.
constexpr uintptr_t kStep = uintptr_t(2) << 20;

uintptr_t Page_size() { return uintptr_t(sysconf(_SC_PAGESIZE)); }

// Where a range's reader has come to.
uintptr_t Reader_at(const Page_prefaulter::range_type& range) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(range.block);
  if (!range.filled) return begin;
  return begin + uintptr_t(range.filled->load(std::memory_order_relaxed)) * range.item_size;
}

}  // namespace

void Page_prefaulter::Start(std::vector<range_type> ranges) {
  Stop();
  stop_.store(false, std::memory_order_relaxed);
  // Without a thread to spare the reader faults the pages in itself.
  static_cast<void>(thread_.Start([this, ranges = std::move(ranges)] { Run(ranges); }));
}

void Page_prefaulter::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  thread_.Wait();
}

void Page_prefaulter::Run(const std::vector<range_type>& ranges) {
  uintptr_t page = Page_size();
  std::vector<uintptr_t> done(ranges.size());  // per block, where its whole pages not yet faulted start
  std::vector<uintptr_t> end(ranges.size());   // per block, the end of its last whole page
  for (size_t i = 0; i < ranges.size(); ++i) {
    uintptr_t begin = reinterpret_cast<uintptr_t>(ranges[i].block);
    done[i] = (begin + page - 1) & ~(page - 1);
    end[i] = (begin + ranges[i].size) & ~(page - 1);
  }
  while (!stop_.load(std::memory_order_relaxed)) {
    size_t next = ranges.size();
    double least_lead = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
      uintptr_t reader = Reader_at(ranges[i]);
      // The reader faults in the step it is in; the thread goes on from the step after it.
      if (reader > done[i]) done[i] = std::min(end[i], (reader + kStep) & ~(kStep - 1));
      if (done[i] >= end[i]) continue;
      double lead = (double(done[i]) - double(reader)) / double(ranges[i].size);
      if (next == ranges.size() || lead < least_lead) {
        next = i;
        least_lead = lead;
      }
    }
    if (next == ranges.size()) return;
    uintptr_t length = std::min(end[next], (done[next] + kStep) & ~(kStep - 1)) - done[next];
    // Kernels without the advice refuse it: the reader then faults the pages in itself.
    if (madvise(reinterpret_cast<void*>(done[next]), length, MADV_POPULATE_WRITE) != 0) return;
    done[next] += length;
  }
}
