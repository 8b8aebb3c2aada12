// Key pairs and type-3 signatures for applet files: the authoring side of the player's signature check.
#pragma once

#include <string>

#include "program/signature.h"

// Makes a key pair with a prime p of p_bits bits and a subgroup of prime order q of q_bits bits. The
// public key is the DER SEQUENCE of p, q, g and y; the private key that of p, q, g, y and x.
bool Generate_key_pair(unsigned p_bits, unsigned q_bits, std::string* private_der, std::string* public_der);

// A type-3 record over a 20-byte digest: r = ((g^k mod p) + m) mod q and s = (k - x r) mod q, written
// as r then s, big-endian, each as long as q. False when private_der is not a usable private key.
bool Sign_digest(const std::string& private_der, const unsigned char digest[kSha1Size], OVSignature* record);

// Lower-case hexadecimal text of bytes.
std::string To_hex(const std::string& bytes);
