// OVMalloc and its siblings, the allocation operators and the per-thread last result.
#include "foundation/memory.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <new>
#include <atomic>
#include <thread>

namespace {

// Compares raw bytes, so padding between the members of a struct is checked too.
bool All_zero(const void* block, size_t size) {
  auto bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Allocation failures stay off after each test.
class Memory : public testing::Test {
 protected:
  void TearDown() override { Set_allocation_failures(0, 0); }
};

TEST_F(Memory, BlocksAreZeroFilledAndRemembered) {
  void* a = OVMalloc(4096);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(g_LastMalloc, a);
  EXPECT_TRUE(All_zero(a, 4096));
  void* b = OVCalloc(100, 8);
  EXPECT_EQ(g_LastMalloc, b);
  EXPECT_TRUE(All_zero(b, 800));
  OVFree(a);
  OVFree(b);
  OVFree(nullptr);
}

TEST_F(Memory, ReallocKeepsContents) {
  auto* block = static_cast<char*>(OVMalloc(4));
  // Three letters and the terminator fill the block exactly, so the string comparison below relies
  // on all four bytes being carried over.
  std::memcpy(block, "abc", 4);
  block = static_cast<char*>(OVRealloc(block, 1 << 20));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(g_LastMalloc, block);
  EXPECT_STREQ(block, "abc");
  OVFree(block);
}

TEST_F(Memory, FailedReallocLeavesTheOldBlock) {
  auto* block = static_cast<char*>(OVMalloc(8));
  std::memcpy(block, "kept", 5);
  Set_allocation_failures(0, 1);
  EXPECT_EQ(OVRealloc(block, 64), nullptr);
  // The failed call is recorded as a null last result, while the old block still belongs to the
  // caller and must be freed as usual.
  EXPECT_EQ(g_LastMalloc, nullptr);
  EXPECT_STREQ(block, "kept");
  EXPECT_NE(OVMalloc(1), nullptr) << "only one failure was asked for";
  // The block from the line above was not stored anywhere else, so the last result is the only way
  // to free it.
  OVFree(g_LastMalloc);
  OVFree(block);
}

TEST_F(Memory, InjectedFailuresSkipThenFail) {
  void* results[5];
  // Two calls pass, the next two fail, and then allocation works again: results 0, 1 and 4 are
  // blocks, 2 and 3 are null.
  Set_allocation_failures(2, 2);
  for (void*& result : results) result = OVMalloc(16);
  EXPECT_NE(results[0], nullptr);
  EXPECT_NE(results[1], nullptr);
  EXPECT_EQ(results[2], nullptr);
  EXPECT_EQ(results[3], nullptr);
  EXPECT_NE(results[4], nullptr);
  for (void* block : results) OVFree(block);
}

struct Record {
  int a;
  double b;
  char name[40];
};

// An alignment of 64 is above the usual default for new, so the compiler picks the operators that
// take an alignment. The size of 200 bytes is padded to 256, a multiple of 64.
struct alignas(64) Wide {
  unsigned char bytes[200];
};

TEST_F(Memory, NewGivesZeroFilledObjects) {
  // Without parentheses the language leaves these members unset, so the zeros can only come from
  // the replaced operator new.
  auto* record = new Record;
  EXPECT_TRUE(All_zero(record, sizeof(Record)));
  delete record;
  auto* array = new int[1000];
  EXPECT_TRUE(All_zero(array, 1000 * sizeof(int)));
  delete[] array;
  auto* wide = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
  EXPECT_TRUE(All_zero(wide, sizeof(Wide)));
  delete wide;
  auto* wides = new (std::nothrow) Wide[3];
  ASSERT_NE(wides, nullptr);
  EXPECT_TRUE(All_zero(wides, 3 * sizeof(Wide)));
  delete[] wides;
  Record* none = nullptr;
  delete none;
}

void* volatile s_Kept;  // keeps the compiler from eliding a new and delete pair

// The single injected failure is meant for the new expression. If it succeeds after all, the
// object is deleted and the result is false.
template <typename T>
bool New_throws() {
  Set_allocation_failures(0, 1);
  try {
    s_Kept = new T;
    delete static_cast<T*>(s_Kept);
  } catch (const std::bad_alloc&) {
    return true;
  }
  return false;
}

// When the nothrow operator gives null, the new expression skips construction and yields null
// itself.
template <typename T>
T* Nothrow_new() {
  Set_allocation_failures(0, 1);
  return new (std::nothrow) T;
}

TEST_F(Memory, FailedNewThrowsAndNothrowNewGivesNull) {
  EXPECT_TRUE(New_throws<Record>());
  EXPECT_TRUE(New_throws<Wide>());
  EXPECT_EQ(Nothrow_new<Record>(), nullptr);
  EXPECT_EQ(Nothrow_new<Wide>(), nullptr);
}

// A size that would wrap when rounded up to the alignment gets no block, never a short one.
TEST_F(Memory, AlignedRequestsTooLargeToRoundUpFail) {
  // Rounding up to 64 would add 63 and wrap round to 54, which rounds down to 0 bytes. The
  // volatile hides the value from the compiler, which might otherwise judge the size at compile
  // time.
  volatile size_t huge = SIZE_MAX - 8;
  EXPECT_EQ(operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
  EXPECT_EQ(g_LastMalloc, nullptr);
  bool threw = false;
  try {
    s_Kept = operator new[](huge, std::align_val_t(64));
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
}

// The VmFlags of the mapping that holds an address, from /proc/self/smaps; empty when none holds it.
std::string Mapping_flags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    // A mapping's header line begins with two hex addresses joined by a dash, and its first colon
    // comes in the device number, past column 8. Field lines such as VmFlags do not read as an
    // address pair, so they leave inside as the last header set it.
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &begin, &end) == 2 && line.find(':') > 8) {
      // The end address is the first byte after the mapping, so it does not belong to it.
      inside = at >= begin && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// Huge-page blocks on both sides of the size where they are mapped rather than taken from the heap: zero-filled,
// remembered, usable to their last byte; a mapped one is advised for huge pages from its first byte to its last.
TEST_F(Memory, HugeBlocksAreZeroFilledAndMappedWhole) {
  constexpr size_t kMapped = size_t(512) << 10;
  // The sizes step across the 524288-byte limit: 524223 lies just below it and kMapped exactly on
  // it. The last is 64 bytes short of 4 MiB.
  for (size_t size : {size_t(1), size_t(4096), kMapped - 65, kMapped, size_t(3) << 20, (size_t(4) << 20) - 64}) {
    auto* block = static_cast<unsigned char*>(OVMalloc_huge(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(g_LastMalloc, block) << size;
    EXPECT_TRUE(All_zero(block, size)) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
    block[size - 1] = 1;
    if (size >= kMapped) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t(2) << 20), 0u) << size << ": starts a huge page";
      // The kernel marks a mapping advised for huge pages with hg. Advice on part of a mapping
      // splits it, so the last byte is looked up separately.
      EXPECT_NE(Mapping_flags(block).find(" hg"), std::string::npos) << size << ": " << Mapping_flags(block);
      EXPECT_NE(Mapping_flags(block + size - 1).find(" hg"), std::string::npos) << size;
    }
    OVFree_huge(block);
  }
  OVFree_huge(nullptr);
}

TEST_F(Memory, HugeBlocksFailWhenAskedOrTooLarge) {
  Set_allocation_failures(0, 1);
  // At 8 MiB the request is over the mapping size, so this checks that injected failures reach
  // mapped blocks too.
  EXPECT_EQ(OVMalloc_huge(size_t(8) << 20), nullptr);
  EXPECT_EQ(g_LastMalloc, nullptr);
  void* block = OVMalloc_huge(size_t(8) << 20);
  EXPECT_NE(block, nullptr) << "only one failure was asked for";
  OVFree_huge(block);
  // So close to the top of the range that rounding up to a whole huge page would wrap to a small
  // size.
  volatile size_t huge = SIZE_MAX - 100;
  EXPECT_EQ(OVMalloc_huge(huge), nullptr);
  EXPECT_EQ(g_LastMalloc, nullptr);
}

TEST_F(Memory, GrownHugeBlocksKeepTheirBytes) {
  // Growing a null block with no bytes to keep acts as a first allocation.
  auto* block = static_cast<unsigned char*>(OVGrow_huge(nullptr, 0, 1000));
  ASSERT_NE(block, nullptr);
  // As 7 is odd, 256 neighbouring bytes all differ, so a copy shifted by a few bytes would show.
  for (size_t i = 0; i < 1000; ++i) block[i] = static_cast<unsigned char>(i * 7);
  // The second argument is the number of bytes to keep; everything after them must read as zero. A
  // successful growth takes over the old block, so only grown is used from here on.
  auto* grown = static_cast<unsigned char*>(OVGrow_huge(block, 1000, size_t(3) << 20));  // into a mapping
  ASSERT_NE(grown, nullptr);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(grown[i], static_cast<unsigned char>(i * 7)) << i;
  EXPECT_TRUE(All_zero(grown + 1000, (size_t(3) << 20) - 1000));
  Set_allocation_failures(0, 1);
  EXPECT_EQ(OVGrow_huge(grown, 1000, size_t(6) << 20), nullptr);
  EXPECT_EQ(grown[999], static_cast<unsigned char>(999 * 7)) << "a failed growth keeps the block";
  OVFree_huge(grown);
}

// Each thread allocates in turn, then reads its own last result after the other's allocation.
TEST_F(Memory, LastResultIsPerThread) {
  std::atomic<int> step{0};
  void* mine = nullptr;
  void* mine_seen = nullptr;
  void* theirs = nullptr;
  void* theirs_seen = nullptr;
  std::thread other([&] {
    while (step.load() != 1) {
    }
    theirs = OVMalloc(64);
    step.store(2);
    while (step.load() != 3) {
    }
    theirs_seen = g_LastMalloc;
  });
  mine = OVMalloc(32);
  step.store(1);
  while (step.load() != 2) {
  }
  mine_seen = g_LastMalloc;
  step.store(3);
  // The join must come before theirs_seen is read, since the other thread writes it after the last
  // step.
  other.join();
  EXPECT_EQ(mine_seen, mine);
  EXPECT_EQ(theirs_seen, theirs);
  EXPECT_NE(mine, theirs);
  OVFree(mine);
  OVFree(theirs);
}

}  // namespace
