// The bit masks that hide the block-2 offset and the total length in the second header line. Part of the
// applet file format: never change them.
#pragma once

#include <cstdint>

constexpr int kSecondLineNumbers = 6;

// For each of the six numbers of the line, the bits that carry the block-2 offset and the bits that carry
// the total length; the other bits are filler. Numbers 1, 3 and 6 carry the low half-words, numbers 2, 4
// and 5 the high half-words, each half-word's bits taken lowest first from its numbers in that order.
struct SecondLineMask {
  uint16_t offset;  // bits of the block-2 offset
  uint16_t length;  // bits of the total length
};

inline constexpr SecondLineMask k_SecondLineMasks[kSecondLineNumbers] = {
    {0x14C0, 0x4317},  // number 1: low half-words
    {0x226C, 0x9581},  // number 2: high half-words
    {0x0666, 0x2899},  // number 3: low half-words
    {0x529C, 0x8461},  // number 4: high half-words
    {0x2410, 0x42C1},  // number 5: high half-words
    {0x225A, 0x0481},  // number 6: low half-words
};

// The numbers (0-based) that carry the low and the high half-words, in the order their bits are taken.
inline constexpr int k_SecondLineLowNumbers[3] = {0, 2, 5};
inline constexpr int k_SecondLineHighNumbers[3] = {1, 3, 4};
