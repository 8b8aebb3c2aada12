// OVMalloc and its siblings, and the global allocation operators routed to them.
#include "foundation/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

thread_local void* g_LastMalloc = nullptr;

namespace {

// Allocation failures injected by tests on their own thread: after s_FailSkip successes, s_FailCount failures.
thread_local long s_FailSkip = 0;
thread_local long s_FailCount = 0;

bool Injected_failure() {
  if (s_FailCount <= 0) return false;
  if (s_FailSkip > 0) {
    --s_FailSkip;
    return false;
  }
  --s_FailCount;
  return true;
}

void* Remember(void* block) {
  g_LastMalloc = block;
  return block;
}

// A zero-filled block at the given alignment, released with free. A size that cannot be rounded up to
// the alignment without wrapping gets no block.
void* Aligned_zeroed(size_t size, size_t alignment) {
  if (Injected_failure() || size > SIZE_MAX - alignment) return Remember(nullptr);
  size_t rounded = (size + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, rounded ? rounded : alignment);
  if (block) std::memset(block, 0, rounded);
  return Remember(block);
}

void* New_or_throw(size_t size) {
  void* block = OVMalloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* New_aligned_or_throw(size_t size, std::align_val_t alignment) {
  void* block = Aligned_zeroed(size, static_cast<size_t>(alignment));
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

void* OVMalloc(size_t size) {
  if (Injected_failure()) return Remember(nullptr);
  return Remember(std::calloc(1, size ? size : 1));
}

void* OVCalloc(size_t count, size_t size) {
  if (Injected_failure()) return Remember(nullptr);
  return Remember(std::calloc(count ? count : 1, size ? size : 1));
}

void* OVRealloc(void* block, size_t size) {
  if (Injected_failure()) return Remember(nullptr);
  return Remember(std::realloc(block, size ? size : 1));
}

void OVFree(void* block) { std::free(block); }

void Advise_huge_pages(void* block, size_t size) {
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void Set_allocation_failures(long skip, long count) {
  s_FailSkip = skip;
  s_FailCount = count;
}

// The global allocation operators: every object starts zero-filled.
void* operator new(size_t size) { return New_or_throw(size); }
void* operator new[](size_t size) { return New_or_throw(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return OVMalloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return OVMalloc(size); }
void* operator new(size_t size, std::align_val_t a) { return New_aligned_or_throw(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return New_aligned_or_throw(size, a); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Aligned_zeroed(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Aligned_zeroed(size, static_cast<size_t>(a));
}

void operator delete(void* block) noexcept { OVFree(block); }
void operator delete[](void* block) noexcept { OVFree(block); }
void operator delete(void* block, size_t) noexcept { OVFree(block); }
void operator delete[](void* block, size_t) noexcept { OVFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { OVFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { OVFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { OVFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { OVFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { OVFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { OVFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { OVFree(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { OVFree(block); }
