// The data packer's byte container: growth in steps of 1024 bytes, and packing and unpacking of elements
// with an optional byte swap.
#include "natives/data_packer.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"

namespace {

// Must stay a power of two, because Reserve rounds up with a bit mask.
constexpr int64_t kCapacityStep = 1024;

inline uint8_t Swapped(uint8_t v) { return v; }
inline uint16_t Swapped(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t Swapped(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t Swapped(uint64_t v) { return __builtin_bswap64(v); }

// The first byte in memory of a value: zero for 2.0 on a little-endian host.
template <class F>
Endian Order_of_two() {
  // In the IEEE formats 2.0 has a single non-zero byte, the most significant one (0x40), so a
  // first byte of 0 means the low-order bytes come first.
  F two = 2;
  unsigned char first;
  std::memcpy(&first, &two, 1);
  return first == 0 ? kLittleEndian : kBigEndian;
}

// Copies count elements of T, reversing each one's bytes when swap is set.
template <class T>
void Copy_elements(uint8_t* to, const uint8_t* from, uint32_t count, bool swap) {
  if (!swap) {
    std::memcpy(to, from, size_t(count) * sizeof(T));
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    T v;
    // Goes through a local copy because the buffer address need not be aligned for T: the index
    // may stand at an odd byte.
    std::memcpy(&v, from + size_t(i) * sizeof(T), sizeof(T));
    v = Swapped(v);
    std::memcpy(to + size_t(i) * sizeof(T), &v, sizeof(T));
  }
}

// The start and length of the source bytes from `from` to `to` (applet indices), cut to the data.
void Source_range(const CDataPacker* source, int32_t from, int32_t to, int64_t* start, int64_t* count) {
  *start = std::max<int64_t>(int64_t(from) - source->min_index, 0);
  // With min_index 1 and 10 bytes, the range 3..5 gives start 2 and wanted 5 - 1 - 2 + 1 = 3. A
  // reversed range, or one wholly outside the data, ends with count 0.
  int64_t wanted = int64_t(to) - source->min_index - *start + 1;
  *count = std::max<int64_t>(std::min<int64_t>(wanted, int64_t(source->size) - *start), 0);
}

// Sizes the destination to `size`, then copies the range to offset `at`. The source bytes are found after
// the resize, since growing may move them, and may overlap the destination's.
void Copy_range(const CDataPacker* source, CDataPacker* destination, int32_t from, int32_t to, bool append) {
  int64_t start, count;
  // The range and the append offset are worked out before the resize, because the source may be
  // the destination and its size would then have changed.
  Source_range(source, from, to, &start, &count);
  int64_t at = append ? destination->size : 0;
  // When an extraction shrinks the source itself, SetSize leaves the bytes beyond the new size in
  // place, so the move below can still read them.
  destination->SetSize(at + count, false);
  if (count > 0) std::memmove(destination->buffer + at, source->buffer + start, size_t(count));
}

}  // namespace

void Extract_range(const CDataPacker* source, CDataPacker* destination, int32_t from, int32_t to) {
  Copy_range(source, destination, from, to, false);
}

void Append_range(const CDataPacker* source, CDataPacker* destination, int32_t from, int32_t to) {
  Copy_range(source, destination, from, to, true);
}

Endian get_native_float_order() {
  static const Endian order = Order_of_two<float>();
  return order;
}

Endian get_native_double_order() {
  static const Endian order = Order_of_two<double>();
  return order;
}

Endian Native_integer_order() {
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? kLittleEndian : kBigEndian;
}

// The container owns its buffer; copying is deleted, so no second container frees the same block.
CDataPacker::~CDataPacker() { OVFree(buffer); }

// The comparison is made in 64 bits, so a large i is cut to the size before it is narrowed.
void CDataPacker::SetIndex(int64_t i) { index = i < 0 ? 0 : uint32_t(std::min<int64_t>(i, size)); }

bool CDataPacker::Reserve(int64_t n, bool report) {
  if (n == capacity) return true;
  if (n < 0 || n > kMaxPackerCapacity) {
    if (report) OVError(kErrOutOfMemory, 0, __FILE__, __LINE__, nullptr);
    return false;
  }
  if (n < capacity) {
    if (n == 0 && size == 0) {
      OVFree(buffer);
      buffer = nullptr;
      capacity = 0;
    }
    return true;
  }
  // Rounds up to a multiple of 1024: 1 gives 1024 and 1025 gives 2048. The cap is itself such a
  // multiple, so rounding cannot pass it.
  int64_t grown = (n + kCapacityStep - 1) & ~(kCapacityStep - 1);
  void* block = buffer ? OVRealloc(buffer, size_t(grown)) : OVMalloc(size_t(grown));
  if (!block) {
    if (report) OVError(kErrOutOfMemory, 0, __FILE__, __LINE__, nullptr);
    return false;
  }
  // The fields change only once the new block is in hand, so a failed request leaves them as they
  // were.
  buffer = static_cast<uint8_t*>(block);
  capacity = uint32_t(grown);
  return true;
}

void CDataPacker::SetSize(int64_t n, bool zero_fill) {
  if (n < 0 || n > size) {
    // A negative n goes to Reserve for its error path, and size and index stay as they are.
    if ((n < 0 || n > capacity) && !Reserve(n, true)) return;
    // Runs while size still holds the old value, which marks where the new bytes start. Without
    // zero_fill, growing again after a shrink within the capacity brings the earlier bytes back.
    if (zero_fill) std::memset(buffer + size, 0, size_t(n - size));
  }
  size = uint32_t(n);
  index = std::min(index, size);
}

// Rounds down: 10 bytes left hold 2 elements of width 4.
uint32_t CDataPacker::Available(uint32_t width) const { return index < size ? (size - index) / width : 0; }

uint8_t* CDataPacker::Room_at_index(int64_t bytes) {
  int64_t end = int64_t(index) + bytes;
  // Writing inside the existing data leaves the size alone. The address is formed afterwards,
  // since growing may move the buffer.
  if (end > size) SetSize(end, false);
  return buffer + index;
}

template <class T>
void CDataPacker::Pack_elements(const T* source, uint32_t count, bool swap) {
  int64_t bytes = int64_t(count) * int64_t(sizeof(T));
  // An empty pack leaves before touching the buffer, which may still be null.
  if (bytes == 0) return;
  uint8_t* to = Room_at_index(bytes);
  Copy_elements<T>(to, reinterpret_cast<const uint8_t*>(source), count, swap);
  index += uint32_t(bytes);
}

template <class T>
uint32_t CDataPacker::Unpack_elements(T* destination, uint32_t count, bool swap) {
  // Bytes too few for a whole element stay unread, with the index in front of them.
  uint32_t n = std::min(count, Available(sizeof(T)));
  if (n > 0) {
    Copy_elements<T>(reinterpret_cast<uint8_t*>(destination), buffer + index, n, swap);
    index += n * uint32_t(sizeof(T));
  }
  if (count > n) std::memset(destination + n, 0, size_t(count - n) * sizeof(T));
  return n;
}

void CDataPacker::PackBytes(const uint8_t* source, uint32_t count) { Pack_elements(source, count, false); }
void CDataPacker::PackShorts(const uint16_t* source, uint32_t count, bool swap) {
  Pack_elements(source, count, swap);
}
void CDataPacker::PackInts(const uint32_t* source, uint32_t count, bool swap) {
  Pack_elements(source, count, swap);
}
void CDataPacker::PackLongs(const uint64_t* source, uint32_t count, bool swap) {
  Pack_elements(source, count, swap);
}
void CDataPacker::PackFloats(const float* source, uint32_t count) {
  // The values are handled as 32-bit patterns, so swapped bytes are not held as a float. The swap
  // follows from the container's byte order here, while the integer operations take it from their
  // caller.
  Pack_elements(reinterpret_cast<const uint32_t*>(source), count, get_native_float_order() != byte_order);
}
void CDataPacker::PackDoubles(const double* source, uint32_t count) {
  Pack_elements(reinterpret_cast<const uint64_t*>(source), count, get_native_double_order() != byte_order);
}

uint32_t CDataPacker::UnpackBytes(uint8_t* destination, uint32_t count) {
  return Unpack_elements(destination, count, false);
}
uint32_t CDataPacker::UnpackShorts(uint16_t* destination, uint32_t count, bool swap) {
  return Unpack_elements(destination, count, swap);
}
uint32_t CDataPacker::UnpackInts(uint32_t* destination, uint32_t count, bool swap) {
  return Unpack_elements(destination, count, swap);
}
uint32_t CDataPacker::UnpackLongs(uint64_t* destination, uint32_t count, bool swap) {
  return Unpack_elements(destination, count, swap);
}
uint32_t CDataPacker::UnpackFloats(float* destination, uint32_t count) {
  return Unpack_elements(reinterpret_cast<uint32_t*>(destination), count,
                         get_native_float_order() != byte_order);
}
uint32_t CDataPacker::UnpackDoubles(double* destination, uint32_t count) {
  return Unpack_elements(reinterpret_cast<uint64_t*>(destination), count,
                         get_native_double_order() != byte_order);
}

uint32_t CDataPacker::Unpack_groups(float* destination, uint32_t count, uint32_t group) {
  int64_t floats = int64_t(count) * group;
  // The product can exceed 32 bits, so it is limited before narrowing. UnpackFloats stops at the
  // data, and the fill below zeroes the rest up to floats.
  uint32_t wanted = uint32_t(std::min<int64_t>(floats, Available(4) + int64_t(group)));
  uint32_t read = UnpackFloats(destination, wanted);
  uint32_t partial = read % group;
  // For 4 vectors with 40 bytes left, 10 floats are read and partial is 1: the index steps back 4
  // bytes, the last 3 floats become zero and 3 is returned.
  index -= 4 * partial;
  std::fill(destination + (read - partial), destination + floats, 0.0f);
  return read / group;
}

uint32_t CDataPacker::UnpackVectors(float* destination, uint32_t count) { return Unpack_groups(destination, count, 3); }
uint32_t CDataPacker::UnpackComplexes(float* destination, uint32_t count) {
  return Unpack_groups(destination, count, 2);
}
