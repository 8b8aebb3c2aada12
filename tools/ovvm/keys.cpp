// ovvm keygen: a key pair for type-3 signatures.
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "program/signature.h"
#include "signing.h"

namespace {

constexpr unsigned kDefaultPrimeBits = 2048;
constexpr unsigned kDefaultOrderBits = 256;

// PBITS/QBITS; false when it does not read as two sizes the signature record can hold.
bool Parse_bits(const std::string& text, unsigned* p_bits, unsigned* q_bits) {
  unsigned p = 0;
  unsigned q = 0;
  char end = 0;
  // The trailing %c catches leftover text: "2048/256" converts two fields and passes, "2048/256x"
  // converts three and "2048" only one.
  if (std::sscanf(text.c_str(), "%u/%u%c", &p, &q, &end) != 2) return false;
  // The two halves of a signature share the record's data, so the order may fill at most half of
  // it: 512 bytes leave 256 each, or 2048 bits. The message in Run_keygen repeats these limits.
  if (q < 160 || q > 8 * kSignatureDataSize / 2 || p <= q || p > 8192) return false;
  *p_bits = p;
  *q_bits = q;
  return true;
}

}  // namespace

int Run_keygen(const std::vector<std::string>& list) {
  ToolArgs args;
  if (!Parse_args(list, {"--bits"}, &args) || args.positional.size() != 2) return Usage("keygen");
  unsigned p_bits = kDefaultPrimeBits;
  unsigned q_bits = kDefaultOrderBits;
  if (args.Has("--bits") && !Parse_bits(args.Get("--bits", ""), &p_bits, &q_bits)) {
    return Tool_failure("--bits is PBITS/QBITS, with 160 <= QBITS <= 2048 and QBITS < PBITS <= 8192");
  }
  std::string private_der;
  std::string public_der;
  if (!Generate_key_pair(p_bits, q_bits, &private_der, &public_der)) return Tool_failure("cannot make a key pair");
  // The private key is written first, readable by its owner only. If the public file then fails,
  // the private one stays on disk.
  if (!Write_whole(args.positional[0], private_der, 0600)) return Tool_failure("cannot write " + args.positional[0]);
  if (!Write_whole(args.positional[1], public_der)) return Tool_failure("cannot write " + args.positional[1]);
  std::printf("%s=%s\n", kAppletPublicKeySetting, To_hex(public_der).c_str());
  return 0;
}
