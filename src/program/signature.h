// Signature records of applet files and their check: none, a SHA-1 digest, or a Nyberg-Rueppel style
// ElGamal signature over the digest, tested with the applet public key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kSignatureDataSize = 512;
constexpr int kSignatureRecordSize = 4 + kSignatureDataSize;
constexpr int kSha1Size = 20;

// The kinds of signature record.
enum SignatureType : uint32_t {
  kSignatureNone = 0,     // header type 1 only: no signature bytes at all (an expired file)
  kSignatureAccept = 1,   // accepted without a check
  kSignatureDigest = 2,   // the SHA-1 digest of block 2, then zeros
  kSignatureElGamal = 3,  // r and s over the digest, each as long as q
};

// The signature record of an applet file; in the file, the type is 32-bit little-endian.
struct OVSignature {
  uint32_t type;                           // a SignatureType
  unsigned char data[kSignatureDataSize];  // the signature bytes
};
static_assert(sizeof(OVSignature) == kSignatureRecordSize, "the record has no padding");

// The signature bytes as handed to the verifier.
struct SIGNATURE {
  unsigned char bytes[kSignatureDataSize];  // r then s, big-endian, each as many bytes as q has
};

// A public key: the DER encoding of a SEQUENCE of the INTEGERs p, q, g and y.
struct KEY {
  std::string der;  // the encoded key; empty when no key could be had
};

// The setting that holds the applet public key as hexadecimal DER; missing or empty means the built-in key.
constexpr const char* kAppletPublicKeySetting = "Security/AppletPublicKey";

// The SHA-1 digest of length bytes.
void Sha1_digest(const void* data, size_t length, unsigned char digest[kSha1Size]);

// Whether length bytes at data pass the check of the record's type.
bool verify_signature(const char* data, size_t length, const OVSignature& signature);

// Whether the signature is valid for the message (at most 65535 bytes) under the key. A malformed key or
// signature is simply not valid.
bool VerifyMessage(const char* message, size_t length, const SIGNATURE& signature, const KEY& key);

// The key that type-3 records are checked with: the setting's key, or the built-in one when the setting is
// missing or empty. A setting that is not hexadecimal gives an empty key, which no signature passes.
KEY Applet_public_key();

// The built-in public key.
KEY Default_applet_public_key();

// Decodes strict hexadecimal text (an even number of digits, nothing else); false otherwise.
bool Decode_hex(const std::string& hex, std::string* bytes);
