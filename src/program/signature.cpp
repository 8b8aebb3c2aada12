// Signature checks of applet data blocks: SHA-1 through OpenSSL's EVP interface, big-integer arithmetic
// and DER decoding through Crypto++. No library exception leaves this file.
#include "program/signature.h"

#include <openssl/evp.h>

#include <cryptopp/asn.h>
#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/queue.h>

#include <cstring>

#include "foundation/errors.h"
#include "foundation/settings.h"
#include "foundation/string_functions.h"
#include "program/default_public_key.h"

namespace {

// Messages longer than this are refused.
constexpr size_t kMaxMessageSize = 65535;
// Keys longer than this are refused, so that a setting cannot make a check arbitrarily slow.
constexpr size_t kMaxKeySize = 8192;

// The digest fills the first 20 bytes of a zeroed buffer and all 512 bytes are compared, so a
// correct digest followed by a nonzero byte still fails.
bool Check_digest(const char* data, size_t length, const OVSignature& signature) {
  unsigned char expected[kSignatureDataSize] = {};
  Sha1_digest(data, length, expected);
  return std::memcmp(expected, signature.data, kSignatureDataSize) == 0;
}

// The message handed to VerifyMessage is the 20-byte digest, not the data, so its message size
// limit does not restrict the data block.
bool Check_elgamal(const char* data, size_t length, const OVSignature& signature) {
  unsigned char digest[kSha1Size];
  Sha1_digest(data, length, digest);
  SIGNATURE bytes;
  std::memcpy(bytes.bytes, signature.data, kSignatureDataSize);
  return VerifyMessage(reinterpret_cast<const char*>(digest), kSha1Size, bytes, Applet_public_key());
}

// The four integers of a public key, or false when the encoding is not a SEQUENCE of four INTEGERs.
bool Decode_public_key(const KEY& key, CryptoPP::Integer* p, CryptoPP::Integer* q, CryptoPP::Integer* g,
                       CryptoPP::Integer* y) {
  // An empty key is what Applet_public_key returns for an unreadable setting, so it is refused
  // before any decoding.
  if (key.der.empty() || key.der.size() > kMaxKeySize) return false;
  CryptoPP::ByteQueue queue;
  queue.Put(reinterpret_cast<const CryptoPP::byte*>(key.der.data()), key.der.size());
  queue.MessageEnd();
  // A wrong tag or a cut-off encoding throws here or in the BERDecode calls; VerifyMessage turns
  // the exception into false.
  CryptoPP::BERSequenceDecoder sequence(queue);
  p->BERDecode(sequence);
  q->BERDecode(sequence);
  g->BERDecode(sequence);
  y->BERDecode(sequence);
  // Throws when the sequence still holds something after y, such as a fifth integer.
  sequence.MessageEnd();
  // The queue must be empty, so bytes after the sequence are refused too. Positive p and q also
  // rule out a zero modulus in Check_equation.
  return queue.IsEmpty() && p->IsPositive() && q->IsPositive() && g->IsPositive() && y->IsPositive();
}

// r == ((g^s * y^r mod p) + m) mod q, with r not 0.
bool Check_equation(const char* message, size_t length, const SIGNATURE& signature, const KEY& key) {
  CryptoPP::Integer p, q, g, y;
  if (!Decode_public_key(key, &p, &q, &g, &y)) return false;
  size_t q_length = q.ByteCount();
  // Keeps both reads below inside the 512 bytes, so q may have at most 256. With a 32-byte q, r is
  // bytes 0-31 and s bytes 32-63.
  if (2 * q_length > size_t(kSignatureDataSize)) return false;
  CryptoPP::Integer m(reinterpret_cast<const CryptoPP::byte*>(message), length);
  CryptoPP::Integer r(signature.bytes, q_length);
  CryptoPP::Integer s(signature.bytes + q_length, q_length);
  // With r equal to 0, y^r would be 1 and the public key would drop out of the equation.
  if (r.IsZero()) return false;
  CryptoPP::Integer gs = a_exp_b_mod_c(g, s, p);
  CryptoPP::Integer yr = a_exp_b_mod_c(y, r, p);
  // Example with p=23, q=11, g=2, y=3, m=5, r=10, s=1: gs is 2, yr is 8, their product mod p is
  // 16, and (16 + 5) % 11 is 10, which equals r.
  CryptoPP::Integer v = (a_times_b_mod_c(gs, yr, p) + m) % q;
  return r == v;
}

}  // namespace

void Sha1_digest(const void* data, size_t length, unsigned char digest[kSha1Size]) {
  unsigned int size = 0;
  if (EVP_Digest(data, length, digest, &size, EVP_sha1(), nullptr) != 1 || size != kSha1Size) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "SHA-1 digest failed");
  }
}

// Type 0 and unknown type numbers end in the default branch and fail.
bool verify_signature(const char* data, size_t length, const OVSignature& signature) {
  switch (signature.type) {
    case kSignatureAccept: return true;
    case kSignatureDigest: return Check_digest(data, length, signature);
    case kSignatureElGamal: return Check_elgamal(data, length, signature);
    default: return false;
  }
}

bool VerifyMessage(const char* message, size_t length, const SIGNATURE& signature, const KEY& key) {
  if (length > kMaxMessageSize) return false;
  try {
    return Check_equation(message, length, signature, key);
  } catch (const CryptoPP::Exception&) {
    return false;
  }
}

// An odd length leaves bytes untouched, but a bad digit further on leaves the part decoded so far.
// Empty text succeeds with no bytes.
bool Decode_hex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexCharToBinary(hex[i]);
    int low = HexCharToBinary(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

KEY Default_applet_public_key() {
  // The explicit length keeps zero bytes inside the key, where a plain C-string conversion would
  // stop.
  return KEY{std::string(reinterpret_cast<const char*>(k_DefaultAppletPublicKey), sizeof k_DefaultAppletPublicKey)};
}

KEY Applet_public_key() {
  std::string hex = OVRegistryList::QuickGetString(kAppletPublicKeySetting);
  if (hex.empty()) return Default_applet_public_key();
  KEY key;
  // Drops a partly decoded key. The built-in key is not used instead, so a mistyped setting makes
  // type-3 checks fail.
  if (!Decode_hex(hex, &key.der)) key.der.clear();
  return key;
}
