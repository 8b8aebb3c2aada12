// Fuzzes the data packer: the input's bytes are unpacked as every element kind in both orders, then the
// input is read as a script of packs, unpacks, index and size changes and range copies over two containers.
// After each step index <= size <= capacity must hold; requests past the cap end through OVExit, which
// throws here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/errors.h"
#include "foundation/exit.h"
#include "natives/data_packer.h"

namespace {

struct Refused {};

constexpr uint32_t kLargestAppendTarget = 1u << 24;

[[noreturn]] void Throw_refusal(int) { throw Refused{}; }
void Ignore_alert(const char*, const char*) {}

void Check(const CDataPacker& p) {
  if (p.index > p.size || p.size > p.capacity || p.capacity % 1024 != 0 || (p.capacity != 0) != (p.buffer != nullptr)) {
    __builtin_trap();
  }
}

// Unpacks every kind from the whole input.
void Unpack_all(const uint8_t* data, size_t size, Endian order) {
  CDataPacker p;
  p.SetByteEndian(order);
  p.SetSize(int64_t(size), false);
  if (size > 0) std::copy(data, data + size, p.buffer);
  uint32_t n = uint32_t(size) + 3;
  std::vector<uint8_t> bytes(n);
  std::vector<uint16_t> shorts(n);
  std::vector<uint32_t> ints(n);
  std::vector<uint64_t> longs(n);
  std::vector<float> floats(3 * size_t(n));
  std::vector<double> doubles(n);
  bool swap = order != Native_integer_order();
  for (uint32_t start = 0; start < 3 && start <= size; start++) {
    p.SetIndex(start);
    p.UnpackShorts(shorts.data(), n, swap);
    p.UnpackInts(ints.data(), n, swap);
    p.UnpackLongs(longs.data(), n, swap);
    p.UnpackFloats(floats.data(), n);
    p.UnpackDoubles(doubles.data(), n);
    p.UnpackVectors(floats.data(), n);
    p.UnpackComplexes(floats.data(), n);
    p.UnpackBytes(bytes.data(), n);
    Check(p);
  }
}

// Reads the script's values.
struct Script {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = v << 8 | Byte();
    return int32_t(v);
  }
  // Small counts mostly, and now and then a raw 32-bit one.
  uint32_t Count() { return Byte() == 255 ? uint32_t(Int()) : Byte(); }
};

void Step(Script& s, CDataPacker* packers[2]) {
  uint8_t op = s.Byte();
  CDataPacker* p = packers[op & 1];
  std::vector<float> values(256 * 3, 1.5f);
  std::vector<double> doubles(256, 2.5);
  switch ((op >> 1) % 12) {
    case 0: p->SetIndex(s.Int()); break;
    case 1: p->SetSize(s.Int() & 0xFFFFF, s.Byte() & 1); break;
    case 2: {  // a request past the cap is refused without allocating; one within it stays small
      int64_t n = s.Int();
      p->Reserve(n < 0 || n > kMaxPackerCapacity ? n : n % kLargestAppendTarget, false);
      break;
    }
    case 3: p->SetByteEndian((s.Byte() & 1) ? kLittleEndian : kBigEndian); break;
    case 4: p->PackFloats(values.data(), std::min<uint32_t>(s.Count(), 256 * 3)); break;
    case 5: p->PackDoubles(doubles.data(), std::min<uint32_t>(s.Count(), 256)); break;
    case 6: {  // the count first, then the bytes after it
      uint32_t count = s.Count();
      p->PackBytes(s.data + s.at, uint32_t(std::min<size_t>(count, s.size - s.at)));
      break;
    }
    case 7: p->UnpackVectors(values.data(), std::min<uint32_t>(s.Count(), 256)); break;
    case 8: p->UnpackDoubles(doubles.data(), std::min<uint32_t>(s.Count(), 256)); break;
    case 9: p->SetQELMMinIndex(s.Int()); break;
    case 10: Extract_range(packers[s.Byte() & 1], p, s.Int(), s.Int()); break;
    default:
      // Self-appends double the size: stay well below the cap, which only costs memory to reach.
      if (p->size < kLargestAppendTarget) Append_range(packers[s.Byte() & 1], p, s.Int(), s.Int());
      break;
  }
  Check(*packers[0]);
  Check(*packers[1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Set_exit_hook(Throw_refusal);
  Set_alert_sink(Ignore_alert);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Unpack_all(data, size, kLittleEndian);
  Unpack_all(data, size, kBigEndian);
  CDataPacker first, second;
  CDataPacker* packers[2] = {&first, &second};
  Script script{data, size};
  try {
    while (script.More()) Step(script, packers);
  } catch (const Refused&) {
  }
  Init_exit_handlers();
  return 0;
}
