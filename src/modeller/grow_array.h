// Growable arrays of the tessellators and the triangle collector: reallocated when full, new slots zeroed.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"

// The capacity after growing a full array of count entries: count·110/100 + 64.
inline int64_t Grown_capacity(int32_t count) { return int64_t(count) * 110 / 100 + 64; }

// Reallocates *array to newCapacity entries of T, zero-filling the new ones; past 2^31 − 1 entries or when
// memory runs out it reports error type 8.
template <typename T>
void Resize_array(T** array, int32_t* capacity, int64_t newCapacity) {
  if (newCapacity > INT32_MAX) OVError(kErrOutOfMemory, 0, __FILE__, __LINE__, nullptr);
  T* grown = static_cast<T*>(OVRealloc(*array, size_t(newCapacity) * sizeof(T)));
  Check_allocation(grown, __FILE__, __LINE__);
  if (newCapacity > *capacity) std::memset(static_cast<void*>(grown + *capacity), 0, size_t(newCapacity - *capacity) * sizeof(T));
  *array = grown;
  *capacity = int32_t(newCapacity);
}
