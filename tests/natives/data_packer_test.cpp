// The data packer's container: the byte layout of each element kind in both orders, growth and shrinking,
// index rules, partial unpacks, a seeded round trip of every kind, and requests beyond the 1 GiB cap that
// must fail without writing (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "natives/data_packer.h"
#include "ov_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A container that has allocated nothing has a null buffer and size 0, and that empty range gives
// an empty vector.
Bytes Contents(const CDataPacker& p) { return Bytes(p.buffer, p.buffer + p.size); }

// The integer operations take the swap decision from their caller, while the float and double ones
// take no such flag. It depends on the container's current order, so it must be computed after any
// SetByteEndian.
bool Swap_ints(const CDataPacker& p) { return p.byte_order != Native_integer_order(); }

// A script run on a new container and the state it must leave.
struct packer_case_type {
  const char* name;
  std::function<void(CDataPacker&)> script;
  Bytes bytes;        // the valid bytes afterwards
  // Allocation goes in steps of 1024 bytes, so even a three-byte pack leaves 1024 here; 0 also
  // means the buffer must be null.
  uint32_t capacity;  // the capacity afterwards
  uint32_t index;     // the index afterwards
};

// Taking the vector by value lets the cases pass brace lists, and keeps the elements alive until
// the pack returns.
void Pack_shorts(CDataPacker& p, std::vector<uint16_t> v) { p.PackShorts(v.data(), uint32_t(v.size()), Swap_ints(p)); }
void Pack_bytes(CDataPacker& p, Bytes v) { p.PackBytes(v.data(), uint32_t(v.size())); }

TEST(DataPacker, LayoutGrowthAndIndexFollowTheirRules) {
  // The scripts capture these by reference, so they must outlive the loop that runs the cases.
  const float one_f = 1.0f;
  const double one_d = 1.0;
  const std::vector<packer_case_type> cases = {
      {"shorts big-endian", [](CDataPacker& p) { Pack_shorts(p, {1, 2}); }, {0, 1, 0, 2}, 1024, 4},
      {"shorts little-endian",
       [](CDataPacker& p) {
         p.SetByteEndian(kLittleEndian);
         Pack_shorts(p, {1, 2});
       },
       {1, 0, 2, 0}, 1024, 4},
      {"scalar big-endian", [&](CDataPacker& p) { p.PackFloats(&one_f, 1); }, {0x3F, 0x80, 0, 0}, 1024, 4},
      {"double little-endian",
       [&](CDataPacker& p) {
         p.SetByteEndian(kLittleEndian);
         p.PackDoubles(&one_d, 1);
       },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1024, 8},
      {"integers big-endian",
       [](CDataPacker& p) {
         uint32_t v[] = {0x01020304u, 0xFFFFFFFEu};
         p.PackInts(v, 2, Swap_ints(p));
       },
       {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE}, 1024, 8},
      {"three bytes", [](CDataPacker& p) { Pack_bytes(p, {7, 8, 9}); }, {7, 8, 9}, 1024, 3},
      {"overwrite in the middle",
       [](CDataPacker& p) {
         // Packing at an inner index overwrites and only grows the size when it runs past the end:
         // 1 2 3 4 becomes 1 9 3 4, then two bytes from index 3 give 1 9 3 8 7, size 5.
         Pack_bytes(p, {1, 2, 3, 4});
         p.SetIndex(1);
         Pack_bytes(p, {9});
         p.SetIndex(3);
         Pack_bytes(p, {8, 7});
       },
       {1, 9, 3, 8, 7}, 1024, 5},
      {"set index clamps",
       [](CDataPacker& p) {
         Pack_bytes(p, {1, 2, 3});
         // -5 clamps to 0, so the next byte replaces the 1; 100 then clamps to the size, 3.
         p.SetIndex(-5);
         Pack_bytes(p, {4});
         p.SetIndex(100);
       },
       {4, 2, 3}, 1024, 3},
      {"shrinking pulls the index back",
       [](CDataPacker& p) {
         Pack_bytes(p, {1, 2, 3, 4, 5});
         // The index falls from 5 to 2 with the size, but the capacity stays at 1024.
         p.SetSize(2, true);
       },
       {1, 2}, 1024, 2},
      {"reserve 0 on an empty container releases it",
       [](CDataPacker& p) {
         p.Reserve(5000, false);
         p.Reserve(0, false);
       },
       {}, 0, 0},
      {"reserve below the capacity keeps it",
       [](CDataPacker& p) {
         Pack_bytes(p, {1});
         // 5000 rounds up to 5 x 1024 = 5120. The two smaller requests change nothing: a reserve
         // of 0 releases memory only when no bytes are held, and here one is.
         p.Reserve(5000, false);
         p.Reserve(0, false);
         p.Reserve(10, false);
       },
       {1}, 5120, 1},
  };
  for (const packer_case_type& c : cases) {
    CDataPacker p;
    c.script(p);
    EXPECT_EQ(Contents(p), c.bytes) << c.name;
    EXPECT_EQ(p.capacity, c.capacity) << c.name;
    EXPECT_EQ(p.index, c.index) << c.name;
    EXPECT_EQ(p.buffer == nullptr, c.capacity == 0) << c.name;
  }
}

TEST(DataPacker, SetLengthZeroFillsAndGrowsInSteps) {
  CDataPacker p;
  Pack_bytes(p, {0xAA, 0xBB, 0xCC});
  std::memset(p.buffer + 3, 0x55, p.capacity - 3);  // stale bytes beyond the size
  // 1025 is one byte past the first allocation, so this both grows to 2048 and exposes the 0x55
  // bytes, which must read as zero. Growing leaves the index at 3.
  p.SetSize(1025, true);
  EXPECT_EQ(p.capacity, 2048u);
  EXPECT_EQ(p.size, 1025u);
  EXPECT_EQ(p.index, 3u);
  for (uint32_t i = 3; i < 1025; i++) ASSERT_EQ(p.buffer[i], 0) << i;
}

TEST(DataPacker, UnpackingBeyondTheDataZeroFillsAndStepsBackOverPartialVectors) {
  CDataPacker p;
  Pack_bytes(p, Bytes(10, 0));
  // In the default big-endian order, bytes 0 0 0 7 read as the integer 7.
  p.buffer[3] = 7;
  p.SetIndex(0);
  uint32_t ints[4] = {9, 9, 9, 9};
  // Ten bytes hold two whole integers. The other two entries must be zeroed over their 9s, and the
  // index stops at 8.
  EXPECT_EQ(p.UnpackInts(ints, 4, Swap_ints(p)), 2u);
  EXPECT_EQ(ints[0], 7u);
  EXPECT_EQ(ints[2], 0u);
  EXPECT_EQ(ints[3], 0u);
  EXPECT_EQ(p.index, 8u) << "two bytes stay unread";

  CDataPacker q;
  Pack_bytes(q, Bytes(20, 0x3F));
  q.SetIndex(0);
  float floats[6];
  std::fill(floats, floats + 6, 9.0f);
  // Twenty bytes are five floats: one vector and two floats over. Those two are not delivered, so
  // entries 3 to 5 are all zero and the index is 12, not 20.
  EXPECT_EQ(q.UnpackVectors(floats, 2), 1u);
  EXPECT_EQ(q.index, 12u) << "the partial vector stays for the next call";
  for (int i = 3; i < 6; i++) EXPECT_EQ(floats[i], 0.0f) << i;

  float complexes[4];
  q.SetIndex(8);
  EXPECT_EQ(q.UnpackComplexes(complexes, 2), 1u) << "12 bytes: one complex and one float";
  EXPECT_EQ(q.index, 16u);
  EXPECT_EQ(complexes[2], 0.0f);
}

// Random values of every kind packed and unpacked in both orders come back bit for bit.
TEST(DataPacker, EveryKindRoundTripsInBothOrders) {
  std::mt19937 random(44);
  for (Endian order : {kLittleEndian, kBigEndian}) {
    for (int trial = 0; trial < 20; trial++) {
      // n can be 0, so empty packs and unpacks are covered too.
      uint32_t n = random() % 50;
      std::vector<uint8_t> bytes(n);
      std::vector<uint16_t> shorts(n);
      std::vector<uint32_t> ints(n);
      // The same array is packed twice, first its leading n entries as scalars, then all 3n as n
      // vectors.
      std::vector<float> floats(3 * n);
      std::vector<double> doubles(n);
      for (auto& v : bytes) v = uint8_t(random());
      for (auto& v : shorts) v = uint16_t(random());
      for (auto& v : ints) v = uint32_t(random());
      for (auto& v : floats) v = std::uniform_real_distribution<float>(-1e6f, 1e6f)(random);
      for (auto& v : doubles) v = std::uniform_real_distribution<double>(-1e300, 1e300)(random);
      CDataPacker p;
      p.SetByteEndian(order);
      p.PackBytes(bytes.data(), n);
      p.PackShorts(shorts.data(), n, Swap_ints(p));
      p.PackInts(ints.data(), n, Swap_ints(p));
      p.PackFloats(floats.data(), n);
      p.PackFloats(floats.data(), 3 * n);
      p.PackDoubles(doubles.data(), n);
      // Elements are packed without padding, 31 bytes per n, so wider kinds often start at
      // unaligned offsets. At n = 49 the total is 1519, past the first 1024-byte allocation.
      ASSERT_EQ(p.size, n * (1 + 2 + 4 + 4 + 12 + 8));
      p.SetIndex(0);
      std::vector<uint8_t> bytes2(n + 1);
      std::vector<uint16_t> shorts2(n);
      std::vector<uint32_t> ints2(n);
      std::vector<float> floats2(n), vectors2(3 * n);
      std::vector<double> doubles2(n + 2);
      EXPECT_EQ(p.UnpackBytes(bytes2.data(), n), n);
      EXPECT_EQ(p.UnpackShorts(shorts2.data(), n, Swap_ints(p)), n);
      EXPECT_EQ(p.UnpackInts(ints2.data(), n, Swap_ints(p)), n);
      EXPECT_EQ(p.UnpackFloats(floats2.data(), n), n);
      EXPECT_EQ(p.UnpackVectors(vectors2.data(), n), n);
      // Asking for two more than were packed must still return n and leave the index at the end.
      EXPECT_EQ(p.UnpackDoubles(doubles2.data(), n + 2), n);
      EXPECT_EQ(p.index, p.size);
      bytes2.pop_back();
      doubles2.resize(n);
      EXPECT_EQ(bytes2, bytes);
      EXPECT_EQ(shorts2, shorts);
      EXPECT_EQ(ints2, ints);
      EXPECT_EQ(floats2, std::vector<float>(floats.begin(), floats.begin() + n));
      EXPECT_EQ(vectors2, floats);
      EXPECT_EQ(doubles2, doubles);
    }
  }
}

TEST(DataPacker, TheOtherOrderReversesEachElement) {
  CDataPacker big, little;
  little.SetByteEndian(kLittleEndian);
  double value = 3.25;
  uint32_t word = 0x11223344u;
  big.PackDoubles(&value, 1);
  little.PackDoubles(&value, 1);
  big.PackInts(&word, 1, Swap_ints(big));
  little.PackInts(&word, 1, Swap_ints(little));
  Bytes b = Contents(big), l = Contents(little);
  // The double and the integer are reversed separately, since only the bytes within an element
  // change order; reversing all 12 at once would also swap the two elements.
  std::reverse(l.begin(), l.begin() + 8);
  std::reverse(l.begin() + 8, l.end());
  EXPECT_EQ(b, l);
}

// Out-of-memory report: type 8, the run ended.
bool Ended_out_of_memory(const std::function<void()>& body) {
  // Alerts left by an earlier call would otherwise satisfy the check below.
  ovtest::Clear_alerts();
  ovtest::ExitReport report = ovtest::Run_to_exit(body);
  return report.status != INT_MIN && !ovtest::Alerts().empty() &&
         ovtest::Alerts().back().title.find("Out of Memory") != std::string::npos;
}

TEST(DataPacker, RequestsBeyondTheCapFailWithoutTouchingTheBuffer) {
  // In 32 bits, 2^31 would turn into INT32_MIN and 2^32 - 1 into -1, so sizes must be checked at
  // full width. The last entry is the smallest size over the cap.
  const int64_t sizes[] = {-1, int64_t(INT32_MIN), int64_t(1) << 31, (int64_t(1) << 32) - 1,
                           kMaxPackerCapacity + 1};
  for (int64_t n : sizes) {
    CDataPacker p;
    Pack_bytes(p, {1, 2, 3});
    uint8_t* buffer = p.buffer;
    // Reserve reports failure through its result, while SetSize below ends the run; both must
    // leave the three bytes and the allocation as they were.
    EXPECT_FALSE(p.Reserve(n, false)) << n;
    EXPECT_EQ(p.buffer, buffer);
    EXPECT_EQ(p.capacity, 1024u);
    EXPECT_TRUE(Ended_out_of_memory([&] { p.SetSize(n, true); })) << n;
    EXPECT_EQ(p.size, 3u) << n;
    EXPECT_EQ(p.capacity, 1024u) << n;
  }
}

TEST(DataPacker, PacksWhoseEndPassesTheCapFailBeforeReadingOrWriting) {
  // 4 x 0x40000001 wraps to 4 in 32 bits: it must not be taken as a 4-byte pack.
  uint32_t source[1] = {5};
  CDataPacker p;
  Pack_bytes(p, {1});
  EXPECT_TRUE(Ended_out_of_memory([&] { p.PackInts(source, 0x40000001u, false); }));
  EXPECT_EQ(p.size, 1u);
  EXPECT_EQ(p.index, 1u);
  double doubles[1] = {1};
  // 8 x 0x20000000 is 2^32, which wraps to 0 in 32 bits and would pass for an empty pack.
  EXPECT_TRUE(Ended_out_of_memory([&] { p.PackDoubles(doubles, 0x20000000u); }));
  EXPECT_EQ(p.size, 1u);
}

// Swap_ints is therefore true for a container in its default big-endian order and false for a
// little-endian one.
TEST(DataPacker, HostOrdersAreLittleEndian) {
  EXPECT_EQ(get_native_float_order(), kLittleEndian);
  EXPECT_EQ(get_native_double_order(), kLittleEndian);
  EXPECT_EQ(Native_integer_order(), kLittleEndian);
}

}  // namespace
