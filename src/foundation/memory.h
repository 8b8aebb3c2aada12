// Engine memory: zero-filled blocks whose last result each thread can test in g_LastMalloc.
#pragma once

#include <cstddef>

// The calling thread's latest OVMalloc, OVCalloc or OVRealloc result (null when it failed).
extern thread_local void* g_LastMalloc;

// A zero-filled block of size bytes, or null.
void* OVMalloc(size_t size);

// A zero-filled block of count elements of size bytes, or null.
void* OVCalloc(size_t count, size_t size);

// Resizes a block as realloc does (added bytes are not cleared); null on failure, the old block kept.
void* OVRealloc(void* block, size_t size);

// A zero-filled block of size bytes for a large array filled in order, or null. From 512 KB on it is mapped in
// whole 2 MB pages that the kernel may make huge, so that filling it costs one fault per 2 MB instead of one
// per 4 KB. Released with OVFree_huge only.
void* OVMalloc_huge(size_t size);

// Releases a block of OVMalloc_huge; null is ignored.
void OVFree_huge(void* block);

// A new block of OVMalloc_huge of size bytes that holds the first count bytes of block (null or of
// OVMalloc_huge), which is then released; null on failure, with block kept.
void* OVGrow_huge(void* block, size_t count, size_t size);

// The deleter of a std::unique_ptr that owns a block of OVMalloc_huge.
struct OVHuge_release {
  void operator()(void* block) const { OVFree_huge(block); }
};

// Releases a block; null is ignored.
void OVFree(void* block);

// Makes the calling thread's next `count` allocations fail after `skip` succeed; (0, 0) turns failures
// off. For tests.
void Set_allocation_failures(long skip, long count);
