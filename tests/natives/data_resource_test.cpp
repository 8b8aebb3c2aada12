// Data resources: the gzip header check on cut and flagged headers, the capped raw inflate, and the natives
// copying inline and local bytes into a packer, inflated or not by the applet's version.
#include "natives/data_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>

#include "foundation/budgets.h"
#include "gzip_bytes.h"
#include "natives/data_packer.h"
#include "natives/exec_native_data_resource.h"
#include "natives/exec_native_packer.h"
#include "natives/gzip_member.h"
#include "resource_natives_support.h"

namespace {

using namespace gziptest;
using namespace resourcetest;

// Checks gzip handling on two levels. The plain tests give bytes straight to Check_GZ_Header,
// which answers with the offset of the deflate data or -1, and to Inflate_raw, which inflates from
// there under a byte limit. The fixture's tests call the natives by these row numbers: kNew starts
// a load, kFinishLoading waits for it, and kExtract copies the result into a packer whose bytes
// are compared. Inline resources are put into the shared g_AppletInlineResources before the load
// that names them, and the applet version is set before kNew, whose parameters depend on it.
enum data_row : int32_t {
  kPackerNew = 130, kNew = 207, kFree = 208, kExtract = 209, kDownloadStatus = 210, kFinishLoading = 211,
};

// A gzip header with the flags and the given optional fields (already encoded).
std::string Header(uint8_t flags, const std::string& fields = "") {
  // The fixed part is 3 + 1 + 6 = 10 bytes, so optional fields start at offset 10. The time,
  // extra-flags and system bytes stay zero.
  return std::string("\x1f\x8b\x08", 3) + char(flags) + std::string(6, '\0') + fields;
}

// Strings with a NUL inside are built with an explicit length, since the literal alone would end
// at the first NUL. The length must be changed along with the bytes.
TEST(GzipHeader, OffsetsAndRejections) {
  struct Case {
    const char* what;
    std::string data;
    // Where the deflate data starts, or -1 for a refused header. For "every field" that is 10
    // fixed bytes, 2 of extra length, 2 of extra data, 5 for "name" and 5 for "note" with their
    // NULs, and 2 of header CRC: 26. In the row with NULs in the extra field, the length has to
    // skip them, or the name would seem to end too early: 10 + 2 + 2 + 2 = 16.
    int64_t offset;
  } cases[] = {
      {"plain", Header(0) + "xy", 10},
      {"empty deflate data", Header(0x02, "cc"), 12},  // the offset may equal the length
      {"not gzip", "plain text, not gzip", -1},
      {"method 7", std::string("\x1f\x8b\x07\0", 4) + std::string(8, '\0'), -1},
      {"reserved flag", Header(0x20) + "xx", -1},
      {"eleven bytes", Header(0) + "x", -1},
      {"three bytes", std::string("\x1f\x8b\x08", 3), -1},
      {"extra field", Header(0x04, std::string("\x03\0abc", 5)) + "d", 15},
      {"extra length past the end", Header(0x04, std::string("\xff\xff", 2)), -1},
      {"extra with name past the end", Header(0x0C, std::string("\xff\x00", 2)), -1},
      {"name", Header(0x08, std::string("name\0", 5)), 15},
      {"name without a NUL", Header(0x08, "name"), -1},
      {"name and comment", Header(0x18, std::string("n\0c\0", 4)) + "z", 14},
      {"comment without a NUL", Header(0x18, std::string("n\0c", 3)), -1},
      {"header CRC", Header(0x02, "cc"), 12},
      {"header CRC past the end", Header(0x0A, std::string("n\0c", 3)), -1},
      {"every field", Header(0x1E, std::string("\x02\0XYname\0note\0hc", 16)) + "z", 26},
      {"extra holding NULs before a name", Header(0x0C, std::string("\x02\0\0\0n\0", 6)), 16},
  };
  for (const Case& c : cases) EXPECT_EQ(Check_GZ_Header(c.data), c.offset) << c.what;
}

TEST(GzipInflate, RoundTripsTruncationAndTheLimit) {
  std::mt19937 random(3);
  std::string text(100 * 1024, '\0');
  // Seven letters in random order compress, but not to one long run. The fixed seed gives the same
  // text on each run.
  for (char& c : text) c = char('a' + random() % 7);
  std::string deflated = Deflated(text);
  const auto* data = reinterpret_cast<const uint8_t*>(deflated.data());
  std::string out;
  // The limit is inclusive: a text of exactly the limit's length passes, while one byte less fails
  // and also clears the full text that this call leaves in out.
  ASSERT_TRUE(Inflate_raw(data, deflated.size(), text.size(), &out));
  EXPECT_EQ(out, text);
  EXPECT_FALSE(Inflate_raw(data, deflated.size(), text.size() - 1, &out)) << "one byte over the limit";
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(Inflate_raw(data, deflated.size() / 2, text.size(), &out)) << "cut short";
  EXPECT_FALSE(Inflate_raw(data, 0, text.size(), &out)) << "an empty stream";
  // The low three bits of the first 0xff mark a final block of the reserved type 3, so the stream
  // is invalid from its first byte.
  std::string garbage = "\xff\xff\xff\xff garbage";
  EXPECT_FALSE(Inflate_raw(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), 100, &out));
}

// Runs the natives as an applet would. Loaded returns only after kFinishLoading, so a status or an
// extraction that follows sees the finished load.
class DataResourceNatives : public ResourceNativesTest {
 protected:
  // A data resource object for the name, waited for; inflate is passed only when given.
  int32_t Loaded(const std::string& name, std::vector<Arg> more = {Boolean(false), Boolean(true)}) {
    int32_t object = New_object();
    // The third parameter is the digest list, and 0 stands for no list. The parameters in more
    // follow it, so their number must suit the applet version set at that moment.
    std::vector<Arg> args = {Object(object), Handle(Text(name)), Handle(0)};
    args.insert(args.end(), more.begin(), more.end());
    Call(kNew, args);
    Call(kFinishLoading, {Object(object)});
    return object;
  }
  // The bytes extracted into a fresh packer.
  std::string Extracted(int32_t object) {
    int32_t packer_object = New_object();
    Call(kPackerNew, {Object(packer_object), Integer(1)});
    Call(kExtract, {Object(object), Object(packer_object)});
    CDataPacker* packer = Get_data_packer(packer_object);
    // The size is passed along because the packer may hold NUL bytes, as gzip members do.
    return std::string(reinterpret_cast<const char*>(packer->buffer), packer->size);
  }
};

// Joins the two steps for a whole member. A refused header returns false before out is touched.
// The length handed on runs to the end of the string, so the trailer and anything behind it go
// along, and the inflater has to stop at the end of the deflate stream by itself.
bool Inflate_member(const std::string& member, uint64_t limit, std::string* out) {
  int64_t offset = Check_GZ_Header(member);
  if (offset < 0) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(member.data()) + offset;
  return Inflate_raw(data, member.size() - size_t(offset), limit, out);
}

TEST(GzipMember, OnlyTheFirstOfConcatenatedMembersIsInflated) {
  std::string out;
  ASSERT_TRUE(Inflate_member(Gzip_member("first member") + Gzip_member("second member"), 1 << 20, &out));
  EXPECT_EQ(out, "first member");
  ASSERT_TRUE(Inflate_member(Gzip_member("first") + std::string(5000, '\xff'), 1 << 20, &out)) << "trailing garbage";
  EXPECT_EQ(out, "first");
}

// Deflate shrinks a run of zeros about a thousandfold, so 16 MiB fit in less than 32 KiB. A small
// input therefore says nothing about the size of its output.
TEST(GzipMember, DataThatExpandsPastTheLimitFailsWithNothingKept) {
  const std::string member = Gzip_member(std::string(16 << 20, '\0'));
  ASSERT_LT(member.size(), 32u << 10);
  std::string out;
  EXPECT_FALSE(Inflate_member(member, 1 << 20, &out));
  EXPECT_TRUE(out.empty());
  size_t largest_room = 0;
  std::string room;
  int64_t offset = Check_GZ_Header(member);
  const auto* data = reinterpret_cast<const uint8_t*>(member.data()) + offset;
  // This overload asks for room by total size and gets the start of the buffer each time, because
  // a resize may move it. The largest total asked for shows how far the inflater would make a
  // caller grow its memory.
  size_t inflated = Inflate_raw(data, member.size() - size_t(offset), 1 << 20, [&](size_t total) -> uint8_t* {
    largest_room = std::max(largest_room, total);
    if (room.size() < total) room.resize(total);
    return reinterpret_cast<uint8_t*>(room.data());
  });
  EXPECT_EQ(inflated, kInflateTooLarge);
  EXPECT_LE(largest_room, (1u << 20) + 1) << "room is never asked past the limit";
}

TEST_F(DataResourceNatives, InflatesOnlyGzipMembersAndOnlyForNewerApplets) {
  std::string text = "Some text that a data resource holds, compressed or not.";
  std::string member = Gzip_member(text);
  g_AppletInlineResources.Insert(std::string("text.gz"), member);
  g_AppletInlineResources.Insert(std::string("plain.txt"), text);
  // The name has no NUL, so the header is refused and the bytes are copied as they are. In cut.gz
  // and empty.gz the header passes but the stream fails, and then nothing is copied.
  g_AppletInlineResources.Insert(std::string("noname.gz"), Header(0x08, "abc"));
  g_AppletInlineResources.Insert(std::string("cut.gz"), member.substr(0, 20));
  g_AppletInlineResources.Insert(std::string("empty.gz"), Header(0x02, "cc"));
  // Every optional header field, and no trailer: the trailer is never read.
  g_AppletInlineResources.Insert(std::string("fields.gz"),
                                 Header(0x1E, std::string("\x02\0XYname\0note\0hc", 16)) + Deflated(text));
  // A valid member of no bytes: it extracts to the same empty string as a failed inflate, but by
  // success.
  g_AppletInlineResources.Insert(std::string("nothing.gz"), Gzip_member(""));
  struct Case {
    unsigned version;
    const char* name;
    std::string expected;
  } cases[] = {
      {13, "text.gz", text},
      {10, "text.gz", member},  // no inflate flag before version 11
      {11, "text.gz", text},
      {13, "plain.txt", text},
      {13, "noname.gz", Header(0x08, "abc")},
      {13, "cut.gz", ""},
      {13, "empty.gz", ""},
      {13, "fields.gz", text},
      {13, "nothing.gz", ""},
  };
  for (const Case& c : cases) {
    Applet_version(c.version);
    std::vector<Arg> more = {Boolean(false)};
    // The inflate parameter exists from version 11 on, so version 10 gets one parameter less and
    // its gzip bytes come back unchanged.
    if (c.version > 10) more.push_back(Boolean(true));
    int32_t object = Loaded(c.name, more);
    // Status 2 holds for the cut and empty members too: the status tells of the load, not of the
    // inflating.
    EXPECT_EQ(Integer_of(kDownloadStatus, {Object(object)}), 2) << c.name;
    EXPECT_EQ(Extracted(object), c.expected) << c.name << " " << c.version;
  }
}

// A gzip member inflates within the memory budget of its own size; one that inflates past it stops the run
// before the packer grows past the budget.
TEST_F(DataResourceNatives, InflatingPastTheBudgetStopsTheRunWithinIt) {
  // 4 MiB is 4194304 bytes, the number in the expected message. It must match the "4" written to
  // the setting below.
  constexpr size_t kFloor = 4 << 20;
  ovtest::ScopedHome home;
  home.Write_setting(kMemoryFloorSetting, "4");
  // Inflates to exactly the floor, so this member shows that the budget itself is still allowed.
  const std::string within = Gzip_member(std::string(kFloor, 'w'));
  const std::string bomb = Gzip_member(std::string(size_t(32) << 20, '\0'));
  // If the budget from the input's size were above the floor, it would apply instead and the
  // expected message would name another number.
  ASSERT_LT(bomb.size() * kDefaultMemoryPerInputByte, kFloor) << "the floor is the bomb's budget";
  g_AppletInlineResources.Insert(std::string("within.gz"), within);
  g_AppletInlineResources.Insert(std::string("bomb.gz"), bomb);
  Applet_version(13);
  EXPECT_EQ(Extracted(Loaded("within.gz")), std::string(kFloor, 'w'));
  const int32_t object = Loaded("bomb.gz");
  ResourceLoader::Destroyer(nullptr);  // the stop's clean-up in the child must not wait for the parent's workers
  // The object is loaded before the child starts, so the growth measured there comes from the
  // extraction. The child can report only an exit code, so the message is compared inside it.
  ovtest::ChildRun run = ovtest::Run_in_child([&] {
    runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Extracted(object); });
    return outcome.message == "A data resource of " + std::to_string(bomb.size()) +
                                  " bytes inflates to more than 4194304 bytes, the most its memory budget allows "
                                  "(settings Security/MemoryBudgetMB and Security/MemoryPerInputByte)."
               ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0) << "the run ends with the budget's message";
  // 12 MiB leaves room for buffers to grow, yet stays well below the 32 MiB that the whole output
  // would take.
  EXPECT_LT(run.peak_growth, 3 * kFloor);
}

TEST_F(DataResourceNatives, LocalFilesMissingFilesAndDigests) {
  std::string text(100 * 1024, 'q');
  ovtest::Write_file(folder_ / "big.gz", Gzip_member(text));
  int32_t object = Loaded("big.gz");
  EXPECT_EQ(Extracted(object), text);
  int32_t missing = Loaded("missing.dat");
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(missing)}), 4);
  EXPECT_EQ(Extracted(missing), "");
  int32_t mismatch = New_object();
  // Forty zeros have the right length for a digest but do not match the file, which gives status
  // 3. The last parameter turns inflating off, so the gzip bytes themselves are expected.
  Call(kNew, {Object(mismatch), Handle(Text("big.gz")), Handle(Text_list({std::string(40, '0')})), Boolean(false),
              Boolean(false)});
  Call(kFinishLoading, {Object(mismatch)});
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(mismatch)}), 3);
  EXPECT_EQ(Extracted(mismatch), Gzip_member(text)) << "status 3 still copies the bytes";
  runtimetest::Outcome outcome = runtimetest::Outcome_of([&] {
    Call(kNew, {Object(New_object()), Handle(Text("big.gz")), Handle(Text_list({std::string(41, '0')})),
                Boolean(false), Boolean(false)});
  });
  EXPECT_EQ(outcome.message, "data_resource new was called with a hash paramater that is 41 characters long, it "
                             "should be 40 characters long.");
}

TEST_F(DataResourceNatives, AFileAboveThePackerLimitIsUnreadable) {
  // The file must exist before resize_file can grow it.
  ovtest::Write_file(folder_ / "huge.dat", "");
  std::filesystem::resize_file(folder_ / "huge.dat", kMaxDataResourceBytes + 1);  // sparse: no disk used
  int32_t object = Loaded("huge.dat");
  EXPECT_EQ(Extracted(object), "");
}

TEST_F(DataResourceNatives, ObjectsWithoutAResource) {
  int32_t object = Loaded("big.gz");
  Call(kFree, {Object(object)});
  Call(kFree, {Object(object)});
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(object)}), 4);
  Call(kFinishLoading, {Object(object)});
  EXPECT_EQ(Extracted(object), "") << "nothing is copied";
  Call(kExtract, {Object(Loaded("big.gz")), Object(0)});  // no packer: nothing happens
  // Field 2 now holds a number that names no data resource. Unlike the freed object above, which
  // quietly answers 4, this stops the run.
  Set_memref_integer(object, 2, 4711);
  runtimetest::Expect_applet_error([&] { Integer_of(kDownloadStatus, {Object(object)}); },
                                   "Tried to use a data resource that does not exist.");
}

}  // namespace
