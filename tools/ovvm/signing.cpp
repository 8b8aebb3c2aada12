// Key generation and signing with Crypto++; every library exception stops here.
#include "signing.h"

#include <cryptopp/asn.h>
#include <cryptopp/filters.h>
#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>

#include <cstring>

namespace {

using CryptoPP::Integer;

// The five integers of a private key.
struct PrivateKey {
  Integer p;  // the prime modulus
  Integer q;  // the prime order of the subgroup
  Integer g;  // a generator of the subgroup
  Integer y;  // the public value g^x mod p
  Integer x;  // the secret exponent, 0 < x < q
};

// The order of the values is the file format: Decode_private_key reads them back in the same
// order. The sequence is complete only after MessageEnd, which must come before der is returned.
std::string Encode_integers(std::initializer_list<const Integer*> values) {
  std::string der;
  CryptoPP::StringSink sink(der);
  CryptoPP::DERSequenceEncoder sequence(sink);
  for (const Integer* value : values) value->DEREncode(sequence);
  sequence.MessageEnd();
  return der;
}

// Malformed input makes the decoder throw, which Sign_digest turns into false. A public key file
// fails this way too, as it has four integers and no fifth.
bool Decode_private_key(const std::string& der, PrivateKey* key) {
  CryptoPP::ByteQueue queue;
  queue.Put(reinterpret_cast<const CryptoPP::byte*>(der.data()), der.size());
  queue.MessageEnd();
  CryptoPP::BERSequenceDecoder sequence(queue);
  for (Integer* value : {&key->p, &key->q, &key->g, &key->y, &key->x}) value->BERDecode(sequence);
  sequence.MessageEnd();
  // Bytes after the sequence are refused, and y is recomputed from g, x and p, so a key whose
  // parts do not belong together is rejected.
  return queue.IsEmpty() && key->q > Integer::One() && key->x.IsPositive() && key->x < key->q &&
         a_exp_b_mod_c(key->g, key->x, key->p) == key->y;
}

// The digest can be recovered from r and s with the public key, as g^s * y^r mod p gives back g^k
// mod p. With p=23, q=11, g=2, x=3, y=8, digest 4 and k=5: g^k is 9, r is 13 mod 11 = 2 and s is
// (5+11-6) mod 11 = 10. Then 2^10 * 8^2 mod 23 is 9 again, and 2-9 mod 11 is 4.
void Sign(const PrivateKey& key, const unsigned char digest[kSha1Size], OVSignature* record) {
  CryptoPP::AutoSeededRandomPool random;
  Integer m(digest, kSha1Size);
  Integer r;
  Integer k;
  // A zero r would cancel x out of s and leave s equal to k, so another k is drawn. Each signature
  // needs a fresh secret k, because a known k reveals x.
  do {
    k.Randomize(random, Integer::One(), key.q - Integer::One());
    r = (a_exp_b_mod_c(key.g, k, key.p) + m) % key.q;
  } while (r.IsZero());
  // Adding q first keeps the difference positive before the remainder is taken.
  Integer s = (k + key.q - a_times_b_mod_c(key.x, r, key.q)) % key.q;
  size_t q_length = key.q.ByteCount();
  std::memset(record, 0, sizeof *record);
  record->type = kSignatureElGamal;
  // Both numbers are padded to the byte length of q, so s starts at a fixed place: for a 256-bit
  // q, r fills bytes 0 to 31 and s bytes 32 to 63. The rest stays zero.
  r.Encode(record->data, q_length);
  s.Encode(record->data + q_length, q_length);
}

}  // namespace

bool Generate_key_pair(unsigned p_bits, unsigned q_bits, std::string* private_der, std::string* public_der) {
  try {
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::PrimeAndGenerator group(1, random, p_bits, q_bits);
    PrivateKey key{group.Prime(), group.SubPrime(), group.Generator(), Integer(), Integer()};
    // The range includes both ends, so x meets the limits Decode_private_key checks.
    key.x.Randomize(random, Integer::One(), key.q - Integer::One());
    key.y = a_exp_b_mod_c(key.g, key.x, key.p);
    *private_der = Encode_integers({&key.p, &key.q, &key.g, &key.y, &key.x});
    *public_der = Encode_integers({&key.p, &key.q, &key.g, &key.y});
    return true;
  } catch (const CryptoPP::Exception&) {
    return false;
  }
}

bool Sign_digest(const std::string& private_der, const unsigned char digest[kSha1Size], OVSignature* record) {
  try {
    PrivateKey key;
    // Sign writes two numbers of q's length into the record without checking, so the fit is tested
    // here first.
    if (!Decode_private_key(private_der, &key) || 2 * key.q.ByteCount() > size_t(kSignatureDataSize)) return false;
    Sign(key, digest, record);
    return true;
  } catch (const CryptoPP::Exception&) {
    return false;
  }
}

std::string To_hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}
