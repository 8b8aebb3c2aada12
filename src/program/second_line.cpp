// The second header line: the block-2 offset and the total length spread over the masked bits of six
// 16-bit numbers, the other bits filler.
#include "program/applet_file.h"
#include "program/second_line_masks.h"

namespace {

using MaskField = uint16_t SecondLineMask::*;

// Puts the 16 bits of half, lowest first, into the masked bits of the three numbers in order.
void Scatter(uint32_t half, const int (&which)[3], MaskField field, unsigned numbers[6]) {
  int bit = 0;
  for (int n : which) {
    for (int b = 0; b < 16; ++b) {
      if (!(k_SecondLineMasks[n].*field & (1u << b))) continue;
      if (half & (1u << bit)) numbers[n] |= 1u << b;
      ++bit;
    }
  }
}

// The 16 bits taken, lowest first, from the masked bits of the three numbers in order.
uint32_t Gather(const unsigned numbers[6], const int (&which)[3], MaskField field) {
  uint32_t half = 0;
  int bit = 0;
  for (int n : which) {
    for (int b = 0; b < 16; ++b) {
      if (!(k_SecondLineMasks[n].*field & (1u << b))) continue;
      if (numbers[n] & (1u << b)) half |= 1u << bit;
      ++bit;
    }
  }
  return half;
}

// Puts the filler bits, lowest first, into the bits that neither mask uses, number by number.
void Fill(uint32_t filler, unsigned numbers[6]) {
  int bit = 0;
  for (int n = 0; n < kSecondLineNumbers; ++n) {
    unsigned used = k_SecondLineMasks[n].offset | k_SecondLineMasks[n].length;
    for (int b = 0; b < 16; ++b) {
      if (used & (1u << b)) continue;
      if (bit < 32 && (filler & (1u << bit))) numbers[n] |= 1u << b;
      ++bit;
    }
  }
}

}  // namespace

void Encode_second_line(uint32_t offset, uint32_t total, uint32_t filler, unsigned numbers[6]) {
  for (int n = 0; n < kSecondLineNumbers; ++n) numbers[n] = 0;
  Scatter(offset & 0xFFFF, k_SecondLineLowNumbers, &SecondLineMask::offset, numbers);
  Scatter(offset >> 16, k_SecondLineHighNumbers, &SecondLineMask::offset, numbers);
  Scatter(total & 0xFFFF, k_SecondLineLowNumbers, &SecondLineMask::length, numbers);
  Scatter(total >> 16, k_SecondLineHighNumbers, &SecondLineMask::length, numbers);
  Fill(filler, numbers);
}

void Decode_second_line(const unsigned numbers[6], uint32_t* offset, uint32_t* total) {
  *offset = Gather(numbers, k_SecondLineLowNumbers, &SecondLineMask::offset) |
            Gather(numbers, k_SecondLineHighNumbers, &SecondLineMask::offset) << 16;
  *total = Gather(numbers, k_SecondLineLowNumbers, &SecondLineMask::length) |
           Gather(numbers, k_SecondLineHighNumbers, &SecondLineMask::length) << 16;
}
