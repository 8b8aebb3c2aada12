// Data resources read back through the packer natives: extracted bytes replace a container's earlier data
// and unpack to the values they encode; an inflated member leaves none of the earlier bytes behind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gzip_bytes.h"
#include "natives/data_packer.h"
#include "natives/exec_native_packer.h"
#include "resource_natives_support.h"

namespace {

using namespace gziptest;
using namespace resourcetest;

// An unscoped enum, so its values convert to the int32_t row that Call and Unpack take.
enum row : int32_t {
  kGetIndex = 124, kSetIndex = 125, kSetEndian = 127, kPackerNew = 130, kSetLength = 133, kUnpackIntegers = 147,
  kUnpackDoubles = 149, kNew = 207, kExtract = 209, kFinishLoading = 211,
};

class PackerDataResource : public ResourceNativesTest {
 protected:
  // The resource must already be in g_AppletInlineResources under this name; both tests insert it
  // first.
  int32_t Loaded(const std::string& name) {
    int32_t object = New_object();
    Call(kNew, {Object(object), Handle(Text(name)), Handle(0), Boolean(false), Boolean(true)});
    Call(kFinishLoading, {Object(object)});
    return object;
  }
  // A container with min index -5 holding n bytes of 0xAA, its index at n / 2.
  int32_t Used_packer(int32_t n) {
    int32_t object = New_object();
    Call(kPackerNew, {Object(object), Integer(-5)});
    Call(kSetLength, {Object(object), Integer(n)});
    CDataPacker* p = Get_data_packer(object);
    // The fill comes after the length is set, since that gives the buffer its size. Its bytes are
    // non-zero, so leftovers would show in a later comparison.
    if (p->size > 0) std::memset(p->buffer, 0xAA, p->size);
    // The script index counts from the min index: for n = 7 it is -5 + 3 = -2.
    Call(kSetIndex, {Object(object), Integer(-5 + n / 2)});
    return object;
  }
  static std::string Contents(int32_t object) {
    // Takes the whole buffer from its start, wherever the index stands.
    CDataPacker* p = Get_data_packer(object);
    return std::string(reinterpret_cast<const char*>(p->buffer), p->size);
  }
  // Unpacks count elements of a row with the got out parameter and reads each result entry.
  template <class Read>
  static int32_t Unpack(int32_t row, int32_t object, int32_t count, Read read) {
    int32_t got = -1;
    // The object and the count fill locals 1 and 2, so the out parameter is local 3. It is read in
    // the callback, while the frame is still there.
    Call(row, {Object(object), Integer(count)}, 1, [&] { got = Get_local_integer(3); });
    int32_t result = Pop_handle_operand();
    // The elements of a one-dimensional array start at entry 4, after three header entries. All
    // count entries are read, even when fewer were unpacked. The array is freed afterwards, so
    // read must copy what it needs.
    for (int32_t i = 0; i < count; i++) read(result, 4 + i);
    Free_handle(&result);
    return got;
  }
};

TEST_F(PackerDataResource, ExtractedBytesReplaceTheDataAndUnpackToTheirValues) {
  // Big-endian INT32_MIN, INT32_MAX, -1, then the double -0.0 and a signalling NaN.
  const std::string bytes = std::string("\x80\0\0\0\x7f\xff\xff\xff\xff\xff\xff\xff", 12) +
                            std::string("\x80\0\0\0\0\0\0\0\x7f\xf0\0\0\0\0\0\x01", 16);
  // 28 bytes: three integers of 4 and two doubles of 8. The lengths are passed explicitly above
  // because the literals contain zero bytes.
  g_AppletInlineResources.Insert(std::string("values.dat"), bytes);
  int32_t resource = Loaded("values.dat");
  // An empty container, one shorter than the 28 bytes and one much longer.
  for (int32_t previous : {0, 7, 3000}) {
    int32_t packer = previous ? Used_packer(previous) : Used_packer(0);
    Call(kExtract, {Object(resource), Object(packer)});
    EXPECT_EQ(Contents(packer), bytes) << previous;
    // Extraction also rewinds the index: for 3000 it stood at -5 + 1500 = 1495.
    EXPECT_EQ(Integer_of(kGetIndex, {Object(packer)}), -5) << previous;
    std::vector<int32_t> ints;
    auto read_integer = [&](int32_t h, long e) { ints.push_back(Get_handle_integer(h, e)); };
    EXPECT_EQ(Unpack(kUnpackIntegers, packer, 3, read_integer), 3);
    EXPECT_EQ(ints, (std::vector<int32_t>{INT32_MIN, INT32_MAX, -1}));
    std::vector<uint64_t> doubles;
    // The integers used 12 bytes, so 16 remain. Three doubles are asked for, two arrive, and the
    // third entry reads as 0.
    EXPECT_EQ(Unpack(kUnpackDoubles, packer, 3, [&](int32_t h, long e) {
                double d = Get_handle_double(h, e);
                uint64_t b;
                // The bits are compared, since a NaN never equals itself and -0.0 equals 0.0.
                std::memcpy(&b, &d, 8);
                doubles.push_back(b);
              }), 2);
    EXPECT_EQ(doubles, (std::vector<uint64_t>{0x8000000000000000ull, 0x7FF0000000000001ull, 0}));
    // After the rewind to -5 the same first four bytes, 80 00 00 00, read as 0x80 in little-endian
    // order instead of INT32_MIN.
    Call(kSetEndian, {Object(packer), Integer(1)});
    Call(kSetIndex, {Object(packer), Integer(-5)});
    ints.clear();
    EXPECT_EQ(Unpack(kUnpackIntegers, packer, 1, read_integer), 1);
    EXPECT_EQ(ints, (std::vector<int32_t>{0x80}));
  }
}

TEST_F(PackerDataResource, AnInflatedMemberLeavesNoEarlierBytesAndAFailureLeavesNothing) {
  std::mt19937 random(9);
  std::string text(70000, '\0');
  // About one byte in seven is random and the rest are 'x', from a fixed seed, so each run
  // inflates the same mixed text.
  for (size_t i = 0; i < text.size(); i++) text[i] = char(random() % 7 == 0 ? random() : 'x');
  std::string member = Gzip_member(text);
  g_AppletInlineResources.Insert(std::string("text.gz"), member);
  g_AppletInlineResources.Insert(std::string("cut.gz"), member.substr(0, member.size() / 2));
  int32_t whole = Loaded("text.gz");
  int32_t cut = Loaded("cut.gz");
  for (int32_t previous : {0, 100, 20000, 200000}) {
    int32_t packer = Used_packer(previous);
    Call(kExtract, {Object(whole), Object(packer)});
    EXPECT_EQ(Contents(packer), text) << previous;
    // This field counts from 0, unlike the script index, which would be -5 here.
    EXPECT_EQ(Get_data_packer(packer)->index, 0u) << previous;
    // A second extraction over its own result must replace the text, not append to it.
    Call(kExtract, {Object(whole), Object(packer)});
    EXPECT_EQ(Contents(packer), text) << previous << " again";
    // The container holds the full text at this point, so size 0 shows that a failed inflation
    // keeps neither the old bytes nor a partial result.
    Call(kExtract, {Object(cut), Object(packer)});
    EXPECT_EQ(Get_data_packer(packer)->size, 0u) << previous;
    EXPECT_EQ(Get_data_packer(packer)->index, 0u) << previous;
  }
}

}  // namespace
