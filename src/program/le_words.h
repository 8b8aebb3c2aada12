// 32-bit little-endian words as the applet file stores them.
#pragma once

#include <cstdint>

// The word in the four bytes at bytes, least significant first.
inline uint32_t Load_le32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Stores word in the four bytes at bytes, least significant first.
inline void Store_le32(uint32_t word, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}
