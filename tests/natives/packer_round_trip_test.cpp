// Round trips through the packer natives: every element kind with its extreme values, in both byte orders,
// from arrays of any lower bound, one kind after another in one container, and unpacks past the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "native_shape_support.h"
#include "packer_support.h"
#include "natives/data_packer.h"
#include "natives/exec_native_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Row numbers of the natives that manage a container; the pack and unpack rows are kept with the
// element kinds below. The enum is unscoped so that a row converts to the int32_t which Call and
// Question take.
enum packer_row : int32_t {
  kGetIndex = 124, kSetIndex = 125, kSetEndian = 127, kPackerNew = 130, kPackerFree = 131,
  kUnpackerNew = 142,
};

// The entry kinds an element is made of.
enum class entry_kind { byte, character, short_word, integer, scalar, real };

// One element kind: its rows, the kind and number of its entries, and the bytes of one entry.
struct element_kind_type {
  const char* name;
  int32_t pack_row, unpack_row;
  // Selects the accessor in Set_entry and Get_entry. Complexes and vectors use scalar, since they
  // are only two or three scalars side by side.
  entry_kind kind;
  int32_t entries;  // entries per element
  // The width within which bytes are swapped. A vector is 12 bytes long but is reversed as three
  // groups of 4, not as a whole.
  uint32_t entry_bytes;
};

const element_kind_type kBytes = {"bytes", 134, 144, entry_kind::byte, 1, 1};
const element_kind_type kChars = {"chars", 135, 145, entry_kind::character, 1, 1};
const element_kind_type kShorts = {"shorts", 136, 146, entry_kind::short_word, 1, 2};
const element_kind_type kIntegers = {"integers", 137, 147, entry_kind::integer, 1, 4};
const element_kind_type kScalars = {"scalars", 138, 148, entry_kind::scalar, 1, 4};
const element_kind_type kDoubles = {"doubles", 139, 149, entry_kind::real, 1, 8};
const element_kind_type kComplexes = {"complexes", 140, 150, entry_kind::scalar, 2, 4};
const element_kind_type kVectors = {"vectors", 141, 151, entry_kind::scalar, 3, 4};

uint64_t Float_bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
uint64_t Double_bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// Entry values as bit patterns: the low bits of the value for integers, the IEEE bits for reals.
const std::vector<uint64_t> kByteValues = {0, 1, 0x7F, 0x80, 0xFF};
// Zeros stand first, in the middle and last, so a native that took the array for zero-terminated
// text would lose data.
const std::vector<uint64_t> kCharValues = {0, 'a', 0, 0x7F, 0x80, 0xE9, 0xFF, 0};
// 0x00FF and 0xFF00 are each other's byte-swapped image, and 0x8000 and 0xFFFF are negative as
// 16-bit values, which exercises the sign extension in Get_entry.
const std::vector<uint64_t> kShortValues = {0x8000, 0xFFFF, 0, 1, 0x7FFF, 0x00FF, 0xFF00};
// 0x12345678 has four different bytes, so any misplaced byte shows.
const std::vector<uint64_t> kIntegerValues = {0x80000000u, 0xFFFFFFFFu, 0, 1, 0x7FFFFFFFu, 0x12345678u};
// The list serves three kinds. Its 14 values make 14 scalars or 7 complexes, and the vectors take
// the first 12.
const std::vector<uint64_t> kScalarValues = {
    Float_bits(std::numeric_limits<float>::quiet_NaN()), 0x7FA00001u /* signalling NaN */, 0xFFC12345u,
    Float_bits(INFINITY), Float_bits(-INFINITY), Float_bits(-0.0f), Float_bits(0.0f),
    Float_bits(std::numeric_limits<float>::denorm_min()), 0x807FFFFFu /* largest negative denormal */,
    Float_bits(FLT_MIN), Float_bits(FLT_MAX), Float_bits(-FLT_MAX), Float_bits(1.0f), Float_bits(-2.5f)};
const std::vector<uint64_t> kDoubleValues = {
    Double_bits(std::numeric_limits<double>::quiet_NaN()), 0x7FF0000000000001ull, 0xFFF8000000000123ull,
    Double_bits(INFINITY), Double_bits(-INFINITY), Double_bits(-0.0), Double_bits(0.0),
    Double_bits(std::numeric_limits<double>::denorm_min()), 0x800FFFFFFFFFFFFFull, Double_bits(DBL_MIN),
    Double_bits(DBL_MAX), Double_bits(-DBL_MAX), Double_bits(1.0), Double_bits(double(INT32_MIN))};

// Writes one entry from its bit pattern; bits above the entry's width are dropped. The index e is
// a heap index into the handle, not an applet index.
void Set_entry(entry_kind kind, int32_t h, long e, uint64_t v) {
  switch (kind) {
    case entry_kind::byte: Set_handle_byte(h, e, uint8_t(v)); break;
    case entry_kind::character: Set_handle_char(h, e, char(uint8_t(v))); break;
    case entry_kind::short_word: Set_handle_short(h, e, int16_t(uint16_t(v))); break;
    case entry_kind::integer: Set_handle_integer(h, e, int32_t(uint32_t(v))); break;
    case entry_kind::scalar: {
      // Narrowed to 32 bits before the copy, so that the four bytes taken are the low half of v on
      // a host of either byte order.
      uint32_t b = uint32_t(v);
      float f;
      std::memcpy(&f, &b, 4);
      Set_handle_scalar(h, e, f);
      break;
    }
    case entry_kind::real: {
      double d;
      std::memcpy(&d, &v, 8);
      Set_handle_double(h, e, d);
      break;
    }
  }
}

// An entry read back as the same bit pattern; shorts must come back sign-extended.
uint64_t Get_entry(entry_kind kind, int32_t h, long e) {
  switch (kind) {
    case entry_kind::byte: return Get_handle_byte(h, e);
    // The cast must come before widening to 64 bits. Where char is signed, 0xE9 is -23 and would
    // otherwise widen to 0xFFFFFFFFFFFFFFE9 instead of 0xE9.
    case entry_kind::character: return uint8_t(Get_handle_char(h, e));
    case entry_kind::short_word: {
      int32_t v = Get_handle_short(h, e);
      // A stored 0x8000 must be read as -32768. Read as 32768 it would differ from its own 16-bit
      // conversion and fail here, a difference that the masked return value below could not show.
      EXPECT_EQ(v, int16_t(uint16_t(v))) << "not sign-extended";
      return uint16_t(v);
    }
    case entry_kind::integer: return uint32_t(Get_handle_integer(h, e));
    case entry_kind::scalar: return Float_bits(Get_handle_scalar(h, e));
    case entry_kind::real: return Double_bits(Get_handle_double(h, e));
  }
  return 0;
}

// The bytes of an entry value in a byte order.
Bytes Entry_bytes(uint64_t v, uint32_t width, Endian order) {
  Bytes b(width);
  // Shifting yields the low byte first whatever the host's order, so the expectation is
  // independent of it. For 0x3F80 in two bytes this gives 80 3F, which the big-endian reversal
  // turns into 3F 80.
  for (uint32_t i = 0; i < width; i++) b[i] = uint8_t(v >> (8 * i));
  if (order == kBigEndian) std::reverse(b.begin(), b.end());
  return b;
}

// Helpers shared by the tests: Array_of and New_container prepare the input, Contents looks at the
// packed bytes, and Expect_unpacked checks the way back. They are static, so the objects and
// arrays belong to the test that asked for them.
class PackerRoundTrip : public nativetest::PackerTest {
 protected:
  static int32_t New_container(int32_t minimum, Endian order, int32_t row = kPackerNew) {
    int32_t object = New_memref(2);
    Call(row, object, {minimum});
    // The order is set after creation because creating a container brings its own byte order with
    // it; set earlier, it would be lost.
    Call(kSetEndian, object, {order});
    return object;
  }
  // A row array min..min+n-1 of the kind holding the entry values in order.
  static int32_t Array_of(const element_kind_type& k, const std::vector<uint64_t>& entries, int32_t min) {
    // The entry count must be a multiple of k.entries. The division rounds down while the loop
    // below writes each entry given, so a remainder would land past the end of the row.
    int32_t n = int32_t(entries.size()) / k.entries;
    int32_t h = New_row_array(min, min + n - 1, k.entries);
    // The heap index of the first element, which hides the lower bound: entries are written one
    // after another from here even when min is negative.
    long first = Get_handle_heap_index(h, 1);
    for (size_t i = 0; i < entries.size(); i++) Set_entry(k.kind, h, first + long(i), entries[i]);
    return h;
  }
  static Bytes Contents(int32_t object) {
    // Copies the whole buffer from its start to size, wherever the current index stands. The
    // object must hold a container, as the pointer is used unchecked.
    CDataPacker* p = Get_data_packer(object);
    return Bytes(p->buffer, p->buffer + p->size);
  }
  // Unpacks count elements and expects the entries given, then zeros.
  static void Expect_unpacked(const element_kind_type& k, int32_t object, int32_t count,
                              const std::vector<uint64_t>& entries, const std::string& label) {
    int32_t got = -1;
    int32_t result = Unpack(k.unpack_row, object, count, &got);
    // The entries given are those really present in the data, so their element count is what the
    // native must report as read, even when count asks for more.
    int32_t whole = int32_t(entries.size()) / k.entries;
    EXPECT_EQ(got, whole) << label;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(result, 0) << label;
    // The result is numbered from 1 to count, whatever bounds the packed array had.
    EXPECT_EQ(Array_min(result, 0), 1) << label;
    EXPECT_EQ(Array_max(result, 0), count) << label;
    for (long i = 0; i < long(count) * k.entries; i++) {
      uint64_t expected = size_t(i) < entries.size() ? entries[size_t(i)] : 0;
      // Entries are read directly from heap index 4, where the data of a one-dimensional result
      // begins.
      EXPECT_EQ(Get_entry(k.kind, result, 4 + i), expected) << label << " entry " << i;
    }
    Free_handle(&result);
  }
};

struct kind_values_type {
  const element_kind_type* kind;
  std::vector<uint64_t> entries;
};

const std::vector<kind_values_type>& All_kinds() {
  // Built on the first call from inside a test, when the value lists above have been initialized.
  // The vectors get 12 of the 14 scalar values, because 14 is not divisible by three.
  static const std::vector<kind_values_type> kinds = {
      {&kBytes, kByteValues},     {&kChars, kCharValues},     {&kShorts, kShortValues},
      {&kIntegers, kIntegerValues}, {&kScalars, kScalarValues}, {&kDoubles, kDoubleValues},
      {&kComplexes, kScalarValues}, {&kVectors, {kScalarValues.begin(), kScalarValues.begin() + 12}},
  };
  return kinds;
}

// Checks the packed bytes against an expectation built without the natives, then unpacks them. A
// packer and an unpacker that made the same mistake would agree with each other but not with these
// bytes.
TEST_F(PackerRoundTrip, EveryKindComesBackBitForBitInBothOrdersFromAnyLowerBound) {
  for (const kind_values_type& c : All_kinds()) {
    const element_kind_type& k = *c.kind;
    for (Endian order : {kLittleEndian, kBigEndian}) {
      for (int32_t min : {1, 0, -7, INT32_MAX - 100}) {
        std::string label = std::string(k.name) + " order " + std::to_string(order) + " min " + std::to_string(min);
        // Made through the unpacker's row and then packed into: a container from either row serves
        // both directions.
        int32_t object = New_container(-3, order, kUnpackerNew);
        int32_t array = Array_of(k, c.entries, min);
        Pack(k.pack_row, object, array);
        Bytes expected;
        for (uint64_t v : c.entries) {
          Bytes b = Entry_bytes(v, k.entry_bytes, order);
          expected.insert(expected.end(), b.begin(), b.end());
        }
        EXPECT_EQ(Contents(object), expected) << label;
        // Packing leaves the index just past the data, in applet numbering. Five bytes from
        // minimum -3 give 2.
        EXPECT_EQ(Question(kGetIndex, object), -3 + int32_t(expected.size())) << label;
        Call(kSetIndex, object, {-3});
        int32_t count = int32_t(c.entries.size()) / k.entries;
        // Two elements more than the data holds: the native must report count as read and leave
        // the last two zero.
        Expect_unpacked(k, object, count + 2, c.entries, label);
        // The missing elements must not move the index beyond the data.
        EXPECT_EQ(Get_data_packer(object)->index, expected.size()) << label;
        Expect_unpacked(k, object, 1, {}, label + " past the end");
        Free_handle(&array);
        Call(kPackerFree, object);
      }
    }
  }
}

// The kinds have different widths, so most start at unaligned positions: after 5 bytes and 8 chars
// the shorts begin at offset 13. Unpacking has to follow the packing order, because the container
// holds bare bytes.
TEST_F(PackerRoundTrip, KindsPackedOneAfterAnotherUnpackInTurn) {
  for (Endian order : {kLittleEndian, kBigEndian}) {
    int32_t object = New_container(10, order);
    for (const kind_values_type& c : All_kinds()) {
      int32_t array = Array_of(*c.kind, c.entries, 1);
      Pack(c.kind->pack_row, object, array);
      Free_handle(&array);
    }
    Call(kSetIndex, object, {10});
    for (const kind_values_type& c : All_kinds()) {
      Expect_unpacked(*c.kind, object, int32_t(c.entries.size()) / c.kind->entries, c.entries, c.kind->name);
    }
    EXPECT_EQ(Get_data_packer(object)->index, Get_data_packer(object)->size);
  }
}

TEST_F(PackerRoundTrip, LongTextWithZerosAndLargeArraysRoundTrip) {
  std::vector<uint64_t> text(70001);
  // i * 131 repeats modulo 256 after 256 entries; adding i >> 8 shifts each such block, so a block
  // that was lost or copied twice would be noticed.
  for (size_t i = 0; i < text.size(); i++) text[i] = uint8_t(i * 131 + (i >> 8));
  std::vector<uint64_t> integers(100000);
  // The multiplier is odd, so the 100000 products stay distinct when cut to 32 bits.
  for (size_t i = 0; i < integers.size(); i++) integers[i] = uint32_t(i * 2654435761u);
  int32_t object = New_container(0, kBigEndian);
  int32_t chars = Array_of(kChars, text, 1);
  int32_t ints = Array_of(kIntegers, integers, -50000);
  Pack(kChars.pack_row, object, chars);
  Pack(kIntegers.pack_row, object, ints);
  // No padding is put between the arrays: the integers start at the odd offset 70001.
  EXPECT_EQ(Get_data_packer(object)->size, 70001u + 400000u);
  EXPECT_EQ(Get_data_packer(object)->capacity % 1024, 0u);
  Call(kSetIndex, object, {0});
  Expect_unpacked(kChars, object, 70001, text, "text");
  Expect_unpacked(kIntegers, object, 100000, integers, "integers");
  Free_handle(&chars);
  Free_handle(&ints);
}

TEST_F(PackerRoundTrip, AMultiDimensionalArrayPacksItsFirstDimensionCountFromTheFirstElement) {
  // Bounds -1..0 by 2..4: two along the first dimension, six elements in storage order.
  int32_t array = nativetest::Runtime_array({{-1, 0}, {2, 4}}, 1);
  long first = Get_handle_heap_index(array, 1);
  for (long i = 0; i < 6; i++) Set_handle_integer(array, first + i, int32_t(i + 1));
  int32_t object = New_container(0, kLittleEndian);
  Pack(kIntegers.pack_row, object, array);
  // Only 8 bytes come out, although the array holds six integers: the count is that of the first
  // dimension, while the elements are taken in storage order.
  EXPECT_EQ(Contents(object), (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
  Free_handle(&array);
}

// The two floats are packed as 3F 80 00 00 80 00 00 00, and the expectations below are this
// sequence cut into other widths.
TEST_F(PackerRoundTrip, UnpackingAsAnotherKindReadsTheSameBytes) {
  int32_t object = New_container(0, kBigEndian);
  int32_t array = Array_of(kScalars, {Float_bits(1.0f), Float_bits(-0.0f)}, 1);
  Pack(kScalars.pack_row, object, array);
  Call(kSetIndex, object, {0});
  Expect_unpacked(kIntegers, object, 2, {0x3F800000u, 0x80000000u}, "integers");
  Call(kSetIndex, object, {0});
  Expect_unpacked(kShorts, object, 4, {0x3F80, 0, 0x8000, 0}, "shorts");
  Call(kSetIndex, object, {1});
  Expect_unpacked(kDoubles, object, 1, {}, "7 bytes: no double");
  // An element that does not fit whole consumes nothing, so the byte unpack that follows still
  // starts at offset 1 and finds seven bytes for the nine requested.
  EXPECT_EQ(Question(kGetIndex, object), 1);
  Expect_unpacked(kBytes, object, 9, {0x80, 0, 0, 0x80, 0, 0, 0}, "bytes");
  Free_handle(&array);
}

TEST_F(PackerRoundTrip, ANewContainerReplacesTheOldOneInTheObject) {
  int32_t object = New_container(0, kLittleEndian);
  int32_t array = Array_of(kIntegers, {7, 8}, 1);
  Pack(kIntegers.pack_row, object, array);
  // Run on an object that already holds 8 little-endian bytes; contents, byte order and index must
  // all start afresh.
  Call(kPackerNew, object, {5});
  EXPECT_EQ(Get_data_packer(object)->size, 0u);
  EXPECT_EQ(Get_data_packer(object)->byte_order, kBigEndian);
  EXPECT_EQ(Question(kGetIndex, object), 5);
  Expect_unpacked(kIntegers, object, 1, {}, "fresh container");
  Pack(kIntegers.pack_row, object, array);
  Call(kSetIndex, object, {5});
  Expect_unpacked(kIntegers, object, 2, {7, 8}, "after new");
  Free_handle(&array);
}

TEST_F(PackerRoundTrip, ChangingTheOrderAffectsOnlyLaterElements) {
  int32_t object = New_container(0, kBigEndian);
  int32_t array = Array_of(kIntegers, {0x01020304u}, 1);
  Pack(kIntegers.pack_row, object, array);
  Call(kSetEndian, object, {kLittleEndian});
  Pack(kIntegers.pack_row, object, array);
  // The order is applied while packing, so the bytes already in the buffer keep the layout they
  // were written with.
  EXPECT_EQ(Contents(object), (Bytes{1, 2, 3, 4, 4, 3, 2, 1}));
  Call(kSetIndex, object, {4});
  Expect_unpacked(kIntegers, object, 1, {0x01020304u}, "little");
  Call(kSetEndian, object, {kBigEndian});
  Call(kSetIndex, object, {0});
  // Read in one order, the second element's bytes 4 3 2 1 become 0x04030201: the container does
  // not remember the order of each element.
  Expect_unpacked(kIntegers, object, 2, {0x01020304u, 0x04030201u}, "big");
  Free_handle(&array);
}

// Index natives at the ends of the 32-bit range: positions are clamped to the data, never wrapped into it.
TEST_F(PackerRoundTrip, ExtremeMinimumIndicesClampPositions) {
  struct index_case_type {
    int32_t minimum;
    int32_t set_to;
    uint32_t expected_index;
  };
  // The distance from minimum to set_to can exceed 32 bits. In the first case a 32-bit subtraction
  // would wrap to 1, a valid position, instead of clamping to 0; in the second it would wrap to -1
  // and end at 0 instead of 4.
  const index_case_type cases[] = {
      {INT32_MAX, INT32_MIN, 0}, {INT32_MIN, INT32_MAX, 4}, {INT32_MIN, INT32_MIN + 2, 2},
      {INT32_MAX - 1, INT32_MAX, 1}, {-1, INT32_MIN, 0}, {1, INT32_MAX, 4},
  };
  const Bytes kAll = {1, 2, 3, 4};
  int32_t array = Array_of(kBytes, {1, 2, 3, 4}, 1);
  for (const index_case_type& c : cases) {
    int32_t object = New_container(c.minimum, kBigEndian);
    Pack(kBytes.pack_row, object, array);
    Call(kSetIndex, object, {c.set_to});
    EXPECT_EQ(Get_data_packer(object)->index, c.expected_index) << c.minimum << " " << c.set_to;
    int32_t copy = New_container(0, kBigEndian);
    // The frame is built by hand because this row takes two objects, and Call passes only one.
    Open_native_frame(4);
    Set_local_memref(1, object);
    Set_local_memref(2, copy);
    Set_local_integer(3, INT32_MIN);
    Set_local_integer(4, INT32_MAX);
    Exec_native_method(128);
    Pop_stack_frame();
    // Bytes whose applet index would pass INT32_MAX cannot be named.
    size_t named = size_t(std::min<int64_t>(4, int64_t(INT32_MAX) - c.minimum + 1));
    // With minimum INT32_MAX only the first byte has an index, so one byte is copied; with
    // INT32_MAX - 1 there are two, and the other cases copy all four. The count above is worked
    // out in 64 bits because INT32_MAX - INT32_MIN does not fit in 32.
    EXPECT_EQ(Contents(copy), Bytes(kAll.begin(), kAll.begin() + long(named))) << c.minimum;
  }
  Free_handle(&array);
}

}  // namespace
