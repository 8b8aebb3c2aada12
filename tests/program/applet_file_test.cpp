// Tests of the applet file container: the error matrix over small bad files, the header rules, the
// second line's masks, and files that the writer made.
#include "program/applet_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "container_fixtures.h"
#include "foundation/errors.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"
#include "program/second_line_masks.h"

namespace {

using container_test::Compress_string;
using container_test::Escaped_words;
using container_test::Pack_applet;
using container_test::Read_all;
using container_test::Record;
using container_test::Second_line;
using container_test::Signature_stream;
using container_test::Stored_zlib;
using container_test::Type2_file;
using container_test::Words;

// The writer test compares this exact line with the start of a packed file, so a change here must
// match what the writer puts out.
constexpr const char* kHeader = "Orvantium3D: 2 13 0 run=interpreter1:13 EG-SIGN\n";
constexpr const char* kText = "Orvantium3D 0.99 bgn\n";
// The files on disk are called applet.ovvm. Expected error texts hold this other name, so a
// message built from the path instead of the name passed in fails its test.
constexpr const char* kName = "shown-name.ovvm";

// Block 2: the "tags" record, extra records, "endt", then the text; all compressed.
std::string Block2(const std::string& records = "", const std::string& text = kText) {
  // The order matters: "endt" closes the records, and what follows it in the same compressed
  // stream is program text. Each record takes eight bytes, tag and length, before its payload.
  return Compress_string(Record("tags", "12345678") + records + Record("endt", "") + text);
}

std::string Digest_of(const std::string& block) {
  // Sha1_digest writes straight into the string's buffer, so the string needs its full size
  // beforehand.
  std::string digest(kSha1Size, '\0');
  Sha1_digest(block.data(), block.size(), reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

// A valid type-2 file around block with a digest record.
std::string Digest_file(const std::string& block, const std::string& header = kHeader) {
  // The digest covers the compressed bytes of the block, not the text inside. A test that alters
  // the block must do so before this call, or the file is refused.
  return Type2_file(header, Signature_stream(kSignatureDigest, Digest_of(block)), block);
}

// A valid header line of length bytes before its line feed, padded with ignored header tags.
std::string Header_of_length(size_t length) {
  // This start is 39 characters long and is never shortened, so length has to be at least 39.
  std::string line = "Orvantium3D: 2 13 0 run=interpreter1:13";
  while (line.size() + 2 <= length) line += " x";
  // The loop adds two characters at a time and can stop one short. For length 1000, 480 pairs
  // bring 39 to 999, and this blank makes it 1000.
  if (line.size() < length) line += " ";
  return line + "\n";
}

std::string Type1_file(const std::string& signature, const std::string& text = kText) {
  // The second line of a type-1 file is a build date of six numbers. The signature bytes follow
  // the last number with no separator, and the compressed text, which has no tag records before
  // it, follows them.
  return std::string("Orvantium3D: 1 13 0 run=interpreter1:13\n125 6 14 9 30 5") + signature + Compress_string(text);
}

class AppletFile : public testing::Test {
 protected:
  // Opening a file changes global tag data, header tags and inline resources, and a refusal leaves
  // an alert behind. Each test therefore starts from fresh globals and an empty alert list.
  void SetUp() override {
    Init_applet_tags();
    Init_compressed_streams();
    ovtest::Clear_alerts();
  }
  void TearDown() override {
    Init_applet_tags();
    Init_compressed_streams();
  }

  // The name is the same on each call, so a test writes, opens and finishes with one file before
  // it writes the next.
  std::string Write(const std::string& bytes) {
    std::string path = dir_ / "applet.ovvm";
    ovtest::Write_file(path, bytes);
    return path;
  }

  // Opens bytes as an applet file and reads its program text.
  std::string Open_text(const std::string& bytes, OVSignature* signature = nullptr) {
    // Use this only for files that should open. A refusal ends the process instead of returning
    // null, so tests of refusals wrap the open call in Exit_status.
    std::string path = Write(bytes);
    OVVMFILE* stream = Open_ovvm_for_reading(path.c_str(), kName, "rb", false, signature);
    EXPECT_NE(stream, nullptr);
    // The empty string keeps the test running without a stream to read. The failure recorded just
    // before is what tells this case from a file whose text really is empty.
    if (!stream) return "";
    std::string text = Read_all(stream);
    Compress_Close(stream);
    return text;
  }

  ovtest::TempDir dir_;
};

// ---- the error matrix ----

struct BadFile {
  const char* what;     // the fault
  std::string bytes;    // the file
  ErrType type;         // the error type reported
  std::string detail;   // the text after the type's message: "." for none
};

// Most rows break one thing in an otherwise valid file, so that the intended check is the one that
// refuses it. Faults in the layout of the first line or in its version field expect no detail.
// Later faults expect the shown name, the format sentence or the read error.
std::vector<BadFile> Bad_files() {
  std::string block = Block2();
  std::string good_signature = Signature_stream(kSignatureDigest, Digest_of(block));
  // Rows with malformed tag records carry this record type, so they reach the record reader
  // without a digest that matches their block.
  std::string accept = Signature_stream(kSignatureAccept, "");
  const std::string name = std::string(":\n\n") + kName;
  const std::string format = std::string(":\n\nThe bytecode file ") + kName + " is incorrectly formatted";
  const std::string read = ":\n\nError when reading from bytecode file.";
  std::string no_zero(512, '\0');
  // Only the last of the 512 bytes is not zero. The row that uses the string takes its first 100
  // bytes, which are all zero, and still expects "incomplete" and not "expired": the missing bytes
  // count first.
  no_zero[511] = 1;
  // The fourth argument of Type2_file shifts the declared total against the real size: 1 leaves
  // the file a byte short, which is incomplete, and -1 leaves a byte too many, which is not an
  // applet. The fifth moves the block-2 offset, here by the block's whole size, so that nothing
  // would remain for block 2. Among the record rows, "copy" cut to 12 bytes has its 8 header bytes
  // but 4 of 10 payload bytes, and the huge length claims 0xFFFFFFFF bytes where one follows.
  return {
      {"wrong magic word", Digest_file(block, "Orvantium4D: 2 13 0 run=interpreter1:13\n"), kErrNotApplet, "."},
      {"magic word alone", "Orvantium3D:\n", kErrNotApplet, "."},
      {"no version field", "Orvantium3D: 2\n", kErrNotApplet, "."},
      {"no reserved field before tags", "Orvantium3D: 2 13\n", kErrNotApplet, "."},
      {"unterminated quote", "Orvantium3D: 2 13 0 run=\"interpreter1:13\n", kErrNotApplet, "."},
      {"version 5", Digest_file(block, "Orvantium3D: 2 5 0\n"), kErrUnsupportedVersion, "."},
      {"version 9", Digest_file(block, "Orvantium3D: 2 9 0\n"), kErrUnsupportedVersion, "."},
      {"header type 3", "Orvantium3D: 3\n", kErrObsoleteVersion, name},
      {"negative header type", "Orvantium3D: -1 13 0\n", kErrObsoleteVersion, name},
      {"component name spelled differently", Digest_file(block, "Orvantium3D: 2 13 0 run=Interpreter1:13\n"),
       kErrObsoleteVersion, name},
      {"interpreter version 15", Digest_file(block, "Orvantium3D: 2 13 0 run=interpreter1:15\n"),
       kErrObsoleteVersion, name},
      {"no RUN tag", Digest_file(block, "Orvantium3D: 2 13 0 req=audio:2\n"), kErrObsoleteVersion, name},
      {"header type 0", "Orvantium3D: 0 13 0 run=interpreter1:13\nanything", kErrExpired, name},
      {"type 1 with an all-zero signature", Type1_file(std::string(512, '\0')), kErrExpired, name},
      {"type 1 without a build date", "Orvantium3D: 1 13 0 run=interpreter1:13\n125 6 14", kErrIncompleteApplet, name},
      {"type 1 with short signature bytes", "Orvantium3D: 1 13 0 run=interpreter1:13\n125 6 14 9 30 5" + no_zero.substr(0, 100),
       kErrIncompleteApplet, name},
      {"second line cut at the end", std::string(kHeader) + "012345 000", kErrIncompleteApplet, name},
      {"second line unparsable", std::string(kHeader) + "garbage\n" + good_signature + block, kErrNotApplet, name},
      {"one byte shorter than declared", Type2_file(kHeader, good_signature, block, 1), kErrIncompleteApplet, name},
      {"one byte longer than declared", Type2_file(kHeader, good_signature, block, -1), kErrNotApplet, name},
      {"block-2 offset at the total", Type2_file(kHeader, good_signature, block, 0, int64_t(block.size())),
       kErrNotApplet, name},
      {"short signature record", Type2_file(kHeader, Signature_stream(kSignatureAccept, "", 100), block),
       kErrIncompleteApplet, name},
      {"digest mismatch", Type2_file(kHeader, Signature_stream(kSignatureDigest, std::string(20, 'x')), block),
       kErrNotApplet, name},
      {"unknown signature type", Type2_file(kHeader, Signature_stream(4, ""), block), kErrNotApplet, name},
      {"tag record cut short", Type2_file(kHeader, accept, Compress_string("tags\x08")), kErrInternal, format},
      {"tag payload cut short", Type2_file(kHeader, accept, Compress_string(Record("copy", "0123456789").substr(0, 12))),
       kErrInternal, format},
      {"huge tag payload length", Type2_file(kHeader, accept, Compress_string(std::string("copy\xff\xff\xff\xff", 8) + "x")),
       kErrInternal, format},
      {"endt with a length", Type2_file(kHeader, accept, Compress_string(Record("endt", "abcd"))), kErrInternal, format},
      {"no endt", Type2_file(kHeader, accept, Compress_string(Record("tags", "12345678"))), kErrInternal, format},
      {"header line without a line break", "Orvantium3D: 2 13 0 run=interpreter1:13", kErrFile, read},
      {"header line past the longest read", Digest_file(block, Header_of_length(kMaxHeaderLine + 1)), kErrFile, read},
      {"empty file", "", kErrFile, read},
  };
}

TEST_F(AppletFile, EveryRefusalHasItsTypeAndText) {
  for (const BadFile& bad : Bad_files()) {
    SCOPED_TRACE(bad.what);
    // Earlier rows may have stored header or record tags before they were refused, so the globals
    // are renewed for each row and not just for each test.
    Init_applet_tags();
    ovtest::Clear_alerts();
    std::string path = Write(bad.bytes);
    // The open call does not return for these files. Exit_status yields the status it ended with,
    // and the alert stays readable afterwards.
    int status = ovtest::Exit_status([&] { Open_ovvm_for_reading(path.c_str(), kName, "rb", false, nullptr); });
    EXPECT_EQ(status, -1);
    // Exactly one alert is required, since the lines below index the first. A wrong count ends the
    // test here, and the trace names the row.
    ASSERT_EQ(ovtest::Alerts().size(), 1u);
    const ErrorRow* row = Error_row(bad.type);
    EXPECT_EQ(ovtest::Alerts()[0].title, row->title);
    std::string text = ovtest::Alerts()[0].text;
    // The alert may end in a part that starts with a blank line and a bracket. It is cut off
    // before comparing; without such a part, find gives npos and the whole text is compared.
    EXPECT_EQ(text.substr(0, text.find("\n\n[")), row->message + bad.detail);
  }
}

TEST_F(AppletFile, MissingFileIsNotReportedHere) {
  // Null without an alert leaves it to the caller to report the missing file. This is the one
  // failure here that returns instead of ending the process.
  EXPECT_EQ(Open_ovvm_for_reading((dir_ / "none.ovvm").c_str(), kName, "rb", false, nullptr), nullptr);
  EXPECT_TRUE(ovtest::Alerts().empty());
}

// ---- files that open ----

TEST_F(AppletFile, HeaderVersionsAndRequirements) {
  struct Case {
    const char* header;  // the header line
    unsigned minimum;    // both minimum player versions afterwards
  };
  // The minimum comes from the interpreter version in the RUN tag, not from the version field: the
  // third row has 13 in the field and 14 in the tag, and expects 14. Below version 5 there is no
  // such tag, and the field itself counts.
  const Case cases[] = {
      {"Orvantium3D: 2 13 0 run=interpreter1:13 EG-SIGN\n", 13},
      {"Orvantium3D: 2 13 0 Run=interpreter1:13\n", 13},  // keys ignore case
      {"Orvantium3D: 2 13 0 run=interpreter1:14 req=audio:3\n", 14},
      {"Orvantium3D: 2 4 0\n", 4},  // no header tags below version 5
      {"Orvantium3D: 2 4\n", 4},
  };
  std::string block = Block2();
  for (const Case& c : cases) {
    Init_applet_tags();
    EXPECT_EQ(Open_text(Digest_file(block, c.header)), kText) << c.header;
    EXPECT_EQ(g_AppletTagData.GetMinAbsolutePlayerVersion(), c.minimum) << c.header;
    EXPECT_EQ(g_AppletTagData.GetMinRecommendedPlayerVersion(), c.minimum) << c.header;
  }
  // The last row asked for version 4, but fresh header tags already hold interpreter1 at 13, and a
  // lower version does not replace it. The 14 of the third row is gone because the globals were
  // renewed.
  EXPECT_EQ(g_AppletHeaderTags.Requirements().at("interpreter1"), 13) << "AddReq keeps the higher version";
}

TEST_F(AppletFile, RequirementsAreRecorded) {
  // Quotes let a value hold a blank, the upper-case key counts like the lower-case one, and a name
  // without a colon gets version 0. The RUN tag is entered among the requirements as well.
  Open_text(Digest_file(Block2(), "Orvantium3D: 2 13 0 req=audio:3 run=interpreter1:14 REQ=\"net lib:2\" req=bare\n"));
  const auto& requirements = g_AppletHeaderTags.Requirements();
  EXPECT_EQ(requirements.at("audio"), 3);
  EXPECT_EQ(requirements.at("net lib"), 2);
  EXPECT_EQ(requirements.at("bare"), 0);
  EXPECT_EQ(requirements.at("interpreter1"), 14);
}

TEST_F(AppletFile, Type1OpensWithoutADigestCheck) {
  std::string signature(512, '\0');
  // One byte other than zero is enough to keep the file from being refused as expired. Its
  // position, 300, also shows below that the bytes are copied out in place.
  signature[300] = 7;
  OVSignature record{};
  EXPECT_EQ(Open_text(Type1_file(signature, "text of an old file"), &record), "text of an old file");
  // A type-1 file stores no record type, so the reader fills in the accepting one.
  EXPECT_EQ(record.type, uint32_t(kSignatureAccept));
  EXPECT_EQ(record.data[300], 7);
  // The date of the second line ends up under the same tag that a type-2 file carries as a record.
  EXPECT_STREQ(g_AppletTagData.GetTagData("bldt"), "125 6 14 9 30 5");
}

TEST_F(AppletFile, TagRecordsReachTheTagData) {
  // The explicit lengths keep the zero bytes inside the payloads: "pic.png", its zero byte and
  // "PNG" make 11. Without a length the string would end at the first zero.
  std::string records = Record("copy", "first") + Record("copy", "second") + Record("stdi", "Studio") +
                        Record("ires", std::string("pic.png\0PNG", 11)) + Record("odd", std::string("\0\1", 2));
  EXPECT_EQ(Open_text(Digest_file(Block2(records))), kText);
  EXPECT_STREQ(g_AppletTagData.GetCopyright(), "second");
  EXPECT_STREQ(g_AppletTagData.GetStudioDistributor(), "Studio");
  EXPECT_EQ(*g_AppletInlineResources.Find("pic.png"), "PNG");
  // The comparison uses the stored string, since a C string would end at the payload's leading
  // zero byte. An unfamiliar tag is kept like the others.
  EXPECT_EQ(g_AppletTagData.Tags().at("odd"), std::string("\0\1", 2));
}

TEST_F(AppletFile, SignatureRecordIsCopiedOut) {
  std::string block = Block2();
  OVSignature record{};
  Open_text(Digest_file(block), &record);
  EXPECT_EQ(record.type, uint32_t(kSignatureDigest));
  // The 20 bytes of the SHA-1 digest stand at the front of the record's data.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data), 20), Digest_of(block));
}

TEST_F(AppletFile, HandBuiltFileOpensWithoutTheWriter) {
  // Both streams built by hand: stored deflate blocks cut into words, with marker words of known effect.
  // The signature stream ends in a partial word, as a writer without padding leaves it, so the file
  // stream decodes block 2's first byte into its last word.
  const std::string text = "Orvantium3D 0.99 bgn\n  hand-built\n";
  std::string drop = Words({k_WaterMarkCodes[1].word, 0x12345678});  // a drop marker and its filler
  std::string block = drop + Escaped_words(Stored_zlib(Record("tags", "12345678") + Record("copy", "by hand") +
                                                      Record("endt", "") + text),
                                           drop);
  // The record starts with its type as four little-endian bytes, here 2, and the digest follows
  // directly.
  std::string record = std::string("\x02\0\0\0", 4) + Digest_of(block);
  // A record shorter than its fixed size is refused as incomplete, so the space after the digest
  // is filled with zeros.
  record.resize(kSignatureRecordSize, '\0');
  std::string signature = drop + Escaped_words(Stored_zlib(record));
  // If the stream happened to end on a whole word, the file would still open but the partial-word
  // case would go untested. This check stops the test if an edit to the record brings that about.
  ASSERT_NE(signature.size() % 4, 0u);
  OVSignature copied{};
  EXPECT_EQ(Open_text(Type2_file(kHeader, signature, block), &copied), text);
  EXPECT_EQ(copied.type, uint32_t(kSignatureDigest));
  EXPECT_STREQ(g_AppletTagData.GetCopyright(), "by hand");
}

// ---- the program text's cap ----

// Compressed stream bytes of prefix and then blanks blanks, written in pieces so that the text is never held
// whole.
std::string Compressed_blanks(const std::string& prefix, uint64_t blanks) {
  std::string stored;
  OVVMFILE* stream = Compress_Open_String(&stored, "w");
  EXPECT_EQ(Compress_Write(stream, prefix.data(), unsigned(prefix.size())), int(prefix.size()));
  const std::string piece(1 << 20, ' ');
  // The last piece may be smaller: 2.5 MiB of blanks go out as 1 MiB, 1 MiB and half a MiB. Zero
  // blanks write the prefix alone.
  for (uint64_t left = blanks; left > 0;) {
    unsigned size = unsigned(std::min<uint64_t>(left, piece.size()));
    EXPECT_EQ(Compress_Write(stream, piece.data(), size), int(size));
    left -= size;
  }
  // The stream writes into the local string, so it has to be closed before the string is returned.
  Compress_Close(stream);
  return stored;
}

// Reads a stream to its end in large pieces: the bytes delivered and the last read's result.
std::pair<uint64_t, int> Drain(OVVMFILE* stream) {
  std::string buffer(1 << 20, '\0');
  uint64_t delivered = 0;
  int got;
  while ((got = Compress_Read(stream, buffer.data(), int(buffer.size()))) > 0) delivered += uint64_t(got);
  // The loop stops at zero as well as at a negative result. Handing back the last result lets the
  // caller tell a plain end from an error.
  return {delivered, got};
}

TEST_F(AppletFile, TheProgramTextIsCappedFromItsFirstByte) {
  // 100 000 bytes of tag records first, which count against the stream's own cap and not the text's. The
  // text is one byte longer than the cap: every byte up to it arrives, the one past it is a data error.
  // (A text that ends at the cap ends there without an error: see the compressed stream's tests.)
  std::string records = Record("tags", "12345678") + Record("bulk", std::string(100000, 'r')) + Record("endt", "");
  // Records and blanks go into one compressed stream. The records take 16 + 100008 + 8 = 100032
  // bytes, so if they counted against the text's cap, the bytes delivered would fall short by that
  // much.
  std::string path = Write(Digest_file(Compressed_blanks(records, kMaxProgramText + 1)));
  OVVMFILE* stream = Open_ovvm_for_reading(path.c_str(), kName, "rb", false, nullptr);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(g_AppletTagData.Tags().at("bulk").size(), 100000u);
  auto [delivered, last] = Drain(stream);
  EXPECT_EQ(delivered, kMaxProgramText);
  EXPECT_EQ(last, -1);
  COMPRESS_ERROR code = kCompressNoError;
  // Only the code is wanted, so the message buffer is null with size 0.
  Compress_GetError(stream, &code, nullptr, 0);
  EXPECT_EQ(code, kCompressDataError);
  Compress_Close(stream);
}

// ---- the cap on tag records and inline resources ----

TEST_F(AppletFile, TagDataLimitComesFromTheSettingOrItsDefault) {
  struct Case {
    const char* value;  // the setting, or null for none
    uint64_t limit;     // the cap in bytes
  };
  // The setting counts in MiB: "2" gives 2097152 bytes. 4095 is the largest value taken, as 4096
  // MiB would be 2 to the power 32; its row widens to 64 bits before the shift because the product
  // does not fit an int. Zero, negative, overlong, empty or partly numeric values fall back to the
  // default.
  const Case cases[] = {
      {nullptr, kDefaultAppletTagDataLimit}, {"2", 2 << 20},   {"4095", uint64_t(4095) << 20},
      {"0", kDefaultAppletTagDataLimit},     {"4096", kDefaultAppletTagDataLimit},
      {"-1", kDefaultAppletTagDataLimit},    {"12x", kDefaultAppletTagDataLimit},
      {"", kDefaultAppletTagDataLimit},      {"99999999999999999999", kDefaultAppletTagDataLimit},
  };
  for (const Case& c : cases) {
    // A new home for each row keeps the previous row's setting from being read, which matters most
    // for a row that writes none.
    container_test::ScopedHome home;
    if (c.value) home.Write_setting(kAppletTagDataLimitSetting, c.value);
    EXPECT_EQ(Applet_tag_data_limit(), c.limit) << (c.value ? c.value : "none");
  }
}

// The payload bytes the tag data holds: tag payloads, and inline resources with their names' zero bytes.
size_t Stored_tag_bytes() {
  size_t bytes = 0;
  for (const auto& [tag, payload] : g_AppletTagData.Tags()) bytes += payload.size();
  // Name, zero byte and resource together are the "ires" payload as it stood in the file, so both
  // kinds of record can be checked against the same number.
  for (const auto& [name, resource] : g_AppletInlineResources.Resources()) bytes += name.size() + 1 + resource.size();
  return bytes;
}

TEST_F(AppletFile, TagRecordsPastTheLimitAreRefusedAsIncorrectlyFormatted) {
  container_test::ScopedHome home;
  home.Write_setting(kAppletTagDataLimitSetting, "1");
  const size_t limit = 1 << 20;
  // What the four records of a block take besides the big payload: "tags" with its 8 bytes, the big
  // record's header and "endt".
  const size_t framing = 8 + 8 + 8 + 8;
  struct Case {
    const char* what;
    std::string records;  // between "tags" and "endt"
    bool opens;
  };
  // In the "ires" rows the first zero ends the name "big" and the other zeros are the resource. In
  // the last row the two halves alone make up the limit, and the headers, "tags" and "endt" add 40
  // bytes, so neither record is too large by itself.
  const Case cases[] = {
      {"one record that fills the limit", Record("bulk", std::string(limit - framing, 'b')), true},
      {"an inline resource that fills the limit", Record("ires", "big" + std::string(limit - framing - 3, '\0')),
       true},
      {"one byte more", Record("bulk", std::string(limit - framing + 1, 'b')), false},
      {"an inline resource one byte more", Record("ires", "big" + std::string(limit - framing - 2, '\0')), false},
      {"records each below the limit, together past it",
       Record("aaaa", std::string(limit / 2, 'a')) + Record("bbbb", std::string(limit / 2, 'b')), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Init_applet_tags();
    ovtest::Clear_alerts();
    std::string file = Digest_file(Block2(c.records));
    if (c.opens) {
      EXPECT_EQ(Open_text(file), kText);
      // The "tags" record is not stored, so the big payload is the only thing counted. Equality
      // shows that a record filling the limit is kept whole and not cut.
      EXPECT_EQ(Stored_tag_bytes(), limit - framing);
      continue;
    }
    std::string path = Write(file);
    int status = ovtest::Exit_status([&] { Open_ovvm_for_reading(path.c_str(), kName, "rb", false, nullptr); });
    EXPECT_EQ(status, -1);
    ASSERT_EQ(ovtest::Alerts().size(), 1u);
    EXPECT_EQ(ovtest::Alerts()[0].title, Error_row(kErrInternal)->title);
  }
}

// ---- the writer ----

TEST_F(AppletFile, WriterRoundTripsTexts) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(5);
  std::vector<std::string> texts;
  // Sizes 0 to 9 take in the empty text and each remainder of a division by four, which matters to
  // a stream built from four-byte words.
  for (size_t size = 0; size <= 9; ++size) texts.push_back(std::string("Orvantium3D 0.99 bgn").substr(0, size));
  std::string large(300 * 1024, '\0');
  // Random bytes hardly compress, so the block in the file stays about as large as the text.
  for (char& c : large) c = static_cast<char>(random());
  texts.push_back(large);
  for (const std::string& text : texts) {
    Init_applet_tags();
    std::string file = Pack_applet(text);
    // Packing works from the same globals that reading fills. They are renewed in between, so that
    // the reader gets no help from what the writer left.
    Init_applet_tags();
    OVSignature record{};
    EXPECT_EQ(Open_text(file, &record), text) << text.size() << " bytes";
    EXPECT_EQ(record.type, uint32_t(kSignatureDigest));
  }
}

TEST_F(AppletFile, WriterLayoutIsWhatTheReaderExpects) {
  // The writer takes its records from the globals, so they must be set before packing.
  g_AppletTagData.SetTagData("copy", "(c) us", 6);
  g_AppletInlineResources.Insert(std::string("a.txt"), std::string("inline bytes"));
  std::string file = Pack_applet("program");
  size_t line_end = file.find('\n');
  EXPECT_EQ(file.substr(0, line_end + 1), kHeader);
  std::string second = file.substr(line_end + 1, kSecondLineSize);
  unsigned numbers[6];
  // Each number takes at most six digits, and all six must parse before they can be decoded.
  ASSERT_EQ(std::sscanf(second.c_str(), "%6u %6u %6u %6u %6u %6u", &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                        &numbers[4], &numbers[5]),
            6);
  EXPECT_EQ(second[kSecondLineSize - 1], '\n');
  uint32_t offset;
  uint32_t total;
  Decode_second_line(numbers, &offset, &total);
  // The total counts the whole file, header line and second line included, not just the blocks
  // after them.
  EXPECT_EQ(total, file.size());
  EXPECT_LT(offset, total);
  // After this reset, the tags and the resource checked below can only have come out of the file.
  Init_applet_tags();
  EXPECT_EQ(Open_text(file), "program");
  EXPECT_STREQ(g_AppletTagData.GetCopyright(), "(c) us");
  EXPECT_STREQ(g_AppletTagData.GetTagData("bldt"), "125 6 14 9 30 5");
  EXPECT_EQ(*g_AppletInlineResources.Find("a.txt"), "inline bytes");
  EXPECT_TRUE(GetBlock2String().empty()) << "block 2 is released";
}

TEST_F(AppletFile, WriterTakesAGivenSignatureRecord) {
  OVSignature accept{};
  accept.type = kSignatureAccept;
  // The given record takes the place of the digest the writer would otherwise make, and the reader
  // hands the same type back.
  std::string file = Pack_applet("x", &accept);
  OVSignature record{};
  EXPECT_EQ(Open_text(file, &record), "x");
  EXPECT_EQ(record.type, uint32_t(kSignatureAccept));
}

// ---- the header line's length ----

// A read stream that never ends, as a device may be; counts what it delivers and stops at a backstop so
// that a reader without a bound still returns.
class EndlessSource {
 public:
  explicit EndlessSource(char fill) : fill_(fill) {
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
      auto* self = static_cast<EndlessSource*>(cookie);
      // Once the backstop is reached the size becomes 0, which a stream takes as the end of the
      // file.
      size = std::min<size_t>(size, kBackstop - self->delivered_);
      std::fill(buffer, buffer + size, self->fill_);
      self->delivered_ += size;
      return ssize_t(size);
    };
    // The object's own address is the cookie, so it has to stay in place while the stream is open.
    // That is why copying is deleted.
    file_ = fopencookie(this, "rb", io);
  }
  ~EndlessSource() { std::fclose(file_); }
  EndlessSource(const EndlessSource&) = delete;
  EndlessSource& operator=(const EndlessSource&) = delete;
  FILE* file() const { return file_; }
  // This counts what the stream buffer fetched, which can be more than the reader under test
  // consumed.
  size_t delivered() const { return delivered_; }

  static constexpr size_t kBackstop = size_t(64) << 20;

 private:
  char fill_;             // the byte delivered
  size_t delivered_ = 0;  // bytes delivered so far
  FILE* file_;            // the stream
};

TEST(HeaderLine, ReadsAsTheLineReaderUpToTheLongestLine) {
  struct Case {
    std::string bytes;  // the file
    bool read;          // what the read returns
    std::string line;   // the line read
    std::string rest;   // what the file holds after it
  };
  const std::string longest(kMaxHeaderLine, 'h');
  // A carriage return and a line feed, in either order, form one line break. Two line feeds are
  // two breaks, so the second stays in the file. After a lone carriage return, the character
  // behind it must still be there to read.
  const Case cases[] = {
      {std::string(kHeader) + "000001", true, std::string(kHeader, std::strlen(kHeader) - 1), "000001"},
      {"a b\r\nrest", true, "a b", "rest"},
      {"a\n\rrest", true, "a", "rest"},
      {"a\rrest", true, "a", "rest"},
      {"a\n\nrest", true, "a", "\nrest"},
      {"\nrest", true, "", "rest"},
      {longest + "\nrest", true, longest, "rest"},
      {longest + "\r\nrest", true, longest, "rest"},
      {"no line break", false, "no line break", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    std::string bytes = c.bytes;
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    // The old content shows that the line is cleared even when nothing is read, as with the empty
    // file.
    std::string line = "old";
    EXPECT_EQ(Read_header_line(file, line), c.read);
    EXPECT_EQ(line, c.line);
    std::string rest;
    // Reading on to the end shows exactly where the reader stopped: a break half consumed or a
    // character too many would change the rest.
    for (int ch = std::getc(file); ch != EOF; ch = std::getc(file)) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, c.rest);
    std::fclose(file);
  }
  std::string past = longest + "h\nrest";
  FILE* file = fmemopen(past.data(), past.size(), "rb");
  std::string line;
  EXPECT_FALSE(Read_header_line(file, line));
  // The one byte more is needed to see whether a line break follows a line of the greatest length.
  EXPECT_EQ(std::ftell(file), long(kMaxHeaderLine + 1)) << "nothing past the longest line and one byte is read";
  std::fclose(file);
}

TEST(HeaderLine, AnEndlessSourceIsReadNoFurtherThanTheLongestLine) {
  for (char fill : {'\0', 'x'}) {
    EndlessSource source(fill);
    ASSERT_NE(source.file(), nullptr);
    std::string line;
    EXPECT_FALSE(Read_header_line(source.file(), line));
    EXPECT_LE(line.size(), kMaxHeaderLine);
    // The allowance of 64 KiB covers what the stream buffer fetches ahead of the reader. It is far
    // below the 64 MiB backstop, so a reader without a bound fails here.
    EXPECT_LT(source.delivered(), kMaxHeaderLine + (size_t(64) << 10)) << "read on past the longest line";
  }
}

TEST_F(AppletFile, HeaderLinesUpToTheLongestOpen) {
  std::string block = Block2();
  // The longest length must open; one character more is a row of the error matrix. Together they
  // fix the limit from both sides.
  for (size_t length : {size_t(1000), kMaxHeaderLine}) {
    std::string header = Header_of_length(length);
    ASSERT_EQ(header.size(), length + 1);
    EXPECT_EQ(Open_text(Digest_file(block, header)), kText) << length;
  }
}

TEST_F(AppletFile, AnEndlessDeviceIsARefusalAtTheHeaderLine) {
  if (access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  // Zeros never form a line break, so the refusal has to come from the length bound. The text is
  // the same as for a line that the end of the file cuts off.
  int status = ovtest::Exit_status([&] { Open_ovvm_for_reading("/dev/zero", kName, "rb", false, nullptr); });
  EXPECT_EQ(status, -1);
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_EQ(ovtest::Alerts()[0].title, Error_row(kErrFile)->title);
  std::string text = ovtest::Alerts()[0].text;
  EXPECT_EQ(text.substr(0, text.find("\n\n[")),
            std::string(Error_row(kErrFile)->message) + ":\n\nError when reading from bytecode file.");
}

// ---- the second line ----

TEST(SecondLine, MasksSplitEachHalfWordOverItsNumbers) {
  for (uint16_t SecondLineMask::*field : {&SecondLineMask::offset, &SecondLineMask::length}) {
    for (const int* numbers : {k_SecondLineLowNumbers, k_SecondLineHighNumbers}) {
      int bits = 0;
      // Three numbers share the 16 bits of one half word, so their mask bits must add up to 16. A
      // smaller sum would mean that some bits are stored nowhere.
      for (int i = 0; i < 3; ++i) bits += __builtin_popcount(k_SecondLineMasks[numbers[i]].*field);
      EXPECT_EQ(bits, 16);
    }
  }
  // Each number carries bits of the offset and of the total. A bit in both masks would have to
  // hold two values at once.
  for (const SecondLineMask& mask : k_SecondLineMasks) EXPECT_EQ(mask.offset & mask.length, 0);
}

TEST(SecondLine, GoldenNumbers) {
  // Expected numbers computed independently from the mask table.
  struct Case {
    uint32_t offset;
    uint32_t total;
    uint32_t filler;
    unsigned numbers[6];
  };
  // The six 16-bit numbers have 96 bits: 64 for offset and total, 32 for the filler. In the second
  // row both values are below 65536 and the filler is 0, so the bits are merely moved: 110 and
  // 2000 have five and six one bits, and so do 21888 and 189.
  const Case cases[] = {
      {0x0001F2A3, 0x0003C0DE, 0x5A5A5A5A, {57846, 149, 50501, 256, 2090, 28628}},
      {110, 2000, 0, {21888, 0, 189, 0, 0, 0}},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {65535, 65535, 65535, 65535, 65535, 65535}},
  };
  for (const Case& c : cases) {
    unsigned numbers[6];
    Encode_second_line(c.offset, c.total, c.filler, numbers);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(numbers[i], c.numbers[i]) << "number " << i + 1;
    uint32_t offset;
    uint32_t total;
    // Decoding starts from the expected numbers and not from the encoder's output, so matching
    // mistakes in both directions cannot cancel out.
    Decode_second_line(c.numbers, &offset, &total);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(total, c.total);
  }
}

// ---- header lines ----

TEST(HeaderTags, ItemsOfAHeaderLine) {
  using Tags = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* line;
    bool parsed;
    Tags tags;
  };
  // Three fields after the magic word are skipped before tags begin. With two blanks in front of
  // the 2, those three are an empty field, 2 and 13, which makes the 0 the first tag. A missing
  // third field or an open quote fails the whole line.
  const Case cases[] = {
      {"Orvantium3D: 2 13 0 run=interpreter1:13 EG-SIGN", true, {{"run", "interpreter1:13"}, {"EG-SIGN", ""}}},
      {"Orvantium3D: 2 13 0", true, {}},
      {"Orvantium3D: 2 13 0 ", true, {}},
      {"Orvantium3D: 2 13 0 a = b\tc=\"d e\" \"f g\"=h \"\"", true, {{"a", "b"}, {"c", "d e"}, {"f g", "h"}, {"", ""}}},
      {"Orvantium3D: 2 13 0 k= v", true, {{"k", "v"}}},
      {"Orvantium3D: 2 13 0 k=\"v", false, {}},
      {"Orvantium3D: 2 13 0 \"k=v", false, {}},
      {"Orvantium3D: 2 13", false, {}},
      {"Orvantium3D:  2 13 0 a", true, {{"0", ""}, {"a", ""}}},  // two blanks make an empty field
      {"Other: 2 13 0 a=b", false, {}},
  };
  for (const Case& c : cases) {
    // The stale entry shows that a successful read replaces the list instead of adding to it.
    Tags tags{{"stale", "entry"}};
    EXPECT_EQ(ReadOVVMHeaderTags(c.line, tags), c.parsed) << c.line;
    if (c.parsed) {
      EXPECT_EQ(tags, c.tags) << c.line;
    }
  }
}

TEST(HeaderTags, PrerequisitesOfAHeaderLine) {
  bool unsupported = true;
  long version = -1;
  Requirement run;
  // The outputs start with values that the header would not give, so each check below proves that
  // the call wrote them.
  std::vector<Requirement> requirements{{"stale", 1}};
  unsigned type = 9;
  EXPECT_TRUE(ReadOVVMPrereqs(unsupported, "Orvantium3D: 2 13 0 req=a:1 run=interpreter1:12 req=b", &version, &run,
                              &requirements, &type));
  EXPECT_FALSE(unsupported);
  EXPECT_EQ(version, 13);
  EXPECT_EQ(run, Requirement("interpreter1", 12));
  // The list is sorted by name, not by position in the line: "b" comes last there but second here.
  // The RUN component is part of it.
  EXPECT_EQ(requirements,
            (std::vector<Requirement>{{"a", 1}, {"b", 0}, {"interpreter1", 12}}));
  EXPECT_EQ(type, 2u);
  // Below version 5 there are no tags, so the version field serves as the interpreter's version
  // and the reported version is 0.
  EXPECT_TRUE(ReadOVVMPrereqs(unsupported, "Orvantium3D: 1 3", &version, &run, nullptr, &type));
  EXPECT_EQ(version, 0);
  EXPECT_EQ(run, Requirement("interpreter1", 3));
  // A null output is skipped. An unknown header type still counts as parsed and is reported
  // through the flag alone.
  EXPECT_TRUE(ReadOVVMPrereqs(unsupported, "Orvantium3D: 7", &version, nullptr, nullptr, nullptr));
  EXPECT_TRUE(unsupported);
}

}  // namespace
