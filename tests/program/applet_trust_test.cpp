// Tests of what makes an applet file run: a file signed with the applet key opens only under that key; no
// change to its data block, no cut, no extra byte and no signature made for other bytes lets it open, and a
// change anywhere else never makes it run other data; second lines that bend the block-2 offset or wrap the
// length at 32 bits are refused.
#include <gtest/gtest.h>

#include <cryptopp/asn.h>
#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/queue.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "container_fixtures.h"
#include "foundation/errors.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"
#include "program/signature.h"

namespace {

using container_test::Compress_string;
using container_test::Data_file;
using container_test::Hex;
using container_test::Read_all;
using container_test::Record;
using container_test::ScopedHome;
using container_test::Second_line;
using container_test::Signature_stream;
using container_test::Type2_file;

constexpr const char* kHeader = "Orvantium3D: 2 13 0 run=interpreter1:13 EG-SIGN\n";
constexpr const char* kText = "Orvantium3D 0.99 bgn\n  signed text\n";
constexpr const char* kName = "trusted.ovvm";

std::string Block2(const std::string& text = kText) {
  return Compress_string(Record("tags", "12345678") + Record("copy", "(c) signer") + Record("endt", "") + text);
}

// r then s of a signature of the SHA-1 digest of data with the test private key (p, q, g, y, x), as the
// signer computes them: r = (g^k mod p + m) mod q, s = (k - x r) mod q.
std::string Sign(const std::string& data) {
  std::string der = ovtest::Read_file(Data_file("test_applet_key.der"));
  CryptoPP::ByteQueue queue;
  queue.Put(reinterpret_cast<const CryptoPP::byte*>(der.data()), der.size());
  queue.MessageEnd();
  CryptoPP::BERSequenceDecoder sequence(queue);
  CryptoPP::Integer p, q, g, y, x;
  for (CryptoPP::Integer* value : {&p, &q, &g, &y, &x}) value->BERDecode(sequence);
  unsigned char digest[kSha1Size];
  Sha1_digest(data.data(), data.size(), digest);
  CryptoPP::Integer m(digest, kSha1Size);
  CryptoPP::Integer k("123456789123456789");
  CryptoPP::Integer r = (a_exp_b_mod_c(g, k, p) + m) % q;
  CryptoPP::Integer s = ((k - x * r) % q + q) % q;
  std::string bytes(2 * q.ByteCount(), '\0');
  auto* out = reinterpret_cast<CryptoPP::byte*>(bytes.data());
  r.Encode(out, q.ByteCount());
  s.Encode(out + q.ByteCount(), q.ByteCount());
  return bytes;
}

// A type-2 file around block with an ElGamal record of signature bytes.
std::string Signed_file(const std::string& block, const std::string& signature_bytes) {
  return Type2_file(kHeader, Signature_stream(kSignatureElGamal, signature_bytes), block);
}

class AppletTrust : public testing::Test {
 protected:
  void SetUp() override {
    Init_applet_tags();
    Init_compressed_streams();
    home_.Write_setting(kAppletPublicKeySetting, Hex(ovtest::Read_file(Data_file("test_applet_key_public.der"))));
  }
  void TearDown() override {
    Init_applet_tags();
    Init_compressed_streams();
  }

  // The program text when bytes open as an applet file; nothing when the file is refused.
  std::optional<std::string> Open(const std::string& bytes) {
    std::string path = dir_ / "applet.ovvm";
    ovtest::Write_file(path, bytes);
    return Open_path(path);
  }

  std::optional<std::string> Open_path(const std::string& path) {
    Init_applet_tags();
    ovtest::Clear_alerts();
    OVVMFILE* stream = nullptr;
    try {
      stream = Open_ovvm_for_reading(path.c_str(), kName, "rb", false, nullptr);
    } catch (const ovtest::ExitCalled&) {
      Init_compressed_streams();
      return std::nullopt;
    }
    EXPECT_NE(stream, nullptr);
    if (!stream) return std::nullopt;
    std::string text = Read_all(stream);
    Compress_Close(stream);
    return text;
  }

  // The error type of the one alert a refusal showed.
  std::string Refusal_title() const {
    return ovtest::Alerts().size() == 1 ? ovtest::Alerts()[0].title : "no single alert";
  }

  ScopedHome home_;
  ovtest::TempDir dir_;
};

TEST_F(AppletTrust, ASignedFileOpensOnlyUnderItsKey) {
  std::string block = Block2();
  std::string file = Signed_file(block, Sign(block));
  EXPECT_EQ(Open(file), kText);
  EXPECT_STREQ(g_AppletTagData.GetCopyright(), "(c) signer");
  home_.Write_setting(kAppletPublicKeySetting, "");  // the built-in key, which did not sign it
  EXPECT_EQ(Open(file), std::nullopt);
  EXPECT_EQ(Refusal_title(), Error_row(kErrNotApplet)->title);
}

TEST_F(AppletTrust, NoChangedByteMakesTheFileRunOtherData) {
  std::string block = Block2();
  std::string file = Signed_file(block, Sign(block));
  ASSERT_EQ(Open(file), kText);
  size_t block_start = file.size() - block.size();
  for (size_t at = 0; at < file.size(); ++at) {
    std::string changed = file;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    std::optional<std::string> text = Open(changed);
    if (at >= block_start) {
      EXPECT_EQ(text, std::nullopt) << "block-2 byte " << at - block_start;
    } else if (text) {
      // The header line and the second line's filler are not signed; what runs is still the signed data.
      EXPECT_EQ(*text, kText) << "byte " << at;
      EXPECT_STREQ(g_AppletTagData.GetCopyright(), "(c) signer") << "byte " << at;
    }
  }
}

TEST_F(AppletTrust, CutOrLengthenedFilesAreRefused) {
  std::string block = Block2();
  std::string file = Signed_file(block, Sign(block));
  ASSERT_EQ(Open(file), kText);
  for (size_t size = 0; size < file.size(); ++size) {
    EXPECT_EQ(Open(file.substr(0, size)), std::nullopt) << "cut to " << size << " bytes";
  }
  EXPECT_EQ(Open(file + '\0'), std::nullopt);
  EXPECT_EQ(Refusal_title(), Error_row(kErrNotApplet)->title);
}

TEST_F(AppletTrust, SignaturesMadeForOtherBytesAreRefused) {
  std::string block = Block2();
  std::string other = Block2("Orvantium3D 0.99 bgn\n  other text\n");
  std::string tail = Compress_string("appended");
  std::string good = Sign(block);
  ASSERT_EQ(Open(Signed_file(block, good)), kText);
  std::string swapped = good.substr(good.size() / 2) + good.substr(0, good.size() / 2);
  std::string r_only = good.substr(0, good.size() / 2);
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"another applet's signature", Signed_file(block, Sign(other))},
      {"a signature over a prefix of block 2", Signed_file(block + tail, good)},
      {"a signature over block 2 and the bytes before it",
       Signed_file(block, Sign(Signature_stream(kSignatureElGamal, good) + block))},
      {"r and s swapped", Signed_file(block, swapped)},
      {"s zero", Signed_file(block, r_only)},
      {"an all-zero record", Signed_file(block, "")},
      {"the digest record type with ElGamal bytes", Type2_file(kHeader, Signature_stream(kSignatureDigest, good), block)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.file), std::nullopt) << c.what;
    EXPECT_EQ(Refusal_title(), Error_row(kErrNotApplet)->title) << c.what;
  }
}

TEST_F(AppletTrust, SecondLinesThatBendTheBlockAreRefused) {
  std::string block = Block2();
  std::string signature = Signature_stream(kSignatureElGamal, Sign(block));
  const std::string header = kHeader;
  const uint32_t offset = uint32_t(header.size() + kSecondLineSize + signature.size());
  const uint32_t total = uint32_t(offset + block.size());
  ASSERT_EQ(Open(header + Second_line(offset, total) + signature + block), kText);
  auto with_line = [&](uint32_t declared_offset, uint32_t declared_total) {
    return header + Second_line(declared_offset, declared_total) + signature + block;
  };
  struct Case {
    const char* what;
    std::string file;
    ErrType type;
  };
  const Case cases[] = {
      {"block 2 from the first byte", with_line(0, total), kErrNotApplet},
      {"block 2 from the second line", with_line(uint32_t(header.size()), total), kErrNotApplet},
      {"block 2 from inside the signature stream", with_line(offset - 4, total), kErrNotApplet},
      {"block 2 from its second word", with_line(offset + 4, total), kErrNotApplet},
      {"block 2 as its last byte", with_line(total - 1, total), kErrNotApplet},
      {"the largest total", with_line(offset, 0xFFFFFFFFu), kErrIncompleteApplet},
      {"the largest offset", with_line(0xFFFFFFFFu, total), kErrNotApplet},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.file), std::nullopt) << c.what;
    EXPECT_EQ(Refusal_title(), Error_row(c.type)->title) << c.what;
  }
}

TEST_F(AppletTrust, AFileLongerThanFourGiBIsNotTakenForItsLengthModulo32Bits) {
  // The declared total equals the file's size less 2^32: a 32-bit comparison would take it for complete.
  std::string block = Block2();
  std::string file = Signed_file(block, Sign(block));
  ASSERT_EQ(Open(file), kText);
  std::string path = dir_ / "huge.ovvm";
  ovtest::Write_file(path, file);
  if (truncate(path.c_str(), off_t(file.size()) + (off_t(1) << 32)) != 0) GTEST_SKIP() << "no sparse file here";
  EXPECT_EQ(Open_path(path), std::nullopt);
  EXPECT_EQ(Refusal_title(), Error_row(kErrNotApplet)->title);
}

}  // namespace
