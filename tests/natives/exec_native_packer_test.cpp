// The data packer natives: container objects and their ids, index and order natives, range copies between
// containers (the container itself included), packs of applet arrays and unpacks into new arrays.
#include <gtest/gtest.h>

#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/data_packer.h"
#include "natives/exec_native_packer.h"
#include "packer_support.h"

namespace {

using runtimetest::Ending;
using Bytes = std::vector<uint8_t>;

// Rows of the native table.
enum packer_row : int32_t {
  // The values are passed on as row numbers, so they must match the native table; the gaps are
  // rows not called here. The index and order rows serve packers and unpackers alike.
  kMinIndex = 122, kMaxIndex = 123, kGetIndex = 124, kSetIndex = 125, kGetEndian = 126, kSetEndian = 127,
  kExtract = 128, kAppend = 129, kPackerNew = 130, kPackerFree = 131, kReserve = 132, kSetLength = 133,
  kPackBytes = 134, kPackShorts = 136, kPackScalars = 138, kPackComplexes = 140, kPackVectors = 141,
  kUnpackerNew = 142, kUnpackerFree = 143, kUnpackBytes = 144, kUnpackShorts = 146, kUnpackIntegers = 147,
  kUnpackComplexes = 150, kUnpackVectors = 151,
};

class PackerNatives : public nativetest::PackerTest {
 protected:
  // An applet object of a container class: its type field and the field that holds the container.
  static int32_t Object() { return New_memref(2); }

  // The minimum is the index that the first byte will have, and row chooses between creating a
  // packer and an unpacker.
  static int32_t New_container(int32_t minimum, int32_t row = kPackerNew) {
    int32_t object = Object();
    Call(row, object, {minimum});
    return object;
  }
  static void Copy(int32_t row, int32_t source, int32_t destination, int32_t from, int32_t to) {
    // A copy takes two objects, so its frame is filled by hand: source, destination, then both
    // ends of the range. The frame must be open before the locals are set and is popped once the
    // native returns.
    Open_native_frame(4);
    Set_local_memref(1, source);
    Set_local_memref(2, destination);
    Set_local_integer(3, from);
    Set_local_integer(4, to);
    Exec_native_method(row);
    Pop_stack_frame();
  }
  static int32_t Byte_array(const Bytes& values) {
    // Elements run from 1 to the number of values with one slot each, and the data starts at slot
    // 4. The caller owns the handle and has to free it.
    int32_t h = New_row_array(1, int32_t(values.size()), 1);
    for (size_t i = 0; i < values.size(); i++) Set_handle_byte(h, long(4 + i), values[i]);
    return h;
  }
  static Bytes Contents(int32_t object) {
    // Takes everything from the start of the buffer to its size, wherever the current index
    // stands; spare capacity is left out.
    CDataPacker* p = Get_data_packer(object);
    return Bytes(p->buffer, p->buffer + p->size);
  }
  static void Fill(int32_t object, const Bytes& values) {
    int32_t array = Byte_array(values);
    Pack(kPackBytes, object, array);
    // The container holds its own copy of the bytes by now, so the array can go.
    Free_handle(&array);
  }
};

TEST_F(PackerNatives, ANewContainerReportsItsBaseAndBigEndianOrder) {
  for (int32_t row : {kPackerNew, kUnpackerNew}) {
    int32_t object = New_container(5, row);
    EXPECT_EQ(Question(kMinIndex, object), 5);
    EXPECT_EQ(Question(kGetIndex, object), 5);
    // The maximum is minimum + size - 1: an empty container gives 5 + 0 - 1 = 4, one below its
    // minimum, and three bytes give 7.
    EXPECT_EQ(Question(kMaxIndex, object), 4);
    EXPECT_EQ(Question(kGetEndian, object), 2);
    Fill(object, {1, 2, 3});
    EXPECT_EQ(Question(kMaxIndex, object), 7);
    Call(kSetIndex, object, {6});
    EXPECT_EQ(Question(kGetIndex, object), 6);
    // An index below the minimum is pulled up to it instead of raising an error.
    Call(kSetIndex, object, {-100});
    EXPECT_EQ(Question(kGetIndex, object), 5);
  }
}

TEST_F(PackerNatives, ObjectsWithoutALiveContainerStopTheRun) {
  int32_t never = Object();  // before its "new": no container, as after "free"
  runtimetest::Expect_applet_error([&] { Question(kMinIndex, never); },
                                   "Tried to use a data packer with value \"none\".");
  // Freeing an object without a container is allowed, whereas asking it a question stops the run.
  Call(kPackerFree, never);

  int32_t object = New_container(1);
  Call(kPackerFree, object);
  EXPECT_EQ(Engine_object_count(), 0);
  // The object was made by the packer's new, yet the unpacker's free accepts it too.
  Call(kUnpackerFree, object);  // a second free does nothing
  runtimetest::Expect_applet_error([&] { Question(kGetIndex, object); },
                                   "Tried to use a data packer with value \"none\".");
  Call(kPackerNew, object, {0});
  Call(kPackerNew, object, {0});
  EXPECT_EQ(Engine_object_count(), 1) << "a second new releases the first container";
}

TEST_F(PackerNatives, AnInvalidByteOrderIsAnApplicationError) {
  int32_t object = New_container(0);
  // Order 1 is set first so that the last check can tell a kept value from a return to the
  // default, 2.
  Call(kSetEndian, object, {1});
  EXPECT_EQ(Question(kGetEndian, object), 1);
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Call(kSetEndian, object, {3}); });
  EXPECT_EQ(outcome.ending, Ending::other_error);
  EXPECT_EQ(outcome.message, "The applet tried to set an invalid endian value.");
  EXPECT_EQ(Question(kGetEndian, object), 1);
}

TEST_F(PackerNatives, ReserveFailsSilentlyAndSetLengthEndsTheRunBeyondTheCap) {
  int32_t object = New_container(0);
  Fill(object, {9});
  // Reserve returns normally and leaves the capacity alone, while set length ends the run; the
  // packed byte survives both.
  for (int32_t n : {-1, INT32_MIN}) {
    Call(kReserve, object, {n});
    EXPECT_EQ(Get_data_packer(object)->capacity, 1024u);
    runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Call(kSetLength, object, {n}); });
    EXPECT_EQ(outcome.ending, Ending::other_error) << n;
    EXPECT_EQ(Contents(object), Bytes{9});
  }
  // Growing the length fills the added bytes with zeros.
  Call(kSetLength, object, {3});
  EXPECT_EQ(Contents(object), (Bytes{9, 0, 0}));
}

TEST_F(PackerNatives, PacksReadTheArrayAndUnpacksMakeNewArrays) {
  int32_t object = New_container(1);
  // Big-endian, -2 packs as FF FE and 300, which is 1 * 256 + 44, as 01 2C.
  int32_t shorts = New_row_array(1, 2, 1);
  Set_handle_short(shorts, 4, -2);
  Set_handle_short(shorts, 5, 300);
  Pack(kPackShorts, object, shorts);
  EXPECT_EQ(Contents(object), (Bytes{0xFF, 0xFE, 0x01, 0x2C}));
  // Index 1 is this container's minimum, so unpacking starts over at the first byte.
  Call(kSetIndex, object, {1});
  int32_t got = -1;
  // Three shorts are requested but four bytes hold only two. The array still gets the requested
  // bounds 1 to 3, its last element stays 0, and got reports the number really read.
  int32_t result = Unpack(kUnpackShorts, object, 3, &got);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(Array_min(result, 0), 1);
  EXPECT_EQ(Array_max(result, 0), 3);
  EXPECT_EQ(Get_handle_short(result, 4), -2) << "sign-extended";
  EXPECT_EQ(Get_handle_short(result, 5), 300);
  EXPECT_EQ(Get_handle_short(result, 6), 0);
  Free_handle(&result);

  // A count of 0 or less returns handle 0 and reports nothing read. The index stays at 5, the
  // minimum 1 plus the four bytes already consumed.
  EXPECT_EQ(Unpack(kUnpackIntegers, object, 0, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(Unpack(kUnpackIntegers, object, -3, &got), 0);
  EXPECT_EQ(Question(kGetIndex, object), 5) << "a count below 1 leaves the index";
  Free_handle(&shorts);
}

TEST_F(PackerNatives, VectorsAndComplexesPackTheirSinglesAndUnpackWholeElements) {
  int32_t object = New_container(0);
  // A vector fills three slots, so the second one starts at slot 7. Packed, each takes 12 bytes.
  int32_t vectors = New_row_array(1, 2, 3);
  Set_handle_vector(vectors, 4, {1, 2, 3});
  Set_handle_vector(vectors, 7, {4, 5, 6});
  Pack(kPackVectors, object, vectors);
  EXPECT_EQ(Contents(object).size(), 24u);
  // Twenty bytes hold one whole vector and 8 bytes of the next. The incomplete one is not
  // consumed, so the index stops at 12.
  Call(kSetLength, object, {20});
  Call(kSetIndex, object, {0});
  int32_t got = -1;
  int32_t result = Unpack(kUnpackVectors, object, 2, &got);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(Get_handle_vector(result, 4), (vector_type{1, 2, 3}));
  EXPECT_EQ(Get_handle_vector(result, 7), zero_vector);
  EXPECT_EQ(Question(kGetIndex, object), 12);
  Free_handle(&result);

  // The 8 bytes left are the singles 4 and 5 of the cut vector, which now read as one complex
  // number.
  result = Unpack(kUnpackComplexes, object, 5, &got);
  EXPECT_EQ(got, 1) << "8 bytes left: one complex";
  EXPECT_EQ(Get_handle_complex(result, 4), std::complex<float>(4, 5));
  // A complex fills two slots, so slot 12 is the fifth and last element requested, 4 + 2 * 4.
  EXPECT_EQ(Get_handle_complex(result, 12), std::complex<float>());
  Free_handle(&result);
  Free_handle(&vectors);
}

TEST_F(PackerNatives, PackingANilArrayStopsTheRunWithNothingPacked) {
  int32_t object = New_container(0);
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Pack(kPackScalars, object, 0); });
  EXPECT_EQ(outcome.ending, Ending::applet_error);
  EXPECT_EQ(Get_data_packer(object)->size, 0u);
}

// A range copy from a container of bytes 10..17 (minimum index 100) and the destination it must leave.
struct range_case_type {
  const char* name;
  int32_t row;
  bool to_itself;  // the source is the destination
  int32_t from, to;
  Bytes expected;           // the destination's bytes afterwards
  // This is an offset from the start of the buffer, not an index counted from the minimum.
  uint32_t expected_index;  // the destination's index afterwards
};

TEST_F(PackerNatives, RangeCopiesCutTheRangeToTheSource) {
  const Bytes source_bytes = {10, 11, 12, 13, 14, 15, 16, 17};
  // Both ends are inclusive: 102 to 104 less the minimum 100 are offsets 2 to 4, bytes 12, 13 and
  // 14. Ends outside the data are cut to 100 and 107. Extract replaces the destination's bytes and
  // lowers its index if that lies past the new size, so 8 becomes 3 in the self-extract case;
  // append leaves the index where it was.
  const range_case_type cases[] = {
      {"extract middle", kExtract, false, 102, 104, {12, 13, 14}, 2},
      {"extract from below the minimum", kExtract, false, 50, 101, {10, 11}, 2},
      {"extract past the end", kExtract, false, 106, 1000, {16, 17}, 2},
      {"extract reversed range", kExtract, false, 105, 104, {}, 0},
      {"extract beyond the data", kExtract, false, 200, 300, {}, 0},
      {"append middle", kAppend, false, 103, 104, {1, 2, 3, 4, 13, 14}, 2},
      {"append reversed range", kAppend, false, 105, 101, {1, 2, 3, 4}, 2},
      {"extract to itself", kExtract, true, 105, 107, {15, 16, 17}, 3},
      {"append to itself", kAppend, true, 100, 107, {10, 11, 12, 13, 14, 15, 16, 17, 10, 11, 12, 13, 14, 15, 16, 17}, 8},
      {"append a late range to itself", kAppend, true, 106, 2000, {10, 11, 12, 13, 14, 15, 16, 17, 16, 17}, 8},
  };
  for (const range_case_type& c : cases) {
    // Containers are made anew for each case because a copy changes its destination, which may be
    // the source itself.
    int32_t source = New_container(100);
    Fill(source, source_bytes);
    int32_t destination = source;
    if (!c.to_itself) {
      destination = New_container(0);
      Fill(destination, {1, 2, 3, 4});
      // An index in the middle of the data shows that append adds at the end and not at the index.
      Call(kSetIndex, destination, {2});
    }
    Copy(c.row, source, destination, c.from, c.to);
    EXPECT_EQ(Contents(destination), c.expected) << c.name;
    EXPECT_EQ(Get_data_packer(destination)->index, c.expected_index) << c.name;
    if (!c.to_itself) {
      EXPECT_EQ(Contents(source), source_bytes) << c.name;
    }
  }
}

TEST_F(PackerNatives, SelfAppendSurvivesTheBufferMoving) {
  int32_t object = New_container(0);
  Bytes bytes(1000);
  // Varying values make misplaced or overwritten bytes show up in the comparison.
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 7);
  Fill(object, bytes);
  // Each round doubles the contents, from 1000 bytes to 64000 after six. That far outgrows the
  // first buffer, so the source bytes must stay readable while the destination, the same
  // container, is enlarged.
  for (int round = 0; round < 6; round++) {
    Copy(kAppend, object, object, 0, int32_t(bytes.size()) - 1);
    bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(Contents(object), bytes);
  // 64512 is 63 * 1024, the first multiple of 1024 that holds 64000 bytes.
  EXPECT_EQ(Get_data_packer(object)->capacity, 64512u);
}

}  // namespace
