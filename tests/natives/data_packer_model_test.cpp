// The data packer's container against a plain model of its rules: seeded random runs of packs, unpacks,
// index moves, resizes, reserves, order changes and range copies (into another container and into itself),
// checked after every step for the bytes, the index, the capacity and every value read back. The model
// writes each element's bytes from its value, least significant first, reversed for big-endian, so it does
// not share the container's swap logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "natives/data_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the rules say a container holds.
struct model_type {
  Bytes bytes;                 // the valid bytes
  uint32_t index = 0;          // the read/write position
  uint32_t capacity = 0;       // bytes allocated
  Endian order = kBigEndian;   // order of the packed elements
  int32_t min_index = 0;       // the applet index of the first byte
};

uint32_t Rounded(int64_t n) { return uint32_t((n + 1023) / 1024 * 1024); }

void Model_reserve(model_type* m, int64_t n) {
  if (n > m->capacity) {
    m->capacity = Rounded(n);
  } else if (n == 0 && m->bytes.empty()) {
    m->capacity = 0;
  }
}

// The size rule: growth reserves past the capacity, new bytes are zero, the index is pulled back.
void Model_set_size(model_type* m, size_t n) {
  if (n > m->capacity) Model_reserve(m, int64_t(n));
  m->bytes.resize(n, 0);
  m->index = std::min<uint32_t>(m->index, uint32_t(n));
}

// One value's bytes in an order.
Bytes Encoded(uint64_t value, uint32_t width, Endian order) {
  Bytes b(width);
  for (uint32_t i = 0; i < width; i++) b[i] = uint8_t(value >> (8 * i));
  if (order == kBigEndian) std::reverse(b.begin(), b.end());
  return b;
}

uint64_t Decoded(const uint8_t* at, uint32_t width, Endian order) {
  uint64_t value = 0;
  for (uint32_t i = 0; i < width; i++) {
    uint32_t shift = order == kBigEndian ? 8 * (width - 1 - i) : 8 * i;
    value |= uint64_t(at[i]) << shift;
  }
  return value;
}

void Model_pack(model_type* m, const std::vector<uint64_t>& values, uint32_t width) {
  size_t end = m->index + values.size() * width;
  if (end > m->bytes.size()) Model_set_size(m, end);
  for (uint64_t v : values) {
    Bytes b = Encoded(v, width, width == 1 ? kBigEndian : m->order);
    std::copy(b.begin(), b.end(), m->bytes.begin() + m->index);
    m->index += width;
  }
}

// Reads up to count whole elements; a group of more than one (vectors, complexes) reads only whole groups.
std::vector<uint64_t> Model_unpack(model_type* m, uint32_t count, uint32_t width, uint32_t group,
                                   uint32_t* whole) {
  uint32_t available = m->index < m->bytes.size() ? uint32_t(m->bytes.size() - m->index) / width : 0;
  uint32_t read = std::min(count * group, available);
  read -= read % group;
  std::vector<uint64_t> values(size_t(count) * group, 0);
  for (uint32_t i = 0; i < read; i++) values[i] = Decoded(&m->bytes[m->index + i * width], width, m->order);
  m->index += read * width;
  *whole = read / group;
  return values;
}

// The range from..to of the source (applet indices), cut to its bytes.
Bytes Model_range(const model_type& source, int32_t from, int32_t to) {
  int64_t start = std::max<int64_t>(int64_t(from) - source.min_index, 0);
  int64_t count = int64_t(to) - source.min_index - start + 1;
  count = std::max<int64_t>(std::min<int64_t>(count, int64_t(source.bytes.size()) - start), 0);
  if (count == 0) return {};
  return Bytes(source.bytes.begin() + start, source.bytes.begin() + start + count);
}

// A container and its model, driven together.
struct pair_type {
  CDataPacker packer;
  model_type model;
};

bool Swap_ints(const CDataPacker& p) { return p.byte_order != Native_integer_order(); }

// A random entry value with its edges weighted in: zero, all ones, the sign bit alone, the largest positive
// and, for 4 and 8 bytes, quiet and signalling NaN patterns and infinities.
uint64_t Random_value(std::mt19937_64& random, uint32_t width) {
  uint64_t mask = width == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
  uint64_t sign = uint64_t(1) << (8 * width - 1);
  std::vector<uint64_t> edges = {0, mask, sign, sign - 1, 1};
  if (width == 4) edges.insert(edges.end(), {0x7FC00000u, 0x7F800001u, 0xFF800000u, 0x7F800000u, 0x80000000u});
  if (width == 8) edges.insert(edges.end(), {0x7FF8000000000000ull, 0x7FF0000000000001ull, 0xFFF0000000000000ull});
  if (random() % 3 == 0) return edges[random() % edges.size()];
  return random() & mask;
}

// The element kinds the container packs: width in bytes of one entry, entries per element.
enum class kind_type { bytes, shorts, ints, longs, floats, doubles, vectors, complexes };
constexpr kind_type kKinds[] = {kind_type::bytes, kind_type::shorts, kind_type::ints, kind_type::longs,
                                kind_type::floats, kind_type::doubles, kind_type::vectors, kind_type::complexes};

uint32_t Width(kind_type k) {
  switch (k) {
    case kind_type::bytes: return 1;
    case kind_type::shorts: return 2;
    case kind_type::ints: case kind_type::floats: case kind_type::vectors: case kind_type::complexes: return 4;
    case kind_type::longs: case kind_type::doubles: return 8;
  }
  return 0;
}

uint32_t Group(kind_type k) { return k == kind_type::vectors ? 3 : k == kind_type::complexes ? 2 : 1; }

// Packs the entries with the container's operation for the kind (vectors and complexes as floats).
void Pack(CDataPacker* p, kind_type k, const std::vector<uint64_t>& entries) {
  uint32_t n = uint32_t(entries.size());
  std::vector<uint8_t> b(entries.begin(), entries.end());
  std::vector<uint16_t> s(entries.begin(), entries.end());
  std::vector<uint32_t> i(entries.begin(), entries.end());
  std::vector<uint64_t> l(entries);
  std::vector<float> f(n);
  std::vector<double> d(n);
  for (uint32_t j = 0; j < n; j++) {
    std::memcpy(&f[j], &i[j], 4);
    std::memcpy(&d[j], &l[j], 8);
  }
  switch (k) {
    case kind_type::bytes: p->PackBytes(b.data(), n); break;
    case kind_type::shorts: p->PackShorts(s.data(), n, Swap_ints(*p)); break;
    case kind_type::ints: p->PackInts(i.data(), n, Swap_ints(*p)); break;
    case kind_type::longs: p->PackLongs(l.data(), n, Swap_ints(*p)); break;
    case kind_type::floats: case kind_type::vectors: case kind_type::complexes: p->PackFloats(f.data(), n); break;
    case kind_type::doubles: p->PackDoubles(d.data(), n); break;
  }
}

// Unpacks count elements with the kind's operation; the entries come back as bit patterns, the destination
// prefilled with a marker so that entries it fails to set show.
std::vector<uint64_t> Unpack(CDataPacker* p, kind_type k, uint32_t count, uint32_t* whole) {
  size_t entries = size_t(count) * Group(k);
  std::vector<uint64_t> out(entries);
  auto take = [&](auto* values) {
    for (size_t j = 0; j < entries; j++) {
      uint64_t v = 0;
      std::memcpy(&v, &values[j], sizeof(values[j]));
      out[j] = v;
    }
  };
  std::vector<uint8_t> b(entries, 0xA5);
  std::vector<uint16_t> s(entries, 0xA5A5);
  std::vector<uint32_t> i(entries, 0xA5A5A5A5u);
  std::vector<uint64_t> l(entries, 0xA5A5A5A5A5A5A5A5ull);
  std::vector<float> f(entries, 77.0f);
  std::vector<double> d(entries, 77.0);
  switch (k) {
    case kind_type::bytes: *whole = p->UnpackBytes(b.data(), count); take(b.data()); break;
    case kind_type::shorts: *whole = p->UnpackShorts(s.data(), count, Swap_ints(*p)); take(s.data()); break;
    case kind_type::ints: *whole = p->UnpackInts(i.data(), count, Swap_ints(*p)); take(i.data()); break;
    case kind_type::longs: *whole = p->UnpackLongs(l.data(), count, Swap_ints(*p)); take(l.data()); break;
    case kind_type::floats: *whole = p->UnpackFloats(f.data(), count); take(f.data()); break;
    case kind_type::doubles: *whole = p->UnpackDoubles(d.data(), count); take(d.data()); break;
    case kind_type::vectors: *whole = p->UnpackVectors(f.data(), count); take(f.data()); break;
    case kind_type::complexes: *whole = p->UnpackComplexes(f.data(), count); take(f.data()); break;
  }
  return out;
}

// One random step on the pair a, with b as the other container of range copies.
std::string Step(std::mt19937_64& random, pair_type* a, pair_type* b) {
  CDataPacker& p = a->packer;
  model_type& m = a->model;
  int64_t size = int64_t(m.bytes.size());
  switch (random() % 9) {
    case 0: case 1: {
      kind_type k = kKinds[random() % 8];
      uint32_t entries = uint32_t(random() % 40) * Group(k);
      std::vector<uint64_t> values(entries);
      for (uint64_t& v : values) v = Random_value(random, Width(k));
      Pack(&p, k, values);
      Model_pack(&m, values, Width(k));
      return "pack kind " + std::to_string(int(k)) + " x" + std::to_string(entries);
    }
    case 2: case 3: {
      kind_type k = kKinds[random() % 8];
      uint32_t count = uint32_t(random() % 30);
      uint32_t got = 0, expected_got = 0;
      std::vector<uint64_t> values = Unpack(&p, k, count, &got);
      std::vector<uint64_t> expected = Model_unpack(&m, count, Width(k), Group(k), &expected_got);
      EXPECT_EQ(got, expected_got) << "unpack kind " << int(k);
      EXPECT_EQ(values, expected) << "unpack kind " << int(k) << " x" << count;
      return "unpack kind " + std::to_string(int(k)) + " x" + std::to_string(count);
    }
    case 4: {
      int64_t i = int64_t(random() % uint64_t(size + 11)) - 5;
      p.SetIndex(i);
      m.index = uint32_t(std::clamp<int64_t>(i, 0, size));
      return "set index " + std::to_string(i);
    }
    case 5: {
      int64_t n = random() % 2 ? int64_t(random() % uint64_t(size + 1)) : int64_t(random() % 3000);
      p.SetSize(n, true);
      Model_set_size(&m, size_t(n));
      return "set size " + std::to_string(n);
    }
    case 6: {
      const int64_t choices[] = {0, size, int64_t(m.capacity), int64_t(m.capacity) + 1, int64_t(random() % 6000)};
      int64_t n = choices[random() % 5];
      EXPECT_TRUE(p.Reserve(n, false));
      Model_reserve(&m, n);
      return "reserve " + std::to_string(n);
    }
    case 7: {
      Endian order = random() % 2 ? kLittleEndian : kBigEndian;
      p.SetByteEndian(order);
      m.order = order;
      return "order " + std::to_string(order);
    }
    default: {
      pair_type* source = random() % 3 == 0 ? a : b;  // a third of the copies are into the container itself
      int64_t span = int64_t(source->model.bytes.size()) + 8;
      int32_t from = int32_t(source->model.min_index - 4 + int64_t(random() % uint64_t(span)));
      int32_t to = int32_t(from - 3 + int64_t(random() % uint64_t(span)));
      Bytes range = Model_range(source->model, from, to);
      bool append = random() % 2;
      if (append) {
        Append_range(&source->packer, &p, from, to);
        Model_set_size(&m, m.bytes.size() + range.size());
        std::copy(range.begin(), range.end(), m.bytes.end() - long(range.size()));
      } else {
        Extract_range(&source->packer, &p, from, to);
        Model_set_size(&m, range.size());
        std::copy(range.begin(), range.end(), m.bytes.begin());
      }
      return std::string(append ? "append " : "extract ") + (source == a ? "self " : "") + std::to_string(from) +
             ".." + std::to_string(to);
    }
  }
}

TEST(DataPackerModel, RandomRunsMatchTheRulesStepByStep) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937_64 random(seed);
    pair_type pairs[2];
    pairs[0].packer.SetQELMMinIndex(pairs[0].model.min_index = -3);
    pairs[1].packer.SetQELMMinIndex(pairs[1].model.min_index = 100);
    for (int step = 0; step < 3000; step++) {
      int which = int(random() % 2);
      std::string what = Step(random, &pairs[which], &pairs[1 - which]);
      for (const pair_type& pair : pairs) {
        const CDataPacker& p = pair.packer;
        const model_type& m = pair.model;
        ASSERT_EQ(Bytes(p.buffer, p.buffer + p.size), m.bytes) << "seed " << seed << " step " << step << ": " << what;
        ASSERT_EQ(p.index, m.index) << "seed " << seed << " step " << step << ": " << what;
        ASSERT_EQ(p.capacity, m.capacity) << "seed " << seed << " step " << step << ": " << what;
        ASSERT_EQ(p.buffer == nullptr, m.capacity == 0) << "seed " << seed << " step " << step << ": " << what;
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed << " step " << step << ": " << what;
      }
    }
  }
}

}  // namespace
