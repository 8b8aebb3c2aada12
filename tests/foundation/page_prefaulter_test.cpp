// Page_prefaulter: faulting blocks in beside their writer changes no byte of them, and stopping is safe at
// any point.
#include "foundation/page_prefaulter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/memory.h"

namespace {

constexpr size_t kBlockSize = size_t(24) << 20;

// A large zero-filled block, released with the object.
struct Block {
  Block() : bytes(static_cast<unsigned char*>(OVCalloc(1, kBlockSize))) {}
  ~Block() { OVFree(bytes); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  unsigned char* bytes;
};

// Writes a byte every 4,001 bytes (the block's pages in order, as a reader fills them).
void Write_pattern(unsigned char* bytes) {
  for (size_t at = 0; at < kBlockSize; at += 4001) bytes[at] = uint8_t(at % 251 + 1);
}

// Whether the block holds the pattern and zeros elsewhere.
bool Holds_pattern(const unsigned char* bytes) {
  for (size_t at = 0; at < kBlockSize; ++at) {
    uint8_t expected = at % 4001 == 0 ? uint8_t(at % 251 + 1) : 0;
    if (bytes[at] != expected) return false;
  }
  return true;
}

TEST(PagePrefaulter, BlocksWrittenWhileFaultedInKeepEveryByte) {
  Block first;
  Block second;
  Page_prefaulter prefaulter;
  // Unaligned starts and a range shorter than a page, beside two large ones.
  prefaulter.Start({{first.bytes + 1, kBlockSize - 1}, {second.bytes + 3, 100}, {second.bytes, kBlockSize}});
  Write_pattern(first.bytes);
  Write_pattern(second.bytes);
  prefaulter.Stop();
  EXPECT_TRUE(Holds_pattern(first.bytes));
  EXPECT_TRUE(Holds_pattern(second.bytes));
}

TEST(PagePrefaulter, BlocksWhoseReaderReportsItsProgressKeepEveryByte) {
  Block block;
  Block other;
  std::atomic<int64_t> filled{0};  // bytes written, as items of one byte
  Page_prefaulter prefaulter;
  prefaulter.Start({{block.bytes, kBlockSize, &filled, 1}, {other.bytes, kBlockSize, &filled, 1}});
  for (size_t at = 0; at < kBlockSize; at += 4001) {
    block.bytes[at] = uint8_t(at % 251 + 1);
    filled.store(int64_t(at + 1), std::memory_order_relaxed);
  }
  Write_pattern(other.bytes);
  prefaulter.Stop();
  EXPECT_TRUE(Holds_pattern(block.bytes));
  EXPECT_TRUE(Holds_pattern(other.bytes));
}

TEST(PagePrefaulter, StoppingAtAnyTimeIsSafe) {
  Block block;
  Page_prefaulter prefaulter;
  prefaulter.Stop();  // nothing started
  prefaulter.Start({{block.bytes, kBlockSize}});
  prefaulter.Start({{block.bytes, kBlockSize}});  // replaces the work started before
  prefaulter.Stop();
  prefaulter.Stop();
  {
    Page_prefaulter running;  // ends while its thread may still run
    running.Start({{block.bytes, kBlockSize}});
  }
  prefaulter.Start({});
  prefaulter.Stop();
  Write_pattern(block.bytes);
  EXPECT_TRUE(Holds_pattern(block.bytes));
}

}  // namespace
