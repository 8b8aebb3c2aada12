// Tests of signature checks: the three record types, the equation against an independently computed
// signature, malformed keys and signatures, the key setting and the built-in key.
#include "program/signature.h"

#include <gtest/gtest.h>

#include <cstring>

#include "container_fixtures.h"
#include "program/default_public_key.h"

namespace {

using container_test::Data_file;
using container_test::Hex;
using container_test::ScopedHome;
using container_test::Unhex;

// The SHA-1 digest of "abc" and a signature of it made with the test private key by an independent
// script (tests/program/data/make_signature_vector.py, k = 123456789123456789).
constexpr const char* kAbcDigest = "a9993e364706816aba3e25717850c26c9cd0d89d";
constexpr const char* kAbcR = "5be879dc622e4006f547561b34fa2ea38909674641c21a2e1352ae858c690ae9";
constexpr const char* kAbcS = "ab54e841248424d7e1504f27d720d52bca3ab61b247f28bee70b828e10dc5e1c";

KEY Test_public_key() { return KEY{ovtest::Read_file(Data_file("test_applet_key_public.der"))}; }

SIGNATURE Abc_signature() {
  SIGNATURE signature{};
  std::string bytes = Unhex(kAbcR) + Unhex(kAbcS);
  std::memcpy(signature.bytes, bytes.data(), bytes.size());
  return signature;
}

OVSignature Record_of(uint32_t type, const SIGNATURE& signature) {
  OVSignature record{};
  record.type = type;
  std::memcpy(record.data, signature.bytes, kSignatureDataSize);
  return record;
}

std::string Der_length(size_t length) {
  if (length < 128) return std::string(1, static_cast<char>(length));
  return std::string("\x82") + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF);
}

std::string Der_integer(const std::string& big_endian) { return "\x02" + Der_length(big_endian.size()) + big_endian; }

std::string Der_sequence(const std::string& content) { return "\x30" + Der_length(content.size()) + content; }

TEST(Signature, DigestRecords) {
  const std::string data = "abc";
  OVSignature record{};
  record.type = kSignatureDigest;
  std::string digest = Unhex(kAbcDigest);
  std::memcpy(record.data, digest.data(), digest.size());
  EXPECT_TRUE(verify_signature(data.data(), data.size(), record));
  EXPECT_FALSE(verify_signature("abd", 3, record));
  record.data[20] = 1;  // the digest matches, but the 21st byte is not zero
  EXPECT_FALSE(verify_signature(data.data(), data.size(), record));
  unsigned char computed[kSha1Size];
  Sha1_digest("abc", 3, computed);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(computed), kSha1Size)), kAbcDigest);
}

TEST(Signature, AcceptAndUnknownTypes) {
  OVSignature record{};
  for (uint32_t type : {0u, 4u, 0xFFFFFFFFu}) {
    record.type = type;
    EXPECT_FALSE(verify_signature("abc", 3, record)) << type;
  }
  record.type = kSignatureAccept;
  EXPECT_TRUE(verify_signature("anything", 8, record));
}

TEST(Signature, EquationHoldsForAnIndependentSignature) {
  std::string digest = Unhex(kAbcDigest);
  EXPECT_TRUE(VerifyMessage(digest.data(), digest.size(), Abc_signature(), Test_public_key()));
  std::string other = digest;
  other[19] ^= 1;
  EXPECT_FALSE(VerifyMessage(other.data(), other.size(), Abc_signature(), Test_public_key()));
  SIGNATURE changed = Abc_signature();
  changed.bytes[40] ^= 0x10;  // inside s
  EXPECT_FALSE(VerifyMessage(digest.data(), digest.size(), changed, Test_public_key()));
  EXPECT_FALSE(VerifyMessage(digest.data(), digest.size(), Abc_signature(), Default_applet_public_key()));
}

TEST(Signature, RZeroIsRejectedWhateverS) {
  std::string digest = Unhex(kAbcDigest);
  SIGNATURE signature = Abc_signature();
  std::memset(signature.bytes, 0, 32);  // r, as long as q (32 bytes)
  EXPECT_FALSE(VerifyMessage(digest.data(), digest.size(), signature, Test_public_key()));
}

TEST(Signature, MalformedKeysAndMessagesAreNotValid) {
  std::string digest = Unhex(kAbcDigest);
  std::string good = Test_public_key().der;
  std::string trailing = good + std::string("\0", 1);
  std::string truncated = good.substr(0, good.size() - 10);
  std::string huge_length = "\x30\x84\x7f\xff\xff\xff\x02\x01\x05";
  // A SEQUENCE of four INTEGERs with p = 0: arithmetic modulo 0 must not escape as an exception.
  std::string zero_modulus("\x30\x0c\x02\x01\x00\x02\x01\x05\x02\x01\x02\x02\x01\x03", 14);
  // A well-formed key whose q has 257 bytes: r and s could not both fit in the 512 signature bytes.
  std::string big_q = Der_sequence(Der_integer("\x17") + Der_integer("\x01" + std::string(256, '\0')) +
                                   Der_integer("\x02") + Der_integer("\x03"));
  for (const std::string& der : {std::string(), std::string("garbage"), trailing, truncated, huge_length, zero_modulus,
                                 big_q, std::string(9000, '\x30')}) {
    EXPECT_FALSE(VerifyMessage(digest.data(), digest.size(), Abc_signature(), KEY{der})) << Hex(der.substr(0, 16));
  }
  std::string long_message(65536, 'm');
  EXPECT_FALSE(VerifyMessage(long_message.data(), long_message.size(), Abc_signature(), Test_public_key()));
}

TEST(Signature, KeyComesFromTheSettingOrIsBuiltIn) {
  OVSignature record = Record_of(kSignatureElGamal, Abc_signature());
  {
    ScopedHome home;  // no setting: the built-in key, which did not make this signature
    EXPECT_EQ(Applet_public_key().der, Default_applet_public_key().der);
    EXPECT_FALSE(verify_signature("abc", 3, record));
  }
  {
    ScopedHome home;
    home.Write_setting("Security/AppletPublicKey", "");  // empty: the built-in key
    EXPECT_EQ(Applet_public_key().der, Default_applet_public_key().der);
  }
  {
    ScopedHome home;
    home.Write_setting("Security/AppletPublicKey", Hex(Test_public_key().der));
    EXPECT_EQ(Applet_public_key().der, Test_public_key().der);
    EXPECT_TRUE(verify_signature("abc", 3, record));
    EXPECT_FALSE(verify_signature("abd", 3, record));
  }
  for (const std::string& bad : {std::string("zz"), std::string("abc"), Hex("not a key")}) {
    ScopedHome home;
    home.Write_setting("Security/AppletPublicKey", bad);  // never falls back to the built-in key
    EXPECT_NE(Applet_public_key().der, Default_applet_public_key().der) << bad;
    EXPECT_FALSE(verify_signature("abc", 3, record)) << bad;
  }
}

TEST(Signature, BuiltInKeyIsFixed) {
  std::string der(reinterpret_cast<const char*>(k_DefaultAppletPublicKey), sizeof k_DefaultAppletPublicKey);
  unsigned char digest[kSha1Size];
  Sha1_digest(der.data(), der.size(), digest);
  // The SHA-1 digest of the key's bytes, computed independently when the key was made.
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(digest), kSha1Size)), "2207588961620aeea1d6992b4542ad71475a7b3e");
  EXPECT_EQ(der.size(), 820u);
}

TEST(Signature, HexDecodingIsStrict) {
  std::string bytes;
  EXPECT_TRUE(Decode_hex("00ffA0", &bytes));
  EXPECT_EQ(bytes, std::string("\x00\xff\xa0", 3));
  EXPECT_FALSE(Decode_hex("0", &bytes));
  EXPECT_FALSE(Decode_hex("0g", &bytes));
  EXPECT_FALSE(Decode_hex("00 ", &bytes));
}

}  // namespace
