// OVMalloc and its siblings, and the global allocation operators routed to them.
#include "foundation/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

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

// The C++ runtime's own operator of the given mangled name, found past this object. Blocks from `new` come from
// the runtime and go back to it, so a block that the runtime allocates and this library frees (or the other
// way) meets the same allocator, also where this file's operators are private to a loaded library.
template <typename Operator>
Operator Runtime_operator(const char* name) {
  void* runtime_operator = dlsym(RTLD_NEXT, name);
  if (!runtime_operator) std::abort();
  return reinterpret_cast<Operator>(runtime_operator);
}

using New_function = void* (*)(size_t);
using New_aligned_function = void* (*)(size_t, std::align_val_t);
using Delete_function = void (*)(void*);
using Delete_aligned_function = void (*)(void*, std::align_val_t);

static_assert(std::is_same_v<size_t, unsigned long>, "the operator names below mangle size_t as unsigned long");

void* Zeroed_new(New_function runtime_new, size_t size) {
  if (Injected_failure()) throw std::bad_alloc();
  void* block = runtime_new(size);
  return Remember(std::memset(block, 0, size));
}

// A size that cannot be rounded up to the alignment without wrapping gets no block.
void* Zeroed_new_aligned(New_aligned_function runtime_new, size_t size, std::align_val_t alignment) {
  if (Injected_failure() || size > SIZE_MAX - size_t(alignment)) throw std::bad_alloc();
  void* block = runtime_new(size, alignment);
  return Remember(std::memset(block, 0, size));
}

void* Single_new(size_t size) {
  static const auto runtime_new = Runtime_operator<New_function>("_Znwm");
  return Zeroed_new(runtime_new, size);
}

void* Array_new(size_t size) {
  static const auto runtime_new = Runtime_operator<New_function>("_Znam");
  return Zeroed_new(runtime_new, size);
}

void* Single_new_aligned(size_t size, std::align_val_t alignment) {
  static const auto runtime_new = Runtime_operator<New_aligned_function>("_ZnwmSt11align_val_t");
  return Zeroed_new_aligned(runtime_new, size, alignment);
}

void* Array_new_aligned(size_t size, std::align_val_t alignment) {
  static const auto runtime_new = Runtime_operator<New_aligned_function>("_ZnamSt11align_val_t");
  return Zeroed_new_aligned(runtime_new, size, alignment);
}

void Single_delete(void* block) {
  static const auto runtime_delete = Runtime_operator<Delete_function>("_ZdlPv");
  runtime_delete(block);
}

void Array_delete(void* block) {
  static const auto runtime_delete = Runtime_operator<Delete_function>("_ZdaPv");
  runtime_delete(block);
}

void Single_delete_aligned(void* block, std::align_val_t alignment) {
  static const auto runtime_delete = Runtime_operator<Delete_aligned_function>("_ZdlPvSt11align_val_t");
  runtime_delete(block, alignment);
}

void Array_delete_aligned(void* block, std::align_val_t alignment) {
  static const auto runtime_delete = Runtime_operator<Delete_aligned_function>("_ZdaPvSt11align_val_t");
  runtime_delete(block, alignment);
}

template <typename Allocate, typename... Args>
void* Or_null(Allocate allocate, Args... args) noexcept {
  try {
    return allocate(args...);
  } catch (const std::bad_alloc&) {
    return Remember(nullptr);
  }
}

constexpr size_t kHugePage = size_t(2) << 20;

// Blocks of OVMalloc_huge at least this large are mapped in huge pages.
constexpr size_t kLeastHugeBlock = size_t(512) << 10;

// Before each block of OVMalloc_huge taken from calloc: this many bytes of header.
constexpr size_t kHugeHeader = 64;

// An allocator straight from malloc, for bookkeeping that is no allocation a test may make fail.
template <class T>
struct Malloc_allocator {
  using value_type = T;
  Malloc_allocator() = default;
  template <class U>
  explicit Malloc_allocator(const Malloc_allocator<U>&) {}
  T* allocate(size_t count) {
    if (void* block = std::malloc(count * sizeof(T))) return static_cast<T*>(block);
    throw std::bad_alloc();
  }
  void deallocate(T* block, size_t) { std::free(block); }
  bool operator==(const Malloc_allocator&) const = default;
};

// The mappings of OVMalloc_huge's large blocks, by first byte: their lengths. Kept apart from the blocks, so
// that making a block touches none of its pages: its reader, or a thread that faults it in ahead of the
// reader, takes the first. Never destroyed, since blocks may still be released at process end.
struct Huge_mappings {
  std::mutex lock;
  std::unordered_map<const void*, size_t, std::hash<const void*>, std::equal_to<const void*>,
                     Malloc_allocator<std::pair<const void* const, size_t>>>
      lengths;
};

Huge_mappings& Mappings() {
  alignas(Huge_mappings) static unsigned char storage[sizeof(Huge_mappings)];
  static Huge_mappings* mappings = new (storage) Huge_mappings;
  return *mappings;
}

// When the program or library that holds the table ends, an empty table gives its buckets back; it stays
// usable for a block released after that.
struct Huge_mappings_end {
  ~Huge_mappings_end() {
    Huge_mappings& mappings = Mappings();
    std::lock_guard<std::mutex> hold(mappings.lock);
    if (mappings.lengths.empty()) decltype(mappings.lengths)().swap(mappings.lengths);
  }
};
const Huge_mappings_end s_HugeMappingsEnd;

// A zero-filled mapping of length bytes (a multiple of kHugePage) that starts on a huge page, or null.
void* Map_huge(size_t length) {
  size_t slack = kHugePage - size_t(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(map);
  uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(map, aligned - start);
  if (uintptr_t end = start + length + slack; end > aligned + length) {
    munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  }
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint: refused, the block still works
  return reinterpret_cast<void*>(aligned);
}

// A mapped block of at least size bytes, entered among the mappings, or null.
void* New_mapped_block(size_t size) {
  size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* block = Map_huge(length);
  if (!block) return nullptr;
  Huge_mappings& mappings = Mappings();
  try {
    std::lock_guard<std::mutex> hold(mappings.lock);
    mappings.lengths.emplace(block, length);
  } catch (const std::bad_alloc&) {
    munmap(block, length);
    return nullptr;
  }
  return block;
}

// A block of calloc with a header before it, or null.
void* New_heap_block(size_t size) {
  char* map = static_cast<char*>(std::calloc(1, size + kHugeHeader));
  return map ? map + kHugeHeader : nullptr;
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

void* OVMalloc_huge(size_t size) {
  if (Injected_failure() || size > SIZE_MAX - 2 * kHugePage) return Remember(nullptr);
  return Remember(size < kLeastHugeBlock ? New_heap_block(size) : New_mapped_block(size));
}

void OVFree_huge(void* block) {
  if (!block) return;
  size_t length = 0;
  {
    Huge_mappings& mappings = Mappings();
    std::lock_guard<std::mutex> hold(mappings.lock);
    if (auto found = mappings.lengths.find(block); found != mappings.lengths.end()) {
      length = found->second;
      mappings.lengths.erase(found);
    }
  }
  if (length) {
    munmap(block, length);
  } else {
    std::free(static_cast<char*>(block) - kHugeHeader);
  }
}

void* OVGrow_huge(void* block, size_t count, size_t size) {
  void* grown = OVMalloc_huge(size);
  if (!grown) return nullptr;
  if (count) std::memcpy(grown, block, count);
  OVFree_huge(block);
  return grown;
}

void Set_allocation_failures(long skip, long count) {
  s_FailSkip = skip;
  s_FailCount = count;
}

// The global allocation operators: every object starts zero-filled.
void* operator new(size_t size) { return Single_new(size); }
void* operator new[](size_t size) { return Array_new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Or_null(Single_new, size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Or_null(Array_new, size); }
void* operator new(size_t size, std::align_val_t a) { return Single_new_aligned(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return Array_new_aligned(size, a); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Or_null(Single_new_aligned, size, a);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Or_null(Array_new_aligned, size, a);
}

void operator delete(void* block) noexcept { Single_delete(block); }
void operator delete[](void* block) noexcept { Array_delete(block); }
void operator delete(void* block, size_t) noexcept { Single_delete(block); }
void operator delete[](void* block, size_t) noexcept { Array_delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Single_delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Array_delete(block); }
void operator delete(void* block, std::align_val_t a) noexcept { Single_delete_aligned(block, a); }
void operator delete[](void* block, std::align_val_t a) noexcept { Array_delete_aligned(block, a); }
void operator delete(void* block, size_t, std::align_val_t a) noexcept { Single_delete_aligned(block, a); }
void operator delete[](void* block, size_t, std::align_val_t a) noexcept { Array_delete_aligned(block, a); }
void operator delete(void* block, std::align_val_t a, const std::nothrow_t&) noexcept {
  Single_delete_aligned(block, a);
}
void operator delete[](void* block, std::align_val_t a, const std::nothrow_t&) noexcept {
  Array_delete_aligned(block, a);
}
