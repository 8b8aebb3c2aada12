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

// Asks for huge pages over the whole 2 MB pages inside a large block: a block touched page after page (a big
// array filled in order) then costs one fault per 2 MB instead of one per 4 KB. Only a hint.
void Advise_huge_pages(void* block, size_t size);

// Releases a block; null is ignored.
void OVFree(void* block);

// Makes the calling thread's next `count` allocations fail after `skip` succeed; (0, 0) turns failures
// off. For tests.
void Set_allocation_failures(long skip, long count);
