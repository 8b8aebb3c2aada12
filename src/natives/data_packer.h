// The data packer: the applet's growable byte container with a read/write index, a byte order and an
// index base. Packed elements lie back to back in the container's byte order, with no header.
//
// Invariants: index <= size <= capacity; capacity is 0 or a multiple of 1024 and never above
// kMaxPackerCapacity; byte order is 1 or 2. Sizes are computed in 64 bits: a request that is negative or
// above the cap takes the allocation-failure path.
#pragma once

#include <cstdint>

// The byte order of packed elements.
enum Endian : int32_t {
  kLittleEndian = 1,  // least significant byte first
  kBigEndian = 2,     // most significant byte first
};

// The largest buffer a container grows to: 1 GiB.
constexpr int64_t kMaxPackerCapacity = int64_t(1) << 30;

// The byte order of the host's single and double precision values: 1 when the first byte in memory of 2.0
// is zero, else 2.
Endian get_native_float_order();
Endian get_native_double_order();

// The host's byte order of integers, fixed when the system is built.
Endian Native_integer_order();

class CDataPacker;

// Range copies by the source's applet indices from..to, cut to its bytes. Extract makes the destination's
// bytes the range (its index pulled back to the new size); Append adds them after its last byte (its index
// stays). The destination may be the source; the source is otherwise unchanged.
void Extract_range(const CDataPacker* source, CDataPacker* destination, int32_t from, int32_t to);
void Append_range(const CDataPacker* source, CDataPacker* destination, int32_t from, int32_t to);

// The byte container.
class CDataPacker {
 public:
  CDataPacker() = default;
  ~CDataPacker();
  CDataPacker(const CDataPacker&) = delete;
  CDataPacker& operator=(const CDataPacker&) = delete;

  uint8_t* buffer = nullptr;        // the bytes; null while nothing is reserved
  uint32_t capacity = 0;            // bytes allocated: 0 or a multiple of 1024
  uint32_t size = 0;                // valid bytes
  uint32_t index = 0;               // read/write position in bytes
  Endian byte_order = kBigEndian;   // order of the packed elements
  int32_t min_index = 0;            // the applet index of the first byte

  void SetByteEndian(Endian order) { byte_order = order; }
  void SetQELMMinIndex(int32_t minimum) { min_index = minimum; }

  // The index becomes 0 for a negative i, else the smaller of i and the size.
  void SetIndex(int64_t i);

  // Makes room for n bytes in steps of 1024; never shrinks, except that 0 on an empty container releases
  // the buffer. False when the buffer could not grow (then the container is unchanged); with report set the
  // failure is also error type 8.
  bool Reserve(int64_t n, bool report);

  // Sets the number of valid bytes, growing the buffer (error type 8 when it cannot) and zeroing the new
  // bytes when asked; the index is pulled back to the new size.
  void SetSize(int64_t n, bool zero_fill);

  // Pack operations write count elements at the index (extending the size as far as they write) and
  // advance it; swap reverses each element's bytes.
  void PackBytes(const uint8_t* source, uint32_t count);
  void PackShorts(const uint16_t* source, uint32_t count, bool swap);
  void PackInts(const uint32_t* source, uint32_t count, bool swap);
  void PackLongs(const uint64_t* source, uint32_t count, bool swap);
  void PackFloats(const float* source, uint32_t count);
  void PackDoubles(const double* source, uint32_t count);

  // Unpack operations read up to count whole elements at the index, zero the rest of the destination and
  // return the number read.
  uint32_t UnpackBytes(uint8_t* destination, uint32_t count);
  uint32_t UnpackShorts(uint16_t* destination, uint32_t count, bool swap);
  uint32_t UnpackInts(uint32_t* destination, uint32_t count, bool swap);
  uint32_t UnpackLongs(uint64_t* destination, uint32_t count, bool swap);
  uint32_t UnpackFloats(float* destination, uint32_t count);
  uint32_t UnpackDoubles(double* destination, uint32_t count);

  // Whole vectors (3 floats) or complexes (2 floats): a partial element at the end stays unread (the index
  // steps back over it) and its floats in the destination are zero. Count is in elements.
  uint32_t UnpackVectors(float* destination, uint32_t count);
  uint32_t UnpackComplexes(float* destination, uint32_t count);

  // The number of whole elements of a width between the index and the size.
  uint32_t Available(uint32_t width) const;

 private:
  // Grows the size for bytes written at the index and returns where they go.
  uint8_t* Room_at_index(int64_t bytes);
  template <class T>
  void Pack_elements(const T* source, uint32_t count, bool swap);
  template <class T>
  uint32_t Unpack_elements(T* destination, uint32_t count, bool swap);
  uint32_t Unpack_groups(float* destination, uint32_t count, uint32_t group);
};
